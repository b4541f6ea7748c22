#include <gtest/gtest.h>

#include "base/output.h"
#include "board/keys.h"
#include "records/pgnread.h"
#include "tablebase/probe.h"
#include "tablebase/syzygy.h"

namespace {

// Every test starts from the process-wide state of a program just started:
// its output, no tablebases, the PGN reader at rest. A test makes the
// engine it works on (frontend/engine.h), and so its database handles, itself.
class FreshProcess : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        ResetOutput();
        TbInitialize("");
        LoadSyzygy("");
        ResetPgnReader();
    }
};

}  // namespace

int main(int argc, char** argv) {
    InitHashKeys();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new FreshProcess);
    return RUN_ALL_TESTS();
}
