#include "base/output.h"

#include <cstdarg>
#include <mutex>

std::atomic<int> verbosity{9};
FILE* logFile = nullptr;

namespace {

// Keeps a line from two threads whole on the console and in the log.
std::mutex outputLock;

void Emit(int level, bool toLog, const char* format, va_list args) {
    std::lock_guard<std::mutex> guard(outputLock);
    if (level < verbosity.load(std::memory_order_relaxed)) {
        va_list copy;
        va_copy(copy, args);
        vfprintf(stdout, format, copy);
        va_end(copy);
        fflush(stdout);
    }
    if (toLog && logFile) {
        vfprintf(logFile, format, args);
        fflush(logFile);
    }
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
