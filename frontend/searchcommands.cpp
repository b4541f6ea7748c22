// Handlers that steer the engine's searches and its clock.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/handlers.h"
#include "frontend/input.h"
#include "frontend/output.h"
#include "frontend/state.h"
#include "search/timecontrol.h"

namespace {

// The moves of a second control: "sd" means all, else a number or -1.
int ReadSecondMoves(const char* text) {
    if (strcmp(text, "sd") == 0) return 0;
    int value;
    return sscanf(text, "%d", &value) == 1 ? value : -1;
}

void SetControl(int moves, int seconds, int inc) {
    movesPerControl = moves;
    movesToGo[White] = movesToGo[Black] = moves;
    controlTime = seconds;
    clockTime[White] = clockTime[Black] = seconds;
    increment = inc;
}

// xboard's "level MPS BASE INC"; BASE is minutes or minutes:seconds.
void XboardLevel(char* w1, char* w2, char* w3) {
    if (!w1 || !w2) return;  // too short to name a time control: ignored
    int minutes = 0, seconds = 0;
    int base = strchr(w2, ':') && sscanf(w2, "%d:%d", &minutes, &seconds) == 2 ? minutes * 60 + seconds
                                                                              : atoi(w2) * 60;
    secondControlPending = false;
    SetControl(atoi(w1), base, w3 ? atoi(w3) : 0);
}

// The console form "M/T[+I] [M2/T2]".
void ConsoleLevel(char* w1, char* w2) {
    char* cursor = w1;
    char* m = NextToken("/+ \t\n\r", &cursor);
    if (!m) return;
    int moves = strcmp(m, "fixed") == 0 ? -1 : strcmp(m, "sd") == 0 ? 0 : atoi(m);
    char* t = NextToken("/ \t\n\r", &cursor);
    if (!t) return;
    int minutes = atoi(t);
    const char* plus = strchr(t + 1, '+');
    int inc = plus ? atoi(plus + 1) : 0;

    secondControlPending = false;
    int moves2 = -1, minutes2 = -1;
    if (w2) {
        char* cursor2 = w2;
        if (char* m2 = NextToken(" /\n\t\r", &cursor2)) {
            moves2 = ReadSecondMoves(m2);
            if (char* t2 = NextToken(" /\n\t\r", &cursor2)) {
                if (sscanf(t2, "%d", &minutes2) != 1) minutes2 = -1;
            }
        }
        if (moves2 >= 0 && minutes2 > 0) {
            secondMoves = moves2;
            secondTime = minutes2;
            secondControlPending = true;
        }
    }

    Print(0, "Timecontrol is ");
    if (moves == -1) {
        Print(0, "%d seconds/move fixed time\n", minutes);
        movesPerControl = -1;
        controlTime = minutes;
    } else {
        if (moves == 0)
            Print(0, "all ");
        else
            Print(0, "%d ", moves);
        if (inc)
            Print(0, "moves in %d mins + %d secs Increment\n", minutes, inc);
        else
            Print(0, "moves in %d mins\n", minutes);
        SetControl(moves, minutes * 60, inc);
    }
    if (secondControlPending) {
        Print(0, "Second Timecontrol is ");
        if (secondMoves == 0)
            Print(0, "all ");
        else
            Print(0, "%d ", secondMoves);
        Print(0, "moves in %d mins\n", secondTime);
        secondTime *= 60;
    }
}

}  // namespace

void HandleGo(char*) {
    forceMode = false;
    engineState = StateEngineMove;
}

void HandleMoveNow(char*) { abortSearch = 1; }

void HandleForce(char*) {
    forceMode = true;
    abortSearch = 1;
}

void HandleEasy(char*) { easyMode = true; }
void HandleHard(char*) { easyMode = false; }
void HandlePost(char*) { postMode = 1; }
void HandleNopost(char*) { postMode = 0; }
void HandleExit(char*) { engineState = StateInput; }

// Analysis needs the search; until it exists the command does nothing.
void HandleAnalyze(char*) {}

void HandleLevel(char* argument) {
    char* cursor = argument;
    char* w1 = NextToken(" \t", &cursor);
    char* w2 = NextToken(" \t", &cursor);
    char* w3 = NextToken(" \t", &cursor);
    if (xboardMode)
        XboardLevel(w1, w2, w3);
    else if (w1)
        ConsoleLevel(w1, w2);
}

void HandleTime(char* argument) {
    if (argument) clockTime[engineSide] = atoi(argument) / 100;
}

void HandleXboard(char*) {
    xboardMode = true;
    verbosity = 1;
    Print(0, "\n");
    Print(0, "feature myname=\"Kiv 0.8.7b\"\n");
    Print(0, "feature san=1\n");
    Print(0, "feature name=1\n");
    Print(0, "feature done=1\n");
    signal(SIGINT, SIG_IGN);
}
