// Reading standard input: whole lines, the test for waiting input, and the
// poll that handles input during a search.
#pragma once

// Reads one line of standard input into buffer: at most size - 1 characters
// counting the newline. The rest of a longer line is read and dropped, so
// that no piece of it is taken for a line of its own. False at the end of
// input (or when standard input fails), which InputEnded then reports.
bool ReadLine(char* buffer, int size);
// Whether a read of standard input has met its end.
bool InputEnded();
// Whether a read of standard input would return at once: a line, or the
// end of input, is waiting.
bool InputReadable();

// Non-zero when a read of standard input would not block (a line, or the
// end of input, is waiting). Redirected input outside xboard mode is read
// only in the searches that have no end of their own (a search in mode
// ModePonder or ModeAnalyze): scripted commands keep their order around the
// engine's timed searches.
int InputWaiting(int mode);

// Waits for one line and handles it as an analysis would: a move is played
// on the game, the commands allowed during a search are run, others dropped.
void AwaitAnalysisInput();

// In xboard mode a line read during a search that only the main loop can
// handle (setboard, a time control, ...) ends the search and is kept: the
// main loop takes it before it reads another.
bool TakePendingLine(char* buffer, int size);
bool LinePending();

struct RunningSearch;

// The front end's look at standard input during a search (the input of its
// requests): reads and handles a waiting line; 1 when the search must stop
// now, 0 when it must go on, -1 to leave it to the time rules.
int CheckInput(RunningSearch& search);
