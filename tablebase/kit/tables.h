// The kit's registry of tables, shared by its registry and value code.
#pragma once

#include <cstddef>
#include <vector>

constexpr int MaxTableMen = 5;     // the largest tables the library knows
constexpr size_t MaxTables = 511;  // table numbers fit the value cache's keys

struct KitTable {
    int count[2][5];  // [White, Black][pawn ... queen]
    int men;          // kings included
};

// Registered tables; table number n is entry n - 1.
extern std::vector<KitTable> kitTables;

// Forgets the value cache (the table numbers it was keyed by are gone).
void DropValueCache();
