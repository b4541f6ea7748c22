// The command handlers; each takes the rest of its line, or nullptr.
#pragma once

// Board and game commands.
void HandleShow(char* argument);
void HandleMoves(char* argument);
void HandleEpd(char* argument);
void HandleEdit(char* argument);
void HandleNew(char* argument);
// chess960 [N|random]: a new Chess960 game from start position N (0-959) or a random one.
void HandleChess960(char* argument);
void HandleUndo(char* argument);
void HandleName(char* argument);
void HandlePerft(char* argument);
void HandleBench(char* argument);
void HandleQuit(char* argument);
void HandleWarranty(char* argument);
void HandleDistribution(char* argument);
void HandleHelp(char* argument);
// option NAME=VALUE sets a setting of the options table; alone, lists them.
void HandleOption(char* argument);

// Commands that steer a search.
void HandleGo(char* argument);
void HandleMoveNow(char* argument);
void HandleForce(char* argument);
void HandleEasy(char* argument);
void HandleHard(char* argument);
void HandlePost(char* argument);
void HandleNopost(char* argument);
void HandleAnalyze(char* argument);
void HandleExit(char* argument);
void HandleLevel(char* argument);
void HandleTime(char* argument);
void HandleOtim(char* argument);
void HandleSt(char* argument);
void HandleXboard(char* argument);
void HandleStrength(char* argument);

// Game records, the opening book and test suites.
void HandleLoad(char* argument);
void HandleSave(char* argument);
void HandleShowEco(char* argument);
void HandleBuildEco(char* argument);
void HandleBook(char* argument);
void HandleBookup(char* argument);
void HandlePrefs(char* argument);
void HandleFlatten(char* argument);
void HandleTest(char* argument);
void HandleAnno(char* argument);
