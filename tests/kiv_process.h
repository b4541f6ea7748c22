// Runs the real kiv binary on scripted standard input in a fresh working
// directory, for end-to-end tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

struct KivRun {
    std::string output;  // everything written to standard output
    std::string dir;     // the working directory (Kiv.log and databases land here)
    int status = -1;     // exit status

    std::string File(const std::string& name) const {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

inline std::string FreshDirectory() {
    std::string pattern = testing::TempDir() + "kivXXXXXX";
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot create a temporary directory";
    return pattern;
}

// input goes to stdin (no newline added); args are appended to the command line.
inline KivRun RunKiv(const std::string& input, const std::string& args = "", std::string dir = "") {
    KivRun run;
    run.dir = dir.empty() ? FreshDirectory() : dir;
    {
        std::ofstream in(run.dir + "/stdin.txt", std::ios::binary);
        in << input;
    }
    std::string command = "cd '" + run.dir + "' && timeout 120 " KIV_BINARY " " + args +
                          " < stdin.txt > stdout.txt 2> stderr.txt";
    int raw = system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.output = run.File("stdout.txt");
    return run;
}

// The output after the start-up banner and hash-size lines: from the first prompt on.
inline std::string AfterStartup(const std::string& output) {
    size_t at = output.find("White(1): ");
    return at == std::string::npos ? output : output.substr(at);
}
