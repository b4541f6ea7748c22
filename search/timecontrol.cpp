#include "search/timecontrol.h"

#include "base/text.h"
#include "board/position.h"
#include "base/output.h"

int movesPerControl = 60;
int controlTime = 300;
int increment = 0;
int movesToGo[2] = {60, 60};
int clockTime[2] = {300, 300};
bool secondControlPending = false;
int secondMoves = 0;
int secondTime = 0;

namespace {

// A clock in seconds as hundredths for TimeText; an overdrawn clock shows 0.
unsigned Hundredths(int seconds) { return seconds > 0 ? static_cast<unsigned>(seconds) * 100 : 0; }

}  // namespace

TimeBudget AllocateTime(const Position* p) {
    if (movesPerControl < 0) return {float(controlTime), float(controlTime)};
    int side = p->ToMove;
    int clock = clockTime[side];
    float target;
    if (movesToGo[side] > 0) {
        float cap = controlTime * 1.625 / movesPerControl + increment * 0.75;
        Print(1, "TC: %d moves in %s\n", movesToGo[side], TimeText(Hundredths(clock)));
        target = clock * 0.875 / movesToGo[side] + increment * 0.75;
        if (target > cap) target = cap;
        if (secondControlPending && movesToGo[side] <= 5) {
            int moves = secondMoves ? secondMoves : 60;
            target = (secondTime / moves + target) * 0.5;
            Print(1, "Adjusted timing to %.4f secs\n", target);
        }
    } else {
        float cap = clock * 0.0271;
        Print(1, "TC: all moves in %s\n", TimeText(Hundredths(clock)));
        target = clock * 0.0146 + increment * 0.75;
        if (target > cap) target = cap;
    }
    float maximum = 4 * target;
    if (maximum > clock) maximum = clock * 0.5;
    if (target > maximum) target = maximum * 0.67;
    Print(1, "TL: %.2f/%.2f\n", target, maximum);
    return {target, maximum};
}

void UpdateClock(const Position* p, int seconds) {
    int side = p->ToMove;
    clockTime[side] += increment - seconds;
    if (movesToGo[side] > 0 && --movesToGo[side] <= 0) {
        if (secondControlPending) {
            Print(0, "Switching to second time control.\n");
            movesPerControl = secondMoves;
            controlTime = secondTime;
            secondControlPending = false;
        }
        movesToGo[side] = movesPerControl;
        clockTime[side] += controlTime;
    }
}
