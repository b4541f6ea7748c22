// The UCI mode through the real binary: the handshake, positions and their
// errors, searches with their info lines and best moves, stop, ponder hits,
// isready during a search, and nothing but protocol on the wire.
#include "tests/e2e/kiv_session.h"  // first: it sets a warning option for <regex>

#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>

#include <chrono>
#include <initializer_list>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "strength/level.h"

namespace {

// One legal move only (the king takes the queen): a search answers at once.
const std::string OneMoveFen = "k7/8/8/8/8/8/1q6/K7 w - - 0 1";

// The lines after the handshake began that are not UCI.
std::vector<std::string> ForeignLines(const std::string& output) {
    std::vector<std::string> foreign;
    // Whatever stands before the first "id name " is left out of the check, so console output from
    // before the uci command does not count as foreign.
    size_t start = output.find("id name ");
    // An empty result would read as success, so a missing handshake is returned as an entry of its
    // own: the comparison with an empty list then fails and prints the reason.
    if (start == std::string::npos) return {"no handshake"};
    std::istringstream lines(output.substr(start));
    const char* prefixes[] = {"id name ", "id author ", "option name ", "uciok", "readyok", "info ", "bestmove "};
    for (std::string line; std::getline(lines, line);) {
        bool known = false;
        // rfind from position 0 can match at the start of the line and nowhere else, so "xinfo
        // depth 1" counts as foreign. getline has taken the newline off; an empty line matches no
        // prefix and is reported too.
        for (const char* prefix : prefixes) known = known || line.rfind(prefix, 0) == 0;
        if (!known) foreign.push_back(line);
    }
    return foreign;
}

// Must be the last step of a test, since the quit ends the engine. Finish comes before the look at
// the output, so lines written while the engine shuts down are checked as well, together with
// those of the whole session since the handshake.
void EndsCleanly(KivSession& kiv) {
    kiv.Send("quit\n");
    EXPECT_EQ(kiv.Finish(), 0);
    EXPECT_EQ(ForeignLines(kiv.Output()), std::vector<std::string>{});
}

TEST(Uci, HandshakeNamesTheEngineAndEndsInUciok) {
    KivSession kiv;
    kiv.Send("uci\n");
    // The version is spelled out here and in the check of the output's start below; a new version
    // number has to be changed in both.
    ASSERT_TRUE(kiv.WaitFor("id name Kiv 0.8.7b\nid author the Kiv developers\n"));
    // An interface on a pipe sees nothing before the handshake.
    EXPECT_EQ(kiv.Output().rfind("id name Kiv 0.8.7b\n", 0), 0u) << kiv.Output();
    ASSERT_TRUE(kiv.WaitFor("uciok\n"));
    kiv.Send("isready\n");
    EXPECT_TRUE(kiv.WaitFor("readyok\n", 2000));
    // A second uci repeats the handshake; words before a command are skipped.
    kiv.Send("uci\njoho isready\n");
    // The two lines must follow each other directly, which shows that the skipped word joho drew
    // no error line of its own.
    EXPECT_TRUE(kiv.WaitFor("uciok\nreadyok\n"));
    EndsCleanly(kiv);
}

TEST(Uci, OptionsAreListedAndSet) {
    KivSession kiv;
    kiv.Send("uci\n");
    // The whole list is one pattern, so the order of the options and their exact wording count,
    // and a new option between two of these breaks the match. The default of Hash is left open as
    // any number, and the Elo figures come from strength/level.h, so the test follows a change
    // there.
    std::string options = kiv.WaitForPattern("option name Hash type spin default \\d+ min 1 max 65536\n"
                                             "option name Threads type spin default 1 min 1 max 256\n"
                                             "option name OwnBook type check default true\n"
                                             "option name Book Learning type check default false\n"
                                             "option name BookFile type string default <empty>\n"
                                             "option name Best Book Move type check default false\n"
                                             "option name GaviotaTbPath type string default TB\n"
                                             "option name SyzygyPath type string default <empty>\n"
                                             "option name SyzygyProbeDepth type spin default 1 min 1 max 100\n"
                                             "option name Syzygy50MoveRule type check default true\n"
                                             "option name SyzygyProbeLimit type spin default 7 min 0 max 7\n"
                                             "option name Move Overhead type spin default 120 min 0 max 10000\n"
                                             "option name Ponder type check default false\n"
                                             "option name Clear Hash type button\n"
                                             "option name MultiPV type spin default 1 min 1 max 256\n"
                                             "option name UCI_Chess960 type check default false\n"
                                             "option name UCI_LimitStrength type check default false\n"
                                             "option name UCI_Elo type spin default " +
                                             std::to_string(DefaultElo) + " min " + std::to_string(MinElo) + " max " +
                                             std::to_string(MaxElo) + "\n"
                                             "option name Strength Seed type spin default 0 min 0 max 2147483647\n"
                                             "uciok\n");
    // The rest of the test compares against this list, so it stops here when the list is not as
    // expected.
    ASSERT_FALSE(options.empty()) << kiv.Output();
    // Names without regard to case, values with blanks; the handshake
    // shows the values now set.
    kiv.Send("setoption name hash value 16\nsetoption name THREADS value 3\nsetoption name ownbook value false\n"
             "setoption name GaviotaTbPath value /no such/dir\nsetoption name Ponder value true\n"
             "setoption name move overhead value 250\nsetoption name Clear Hash\n"
             "setoption name syzygyprobedepth value 7\nsetoption name Syzygy50MoveRule value false\n"
             "setoption name SyzygyProbeLimit value 5\nuci\n");
    // This is matched as plain text up to the Ponder line; the options listed after it are not
    // compared a second time. Book Learning, BookFile, Best Book Move and SyzygyPath were not set
    // and must still show their defaults.
    EXPECT_TRUE(kiv.WaitFor("option name Hash type spin default 16 min 1 max 65536\n"
                            "option name Threads type spin default 3 min 1 max 256\n"
                            "option name OwnBook type check default false\n"
                            "option name Book Learning type check default false\n"
                            "option name BookFile type string default <empty>\n"
                            "option name Best Book Move type check default false\n"
                            "option name GaviotaTbPath type string default /no such/dir\n"
                            "option name SyzygyPath type string default <empty>\n"
                            "option name SyzygyProbeDepth type spin default 7 min 1 max 100\n"
                            "option name Syzygy50MoveRule type check default false\n"
                            "option name SyzygyProbeLimit type spin default 5 min 0 max 7\n"
                            "option name Move Overhead type spin default 250 min 0 max 10000\n"
                            "option name Ponder type check default true\n"))
        << kiv.Output();
    // The word <empty> is how UCI writes an empty string, so it must clear the path set before and
    // be shown again in the same form.
    kiv.Send("setoption name GaviotaTbPath value <empty>\nuci\n");
    EXPECT_TRUE(kiv.WaitFor("option name GaviotaTbPath type string default <empty>\n"));
    // Pairs of a command and the error text it must draw, without the "info string error: " that
    // the loop puts in front. They cover values out of range on both sides, a missing value,
    // values of the wrong type, an unknown name and malformed commands.
    const char* refused[][2] = {
        {"setoption name Hash value 0", "option Hash: value out of range; unchanged"},
        {"setoption name Hash value 99999999", "option Hash: value out of range; unchanged"},
        {"setoption name Hash", "option Hash: a number is needed; unchanged"},
        {"setoption name Threads value x", "option Threads: not a number; unchanged"},
        {"setoption name OwnBook value maybe", "option OwnBook: not 0 or 1; unchanged"},
        {"setoption name Move Overhead value -1", "option Move Overhead: value out of range; unchanged"},
        {"setoption name Nullmove value true", "unknown option Nullmove"},
        {"setoption name", "setoption needs name NAME [value VALUE]"},
        {"setoption value 3", "setoption needs name NAME [value VALUE]"},
        {"setoption Hash 3", "setoption needs name NAME [value VALUE]"},
    };
    for (const auto& c : refused) {
        kiv.Send(std::string(c[0]) + "\nisready\n");
        // With readyok required right behind the error, a second message for the same command
        // would fail the test, and so would an engine that stopped answering.
        EXPECT_TRUE(kiv.WaitFor(std::string("info string error: ") + c[1] + "\nreadyok\n")) << c[0];
    }
    kiv.Send("uci\n");
    // The refused values must have left the earlier ones standing. These three differ from the
    // defaults where a fixed default is known (3 threads against 1, false against true), so a fall
    // back to the default would show as well.
    EXPECT_TRUE(kiv.WaitFor("option name Hash type spin default 16 min 1 max 65536\n"
                            "option name Threads type spin default 3 min 1 max 256\n"
                            "option name OwnBook type check default false\n"));
    EndsCleanly(kiv);
}

TEST(Uci, OneLegalMoveIsAnsweredAtOnce) {
    KivSession kiv;
    StartUci(kiv);
    // The go carries no limit at all, so the quick answer can come only from there being a single
    // legal move.
    kiv.Send("position fen " + OneMoveFen + "\ngo\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove a1b2\n", 5000));
    EndsCleanly(kiv);
}

TEST(Uci, BadPositionsAreRefusedAndChangeNothing) {
    // Pairs of a command and the start of its error. Some texts break off inside the message, as
    // the wait looks for a piece of the output and not for a whole line. Moves in a list are
    // numbered from 1 over both sides: in "e2e4 e7e5 e1g1" the castling, still blocked by bishop
    // and knight, is move 3.
    const char* cases[][2] = {
        {"position", "position needs startpos or fen"},
        {"position fen", "illegal FEN (a FEN needs at least four fields)"},
        {"position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -", "illegal FEN (the board is not eight"},
        {"position fen 8/8/8/8/8/8/8/8 w - -", "illegal FEN (each side needs exactly one king)"},
        {"position fen kk6/8/8/8/8/8/8/K7 w - -", "illegal FEN (each side needs exactly one king)"},
        {"position fen k7/8/8/8/8/8/1q6/K6P w - -", "illegal FEN (a pawn stands on a back rank)"},
        {"position fen k7/8/8/8/8/8/1q6/K7 x - -", "illegal FEN (the side to move is not w or b)"},
        {"position fen k7/8/8/8/8/8/1q6/K7 w KQ -", "illegal FEN (a castling right without its king and rook"},
        {"position fen k7/8/8/8/8/8/1q6/K7 w qk -", "illegal FEN (the castling field is not - or KQkq)"},
        {"position fen k7/8/8/8/8/8/1q6/K7 b - -", "illegal FEN (the side not to move is in check)"},
        {"position fen k7/8/8/8/4P3/8/1q6/K7 w - e3", "illegal FEN (the en-passant square is not behind"},
        {"position fen k7/8/8/8/8/8/1q6/K7 w - - x 1", "illegal FEN (the move counters are not numbers)"},
        {"position fen k7/8/8/8/8/8/1q6/K7 w - - 0 1 7", "illegal FEN (a FEN has at most six fields)"},
        {"position fen k7/QQQQQQQQ/QQ6/8/8/8/1q6/K7 w - -", "illegal FEN (more pieces of a kind"},
        {"position fen k7/8/8/8/8/8/1q6/K7 w - - 0 100000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000",
         "illegal FEN (a field is too long)"},
        {"position startpos moves e2e5", "e2e5 (move 1 of the list) is not a legal move"},
        {"position startpos moves e2e4 e7e5 e1g1", "e1g1 (move 3 of the list) is not a legal move"},
        {"position startpos moves e7e5", "e7e5 (move 1 of the list) is not a legal move"},
        {"position startpos moves e2e4q", "e2e4q (move 1 of the list) is not a legal move"},
        {"position startpos moves e2e4 Nf6", "Nf6 (move 2 of the list) is not a legal move"},
        {"position fen 7k/4P3/8/8/8/8/8/K7 w - - moves e7e8", "e7e8 (move 1 of the list) is not a legal move"},
        {"position startpos e2e4", "position: e2e4 where moves was expected"},
    };
    KivSession kiv;
    StartUci(kiv);
    // A good position goes in first, so that there is something the refused commands could damage.
    // The move a1b2 asked for at the end is impossible from the start position that several of the
    // cases name.
    kiv.Send("position fen " + OneMoveFen + "\n");
    for (const auto& c : cases) {
        kiv.Send(std::string(c[0]) + "\nisready\n");
        EXPECT_TRUE(kiv.WaitFor(std::string("info string error: ") + c[1])) << c[0];
        // Picks up the rest of the message where the wait before it broke off. The readyok must
        // follow at once, so one command gives one complaint.
        EXPECT_TRUE(kiv.WaitFor("the position is unchanged\nreadyok\n")) << c[0];
    }
    kiv.Send("go\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove a1b2\n", 5000)) << "the last good position stands";
    EndsCleanly(kiv);
}

TEST(Uci, CastlingAndPromotionMovesAreApplied) {
    KivSession kiv;
    StartUci(kiv);
    // After castling the rook stands on f1 and e1 is free; the only root
    // move allowed is answered at once.
    kiv.Send("position startpos moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5\ngo searchmoves f1e1\n");
    // Had castling moved the king alone, the rook would still be on h1 and f1e1 would not be a
    // legal move to search.
    EXPECT_TRUE(kiv.WaitFor("bestmove f1e1\n", 5000));
    // A queen on e8 mates: no legal move is left.
    kiv.Send("position fen 7k/4P2p/7P/8/8/8/8/K7 w - - moves e7e8q\ngo\n");
    // The queen checks along the back rank and covers g8, the pawn on h6 covers g7, and h7 holds
    // Black's own pawn. Black, to move, is mated, which is reported as mate 0 with the null move
    // 0000.
    EXPECT_TRUE(kiv.WaitFor("info depth 0 score mate 0\nbestmove 0000\n", 5000));
    kiv.Send("position fen 7k/4P2p/7P/8/8/8/8/K7 w - - moves e7e8Q\ngo\n");
    EXPECT_TRUE(kiv.WaitFor("info depth 0 score mate 0\nbestmove 0000\n", 5000)) << "a capital piece letter";
    // A knight there does not.
    kiv.Send("position fen 7k/4P2p/7P/8/8/8/8/K7 w - - moves e7e8n\ngo searchmoves h8g8\n");
    // The knight on e8 gives no check and leaves g8 free. A promotion that ignored the letter and
    // made a queen would leave Black mated, and the answer would be 0000 instead.
    EXPECT_TRUE(kiv.WaitFor("bestmove h8g8\n", 5000));
    EndsCleanly(kiv);
}

TEST(Uci, NoLegalMoveAnswersBestmove0000) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("position fen 7k/6Q1/6K1/8/8/8/8/8 b - -\ngo\n");
    // The queen on g7 gives check, guarded by her king. In the next position she stands on f7 and
    // takes g8, g7 and h7 from the king without checking him, so the same 0000 comes with a score
    // of cp 0.
    EXPECT_TRUE(kiv.WaitFor("info depth 0 score mate 0\nbestmove 0000\n", 5000)) << "checkmate";
    kiv.Send("position fen 7k/5Q2/6K1/8/8/8/8/8 b - -\ngo\n");
    EXPECT_TRUE(kiv.WaitFor("info depth 0 score cp 0\nbestmove 0000\n", 5000)) << "stalemate";
    // An infinite search on it still waits for its stop.
    kiv.Send("go infinite\n");
    EXPECT_TRUE(kiv.WaitFor("info depth 0 score cp 0\n", 5000));
    // A wait that is meant to fail costs its full time, here half a second. The score line has
    // come by then, so what is held back is the bestmove alone.
    EXPECT_FALSE(kiv.WaitFor("bestmove", 500));
    kiv.Send("stop\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove 0000\n", 5000));
    EndsCleanly(kiv);
}

TEST(Uci, GoWithoutAPositionAndBadGoWords) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("go\n");
    // Even a go that cannot be carried out is answered with a bestmove, so that an interface
    // waiting for one is not left hanging.
    EXPECT_TRUE(kiv.WaitFor("info string error: go without a position; send position startpos or position fen "
                            "first\nbestmove 0000\n"));
    // With one legal move a search ends at once whatever its limits, so a go whose bad words were
    // dropped still answers quickly and the cases need no stop.
    kiv.Send("position fen " + OneMoveFen + "\n");
    // A bad word is reported and the rest of the go still counts. In "movetime 7x" the 7x is
    // turned down as a number and then read again as a word of its own, hence two messages. In the
    // last case e2e4 is left out and a1b2 stays to be searched.
    const char* cases[][2] = {
        {"go depth x", "info string error: go: depth needs a number; ignored\n"},
        {"go depth", "info string error: go: depth needs a number; ignored\n"},
        {"go depth 0", "info string error: go: depth 0 is out of range; ignored\n"},
        {"go depth 99999", "info string error: go: depth 99999 is out of range; ignored\n"},
        {"go nodes -5", "info string error: go: nodes -5 is out of range; ignored\n"},
        {"go mate 0", "info string error: go: mate 0 is out of range; ignored\n"},
        {"go movetime 7x", "info string error: go: movetime needs a number; ignored\ninfo string error: go: unknown "
                           "word 7x; ignored\n"},
        {"go fast", "info string error: go: unknown word fast; ignored\n"},
        {"go searchmoves e2e4 a1b2", "info string error: searchmoves: e2e4 is not a legal move; left out\n"},
    };
    for (const auto& c : cases) {
        kiv.Send(std::string(c[0]) + "\n");
        EXPECT_TRUE(kiv.WaitFor(c[1])) << c[0];
        EXPECT_TRUE(kiv.WaitFor("bestmove a1b2\n", 5000)) << c[0];
    }
    EndsCleanly(kiv);
}

// From the steady clock, which does not jump when the system time is set. The value has no meaning
// by itself; the difference of two calls is what counts.
long long Milliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The info lines up to the next bestmove, and that line.
std::string SearchTranscript(KivSession& kiv, int timeoutMs = 20000) {
    // The info lines are taken as one unbroken run, so a line of another kind among them would cut
    // off what came before it. The text is empty when no bestmove came in time, which callers must
    // tell apart from a short search.
    return kiv.WaitForPattern("(info [^\n]*\n)*bestmove [^\n]*\n", timeoutMs);
}

// Runs one search after another in the same session: by depth, by nodes, for a given mate, and
// from the side being mated. Each transcript ends in its bestmove, so the next position is sent to
// an idle engine.
TEST(Uci, DepthNodesAndMateLimitsEndTheSearch) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("position startpos moves e2e4\ngo depth 4\n");
    std::string depth = SearchTranscript(kiv);
    EXPECT_NE(depth.find("info depth 4 "), std::string::npos) << depth;
    EXPECT_EQ(depth.find("info depth 5 "), std::string::npos) << depth;
    // Every line counts the nodes searched so far, the first iteration's few included.
    long long previous = 0;
    // The dot does not match a newline, so a match stays within one line. The currmove lines carry
    // no node count and drop out here.
    std::regex lineNodes("info depth \\d+ .* nodes (\\d+) ");
    for (auto line = std::sregex_iterator(depth.begin(), depth.end(), lineNodes); line != std::sregex_iterator(); ++line) {
        long long n = std::stoll((*line)[1]);
        EXPECT_GT(n, 0) << line->str();
        EXPECT_GE(n, previous) << line->str();
        previous = n;
    }
    // With no matching line at all the loop would have checked nothing; this makes that case fail.
    EXPECT_GT(previous, 0) << depth;
    kiv.Send("position startpos\ngo nodes 20000\n");
    std::string nodes = SearchTranscript(kiv);
    std::smatch count;
    // The closing line has nodes directly after info, without a depth, and so gives the total of
    // the finished search. The lines of single iterations do not fit this pattern.
    ASSERT_TRUE(std::regex_search(nodes, count, std::regex("info nodes (\\d+) nps"))) << nodes;
    // The search may overrun its limit, as the count is looked at from time to time, but by less
    // than the limit itself: between 20000 and 39999 nodes pass.
    EXPECT_GE(std::stoll(count[1]), 20000);
    EXPECT_LT(std::stoll(count[1]), 40000) << "the node limit is checked often";
    // A mate in two found ends the search at once, without a stop.
    kiv.Send("position fen 7k/8/8/8/8/8/R7/1R4K1 w - - 0 1\ngo mate 2\n");
    std::string mate = SearchTranscript(kiv);
    EXPECT_NE(mate.find(" score mate 2 "), std::string::npos) << mate;
    // Both rooks can start the ladder: a2a7 and then b1b8, or b1b7 and then a2a8. The distance is
    // in moves and not in half-moves, so this is mate 2 and not 3.
    EXPECT_TRUE(std::regex_search(mate, std::regex("bestmove (a2a7|b1b7)"))) << mate;
    // Black is mated in one: the score is from the side to move.
    kiv.Send("position fen 6k1/R7/8/8/8/8/8/1R4K1 b - - 0 1\ngo depth 5\n");
    std::string mated = SearchTranscript(kiv);
    EXPECT_NE(mated.find(" score mate -1 "), std::string::npos) << mated;
    // The rook on a7 holds the seventh rank, so the king can go to f8 or h8 and no further.
    // Against both b1b8 mates, which makes the ponder move certain while the best move is not.
    EXPECT_TRUE(std::regex_search(mated, std::regex("bestmove g8[fh]8 ponder b1b8\n"))) << mated;
    EndsCleanly(kiv);
}

TEST(Uci, MoveTimeAndClocksAreKept) {
    KivSession kiv;
    StartUci(kiv);
    // Taken from an exchange of isready and readyok in this session and added to each bound below,
    // so a slow machine or build does not fail the test.
    const long long slack = kiv.TimingSlackMs("isready\n", "readyok\n");
    struct Case {
        const char* moves;
        const char* go;
        long long most;  // milliseconds: the bound the clock gives, and room for a loaded machine
    } cases[] = {
        {"", "go movetime 50", 50 + 400},
        {"", "go wtime 100 btime 100", 100 + 400},
        {" moves e2e4", "go wtime 600000 btime 100 winc 0 binc 0", 100 + 400},  // Black's clock counts
        {"", "go wtime 3000 btime 3000 movestogo 1", 3000 + 400},
    };
    for (const Case& c : cases) {
        // The position is sent and confirmed before the time is taken, so that setting it up does
        // not count against the clock.
        kiv.Send(std::string("position startpos") + c.moves + "\nisready\n");
        ASSERT_TRUE(kiv.WaitFor("readyok\n"));
        long long start = Milliseconds();
        kiv.Send(std::string(c.go) + "\n");
        // Waits far longer than the largest bound of 3400 ms, so that a late answer is measured
        // and reported as late rather than as missing.
        std::string search = SearchTranscript(kiv, 10000);
        long long took = Milliseconds() - start;
        EXPECT_FALSE(search.empty()) << c.go;
        // In the third case Black is to move with 100 ms: an engine that read White's ten minutes
        // instead would run past the 500 ms allowed before slack.
        EXPECT_LT(took, c.most + slack) << c.go;
    }
    EndsCleanly(kiv);
}

TEST(Uci, UnknownCommandsAreNamedAndIgnored) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("xyzzy plugh\n\n   \nstop\nponderhit\nisready\n");
    // The readyok directly behind the error shows that the blank lines, and a stop and a ponderhit
    // with no search running, are passed over in silence.
    EXPECT_TRUE(kiv.WaitFor("info string error: unknown command: xyzzy plugh\nreadyok\n"));
    EndsCleanly(kiv);
}

TEST(Uci, InfiniteSearchReportsAndAnswersIsreadyUntilStopped) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("position startpos moves e2e4\ngo infinite\n");
    // Fixes the fields of an info line and their order, which interfaces read. The score must be
    // in centipawns, and the moves of the line have four characters, so a promotion in it would
    // not match.
    std::string line = kiv.WaitForPattern("info depth 4 seldepth \\d+ score cp -?\\d+ nodes \\d+ nps \\d+ time \\d+ "
                                          "hashfull \\d+ tbhits \\d+ pv( [a-h][1-8][a-h][1-8])+\n");
    EXPECT_FALSE(line.empty()) << kiv.Output();
    kiv.Send("isready\n");
    EXPECT_TRUE(kiv.WaitFor("readyok\n", 2000));
    // The search has run a second: it names the root move it searches.
    EXPECT_FALSE(kiv.WaitForPattern("info depth \\d+ currmove [a-h][1-8][a-h][1-8] currmovenumber \\d+\n").empty());
    // Looks through the whole output and not just the part since the last wait: neither the
    // isready nor the time passed may have ended the search.
    EXPECT_EQ(kiv.Output().find("bestmove"), std::string::npos);
    kiv.Send("stop\n");
    // The totals must come immediately before the bestmove, and the bestmove must name a move to
    // ponder on.
    EXPECT_FALSE(kiv.WaitForPattern("info nodes \\d+ nps \\d+ time \\d+ hashfull \\d+ tbhits \\d+\nbestmove "
                                    "[a-h][1-8][a-h][1-8] ponder [a-h][1-8][a-h][1-8]\n", 3000)
                     .empty());
    EndsCleanly(kiv);
}

TEST(Uci, PonderWaitsForPonderhitOrStop) {
    KivSession kiv;
    StartUci(kiv);
    // A pondering search on one legal move still waits to be told.
    kiv.Send("position fen " + OneMoveFen + "\ngo ponder\n");
    // The answer is known at once but may not be given while the opponent's clock runs. It is
    // released by a ponderhit here and by a stop in the second round.
    EXPECT_FALSE(kiv.WaitFor("bestmove", 1000));
    kiv.Send("ponderhit\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove a1b2\n", 3000));
    kiv.Send("go ponder\n");
    // The bestmove of the first round is already in the output. The waits go on from where the
    // last one matched, so this one asks about the new search alone.
    EXPECT_FALSE(kiv.WaitFor("bestmove", 1000));
    kiv.Send("stop\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove a1b2\n", 3000));
    // A real ponder search: stop answers at once.
    kiv.Send("position startpos moves e2e4 e7e5\ngo ponder\n");
    EXPECT_FALSE(kiv.WaitFor("bestmove", 1500));
    kiv.Send("stop\n");
    EXPECT_FALSE(kiv.WaitForPattern("bestmove [a-h][1-8][a-h][1-8]", 3000).empty());
    EndsCleanly(kiv);
}

TEST(Uci, CommandsDuringASearchEndItAndRunAfterIt) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("position startpos\ngo infinite\n");
    ASSERT_TRUE(kiv.WaitFor("info depth 3 "));
    // Without a stop: the search answers, then the new position is searched.
    kiv.Send("position fen " + OneMoveFen + "\ngo\n");
    // This bestmove belongs to the infinite search, which the position command ended. The a1b2
    // after it must come from the new position, as no piece can make that move from the initial
    // one.
    EXPECT_FALSE(kiv.WaitForPattern("bestmove [a-h][1-8][a-h][1-8]", 3000).empty());
    EXPECT_TRUE(kiv.WaitFor("bestmove a1b2\n", 5000));
    EndsCleanly(kiv);
}

TEST(Uci, TheBookPlaysInGamesFromTheInitialPosition) {
    KivOptions options;
    // Both games open 1. e4 e5 2. Nf3, one won by White and one by Black, so the book knows a
    // single move for White in each of the two positions asked about below.
    options.files = {{"games.pgn", "[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 1-0\n\n[Result \"0-1\"]\n\n1. e4 e5 2. Nf3 Nc6 0-1\n\n"}};
    KivSession kiv(options);
    // bookup is a console command and has to come before the switch to UCI. What it prints stands
    // ahead of the handshake, where ForeignLines does not look.
    kiv.Send("bookup games.pgn\n");
    StartUci(kiv);
    // Book moves come without a search, so without info lines.
    kiv.Send("position startpos\ngo wtime 60000 btime 60000\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove e2e4\n", 5000));
    kiv.Send("position startpos moves e2e4 e7e5\ngo wtime 60000 btime 60000\n");
    EXPECT_TRUE(kiv.WaitFor("bestmove g1f3\n", 5000));
    std::string output = kiv.Output();
    // Searching from uciok on leaves out the console's output. This check has to stay ahead of the
    // searches below, which do print info lines.
    EXPECT_EQ(output.find("info", output.find("uciok")), std::string::npos) << output;
    // Analysis, and a position given by FEN, are searched.
    kiv.Send("position startpos moves e2e4 e7e5\ngo infinite\n");
    EXPECT_TRUE(kiv.WaitFor("info depth 2 ", 5000));
    kiv.Send("stop\n");
    // This is the initial position again, but given as a FEN, and that alone is enough for it to
    // be searched instead of answered from the book.
    kiv.Send("position fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1\ngo wtime 60000 btime 60000\n");
    // The search before had already passed depth 2, so a line of depth 1 can come only from the
    // new one.
    EXPECT_TRUE(kiv.WaitFor("info depth 1 ", 5000));
    kiv.Send("stop\n");
    EndsCleanly(kiv);
}

TEST(Uci, ThreadsSearchTogetherAndStopTogether) {
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("setoption name Threads value 4\nposition startpos moves d2d4\n");
    // Three rounds in one session, so that the threads are also tried when they are set to work
    // again after a stop.
    for (int i = 0; i < 3; i++) {
        kiv.Send("go infinite\n");
        // Depth 5 or a later one: when helpers finish iterations ahead of
        // the master, it takes over the deepest and leaves out those between.
        ASSERT_FALSE(kiv.WaitForPattern("info depth ([5-9]|[1-9][0-9]) ").empty()) << i;
        // Both commands go out together: the readyok must come although a stop is right behind it,
        // and the bestmove after it.
        kiv.Send("isready\nstop\n");
        EXPECT_TRUE(kiv.WaitFor("readyok\n", 3000)) << i;
        EXPECT_FALSE(kiv.WaitForPattern("bestmove [a-h][1-8][a-h][1-8]", 3000).empty()) << i;
    }
    EndsCleanly(kiv);
    EXPECT_EQ(kiv.ReadFile("stderr.txt"), "");
}

// Threads asked for beyond the processors the engine may run on are not
// started: run on one processor and on two (where there are two), a
// four-thread search keeps one thread and two.
TEST(Uci, NoMoreSearchThreadsThanProcessors) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    for (int processors : {1, 2}) {
        // A machine that offers a single processor runs the first round and skips the second.
        if (processors > CPU_COUNT(&original)) continue;
        SCOPED_TRACE(testing::Message() << processors << " processors");
        cpu_set_t some;
        CPU_ZERO(&some);
        // Takes the first processors that the test itself may use, since their numbers need not
        // begin at 0: with 4 to 7 allowed and two wanted, these are 4 and 5.
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < processors; cpu++)
            if (CPU_ISSET(cpu, &original)) {
                CPU_SET(cpu, &some);
                taken++;
            }
        // The engine inherits the mask of the thread that starts it.
        ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
        KivSession kiv;
        // Put back as soon as the engine has started, so the test's own waiting is not squeezed
        // onto the engine's processors and the next round begins from the full mask.
        ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
        StartUci(kiv);
        kiv.Send("setoption name Threads value 4\nposition startpos moves d2d4\ngo infinite\n");
        // Depth 3 or a later one: a starved master can take over a helper's
        // deeper iteration and leave out those between.
        ASSERT_FALSE(kiv.WaitForPattern("info depth ([3-9]|[1-9][0-9]) ").empty());
        int threads = 0;
        // Linux shows one entry per thread in this directory, besides the dot entries. If it
        // cannot be opened the count stays 0 and the lower bound below fails. The engine must
        // still be searching here, which is why the stop comes afterwards.
        if (DIR* tasks = opendir(("/proc/" + std::to_string(kiv.Pid()) + "/task").c_str())) {
            while (dirent* entry = readdir(tasks))
                if (entry->d_name[0] != '.') threads++;
            closedir(tasks);
        }
        // ThreadSanitizer's runtime starts a thread of its own beside the first one made.
        EXPECT_GE(threads, processors);
        EXPECT_LE(threads, processors + (SanitizedBuild ? 1 : 0));
        kiv.Send("stop\n");
        EXPECT_FALSE(kiv.WaitForPattern("bestmove [a-h][1-8][a-h][1-8]", 3000).empty());
        EndsCleanly(kiv);
    }
}

// Random lines of UCI: every command with good, missing and malformed
// arguments, searches ended by stop, ponderhit and other commands, binary
// bytes and long lines. Each go is answered by exactly one bestmove.
class HostileUci {
public:
    // The lines depend on the seed alone, so the seed named in a failure message brings back the
    // same session with the same build.
    explicit HostileUci(unsigned seed) : random_(seed) {}

    // A line, and whether it is a go.
    std::string Line(bool* isGo) {
        *isGo = false;
        // Cases 0 to 8 are spelled out and 9 to 13 fall to the default, so five lines in 14 are a
        // go on average, and a position command comes up three times in 14.
        switch (Pick(14)) {
            case 0: return Bytes(Pick(300));
            // One character repeated 20000 to 39999 times: a letter, a digit, or blanks alone,
            // which make a very long blank line.
            case 1: return std::string(20000 + Pick(20000), "ax 0"[Pick(4)]);
            case 2: return Pick(2) ? "isready" : "ucinewgame";
            case 3: return "stop";
            case 4: return "ponderhit";
            // Name and value are drawn separately, so most pairs do not fit. Those that do, such
            // as Threads with 2, change the settings for the searches that follow.
            case 5: return "setoption name " + Pick({"Hash", "Threads", "OwnBook", "Ponder", "Clear Hash", "Move Overhead",
                                                    "GaviotaTbPath", "hash", "", "x"}) +
                           Pick({"", " value", " value 2", " value -1", " value true", " value 99999999999", " value x y"});
            case 6:
            case 7: return "position " + Pick({"startpos", "fen", "", "startpos moves", "fen 8/8/8/8/8/8/8/8 w - -"}) +
                           Pick({"", " moves e2e4 e7e5", " moves e2e4 e2e4", " moves e7e8q", " e2e4", " moves " + Bytes(8),
                                 " moves g1f3 g8f6 b1c3 b8c6 e2e4 e7e5 d2d4 e5d4 f3d4"});
            case 8: return "position fen " + Pick({"k7/8/8/8/8/8/1q6/K7 w - - 0 1", "7k/6Q1/6K1/8/8/8/8/8 b - -",
                                                  "8/8/8/8/8/8/8/8 w - -", "rnbqkbnr/pppppppp/8 w KQkq -",
                                                  "4k3/8/8/8/8/8/8/4K2R w K - 0 1"});
            default: {
                *isGo = true;
                // Up to three words follow, drawn independently, so limits can repeat or
                // contradict each other. The text may run over several lines, but it holds a
                // single go and so counts as one expected answer.
                std::string go = "go";
                for (size_t n = Pick(4); n > 0; n--)
                    go += Pick({" depth 2", " depth x", " nodes 3000", " movetime 15", " wtime 200 btime 200",
                                " winc 10 binc 10", " movestogo 3", " mate 2", " infinite", " ponder", " searchmoves e2e4 zz",
                                " wtime -5", " movetime", " 12"});
                // An endless search ends by a stop, a ponder hit or the next command.
                if (go.find("infinite") != std::string::npos || go.find("ponder") != std::string::npos)
                    go += Pick({"\nstop", "\nponderhit\nstop", "\nisready\nstop", ""});
                return go;
            }
        }
    }

private:
    // The guard keeps an n of 0 from dividing by zero.
    size_t Pick(size_t n) { return n ? random_() % n : 0; }
    std::string Pick(std::initializer_list<std::string> texts) { return *(texts.begin() + Pick(texts.size())); }
    std::string Bytes(size_t length) {
        std::string text;
        for (size_t i = 0; i < length; i++) {
            char c = static_cast<char>(Pick(256));
            // A newline would split the text into two commands, and the count of go lines could no
            // longer be relied on; it becomes a blank.
            text += c == '\n' ? ' ' : c;
        }
        return text;
    }
    std::mt19937 random_;
};

TEST(Uci, HostileSessionsAnswerEveryGoOnce) {
    for (unsigned seed = 1; seed <= 3; seed++) {
        KivSession kiv;
        HostileUci hostile(seed);
        // The handshake has to lead: ForeignLines starts at it, and it makes sure that the first
        // bestmove has a newline before it.
        std::string input = "uci\n";
        int gos = 0;
        for (int i = 0; i < 150; i++) {
            bool isGo;
            input += hostile.Line(&isGo) + "\n";
            gos += isGo;
        }
        // Everything is sent in one piece without waiting for answers, so commands arrive while
        // searches run. The closing stop ends an endless search that the last go may have left.
        kiv.Send(input + "stop\nquit\n");
        EXPECT_EQ(kiv.Finish(60000), 0) << "seed " << seed;
        const std::string& output = kiv.Output();
        int answers = 0;
        // The newline in the pattern counts answers at the start of a line, not the word inside an
        // error that repeats some input.
        for (size_t at = output.find("\nbestmove "); at != std::string::npos; at = output.find("\nbestmove ", at + 1))
            answers++;
        EXPECT_EQ(answers, gos) << "seed " << seed;
        EXPECT_EQ(ForeignLines(output), std::vector<std::string>{}) << "seed " << seed;
        EXPECT_EQ(kiv.ReadFile("stderr.txt"), "") << "seed " << seed;
    }
}

TEST(Uci, QuitAndEndOfInputEndASearch) {
    {
        KivSession kiv;
        StartUci(kiv);
        kiv.Send("position startpos\ngo infinite\n");
        ASSERT_TRUE(kiv.WaitFor("info depth 3 "));
        kiv.Send("quit\n");
        // No stop was sent: the quit itself must end the infinite search within five seconds and
        // with exit code 0.
        EXPECT_EQ(kiv.Finish(5000), 0);
    }
    KivSession kiv;
    StartUci(kiv);
    kiv.Send("position startpos\ngo infinite\n");
    ASSERT_TRUE(kiv.WaitFor("info depth 3 "));
    // The interface has gone away without a quit. The end of the input must have the same effect,
    // or the engine would go on searching with nobody to stop it.
    kiv.CloseInput();
    EXPECT_EQ(kiv.Finish(5000), 0);
}

}  // namespace
