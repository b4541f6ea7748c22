// The four primitives that keep AttacksFrom and AttacksTo exact.
#pragma once

#include "board/position.h"
#include "board/tables.h"

// Sets AttacksFrom[sq] for a piece of type/side on sq and adds sq to the
// AttacksTo set of every square it attacks.
void AddAttacks(Position* p, int sq, int type, int side);
// Empties AttacksFrom[sq] and removes sq from the AttacksTo sets.
void RemoveAttacks(Position* p, int sq, int type, int side);
// sq has just become empty: sliders attacking it now see beyond it.
void ExtendRays(Position* p, int sq);
// sq is about to become occupied: sliders attacking it stop there.
void CutRays(Position* p, int sq);
