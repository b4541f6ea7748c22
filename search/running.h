// The search that is running: its request, its time rules, the result the
// master builds, and the master's input poll. The front end's input poll
// (the request's input) gets it to see the search's mode and progress, to
// end the search, or to turn pondering into the engine's own search.
#pragma once

#include "eval/evaluator.h"
#include "search/control.h"
#include "search/request.h"
#include "search/timemanager.h"
#include "tablebase/lookup.h"

struct SearchData;

struct RunningSearch {
    // Begins the search of the request (which names its searcher) for side
    // to move at start (its time budget is taken and printed here).
    RunningSearch(const SearchRequest& request, int side, long long start);

    const SearchRequest& request;
    TimeManager time;
    // What the master has found so far; Think returns it.
    SearchResult result;
    // The master's record, for the progress it shows (iteration, root move).
    const SearchData* master = nullptr;
    long long searchStart;
    long long currentTime;  // the master's last clock reading
    // Whether the master reports thinking lines (a timed search only once it
    // has run a second).
    bool showThinking = false;
    // The root in the endgame tables: its true result, and whether the
    // search asks Syzygy below it.
    TableRoot tables;
    // The score to report for a line: the tables' result, unless the search
    // found a mate.
    int ShownScore(int score) const;
    // The evaluation set up for the root (with the searcher's caches); every
    // thread starts from a copy.
    Evaluator evaluation;
    // The words the search's threads share.
    SearchControl control;

    // For the front end's input poll. The mode of the search (ModeNormal,
    // ModePonder, ...).
    int Mode() const { return time.Mode(); }
    // A command ends the search: it stops and its mode becomes ModeAborted.
    void Abandon() { time.SetMode(ModeAborted); }
    // Every thread stops at its next node; the result is what the search
    // has found so far.
    void Stop() { control.abort = 1; }
    // A ponder hit: the pondering search goes on as the engine's own timed
    // search, with clock's clocks set by role assigned to the engine and
    // deadlines that count the engine's time from the moment the hit came.
    // 1 when its time is up already.
    int PonderHit(GameClock& clock);
    // Hundredths of a second from the start to the last clock reading.
    unsigned Elapsed() const { return static_cast<unsigned>((currentTime - searchStart) / 10); }
    // The nodes searched so far by all threads.
    long long Nodes() const { return control.Nodes(); }

    // The master's poll state.
    long long nextPoll = 0;
    int nodesToClockCheck = 0;
    long long nextInputCheck = 0;
    // When the input was last asked and held nothing for the search: a
    // move read now came at some time since then, and the interface's
    // clock for the engine has run from that time.
    long long lastQuietInput = 0;
};

// The poll of the master search thread at every full-width node: 1 when the
// search must stop now. It reads the clock every few hundred of the master's
// nodes and then asks the time manager; it asks the request's input every
// poll interval of its searcher, and at least every few milliseconds.
int PollSearch(RunningSearch& search);
// The request's input asked at once, as PollSearch asks it, for a search
// that waits without searching: 1 to stop, 0 to go on, -1 left to the time.
int PollInput(RunningSearch& search);
