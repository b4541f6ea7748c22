// The one-thread search repeats its trees to the node: the signature of
// the benchmark at a small depth is fixed here, so that any change in what
// the search does (move order, pruning, extensions, table replacement,
// evaluation) fails until the new count is written down on purpose.
#include <gtest/gtest.h>

#include <vector>

#include "base/output.h"
#include "search/signature.h"
#include "tablebase/probe.h"

TEST(SearchSignature, FixedDepthNodeCountsAreTheBenchmarks) {
    verbosity = 0;
    ASSERT_EQ(tbMaxMen, 0);  // no tables, as in the benchmark
    std::vector<long long> counts;
    long long total = SignatureNodes(6, [&](long long nodes, double, const char*) { counts.push_back(nodes); });
    const long long expected[] = {21111, 55956, 47989, 36246, 5315, 1692, 61, 124477};
    ASSERT_EQ(counts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); i++) EXPECT_EQ(counts[i], expected[i]) << SignaturePositions[i];
    EXPECT_EQ(total, 292847);
    // A second run repeats every count.
    EXPECT_EQ(SignatureNodes(6), total);
}
