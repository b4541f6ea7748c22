// Shared set-up of the tests that run whole searches: a fresh table, the
// search settings saved and restored, console output kept quiet.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "board/notation.h"
#include "board/position.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "base/output.h"
#include "search/control.h"
#include "search/driver.h"
#include "search/search.h"
#include "search/timecontrol.h"
#include "search/transposition.h"

class SearchFixture : public testing::Test {
protected:
    void SetUp() override {
        savedVerbosity = verbosity;
        verbosity = 0;
        AllocateTransTable(18);
        AllocatePawnHash(12);
        AllocateEvalCache(12);
        tableAge = 0;
        searchMode = ModeNormal;
        numCPUs = 1;
        postMode = 0;
        SetFixedTime(5);
        // The budgets as the time control's formulas give them.
        savedOverhead = moveOverhead;
        moveOverhead = 0;
        searchLimits = SearchLimits{};
    }
    void TearDown() override {
        searchLimits = SearchLimits{};
        numCPUs = 0;
        searchMode = ModeNormal;
        SetLevel(60, 300000, 0);
        moveOverhead = savedOverhead;
        verbosity = savedVerbosity;
    }

    static void SetFixedTime(int seconds) { ::SetFixedTime(seconds * 1000LL); }

    // Searches a copy of fen's position; the move as SAN ("" for none).
    static std::string BestMoveSAN(const char* fen) {
        Position* p = NewPosition(fen);
        Position* copy = CopyPosition(p);
        int move = Think(copy);
        FreePosition(copy);
        std::string san = move ? MoveToSAN(p, move) : "";
        FreePosition(p);
        return san;
    }

    // The same, with the console output of the search (levels 0 and 1).
    static std::string BestMoveWithOutput(const char* fen, std::string* output) {
        verbosity = 2;
        testing::internal::CaptureStdout();
        std::string san = BestMoveSAN(fen);
        *output = testing::internal::GetCapturedStdout();
        verbosity = 0;
        return san;
    }

private:
    int savedVerbosity = 9;
    int savedOverhead = DefaultMoveOverhead;
};
