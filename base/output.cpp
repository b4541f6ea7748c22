#include "base/output.h"

#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <string>

std::atomic<int> verbosity{LogOnly};
FILE* logFile = nullptr;

namespace {

// Keeps a line from two threads whole on the console and in the log.
std::mutex outputLock;

bool protocolMode = false;
const char* commentPrefix = "";
// The part of a comment line not yet ended by its newline.
std::string openComment;

bool holding = false;
std::string held;

void WriteOut(const char* text, size_t length) {
    if (holding) {
        held.append(text, length);
    } else {
        fwrite(text, 1, length, stdout);
        fflush(stdout);
    }
}

// Ends a comment line that is still open, so that a protocol line never
// lands inside it.
void CloseComment() {
    if (openComment.empty()) return;
    openComment += '\n';
    std::string line = commentPrefix + openComment;
    openComment.clear();
    WriteOut(line.data(), line.size());
}

// Shown text in protocol mode: whole lines, each behind the prefix. Empty
// lines and a progress line's carriage return carry nothing for an
// interface and are left out.
void WriteComment(const char* text) {
    if (!*commentPrefix) return;
    for (const char* c = text; *c; c++) {
        if (*c == '\n' || *c == '\r') {
            if (*c == '\n') CloseComment();
            openComment.clear();
            continue;
        }
        openComment += *c;
    }
}

// The formatted text, whatever its length.
std::string Format(const char* format, va_list args) {
    char buffer[1024];
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(buffer, sizeof buffer, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    if (n < static_cast<int>(sizeof buffer)) return std::string(buffer, n);
    std::string text(n + 1, '\0');
    va_copy(copy, args);
    vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    text.resize(n);
    return text;
}

void ToLog(const char* format, va_list args) {
    if (!logFile) return;
    vfprintf(logFile, format, args);
    fflush(logFile);
}

void Emit(int level, bool toLog, const char* format, va_list args) {
    std::lock_guard<std::mutex> guard(outputLock);
    if (level < verbosity.load(std::memory_order_relaxed)) {
        std::string text = Format(format, args);
        if (protocolMode)
            WriteComment(text.c_str());
        else
            WriteOut(text.data(), text.size());
    }
    if (toLog) ToLog(format, args);
}

void EmitProtocol(bool toLog, const char* format, va_list args) {
    std::lock_guard<std::mutex> guard(outputLock);
    CloseComment();
    std::string text = Format(format, args);
    WriteOut(text.data(), text.size());
    if (toLog) ToLog(format, args);
}

}  // namespace

void Print(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(level, true, format, args);
    va_end(args);
}

void PrintNoLog(int level, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(level, false, format, args);
    va_end(args);
}

void OpenLogFile() {
    if (logFile) fclose(logFile);
    logFile = fopen("Kiv.log", "w");
}

void Send(const char* format, ...) {
    va_list args;
    va_start(args, format);
    EmitProtocol(true, format, args);
    va_end(args);
}

void SendNoLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    EmitProtocol(false, format, args);
    va_end(args);
}

void EnterProtocolMode(const char* prefix) {
    std::lock_guard<std::mutex> guard(outputLock);
    protocolMode = true;
    commentPrefix = prefix;
    openComment.clear();
    holding = false;
    held.clear();
}

bool ProtocolMode() {
    std::lock_guard<std::mutex> guard(outputLock);
    return protocolMode;
}

void SetCommentPrefix(const char* prefix) {
    std::lock_guard<std::mutex> guard(outputLock);
    CloseComment();
    commentPrefix = prefix;
}

void HoldOutput() {
    std::lock_guard<std::mutex> guard(outputLock);
    if (holding) return;
    holding = true;
    // Whatever ends the process early (a fatal message) still shows what it said.
    static bool releaseAtExit = false;
    if (!releaseAtExit) {
        atexit(ReleaseOutput);
        releaseAtExit = true;
    }
}

bool OutputHeld() {
    std::lock_guard<std::mutex> guard(outputLock);
    return holding;
}

void ReleaseOutput() {
    std::lock_guard<std::mutex> guard(outputLock);
    if (!holding) return;
    holding = false;
    WriteOut(held.data(), held.size());
    held.clear();
}

void ResetOutput() {
    std::lock_guard<std::mutex> guard(outputLock);
    verbosity = LogOnly;
    protocolMode = false;
    commentPrefix = "";
    openComment.clear();
    holding = false;
    held.clear();
}
