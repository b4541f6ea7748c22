// Shared set-up of the tests that run whole searches: a fresh table, a
// fresh engine and a request of its that the tests change (one thread, 5 s
// a move, the console's reporter and input), console output kept quiet.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/output.h"
#include "board/notation.h"
#include "board/position.h"
#include "eval/score.h"
#include "frontend/engine.h"
#include "search/driver.h"
#include "search/request.h"
#include "search/search.h"
#include "search/searchdata.h"
#include "search/searcher.h"

class SearchFixture : public testing::Test {
protected:
    void SetUp() override {
        verbosity = 0;
        engine.searcher.transTable.Allocate(18);
        engine.searcher.evalCaches.AllocatePawnHash(12);
        engine.searcher.evalCaches.AllocateEvalCache(12);
        // The tests see the search through the console, as the program does.
        request = engine.NewSearchRequest(ModeNormal);
        request.threads = 1;
        SetFixedTime(5);
        // The budgets as the time control's formulas give them.
        request.clock.moveOverhead = 0;
    }

    void SetFixedTime(int seconds) { request.clock.SetFixedTime(seconds * 1000LL); }

    // Searches fen's position with the request.
    SearchResult SearchOf(const char* fen) {
        Position* p = NewPosition(fen);
        SearchResult result = Think(p, request);
        FreePosition(p);
        return result;
    }

    // The move as SAN ("" for none).
    std::string BestMoveSAN(const char* fen) {
        Position* p = NewPosition(fen);
        int move = Think(p, request).bestMove;
        std::string san = move ? MoveToSAN(p, move) : "";
        FreePosition(p);
        return san;
    }

    // The same, with the console output of the search (levels 0 and 1).
    std::string BestMoveWithOutput(const char* fen, std::string* output) {
        verbosity = 2;
        testing::internal::CaptureStdout();
        std::string san = BestMoveSAN(fen);
        *output = testing::internal::GetCapturedStdout();
        verbosity = 0;
        return san;
    }

    Engine engine;
    SearchRequest request;
};

// A search thread's record over p for searches of single nodes outside a
// whole search: a stop word and counts of its own, searcher's tables, the
// Syzygy tables asked as by default, the evaluation set up for p as a
// search of it would, iteration 1. Frees the
// record, not p.
struct NodeSearch {
    SearchControl control;
    SyzygySettings syzygy;
    SearchData* sd;
    NodeSearch(Position* p, Searcher& searcher) {
        Evaluator eval{.caches = &searcher.evalCaches};
        GamePhase(p, &eval);
        sd = NewSearchData(p, &control, eval, &searcher.transTable);
        sd->syzygy = &syzygy;
        sd->iteration = 1;
    }
    ~NodeSearch() { FreeSearchData(sd); }
    NodeSearch(const NodeSearch&) = delete;
    NodeSearch& operator=(const NodeSearch&) = delete;
};
