// The database files of the working directory that an engine reads: the
// book, the learned marks and the opening classification.
#pragma once

#include "database/keyvaluedb.h"

struct Databases {
    LazyDatabase book{"Book.db"};
    LazyDatabase learn{"Learn.db"};
    LazyDatabase eco{"Eco.db"};
};
