// anno writes the games it annotates as PGN, checked through the real
// binary: a comment on every searched move, Kiv's better line where the game
// blundered, the moves read back unchanged, and the file accepted by
// pgn-extract, Scid and pychess where they are installed.
#include "kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/notation.h"
#include "records/pgnread.h"

namespace {

// Ten short games: mates, castling both ways, en passant, a promotion,
// comments, glyphs and variations in the text, escaped quotes in tags, a game
// set up elsewhere (its FEN is not used: annotation starts from the initial
// position), a word that is no move, a game without a Result tag, and a
// blunder (3. Qxe5+ loses the queen).
const std::string TenGames =
    "[Event \"Scholar\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0\n\n"
    "[Event \"Fool\"]\n[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n\n"
    "[Event \"Legal\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Nf3 d6 3. Bc4 Bg4 4. Nc3 g6 5. Nxe5 Bxd1 6. Bxf7+ Ke7 7. Nd5# 1-0\n\n"
    "[Event \"Paris \\\"Opera\\\" game\"]\n[Site \"Paris \\\\ Opera\"]\n[Result \"1-0\"]\n\n"
    "1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7\n"
    "8. Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7\n"
    "14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8# 1-0\n\n"
    "[Event \"en passant\"]\n\n"
    "1. e4 Nf6 2. e5 d5 3. exd6 exd6 4. Nf3 Be7 5. Bc4 O-O 6. O-O d5 7. Bb3 c5 8. d4 c4\n"
    "9. Ba4 b5 10. Bxb5 *\n\n"
    "[Event \"promotion\"]\n[Result \"1-0\"]\n\n"
    "1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6 5. bxa8=Q Qxa8 6. Rxa8+ Nd8 7. Nc3 1-0\n\n"
    "[Event \"commented\"]\n[Result \"1/2-1/2\"]\n\n"
    "1. d4 {the queen's pawn} d5 2. c4 $1 e6 (2... c6 3. Nf3) 3. Nc3 Nf6 4. Bg5 Be7\n"
    "5. e3 O-O 6. Nf3 Nbd7 1/2-1/2\n\n"
    "[Event \"set up\"]\n[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 w - - 0 1\"]\n[Result \"*\"]\n\n"
    "1. e4 c5 2. Nf3 d6 3. d4 Zz9 cxd4 4. Nxd4 Nf6 5. Nc3 a6 *\n\n"
    "[Event \"long castling\"]\n[Result \"0-1\"]\n\n"
    "1. d4 d6 2. c4 Bf5 3. Nc3 Nc6 4. Nf3 Qd7 5. e3 O-O-O 6. Be2 e5 0-1\n\n"
    "[Event \"blunder\"]\n[Result \"0-1\"]\n\n1. e4 e5 2. Qh5 Nc6 3. Qxe5+ Nxe5 4. d4 Nc6 0-1\n\n";

constexpr const char* SearchHeader = "It    Time   Score  principal Variation\n";

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The legal moves of each game of a PGN file, as Kiv's reader finds them.
std::vector<std::vector<int>> GameMoves(const std::string& path) {
    std::vector<std::vector<int>> games;
    FILE* file = fopen(path.c_str(), "r");
    if (!file) return games;
    ResetPgnReader();
    PgnHeader header;
    while (ReadPgnHeader(file, &header) == 0) {
        Position* p = NewPosition(InitialFen);
        games.emplace_back();
        char word[PgnTokenSize];
        while (NextPgnMove(file, word) == 0)
            if (int move = ParseSAN(word, p)) {
                games.back().push_back(move);
                MakeMove(p, move);
            }
        FreePosition(p);
    }
    fclose(file);
    return games;
}

struct MainLine {
    int searchedMoves = 0;  // moves of the chosen sides with a choice
    int comments = 0;       // comments standing after a main-line move
    std::vector<std::string> faults;
};

// Walks the main lines of the annotated text: every move of the sides
// annotated (White, Black, 2 for both) that had more than one legal answer
// must carry one comment of the form {score/depth}; comments stand only
// after moves. Variations are passed over.
MainLine CheckMainLines(const std::string& text, int sides) {
    const std::regex comment(R"(\{([+-]?\d+\.\d\d|[+-]M\d+)/\d+\})");
    MainLine result;
    std::istringstream lines(text);
    Position* p = nullptr;
    int depth = 0;
    bool awaitComment = false, afterMove = false;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("[", 0) == 0) {
            if (!p) p = NewPosition(InitialFen);
            continue;
        }
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            if (word == "(") depth++;
            if (word == ")") depth--;
            if (depth > 0 || word == ")") continue;
            if (word[0] == '{') {
                if (!afterMove) result.faults.push_back("comment after no move: " + word);
                if (!std::regex_match(word, comment)) result.faults.push_back("comment " + word);
                result.comments++;
                awaitComment = afterMove = false;
                continue;
            }
            if (awaitComment) result.faults.push_back("no comment before " + word);
            awaitComment = afterMove = false;
            if (word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*") {
                FreePosition(p);
                p = nullptr;
                continue;
            }
            if (isdigit(static_cast<unsigned char>(word[0]))) continue;
            int move = p ? ParseSAN(word.c_str(), p) : 0;
            if (!move) {
                result.faults.push_back("not a move: " + word);
                continue;
            }
            bool searched = (sides == 2 || sides == p->ToMove) && GenLegal(p, nullptr) && [&] {
                int moves[MaxMoves];
                return GenLegal(p, moves) > 1;
            }();
            result.searchedMoves += searched;
            awaitComment = searched;
            afterMove = true;
            MakeMove(p, move);
        }
    }
    if (p) FreePosition(p);
    return result;
}

bool Installed(const char* program) { return access(program, X_OK) == 0; }

// Runs a shell command in dir; its standard output, and its error output in *errors.
std::string Shell(const std::string& dir, const std::string& command, std::string* errors = nullptr) {
    std::string run = "cd '" + dir + "' && " + command + " > shell.out 2> shell.err";
    if (system(run.c_str()) != 0) ADD_FAILURE() << command;
    if (errors) *errors = FileText(dir + "/shell.err");
    return FileText(dir + "/shell.out");
}

// One annotation of the ten games for all tests: a few seconds of searching.
class AnnotatedTenGames : public testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch = new ScratchDirectory;
        std::string dir = scratch->Path();
        std::ofstream(dir + "/games.pgn") << TenGames;
        KivOptions options;
        options.dir = dir;
        options.scriptTimeoutMs = 300000;
        console = new std::string(RunScript("level 2000/1\nanno games.pgn\nquit\n", nullptr, options));
        annotated = new std::string(FileText(dir + "/games.anno.pgn"));
    }
    static void TearDownTestSuite() {
        delete annotated;
        delete console;
        delete scratch;
    }
    static const std::string& Dir() { return scratch->Path(); }
    static ScratchDirectory* scratch;
    static std::string* console;
    static std::string* annotated;
};

ScratchDirectory* AnnotatedTenGames::scratch;
std::string* AnnotatedTenGames::console;
std::string* AnnotatedTenGames::annotated;

TEST_F(AnnotatedTenGames, EverySearchedMoveHasItsScoreAndDepth) {
    ASSERT_FALSE(annotated->empty()) << *console;
    MainLine main = CheckMainLines(*annotated, 2);
    EXPECT_TRUE(main.faults.empty()) << main.faults.front() << "\n" << *annotated;
    EXPECT_EQ(size_t(main.searchedMoves), Count(*console, SearchHeader));
    EXPECT_EQ(main.comments, main.searchedMoves);
    // The searches that score a game's move Kiv did not choose print nothing:
    // the console has one time-control line for each move of the games.
    size_t moves = 0;
    for (const auto& game : GameMoves(Dir() + "/games.pgn")) moves += game.size();
    EXPECT_EQ(Count(*console, "\nTC: "), moves);
}

TEST_F(AnnotatedTenGames, TheGamesReadBackWithTheirMovesAndTags) {
    std::vector<std::vector<int>> original = GameMoves(Dir() + "/games.pgn");
    ASSERT_EQ(original.size(), 10u);
    EXPECT_EQ(GameMoves(Dir() + "/games.anno.pgn"), original);
    EXPECT_EQ(Count(*annotated, "[Result \""), 10u);
    EXPECT_NE(annotated->find("[Event \"Paris \\\"Opera\\\" game\"]\n[Site \"Paris \\\\ Opera\"]\n[Result \"1-0\"]\n\n"
                              "1. e4 {"),
              std::string::npos)
        << *annotated;
    EXPECT_NE(annotated->find("[Event \"set up\"]\n[Result \"*\"]\n\n"), std::string::npos);
    EXPECT_NE(annotated->find("[Event \"en passant\"]\n[Result \"*\"]\n\n"), std::string::npos);
    EXPECT_EQ(annotated->find("Zz9"), std::string::npos);
}

TEST_F(AnnotatedTenGames, TheBlunderIsAnsweredWithKivsLine) {
    std::string text = std::regex_replace(*annotated, std::regex("\n"), " ");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(text, match, std::regex(R"(3\. Qxe5\+ \{-(\d+)\.\d\d/\d+\}\s+\( 3\. (\S+) \{)")))
        << text;
    EXPECT_GE(std::stoi(match[1]), 5);  // a queen for a pawn
}

TEST_F(AnnotatedTenGames, PgnExtractAcceptsAllTenGames) {
    if (!Installed("/usr/games/pgn-extract")) GTEST_SKIP() << "pgn-extract is not installed";
    std::string errors;
    Shell(Dir(), "/usr/games/pgn-extract -s games.anno.pgn -o checked.pgn", &errors);
    EXPECT_EQ(errors, "");
    EXPECT_EQ(Count(FileText(Dir() + "/checked.pgn"), "[Event "), 10u);
}

TEST_F(AnnotatedTenGames, ScidImportsAllTenGamesWithoutWarnings) {
    if (!Installed("/usr/games/tkscid")) GTEST_SKIP() << "scid is not installed";
    std::ofstream(Dir() + "/import.tcl") << "set base [sc_base create [file join [pwd] scidbase]]\n"
                                            "set result [sc_base import $base games.anno.pgn]\n"
                                            "puts \"[lindex $result 0] games, warnings: <[lindex $result 1]>\"\n"
                                            "sc_base close $base\n";
    EXPECT_EQ(Shell(Dir(), "timeout 60 /usr/games/tkscid import.tcl"), "10 games, warnings: <>\n");
}

TEST_F(AnnotatedTenGames, PychessReadsEveryMoveAndComment) {
    if (system("/usr/bin/python3 -c 'import pychess.Savers.pgn' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pychess is not installed";
    // One game at a time through pychess's own PGN parser: moves and the
    // comments of the main line.
    std::ofstream(Dir() + "/read.py")
        << "import io, sys\n"
           "from pychess.Savers import pgn\n"
           "text = open('games.anno.pgn').read().strip()\n"
           "for game in text.split('\\n\\n['):\n"
           "    game = game if game.startswith('[') else '[' + game\n"
           "    model = pgn.load(io.StringIO(game)).loadToModel(None)\n"
           "    comments, node = 0, model.boards[0].board\n"
           "    while node is not None:\n"
           "        comments += sum(isinstance(c, str) for c in node.children)\n"
           "        node = node.next\n"
           "    print(len(model.moves), comments)\n";
    std::string read = Shell(Dir(), "timeout 120 /usr/bin/python3 read.py");
    std::vector<std::vector<int>> games = GameMoves(Dir() + "/games.pgn");
    // Moves per game as Kiv read them; comments per game add up to all comments.
    std::istringstream got(read);
    size_t game = 0;
    int totalComments = 0;
    for (int moves, comments; got >> moves >> comments; game++) {
        ASSERT_LT(game, games.size());
        EXPECT_EQ(size_t(moves), games[game].size()) << read;
        totalComments += comments;
    }
    EXPECT_EQ(game, 10u) << read;
    EXPECT_EQ(totalComments, CheckMainLines(*annotated, 2).comments) << read;
}

// The side and the name of the file are chosen; the file being read is
// never the one written.
TEST(AnnotatedPgn, TheSideAndTheFileAreChosenAndTheInputIsNeverOverwritten) {
    ScratchDirectory dir;
    const std::string game = "[Event \"one\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n\n";
    std::ofstream(dir.Path() + "/one.pgn") << game;
    KivOptions options;
    options.dir = dir.Path();
    std::string console = RunScript("level 2000/1\nanno one.pgn w white.pgn\nanno one.pgn wb one.pgn\n"
                                    "anno one.pgn b no/such/dir/out.pgn\nquit\n",
                                    nullptr, options);
    MainLine white = CheckMainLines(FileText(dir.Path() + "/white.pgn"), White);
    EXPECT_TRUE(white.faults.empty()) << white.faults.front();
    EXPECT_EQ(white.searchedMoves, 3);
    EXPECT_EQ(white.comments, 3);
    EXPECT_NE(console.find("Couldn't open one.pgn for output.\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Couldn't open no/such/dir/out.pgn for output.\n"), std::string::npos) << console;
    EXPECT_EQ(FileText(dir.Path() + "/one.pgn"), game);
    EXPECT_EQ(Count(console, SearchHeader), 3u);  // only the first anno searched
}

}  // namespace
