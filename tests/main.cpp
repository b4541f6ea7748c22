#include <gtest/gtest.h>

#include "board/keys.h"

int main(int argc, char** argv) {
    InitHashKeys();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
