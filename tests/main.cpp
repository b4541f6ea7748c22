#include <gtest/gtest.h>

#include "board/keys.h"
#include "frontend/input.h"
#include "frontend/thinking.h"
#include "frontend/state.h"

int main(int argc, char** argv) {
    InitHashKeys();
    // The tests see the search through the console, as the program does.
    searchReporter = &ConsoleReporter;
    searchInput = CheckInput;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
