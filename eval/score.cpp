#include "eval/score.h"

const char ScoreVersion[] = "score.cpp 0.8.7b";
