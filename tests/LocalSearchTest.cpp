#include "engines/cycle/LocalSearch.h"
#include "Oracle.h"
#include "TestSupport.h"
#include "core/CutGraph.h"
#include "core/Query.h"
#include "engines/cycle/SignedGraph.h"
#include "engines/semidefinite/TabuWalk.h"

#include <random>
#include <vector>

namespace {

// The cut value of a colouring of the signed graph's groups, the constant
// included, computed afresh.
int cutValue(const SignedGraph& graph, const std::vector<int>& side)
{
    int value = graph.constant;
    for (const SignedGraph::Edge& e : graph.edges)
        if (side[e.a] != side[e.b])
            value += e.weight;
    return value;
}

// A random graph over n nodes as the engines read it, self-loops included.
CutGraph randomCutGraph(std::mt19937& rng, int n, double density)
{
    std::vector<CutGraph::Edge> edges;
    for (int u = 0; u < n; u++)
        for (int v = u; v < n; v++)
            if (std::uniform_real_distribution<double>(0, 1)(rng) < (u == v ? 0.05 : density))
                edges.push_back({u, v});
    return CutGraph(n, edges);
}

}  // namespace

// Both searches report the value of the colouring they leave, never fall
// below their start, and on small problems (groups tied at random parities,
// so weights of either sign and zero) the tabu search reaches the optimum
// and stops at a target below it.
TEST(LocalSearch, KeepsItsValueAndReachesSmallOptima)
{
    std::mt19937 rng(2112);
    LocalSearch search;
    for (int trial = 0; trial < 300; trial++) {
        const int n = 2 + static_cast<int>(rng() % 13);
        CutGraph g = randomCutGraph(rng, n, trial % 3 == 0 ? 0.7 : 0.3);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, trial % 2 == 1, group, parity);
        SignedGraph problem;
        problem.build(g, Query {group.data(), parity.data(), groups, 1 << 30}, true);
        std::vector<int> side(problem.nodes);
        for (int& s : side)
            s = static_cast<int>(rng() & 1);
        const int start = cutValue(problem, side);
        const int improved = search.improve(problem, side);
        ASSERT_EQ(improved, cutValue(problem, side)) << "trial " << trial;
        ASSERT_GE(improved, start) << "trial " << trial;
        const int optimum = bruteForceCut(g, group.data(), parity.data(), groups);
        ASSERT_LE(improved, optimum) << "trial " << trial;
        std::vector<int> explored = side;
        const int best = search.explore(problem, explored, improved, 2000, 1 << 30);
        ASSERT_EQ(best, cutValue(problem, explored)) << "trial " << trial;
        ASSERT_EQ(best, optimum) << "trial " << trial;
        // With a target of the start's value it stops at once.
        explored = side;
        ASSERT_EQ(search.explore(problem, explored, improved, 2000, improved), improved) << "trial " << trial;
        ASSERT_EQ(explored, side) << "trial " << trial;
    }
}

// The semidefinite search's walk, on the dense signed problems its search
// nodes leave (node 0 the terminal, which stays put): it reports the value
// of the cut it leaves, never falls below its start, reaches the optimum of
// small problems, and stops at a target it starts at.
TEST(LocalSearch, DenseTabuWalkReachesSmallOptima)
{
    std::mt19937 rng(2113);
    TabuWalk walk(16);
    for (int trial = 0; trial < 200; trial++) {
        const int m = 2 + static_cast<int>(rng() % 15);
        std::vector<int> w(static_cast<std::size_t>(m) * m, 0);
        for (int i = 0; i < m; i++)
            for (int j = i + 1; j < m; j++)
                w[i * m + j] = w[j * m + i] = static_cast<int>(rng() % 10) - 4;
        const int constant = static_cast<int>(rng() % 7);
        auto value = [&](const std::vector<int>& x) {
            int v = constant;
            for (int i = 0; i < m; i++)
                for (int j = i + 1; j < m; j++)
                    v += x[i] != x[j] ? w[i * m + j] : 0;
            return v;
        };
        int optimum = constant;
        std::vector<int> x(m, 0);
        for (unsigned mask = 0; mask < (1u << (m - 1)); mask++) {
            for (int i = 1; i < m; i++)
                x[i] = (mask >> (i - 1)) & 1;
            optimum = std::max(optimum, value(x));
        }
        for (int i = 0; i < m; i++)
            x[i] = i == 0 ? 0 : static_cast<int>(rng() & 1);
        const int start = value(x);
        std::vector<int> walked = x;
        const int best = walk.walk(w.data(), m, walked.data(), start, 100 * m, 1 << 30, rng);
        ASSERT_EQ(best, value(walked)) << "trial " << trial;
        ASSERT_EQ(walked[0], 0) << "trial " << trial;
        ASSERT_EQ(best, optimum) << "trial " << trial << " m " << m;
        walked = x;
        ASSERT_EQ(walk.walk(w.data(), m, walked.data(), start, 100 * m, start, rng), start) << "trial " << trial;
        ASSERT_EQ(walked, x) << "trial " << trial;
    }
}
