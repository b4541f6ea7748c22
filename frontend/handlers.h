// The command handlers; each takes the rest of its line, or nullptr.
#pragma once

struct Engine;

// Board and game commands.
void HandleShow(Engine& engine, char* argument);
void HandleMoves(Engine& engine, char* argument);
void HandleEpd(Engine& engine, char* argument);
void HandleEdit(Engine& engine, char* argument);
void HandleNew(Engine& engine, char* argument);
// chess960 [N|random]: a new Chess960 game from start position N (0-959) or a random one.
void HandleChess960(Engine& engine, char* argument);
void HandleUndo(Engine& engine, char* argument);
void HandleName(Engine& engine, char* argument);
void HandlePerft(Engine& engine, char* argument);
void HandleMoveBench(Engine& engine, char* argument);
void HandleQuit(Engine& engine, char* argument);
void HandleWarranty(Engine& engine, char* argument);
void HandleDistribution(Engine& engine, char* argument);
void HandleHelp(Engine& engine, char* argument);
// option NAME=VALUE sets a setting of the options table; alone, lists them.
void HandleOption(Engine& engine, char* argument);

// Commands that steer a search.
void HandleGo(Engine& engine, char* argument);
void HandleMoveNow(Engine& engine, char* argument);
void HandleForce(Engine& engine, char* argument);
void HandleEasy(Engine& engine, char* argument);
void HandleHard(Engine& engine, char* argument);
void HandlePost(Engine& engine, char* argument);
void HandleNopost(Engine& engine, char* argument);
void HandleAnalyze(Engine& engine, char* argument);
void HandleExit(Engine& engine, char* argument);
void HandleLevel(Engine& engine, char* argument);
void HandleTime(Engine& engine, char* argument);
void HandleOtim(Engine& engine, char* argument);
void HandleSt(Engine& engine, char* argument);
void HandleXboard(Engine& engine, char* argument);
void HandleStrength(Engine& engine, char* argument);

// Game records, the opening book and test suites.
void HandleLoad(Engine& engine, char* argument);
void HandleSave(Engine& engine, char* argument);
void HandleShowEco(Engine& engine, char* argument);
void HandleBuildEco(Engine& engine, char* argument);
void HandleBook(Engine& engine, char* argument);
void HandleBookup(Engine& engine, char* argument);
void HandlePrefs(Engine& engine, char* argument);
void HandleFlatten(Engine& engine, char* argument);
void HandleTest(Engine& engine, char* argument);
void HandleAnno(Engine& engine, char* argument);
