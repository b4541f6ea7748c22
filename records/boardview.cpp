/*
 * Puts MateThreat's answers for White and Black into the note ShowBoard prints.
 */
#include "records/boardview.h"

#include <cstdio>

#include "search/matethreat.h"

void ShowBoardWithThreats(const Position* p) {
    char note[32];
    snprintf(note, sizeof note, "MateThreat: %d %d", MateThreat(p, White), MateThreat(p, Black));
    ShowBoard(p, note);
}
