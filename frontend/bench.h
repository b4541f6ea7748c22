// The bench of testers and of distributed testing (OpenBench runs
// "ENGINE bench" on its workers): the search signature's positions at its
// depth on one thread, each position's node count, and a last line
// "N nodes M nps". N is the signature, the same on every machine.
#pragma once

struct Engine;

// Searches the signature positions without tablebases and prints a line per
// position and the last line; the hash tables are left at the bench's
// sizes. The node count.
long long RunBench();

// "bench" at the console and in UCI: RunBench on the engine, whose hash
// tables and tablebases are its own again before the last line.
void HandleBench(Engine& engine, char* argument);
