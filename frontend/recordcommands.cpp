// Handlers for game records, the opening book and test suites. Each does
// nothing until the subsystem it hands its argument to exists.
#include "frontend/handlers.h"

void HandleLoad(char*) {}
void HandleSave(char*) {}
void HandleShowEco(char*) {}
void HandleBuildEco(char*) {}
void HandleBook(char*) {}
void HandleBookup(char*) {}
void HandlePrefs(char*) {}
void HandleFlatten(char*) {}
void HandleTest(char*) {}
void HandleAnno(char*) {}
