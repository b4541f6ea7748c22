// What a newcomer meets: the installed files, the manual page and the
// README's commands, which must work from any directory.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/commands.h"

namespace {

namespace fs = std::filesystem;

// The words of a text, split at blanks, quotes and commas.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (c == ' ' || c == '"' || c == ',' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

bool Has(const std::vector<std::string>& words, const std::string& word) {
    for (const std::string& w : words)
        if (w == word) return true;
    return false;
}

// The words of the manual page's macro lines (".B go", ".BR undo ", " new"),
// with troff's "\-" as a plain minus.
std::vector<std::string> ManPageWords() {
    std::string page = FileText(KIV_SOURCE_DIR "/doc/kiv.6");
    std::string macros;
    std::istringstream lines(page);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] != '.') continue;
        for (size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-")) line.replace(at, 2, "-");
        macros += line.substr(line.find(' ') == std::string::npos ? line.size() : line.find(' ')) + "\n";
    }
    return Words(macros);
}

TEST(ManPage, NamesEveryCommandOptionAndConfigurationKey) {
    std::vector<std::string> words = ManPageWords();
    for (const Command* c = commandTable; c->name; c++) EXPECT_TRUE(Has(words, c->name)) << c->name;
    // The options, as --help lists them.
    KivSession help({.args = {"--help"}});
    ASSERT_EQ(help.Finish(), 0);
    std::regex option("(^| )(--?[a-z]+)");
    std::string text = help.Output();
    int options = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it, ++options)
        EXPECT_TRUE(Has(words, (*it)[2].str())) << (*it)[2].str();
    EXPECT_GE(options, 4);
    for (const char* key : {"ht", "cpu", "tbpath", "autosave", "polyglot", "polyglotchoice", "overhead",
                            "limitstrength", "elo", "strengthseed", "syzygypath", "syzygyprobedepth", "syzygy50moverule",
                            "syzygyprobelimit"}) {
        bool found = false;
        for (const std::string& w : words) found = found || w.rfind(std::string(key) + "=", 0) == 0;
        EXPECT_TRUE(found) << key;
    }
}

TEST(ManPage, RendersWithoutWarnings) {
    if (system("command -v man > /dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
    ScratchDirectory dir;
    std::string command =
        "MANWIDTH=80 man --warnings -l '" KIV_SOURCE_DIR "/doc/kiv.6' > '" + dir.Path() + "/page' 2> '" + dir.Path() + "/warnings'";
    ASSERT_EQ(system(command.c_str()), 0);
    EXPECT_EQ(FileText(dir.Path() + "/warnings"), "");
    EXPECT_NE(FileText(dir.Path() + "/page").find("kiv - a chess engine"), std::string::npos);
}

// cmake --install puts the engine, the ECO text and the manual page under
// the prefix, and the README's commands then work from any directory.
TEST(Install, TheInstalledEngineWorksFromAnyDirectory) {
    ScratchDirectory prefix, elsewhere;
    std::string command = "'" KIV_CMAKE "' --install '" KIV_BUILD_DIR "' --prefix '" + prefix.Path() + "' > '" +
                          prefix.Path() + "/log' 2>&1";
    ASSERT_EQ(system(command.c_str()), 0) << FileText(prefix.Path() + "/log");
    const std::string kiv = prefix.Path() + "/bin/kiv", eco = prefix.Path() + "/share/kiv/eco.txt";
    ASSERT_TRUE(fs::exists(kiv));
    EXPECT_TRUE(FileText(eco) == FileText(KIV_SOURCE_DIR "/data/eco.txt"));
    EXPECT_TRUE(FileText(prefix.Path() + "/share/man/man6/kiv.6") == FileText(KIV_SOURCE_DIR "/doc/kiv.6"));

    // As the README has it: the ECO database from the installed text, in a
    // directory of the user's own.
    command = "cd '" + elsewhere.Path() + "' && printf 'eco " + eco + "\\nforce\\ne4\\nc5\\ne\\nquit\\n' | '" + kiv +
              "' > out 2>&1";
    ASSERT_EQ(system(command.c_str()), 0);
    std::string out = FileText(elsewhere.Path() + "/out");
    EXPECT_NE(out.find("ECO database created."), std::string::npos) << out;
    EXPECT_NE(out.find("Eco code is B20 Sicilian Defense\n"), std::string::npos) << out;
}

// The README's xboard commands: on Debian the interface and the engines
// live in /usr/games, off root's PATH, so the README puts it on the PATH
// first, and every program its commands name is found there.
TEST(Install, TheReadmeXboardCommandsFindTheirPrograms) {
    std::string readme = FileText(KIV_SOURCE_DIR "/README.md");
    const std::string pathLine = "export PATH=\"$PATH:/usr/local/bin:/usr/games\"";
    ASSERT_NE(readme.find(pathLine), std::string::npos);
    std::vector<std::string> programs;
    std::regex xboard("`xboard ([^`]*)`");
    for (std::sregex_iterator it(readme.begin(), readme.end(), xboard), end; it != end; ++it) {
        programs.push_back("xboard");
        std::vector<std::string> words = Words((*it)[1].str());
        for (size_t i = 0; i + 1 < words.size(); i++)
            if ((words[i] == "-fcp" || words[i] == "-scp") && words[i + 1] != "kiv") programs.push_back(words[i + 1]);
    }
    ASSERT_GE(programs.size(), 3u);
    for (const std::string& program : programs) {
        std::string lookup = pathLine + " && command -v '" + program + "' > /dev/null 2>&1";
        if (system(lookup.c_str()) != 0) GTEST_SKIP() << program << " is not installed";
    }
}

}  // namespace
