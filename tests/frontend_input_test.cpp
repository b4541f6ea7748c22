// The input poll on a pipe: what InputWaiting reports, how lines longer
// than the read limit are cut, and what the search's poll does with a line
// read during each kind of search. Each test runs in a child process whose
// standard input is a pipe the test writes to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/clock.h"
#include "board/notation.h"
#include "board/position.h"
#include "frontend/engine.h"
#include "search/control.h"
#include "search/running.h"
#include "search/searchdata.h"

namespace {

int writeEnd = -1;

// Checks in the child: a failure names itself on stderr and ends the child.
#define CHILD_CHECK(condition)                                               \
    do {                                                                     \
        if (!(condition)) {                                                  \
            fprintf(stderr, "line %d: %s failed\n", __LINE__, #condition);  \
            _exit(1);                                                        \
        }                                                                    \
    } while (0)

void PipeToStdin() {
    int ends[2];
    CHILD_CHECK(pipe(ends) == 0);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    writeEnd = ends[1];
}

void Feed(const std::string& text) { CHILD_CHECK(write(writeEnd, text.data(), text.size()) == (ssize_t)text.size()); }


template <typename Body>
void InChild(Body body) {
    EXPECT_EXIT(
        {
            PipeToStdin();
            body();
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

TEST(InputWaiting, CountsTheBytesOfAPipeInXboardMode) {
    InChild([] {
        Engine engine;
        engine.xboardMode = true;
        CHILD_CHECK(InputWaiting(engine, ModeNormal) == 0);
        Feed("abc\n");
        CHILD_CHECK(InputWaiting(engine, ModeNormal) == 4);
        char line[64];
        CHILD_CHECK(engine.reader.ReadLine(line, sizeof line) && strcmp(line, "abc\n") == 0);
        CHILD_CHECK(InputWaiting(engine, ModeNormal) == 0);
        close(writeEnd);  // the writer goes away: the read must find out
        CHILD_CHECK(InputWaiting(engine, ModeNormal) != 0);
        CHILD_CHECK(!engine.reader.ReadLine(line, sizeof line) && engine.reader.Ended());
    });
}

TEST(InputWaiting, RedirectedConsoleInputWaitsForSearchesWithoutEnd) {
    InChild([] {
        Engine engine;
        engine.xboardMode = false;
        Feed("e4\n");
        CHILD_CHECK(InputWaiting(engine, ModeNormal) == 0);
        CHILD_CHECK(InputWaiting(engine, ModePuzzle) == 0);
        CHILD_CHECK(InputWaiting(engine, ModePonder) == 3);
        CHILD_CHECK(InputWaiting(engine, ModeAnalyze) == 3);
    });
}

TEST(ReadLine, DropsTheRestOfALongLine) {
    InChild([] {
        Engine engine;
        Feed(std::string(100, 'x') + "e4\nnext\n" + std::string(63, 'y') + "\nlast");
        close(writeEnd);
        char line[64];
        CHILD_CHECK(engine.reader.ReadLine(line, sizeof line) && std::string(line) == std::string(63, 'x'));
        CHILD_CHECK(engine.reader.ReadLine(line, sizeof line) && strcmp(line, "next\n") == 0);
        CHILD_CHECK(engine.reader.ReadLine(line, sizeof line) && std::string(line) == std::string(63, 'y'));
        CHILD_CHECK(engine.reader.ReadLine(line, sizeof line) && strcmp(line, "last") == 0);
        CHILD_CHECK(!engine.reader.ReadLine(line, sizeof line));
    });
}

// A search in a given mode with the front end's input check, in xboard
// mode, a long way from its deadlines, and its master's record.
SearchRequest PollRequest(Engine& engine, int mode) {
    SearchRequest request;
    request.mode = mode;
    request.input = &engine.consoleInput;
    request.searcher = &engine.searcher;
    return request;
}

struct PollSetup {
    SearchRequest request;
    RunningSearch run;
    SearchData data{};
    PollSetup(Engine& engine, int mode, const char* fen = InitialFen)
        : request(PollRequest(engine, mode)), run(request, White, ReadMilliseconds()) {
        engine.xboardMode = true;
        engine.ReplaceGame(NewPosition(fen));
        run.time.SetDeadlines(run.searchStart, {1000000, 1000000});
        engine.opponentMove = 0;
        engine.ponderHit = false;
        data.iteration = 7;
        data.rootMoveCount = 20;
        data.rootMoveIndex = 4;
        run.master = &data;
        DuePoll();
    }
    // Lets the next poll reach its poll point.
    void DuePoll() {
        run.control.totals[FullNodeCount] = 10;
        run.control.totals[QuiesceNodeCount] = 0;
        run.nextPoll = 0;
        run.control.abort = 0;
    }
    int Poll() { return PollSearch(run); }
    int Mode() const { return run.Mode(); }
};

TEST(SearchPoll, PonderHitTurnsIntoATimedSearch) {
    InChild([] {
        Engine engine;
        PollSetup poll(engine, ModePonder);
        poll.request.expectedMove = ParseSAN("e4", engine.game);
        // The move is read 30 ms after a poll that found nothing (a busy
        // machine kept the search from asking sooner): it may have come
        // right after that poll, and the engine's time runs from then.
        CHILD_CHECK(poll.Poll() == 0 && !engine.ponderHit);
        long long quiet = poll.run.currentTime;
        usleep(30000);
        Feed("e4\n");
        poll.DuePoll();
        CHILD_CHECK(poll.Poll() == 0);
        CHILD_CHECK(engine.ponderHit && poll.Mode() == ModeNormal && engine.opponentMove == 0);
        CHILD_CHECK(poll.run.result.ponderHitTime == quiet && poll.run.currentTime >= quiet + 30);
        CHILD_CHECK(engine.game->Ply == 0);  // the game is not touched
        // With the time already used up (a time rule fired while pondering),
        // the hit stops the search at once.
        PollSetup late(engine, ModePonder);
        late.request.expectedMove = ParseSAN("e4", engine.game);
        CHILD_CHECK(!late.run.time.StopAfterFirstMove(late.run.searchStart + 2000000, 5));
        Feed("e4\n");
        CHILD_CHECK(late.Poll() == 1);
        CHILD_CHECK(engine.ponderHit && late.Mode() == ModeNormal);
    });
}

TEST(SearchPoll, OtherMovesEndPonderingAndPuzzling) {
    InChild([] {
        Engine engine;
        PollSetup ponder(engine, ModePonder);
        ponder.request.expectedMove = ParseSAN("e4", engine.game);
        Feed("d4\n");
        CHILD_CHECK(ponder.Poll() == 1);
        CHILD_CHECK(!engine.ponderHit && engine.opponentMove == ParseSAN("d4", engine.game));
        PollSetup puzzle(engine, ModePuzzle);
        Feed("Nf3\n");
        CHILD_CHECK(puzzle.Poll() == 1);
        CHILD_CHECK(engine.opponentMove == ParseSAN("Nf3", engine.game) && engine.game->Ply == 0);
    });
}

TEST(SearchPoll, AnalysisPlaysTheMoveOnTheGame) {
    InChild([] {
        Engine engine;
        PollSetup poll(engine, ModeAnalyze);
        Feed("e2e4\n");
        CHILD_CHECK(poll.Poll() == 1);
        CHILD_CHECK(engine.game->Ply == 1 && poll.Mode() == ModeAnalyze);
    });
}

// An interface's line the search cannot take ends it and waits, whole, for
// the main loop; the engine's own search still plays its move, and no line
// after the kept one is read before it is handled.
TEST(SearchPoll, LinesTheSearchCannotTakeWaitForTheMainLoop) {
    InChild([] {
        Engine engine;
        PollSetup poll(engine, ModeNormal);
        Feed("e4\nlevel 40 5 0\n");
        CHILD_CHECK(poll.Poll() == 1);
        CHILD_CHECK(engine.game->Ply == 0 && poll.Mode() == ModeNormal);
        CHILD_CHECK(engine.pending.waiting && InputWaiting(engine, ModeNormal) != 0);
        poll.DuePoll();
        CHILD_CHECK(poll.Poll() == 0 && InputWaiting(engine, ModeNormal) != 0);  // nothing read behind it
        char line[1023];
        CHILD_CHECK(TakePendingLine(engine, line, sizeof line) && strcmp(line, "e4\n") == 0);
        CHILD_CHECK(!engine.pending.waiting && !TakePendingLine(engine, line, sizeof line));
        // In a ponder search the same ends it without a move.
        PollSetup ponder(engine, ModePonder);
        const std::string fen = "setboard 4k3/8/8/8/8/8/8/4K2R w K - 0 1 plus words to pass the console's limit\n";
        CHILD_CHECK(ponder.Poll() == 1);
        CHILD_CHECK(ponder.Mode() == ModeAborted && TakePendingLine(engine, line, sizeof line));
        CHILD_CHECK(strcmp(line, "level 40 5 0\n") == 0);
        PollSetup analysis(engine, ModeAnalyze);
        Feed(fen);
        CHILD_CHECK(analysis.Poll() == 1);
        CHILD_CHECK(analysis.Mode() == ModeAborted && TakePendingLine(engine, line, sizeof line) && line == fen);
    });
}

TEST(SearchPoll, CommandsThatAbortAndCommandsThatDoNot) {
    InChild([] {
        Engine engine;
        // force and result end the engine's own search without its move.
        for (const char* command : {"force\n", "result 1-0 {White mates}\n"}) {
            PollSetup poll(engine, ModeNormal);
            Feed(command);
            CHILD_CHECK(poll.Poll() == 1);
            CHILD_CHECK(poll.Mode() == ModeAborted);
        }
        CHILD_CHECK(engine.forceMode);
        PollSetup normal(engine, ModeNormal);
        Feed("post\n");
        CHILD_CHECK(normal.Poll() == 0 && engine.post && normal.Mode() == ModeNormal);
        normal.DuePoll();
        normal.run.control.abort = 1;
        CHILD_CHECK(normal.Poll() == 1);  // an abort stops every later poll
        PollSetup analysis(engine, ModeAnalyze);
        Feed("e4\n");
        CHILD_CHECK(analysis.Poll() == 1);
        analysis.DuePoll();
        Feed("undo\n");
        CHILD_CHECK(analysis.Poll() == 1);
        CHILD_CHECK(analysis.Mode() == ModeAborted && engine.game->Ply == 0);
    });
}

TEST(SearchPoll, TimeIsUpOnlyForTheEnginesOwnSearch) {
    InChild([] {
        Engine engine;
        for (int mode : {ModeNormal, ModePonder, ModePuzzle, ModeAnalyze}) {
            PollSetup poll(engine, mode);
            poll.run.time.SetDeadlines(poll.run.searchStart, {0, 0});
            CHILD_CHECK(poll.Poll() == (mode == ModeNormal));
        }
    });
}

TEST(SearchPoll, EndOfInputEndsOnlySearchesWithoutAnEndOfTheirOwn) {
    InChild([] {
        Engine engine;
        close(writeEnd);
        PollSetup normal(engine, ModeNormal);
        CHILD_CHECK(normal.Poll() == 0);
        CHILD_CHECK(engine.reader.Ended() && normal.Mode() == ModeNormal);
        for (int mode : {ModePonder, ModePuzzle, ModeAnalyze}) {
            PollSetup poll(engine, mode);
            CHILD_CHECK(poll.Poll() == 1);
            CHILD_CHECK(poll.Mode() == ModeAborted);
        }
    });
}

TEST(SearchPoll, StatusLineForTheInterface) {
    InChild([] {
        Engine engine;
        PollSetup poll(engine, ModeAnalyze);
        fflush(stdout);
        int capture[2];
        CHILD_CHECK(pipe(capture) == 0);
        dup2(capture[1], STDOUT_FILENO);
        Feed(".\n");
        CHILD_CHECK(poll.Poll() == 0);
        fflush(stdout);
        char text[128] = {};
        CHILD_CHECK(read(capture[0], text, sizeof text - 1) > 0);
        int elapsed = static_cast<int>((poll.run.currentTime - poll.run.searchStart) / 10);  // hundredths
        CHILD_CHECK(std::string(text) == "stat01: " + std::to_string(elapsed) + " 10 7 15 20\n");
    });
}

}  // namespace
