#include "SdpSearch.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

namespace {

// The largest cut among the colourings that keep every group's parities,
// by brute force: the search with groups is what the exact flag line asks
// of it, every group one node of a weighted problem with negative weights.
int bruteForceWithGroups(int n, const std::vector<char>& adjacency, const std::vector<int>& group,
                         const std::vector<int>& parity, int groups)
{
    int best = -1;
    for (unsigned long mask = 0; mask < (1UL << groups); mask++) {
        int cut = 0;
        for (int u = 0; u < n; u++)
            for (int v = u + 1; v < n; v++) {
                int su = static_cast<int>((mask >> group[u]) & 1) ^ parity[u];
                int sv = static_cast<int>((mask >> group[v]) & 1) ^ parity[v];
                cut += adjacency[u * n + v] && su != sv;
            }
        best = std::max(best, cut);
    }
    return best;
}

int cutOf(int n, const std::vector<char>& adjacency, const std::vector<int>& side)
{
    int cut = 0;
    for (int u = 0; u < n; u++)
        for (int v = u + 1; v < n; v++)
            cut += adjacency[u * n + v] && side[u] != side[v];
    return cut;
}

// Random graphs of up to 22 nodes, tied into random groups: the largest
// cut, the colouring that shows it, and the two decision questions around
// it (one cut more finds nothing and leaves the colouring alone).
TEST(SemidefiniteSearch, MatchesBruteForceWithGroups)
{
    std::mt19937 rng(313);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 40; round++) {
        int n = 12 + round % 11;
        double density = 0.3 + 0.6 * unit(rng);
        std::vector<char> adjacency(n * n, 0);
        for (int u = 0; u < n; u++)
            for (int v = u + 1; v < n; v++)
                if (unit(rng) < density)
                    adjacency[u * n + v] = adjacency[v * n + u] = 1;
        // Half the rounds tie nodes together; group numbers follow the
        // first member, so node 0's group is group 0.
        std::vector<int> group(n), parity(n, 0), numberOf(n, -1);
        int groups = 0;
        for (int v = 0; v < n; v++) {
            int leader = round % 2 == 0 || v < 2 ? v : static_cast<int>(unit(rng) * (v + 1)) % (v + 1);
            if (numberOf[leader] < 0)
                numberOf[leader] = groups++;
            group[v] = numberOf[leader];
            numberOf[v] = group[v];
            parity[v] = leader == v ? 0 : static_cast<int>(unit(rng) * 2);
        }
        int expected = bruteForceWithGroups(n, adjacency, group, parity, groups);

        SdpSearch search(n, adjacency);
        std::vector<int> side(n, -1);
        ASSERT_EQ(search.search(group.data(), parity.data(), groups, -1, INT_MAX, side.data()), expected)
            << "round " << round;
        EXPECT_EQ(cutOf(n, adjacency, side), expected) << "round " << round;
        for (int v = 0; v < n; v++)
            for (int w = 0; w < n; w++)
                if (group[v] == group[w]) {
                    ASSERT_EQ(side[v] ^ parity[v], side[w] ^ parity[w]) << "round " << round;
                }

        std::vector<int> again(n, -1);
        EXPECT_EQ(search.search(group.data(), parity.data(), groups, expected - 1, expected, again.data()), expected);
        EXPECT_EQ(cutOf(n, adjacency, again), expected);
        std::vector<int> untouched(n, 7);
        EXPECT_EQ(search.search(group.data(), parity.data(), groups, expected, expected + 1, untouched.data()),
                  expected);
        EXPECT_EQ(untouched, std::vector<int>(n, 7));
        if (groups > 11) {
            EXPECT_GT(search.evaluations(), 0) << "round " << round;
        }
    }
}

} // namespace
