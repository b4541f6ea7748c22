// The command table and the classification of input lines.
#pragma once

struct Engine;

// A command's work on the engine; argument is the rest of its line, or null.
using CommandHandler = void (*)(Engine& engine, char* argument);

struct Command {
    const char* name;
    CommandHandler handler;
    bool duringSearch;  // executed when typed while a search runs
    bool abortsSearch;  // ends the running search when executed in it
    const char* help;
    // During the engine's own search it waits for the move (xboard's ping).
    bool waitsForMove = false;
};

extern const Command commandTable[];

struct ParsedInput {
    int move;  // the move the line names, 0 for a command
    CommandHandler handler;
    bool duringSearch;
    bool abortsSearch;
    bool waitsForMove;
    bool xboardCommand;  // a command of the xboard protocol (xboardCommandTable)
    char* argument;  // the rest of the line, or nullptr; points into the line
};

// Classifies a line (cutting it into tokens); false when it is neither a
// legal move in the engine's game nor a command. In xboard mode the xboard
// rows come first.
bool ParseInput(const Engine& engine, char* line, ParsedInput* parsed);
// Plays the move on the engine's game or calls the handler.
void ExecuteInput(Engine& engine, const ParsedInput& parsed);
