#include "book/learning.h"

void LearnFromSaveFiles() {}
