// The two output routines every message goes through.
#pragma once

#include <atomic>
#include <cstdio>

// Console threshold: a message is shown when its level is below it.
extern std::atomic<int> verbosity;
extern FILE* logFile;

// To the console if level < verbosity, and always to the log.
void Print(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// To the console if level < verbosity; never to the log.
void PrintNoLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Closes an open log and opens Kiv.log afresh; without it output is console only.
void OpenLogFile();
