#include "eval/recognizers.h"

// No recognizers until the evaluation work lands.
void InitRecognizers() {}
int Recognize(const Position*, int*) { return NotRecognized; }
