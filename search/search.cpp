#include "search/search.h"

const char SearchVersion[] = "search.cpp 0.8.7b";
