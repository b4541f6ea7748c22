// Runs the real kiv binary for end-to-end tests: in a fresh temporary
// working directory (Kiv.log and the databases land there) or in one the
// test prepared, with its standard input and output on a pipe or on a
// pseudo-terminal, so that a test can write lines, wait for answers and
// read what the engine logged.
#pragma once

// std::regex trips a false "may be used uninitialized" of GCC 12 when built
// with the sanitizers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/build_kind.h"

struct KivOptions {
    std::vector<std::string> args = {};
    // Another program to run in place of Kiv (an opponent such as Stockfish).
    std::string program = {};
    // Files written into the working directory before the start.
    std::vector<std::pair<std::string, std::string>> files = {};
    bool terminal = false;         // a pseudo-terminal instead of pipes
    long long addressLimit = 0;    // bytes of address space, 0 for no limit
    // An existing working directory, kept afterwards; empty for a fresh
    // temporary one that is removed with the session.
    std::string dir = {};
    int scriptTimeoutMs = 20000;  // how long RunScript waits for the end
    // Bytes any file may grow to (writes beyond fail as on a full disk),
    // 0 for no limit.
    long long fileSizeLimit = 0;
};

// The whole content of a file ("" when it cannot be read).
inline std::string FileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A fresh temporary directory, removed with everything in it at the end.
class ScratchDirectory {
public:
    ScratchDirectory() {
        char pattern[] = "/tmp/kiv-e2e-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
        else ADD_FAILURE() << "cannot create a temporary directory";
    }
    ~ScratchDirectory() {
        if (!path_.empty()) std::filesystem::remove_all(path_);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

class KivSession {
public:
    explicit KivSession(const KivOptions& options = {}) {
        signal(SIGPIPE, SIG_IGN);
        if (options.dir.empty()) dir_ = scratch_.emplace().Path();
        else dir_ = options.dir;
        for (const auto& [name, text] : options.files) std::ofstream(dir_ + "/" + name) << text;
        std::vector<std::string> argv{options.program.empty() ? std::string(KIV_BINARY) : options.program};
        argv.insert(argv.end(), options.args.begin(), options.args.end());
        if (options.terminal)
            StartOnTerminal(argv, options);
        else
            StartOnPipes(argv, options);
    }

    ~KivSession() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (in_ >= 0 && in_ != out_) close(in_);
        if (out_ >= 0) close(out_);
        // A sanitizer's report from the engine fails the test that ran it,
        // whatever the test checks.
        const std::string errors = ReadFile("stderr.txt");
        for (const char* report : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
                                   "runtime error: "})
            if (errors.find(report) != std::string::npos) {
                ADD_FAILURE() << "the engine's sanitizer report:\n" << errors;
                break;
            }
    }

    KivSession(const KivSession&) = delete;
    KivSession& operator=(const KivSession&) = delete;

    const std::string& Dir() const { return dir_; }
    pid_t Pid() const { return pid_; }

    // Writes the text, reading the engine's output meanwhile: an engine
    // blocked on a full output pipe would never take the rest of its input.
    void Send(const std::string& text) {
        size_t done = 0;
        while (done < text.size() && in_ >= 0) {
            pollfd fds[2] = {{in_, POLLOUT, 0}, {out_, POLLIN, 0}};
            int count = out_ >= 0 && out_ != in_ ? 2 : 1;
            if (in_ == out_) fds[0].events |= POLLIN;
            if (poll(fds, count, 20000) <= 0) return;
            if (fds[0].revents & POLLIN || (count == 2 && fds[1].revents & (POLLIN | POLLHUP))) ReadSome(0);
            if (!(fds[0].revents & POLLOUT)) {
                if (fds[0].revents & (POLLERR | POLLHUP)) return;  // the engine has gone; the test sees it
                continue;
            }
            size_t chunk = std::min<size_t>(text.size() - done, terminal_ ? 256 : 65536);
            ssize_t n = write(in_, text.data() + done, chunk);
            if (n <= 0) return;
            done += n;
        }
    }

    // Ends the engine's input (on a terminal: the end-of-file character).
    void CloseInput() {
        if (terminal_) {
            Send(std::string(1, '\x04'));
        } else if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
    }

    // Waits until the output after the last match holds text; true if it
    // came within the time.
    bool WaitFor(const std::string& text, int timeoutMs = 20000) {
        auto deadline = Now() + timeoutMs;
        for (;;) {
            size_t at = output_.find(text, mark_);
            if (at != std::string::npos) {
                mark_ = at + text.size();
                return true;
            }
            long long left = deadline - Now();
            if (left <= 0 || !ReadSome(static_cast<int>(left))) return false;
        }
    }

    // Like WaitFor, for a regular expression; the match is returned.
    std::string WaitForPattern(const std::string& pattern, int timeoutMs = 20000) {
        std::regex re(pattern);
        auto deadline = Now() + timeoutMs;
        for (;;) {
            std::smatch match;
            std::string rest = output_.substr(mark_);
            if (std::regex_search(rest, match, re)) {
                mark_ += match.position(0) + match.length(0);
                return match.str(0);
            }
            long long left = deadline - Now();
            if (left <= 0 || !ReadSome(static_cast<int>(left))) return "";
        }
    }

    // What a timed check allows beyond its bound, in milliseconds: the
    // longest of three round trips of a trivial command (the pipes and a
    // loaded machine's scheduler, none of the engine's own work), and more
    // in a sanitizer build.
    long long TimingSlackMs(const std::string& command, const std::string& answer) {
        long long longest = 0;
        for (int i = 0; i < 3; i++) {
            const long long start = Now();
            Send(command);
            if (!WaitFor(answer)) ADD_FAILURE() << "no answer to " << command;
            longest = std::max(longest, Now() - start);
        }
        return longest + SanitizerSlackMs;
    }

    // Waits for the engine to end; its exit status, or -1 when it had to be
    // killed after the time.
    int Finish(int timeoutMs = 20000) {
        auto deadline = Now() + timeoutMs;
        while (ReadSome(static_cast<int>(std::max<long long>(deadline - Now(), 0)))) {
        }
        int status = 0;
        for (;;) {
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) break;
            if (Now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
                return -1;
            }
            usleep(10000);
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Kills the engine at once; true when it was still running then.
    bool Kill() {
        if (pid_ <= 0) return false;
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

    // Everything the engine printed so far (read up to now).
    const std::string& Output() {
        while (ReadSome(0)) {
        }
        return output_;
    }

    std::string ReadFile(const std::string& name) const { return FileText(dir_ + "/" + name); }

    bool FileExists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }

private:
    static long long Now() {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // Reads what is there within the time; false at the end of output or
    // when nothing came.
    bool ReadSome(int timeoutMs) {
        if (out_ < 0) return false;
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, timeoutMs) <= 0) return false;
        char buffer[65536];
        ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) {
            if (out_ != in_) close(out_);
            out_ = -1;
            return false;
        }
        output_.append(buffer, n);
        return true;
    }

    void ChildSetup(const KivOptions& options) {
        if (chdir(dir_.c_str()) != 0) _exit(126);
        int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, STDERR_FILENO);
        if (options.addressLimit) {
            rlimit limit{static_cast<rlim_t>(options.addressLimit), static_cast<rlim_t>(options.addressLimit)};
            setrlimit(RLIMIT_AS, &limit);
        }
        if (options.fileSizeLimit) {
            rlimit limit{static_cast<rlim_t>(options.fileSizeLimit), static_cast<rlim_t>(options.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
            signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit then fails instead of killing
        }
    }

    static void Exec(const std::vector<std::string>& argv) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }

    void StartOnPipes(const std::vector<std::string>& argv, const KivOptions& options) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(toChild[0], STDIN_FILENO);
            dup2(fromChild[1], STDOUT_FILENO);
            close(toChild[0]);
            close(toChild[1]);
            close(fromChild[0]);
            close(fromChild[1]);
            ChildSetup(options);
            Exec(argv);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
    }

    void StartOnTerminal(const std::vector<std::string>& argv, const KivOptions& options) {
        terminal_ = true;
        int master = -1;
        pid_ = forkpty(&master, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            // No echo of what the test types, no "\r" added to the output.
            termios modes;
            tcgetattr(STDIN_FILENO, &modes);
            modes.c_lflag &= ~(ECHO | ECHONL);
            modes.c_oflag &= ~OPOST;
            tcsetattr(STDIN_FILENO, TCSANOW, &modes);
            ChildSetup(options);
            Exec(argv);
        }
        in_ = out_ = master;
    }

    std::optional<ScratchDirectory> scratch_;
    std::string dir_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool terminal_ = false;
    std::string output_;
    size_t mark_ = 0;
};

// Starts a UCI session: uci, then the engine's uciok.
inline void StartUci(KivSession& kiv) {
    kiv.Send("uci\n");
    ASSERT_TRUE(kiv.WaitFor("uciok\n"));
}

// Runs one whole script through the engine on pipes and returns what it
// printed; *status gets the exit status (-1 when it did not end in time).
inline std::string RunScript(const std::string& input, int* status = nullptr, const KivOptions& options = {},
                          std::string* log = nullptr) {
    KivSession kiv(options);
    kiv.Send(input);
    kiv.CloseInput();
    int result = kiv.Finish(options.scriptTimeoutMs);
    if (status) *status = result;
    if (log) *log = kiv.ReadFile("Kiv.log");
    return kiv.Output();
}

// How often part occurs in text.
inline int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}

// The output after the start-up banner and hash-size lines: from the first
// prompt on.
inline std::string AfterStartup(const std::string& output) {
    size_t at = output.find("White(1): ");
    return at == std::string::npos ? output : output.substr(at);
}

// The lines of a text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The texts the engine printed after each prompt ("White(1): "), in order:
// element 0 is what came before the first prompt (the banner).
inline std::vector<std::string> Replies(const std::string& output) {
    std::regex prompt("(White|Black)\\(\\d+\\): ");
    std::vector<std::string> replies;
    auto from = output.cbegin();
    std::smatch match;
    while (std::regex_search(from, output.cend(), match, prompt)) {
        replies.emplace_back(from, match[0].first);
        from = match[0].second;
    }
    replies.emplace_back(from, output.cend());
    return replies;
}
