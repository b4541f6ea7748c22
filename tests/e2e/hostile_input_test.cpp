// Random and hostile input through the real binary: binary bytes, lines of
// 100 KB, every command with missing, empty, huge or malformed arguments,
// moves and commands during searches. The engine must neither crash nor
// hang: each session ends with "quit" (or the end of input) in time, with
// exit status 0 and nothing on stderr (where the sanitizers report).
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "frontend/commands.h"

namespace {

const std::vector<std::string> HostileArguments = {
    "", " ", " \t \t", "0", "-1", "1", "7", "99999999999999999999", "-99999999999999999999", "abc",
    "%s%n%s%x", "1/2+3 4/5", "fixed/", "sd/+", "40 5", "0 2:xx 5", "-5 -5 -5", "e4", "..", "#",
    std::string(2000, 'x'), "8/8/8/8/8/8/8/8 w - -", "kkkkkkkk/KKKKKKKK/8/8/8/8/8/8 b KQkq e3",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4 d4; am xx;", "../../../../tmp/x", "/",
};

const std::vector<std::string> MoveTexts = {"e4", "e5", "d4", "Nf3", "Nc6", "exd5", "O-O", "O-O-O", "0-0", "e7e8q",
                                            "e7e8=Q", "a1a1", "Ke2", "Qh5", "g1f3", "b8c6", "e2e4", "h7h5", "Bb5+"};

class Hostile {
public:
    Hostile(unsigned seed, bool console, bool terminal) : random_(seed), console_(console), terminal_(terminal) {}

    std::string Line() {
        switch (Pick(12)) {
            case 0:
            case 1:
                return Bytes(Pick(200));
            case 2:
                // A terminal holds at most 4095 characters of a line.
                return Pick(40) || terminal_ ? Bytes(Pick(3000)) : std::string(100 * 1024, 'a' + Pick(26));
            case 3:
            case 4:
            case 5:
                return MoveTexts[Pick(MoveTexts.size())];
            case 6:
                return Pick(2) ? "." : "?";
            case 7:
                return EditBlock();
            default:
                return CommandWithArgument();
        }
    }

private:
    size_t Pick(size_t n) { return n ? random_() % n : 0; }

    std::string Bytes(size_t length) {
        std::string text;
        for (size_t i = 0; i < length; i++) {
            char c = static_cast<char>(Pick(256));
            // A terminal turns control characters into signals, erasures
            // and ends of input, as it would for a person typing them.
            if (terminal_ && (static_cast<unsigned char>(c) < ' ' || c == '\x7f')) c = '~';
            text += c == '\n' ? '\r' : c;
        }
        return text;
    }

    std::string EditBlock() {
        std::string block = "edit";
        for (size_t i = Pick(12); i > 0; i--) {
            const char* lines[] = {"#", "c", "Ke1", "Ke8", "Pa1", "Pe4", "Qz9", "K", "Rh", "Nb8", "Pd7", "Kc3", "Bx"};
            block += "\n" + std::string(lines[Pick(13)]);
        }
        return block + "\n.";
    }

    std::string CommandWithArgument() {
        for (;;) {
            const Command& c = commandTable[Pick(38)];
            std::string name = c.name;
            // quit ends a session; xboard is sent once, at the start; uci
            // hands the session to another protocol. On a console whose piped
            // input a timed search does not read, a time control of days
            // would stall the session: level stays out there.
            if (name == "quit" || name == "xboard" || name == "uci" ||
                (console_ && (name == "level" || name == "time")))
                continue;
            std::string argument = HostileArguments[Pick(HostileArguments.size())];
            return Pick(4) ? name + " " + argument : name + argument;
        }
    }

    std::mt19937 random_;
    bool console_;
    bool terminal_;
};

// Runs one session of hostile lines; the engine must answer quit in time.
void Survives(unsigned seed, bool xboard, bool terminal, int lines) {
    KivOptions options;
    options.terminal = terminal;
    KivSession kiv(options);
    Hostile hostile(seed, !xboard, terminal);
    std::string input = xboard ? "xboard\nlevel 0 0:02 0\n" : "level fixed/0\n";
    for (int i = 0; i < lines; i++) input += hostile.Line() + "\n";
    // Whatever the lines left running, "move now" and "quit" end it; the
    // "." first closes an edit that a bare "edit" line may have left open.
    input += ".\n?\nquit\n";
    kiv.Send(input);
    EXPECT_EQ(kiv.Finish(60000), 0) << "seed " << seed;
    EXPECT_NE(kiv.Output().find("I'll be back."), std::string::npos) << "seed " << seed;
    EXPECT_EQ(kiv.ReadFile("stderr.txt"), "") << "seed " << seed;
}

TEST(HostileInput, XboardSessions) {
    for (unsigned seed = 1; seed <= 3; seed++) Survives(seed, true, false, 250);
}

TEST(HostileInput, ConsoleSessions) {
    for (unsigned seed = 11; seed <= 12; seed++) Survives(seed, false, false, 250);
}

TEST(HostileInput, TerminalSession) { Survives(21, false, true, 120); }

TEST(HostileInput, EndOfInputInTheMiddleOfEverything) {
    const std::string scripts[] = {"edit\nKe1\n", "analyze\n", "xboard\nanalyze\n", "hard\ne4\n", "xboard\nhard\ne4\n",
                                   "name", std::string("\xff\xfe\x00\x01", 4), "level fixed/0\ngo\n"};
    for (const std::string& script : scripts) {
        int status = -1;
        RunScript(script, &status);
        EXPECT_EQ(status, 0) << script;
    }
}

}  // namespace
