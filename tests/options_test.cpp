// The options table an interface sets: values checked against each row's
// kind and range, refused values changing nothing, and each row reaching
// the setting it names.
#include <gtest/gtest.h>

#include <string>

#include "eval/pawns.h"
#include "eval/score.h"
#include "frontend/config.h"
#include "frontend/options.h"
#include "frontend/engine.h"
#include "search/transposition.h"

namespace {

class Options : public testing::Test {
protected:
    static const EngineOption& Row(const char* name) {
        const EngineOption* o = FindOption(name, false);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    const char* Apply(const char* row, const char* value) { return ApplyOption(engine, Row(row), value); }

    Engine engine;
};

struct ValueCase {
    const char* option;
    const char* value;  // nullptr: none given
    const char* error;  // nullptr: accepted
    // Refused cases carry -1, which is never compared: the test then expects the earlier value.
    int number;         // the value the row then holds
};

// Both ends of each range are tried from inside and outside, as 256 and 257. Twenty nines exceed
// 64 bits, yet must count as out of range, not as no number.
const ValueCase ValueCases[] = {
    {"Threads", "4", nullptr, 4},
    {"Threads", " 7 \t", nullptr, 7},
    {"Threads", "1", nullptr, 1},
    {"Threads", "256", nullptr, 256},
    {"Threads", "0", "value out of range", -1},
    {"Threads", "257", "value out of range", -1},
    {"Threads", "-3", "value out of range", -1},
    {"Threads", "99999999999999999999", "value out of range", -1},
    {"Threads", "abc", "not a number", -1},
    {"Threads", "3x", "not a number", -1},
    {"Threads", "", "not a number", -1},
    {"Threads", nullptr, "a number is needed", -1},
    {"OwnBook", "0", nullptr, 0},
    {"OwnBook", "1", nullptr, 1},
    {"OwnBook", "false", nullptr, 0},
    {"OwnBook", "TRUE", nullptr, 1},
    {"OwnBook", "2", "not 0 or 1", -1},
    {"OwnBook", "yes", "not 0 or 1", -1},
    {"OwnBook", nullptr, "not 0 or 1", -1},
    {"Book Learning", "1", nullptr, 1},
    {"Book Learning", "0", nullptr, 0},
    {"Book Learning", "on", "not 0 or 1", -1},
    {"MultiPV", "1", nullptr, 1},
    {"MultiPV", "4", nullptr, 4},
    {"MultiPV", "256", nullptr, 256},
    {"MultiPV", "0", "value out of range", -1},
    {"MultiPV", "257", "value out of range", -1},
};

class OptionValues : public Options, public testing::WithParamInterface<ValueCase> {};

TEST_P(OptionValues, AreCheckedBeforeTheyApply) {
    const ValueCase& c = GetParam();
    const EngineOption& o = Row(c.option);
    // A value other than the one tried, to see that a refusal changes nothing.
    int before = c.number == 0 ? 1 : 0;
    if (o.kind == OptionSpin) before = 2;
    o.set(engine, before, nullptr);
    const char* error = ApplyOption(engine, o, c.value);
    if (c.error) {
        ASSERT_NE(error, nullptr);
        EXPECT_STREQ(error, c.error);
        EXPECT_EQ(o.number(engine), before);
    } else {
        EXPECT_EQ(error, nullptr) << error;
        EXPECT_EQ(o.number(engine), c.number);
    }
}

INSTANTIATE_TEST_SUITE_P(Options, OptionValues, testing::ValuesIn(ValueCases));

TEST_F(Options, RowsReachTheirSettings) {
    EXPECT_EQ(Apply("Threads", "6"), nullptr);
    EXPECT_EQ(engine.threads, 6);
    EXPECT_EQ(Apply("OwnBook", "0"), nullptr);
    EXPECT_FALSE(engine.bookEnabled);
    EXPECT_EQ(Apply("Book Learning", "1"), nullptr);
    EXPECT_TRUE(engine.autoSave);
    EXPECT_EQ(Apply("MultiPV", "8"), nullptr);
    EXPECT_EQ(engine.lines, 8);
    // A path keeps its blanks; a directory without tables is no error.
    EXPECT_EQ(Apply("GaviotaTbPath", "/no such dir/tb"), nullptr);
    EXPECT_STREQ(engine.tbPath, "/no such dir/tb");
    EXPECT_STREQ(Row("GaviotaTbPath").text(engine), "/no such dir/tb");
    EXPECT_EQ(Apply("GaviotaTbPath", nullptr), nullptr);
    EXPECT_STREQ(engine.tbPath, "");
}

TEST_F(Options, HashResizesAllThreeTablesInTheStartUpSplit) {
    const HashSizes before = engine.hash;
    EXPECT_STREQ(Apply("Hash", "0"), "value out of range");
    EXPECT_STREQ(Apply("Hash", "65537"), "value out of range");
    EXPECT_STREQ(Apply("Hash", "99999999"), "value out of range");
    EXPECT_EQ(engine.hash.tt, before.tt);
    // 8 MB: four fifths at most to the transposition table (4 MB), half of
    // the rest to the pawn hash (2 MB), the rest to the evaluation cache.
    ASSERT_EQ(Apply("Hash", "8"), nullptr);
    EXPECT_EQ(HashMegabytes(engine), 8);
    EXPECT_EQ(Row("Hash").number(engine), 8);
    EXPECT_EQ(engine.hash.tt, 18);
    EXPECT_EQ(engine.hash.pawn, 16);
    EXPECT_EQ(engine.hash.eval, 18);
    // The engine's table is that size now.
    EXPECT_EQ(engine.searcher.transTable.Entries(), 1 << 18);
}

TEST_F(Options, NamesMatchExactlyOrWithoutCase) {
    EXPECT_EQ(FindOption("ownbook", false), nullptr);
    EXPECT_EQ(FindOption("ownbook", true), &Row("OwnBook"));
    EXPECT_EQ(FindOption("BOOK LEARNING", true), &Row("Book Learning"));
    // A leading part of a name is no match, and the empty name finds no row either.
    EXPECT_EQ(FindOption("Own", true), nullptr);
    EXPECT_EQ(FindOption("", true), nullptr);
}

TEST_F(Options, XboardSetsHashAndThreadsByItsOwnCommands) {
    // And pondering by hard and easy, Chess960 by variant.
    for (const EngineOption* o = engineOptions; o->name; o++) {
        bool own = std::string(o->name) == "Hash" || std::string(o->name) == "Threads" ||
                   std::string(o->name) == "Ponder" || std::string(o->name) == "UCI_Chess960";
        EXPECT_EQ((o->offers & OfferXboard) != 0, !own) << o->name;
        EXPECT_NE(o->offers & OfferUci, 0u) << o->name;
    }
}

}  // namespace
