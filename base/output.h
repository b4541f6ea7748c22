// The output routines every message goes through, and the wire rule of the
// protocols.
//
// On the console, Print and PrintNoLog show a message when its level is
// below verbosity. Once a front end speaks a protocol to an interface
// (EnterProtocolMode, on the xboard or uci command), standard output carries
// nothing but that protocol: its lines go out through Send or SendNoLog, and
// Print/PrintNoLog text that would have been shown goes out as comment lines
// that begin with the front end's prefix ("# " for xboard, "info string "
// for UCI), or, with an empty prefix, to the log alone.
#pragma once

#include <atomic>
#include <cstdio>

// Console threshold: a message is shown when its level is below it.
extern std::atomic<int> verbosity;
extern FILE* logFile;

// The level of messages that only the log receives.
constexpr int LogOnly = 9;

// To the console if level < verbosity, and always to the log.
void Print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// To the console if level < verbosity; never to the log.
void PrintNoLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Closes an open log and opens Kiv.log afresh; without it output is console only.
void OpenLogFile();

// A protocol line (or a console line that is the same in every mode): to
// standard output always, and to the log.
void Send(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same, never to the log: moves and thinking lines.
void SendNoLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// From now on standard output carries protocol lines only; shown messages
// become comment lines with this prefix (kept, not copied: pass a literal).
// Output held back until now is dropped (it is in the log).
void EnterProtocolMode(const char* commentPrefix);
bool ProtocolMode();
// Changes the prefix of comment lines (also a literal).
void SetCommentPrefix(const char* commentPrefix);

// Holds back what would reach standard output, until it is known who reads
// it: start-up on a pipe may talk to an interface, which must not see the
// console's banner and prompt.
void HoldOutput();
bool OutputHeld();
// Writes what was held back and stops holding.
void ReleaseOutput();

// Output as a process has it when it starts: the console shows levels
// below LogOnly, no protocol, nothing held (the log stays as it is). The
// tests begin each test with it.
void ResetOutput();
