#include "core/Reduction.h"
#include "Oracle.h"
#include "TestSupport.h"
#include "core/CutGraph.h"
#include "engines/cycle/CycleEngine.h"

#include <climits>
#include <random>
#include <vector>

namespace {

// A small graph made for the reductions to find work: a random core, then
// nodes added one at a time as a node inside an edge (chains), a leaf
// (pendant trees), a copy of a node's neighbourhood at equal or opposite
// weights (twins) or a node of no edge; a few self-loops. Weights are 1,
// or for weighted graphs of either sign.
CutGraph reducibleGraph(std::mt19937& rng, int n, bool weighted)
{
    auto weight = [&] { return weighted ? static_cast<int>(rng() % 7) - 3 : 1; };
    std::vector<CutGraph::Edge> edges;
    auto join = [&](int u, int v, int w) {
        if (w != 0)
            edges.push_back({std::min(u, v), std::max(u, v), w});
    };
    const int core = std::min(n, 3 + static_cast<int>(rng() % 3));
    for (int u = 0; u < core; u++)
        for (int v = u + 1; v < core; v++)
            if (rng() % 5 < 3)
                join(u, v, weight());
    for (int x = core; x < n; x++) {
        const int kind = static_cast<int>(rng() % 4);
        if (kind == 0 && !edges.empty()) {
            CutGraph::Edge& e = edges[rng() % edges.size()];
            const int v = e.v, w = e.weight;
            e.v = x;
            join(v, x, w);
        } else if (kind == 1) {
            join(static_cast<int>(rng() % x), x, weight());
        } else if (kind == 2) {
            const int twin = static_cast<int>(rng() % x), sign = weighted && rng() % 2 ? -1 : 1;
            const std::size_t m = edges.size();
            for (std::size_t k = 0; k < m; k++)
                if (edges[k].u == twin || edges[k].v == twin)
                    join(edges[k].u + edges[k].v - twin, x, sign * edges[k].weight);
        }
    }
    for (int v = 0; v < n; v++)
        if (rng() % 10 == 0)
            edges.push_back({v, v, 1});
    return CutGraph(n, edges);
}

// Graphs that show each rule: what is left of them with every node free,
// without merges and with them.
TEST(Reduction, RulesOnFixtures)
{
    using E = std::vector<CutGraph::Edge>;
    const struct {
        const char* name;
        int n;
        E edges;
        int leftKeeping, leftMerging;
    } cases[] = {
        // Series eliminations take the whole cycle, and its constant is 4.
        {"five-cycle", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}}, 0, 0},
        // Leaves, a node of no edge and a self-loop.
        {"tree", 6, {{0, 1}, {0, 2}, {2, 3}, {2, 4}, {4, 4}}, 0, 0},
        // Degree 3 everywhere, adjacent, no edge outweighing the others.
        {"K4", 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}, 4, 4},
        // The four nodes of one side are twins; merged, the other side's
        // nodes are leaves.
        {"K3,4", 7,
            {{0, 3}, {0, 4}, {0, 5}, {0, 6}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}, 7, 0},
        // Nodes 5 and 6 are opposite twins over a K5's nodes 0, 1, 2.
        {"opposite twins", 7,
            {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}, {0, 5}, {1, 5}, {2, 5},
                {0, 6, -1}, {1, 6, -1}, {2, 6, -1}},
            7, 6},
        // Node 4's edge to node 0 outweighs its others: it goes across from
        // 0, which cancels 0's other edges, and the triangle left goes too.
        {"dominating edge", 5,
            {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {0, 4, 4}, {1, 4}, {2, 4}, {3, 4}}, 5, 0},
    };
    Reduction reduction;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CutGraph g(c.n, c.edges);
        std::vector<int> group(c.n), parity(c.n, 0);
        for (int v = 0; v < c.n; v++)
            group[v] = v;
        for (bool merge : {false, true}) {
            EXPECT_EQ(reductionFault(g, group.data(), parity.data(), c.n, merge, reduction), nullptr);
            EXPECT_EQ(reduction.nodes(), merge ? c.leftMerging : c.leftKeeping) << "merge " << merge;
        }
    }
}

// Random graphs of chains, pendant trees, twins, self-loops and nodes of no
// edge, of unit and of signed weights, with every node free and under random
// groups: each reduction is exact, with merges and without.
TEST(Reduction, ExactOnGraphsBuiltForIt)
{
    std::mt19937 rng(9001);
    Reduction reduction;
    int reduced = 0, total = 0;
    for (int round = 0; round < (sanitized ? 60 : 300); round++) {
        const int n = 4 + round % 10;
        const CutGraph g = reducibleGraph(rng, n, round % 2 == 1);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 3 == 2, group, parity);
        for (bool merge : {false, true}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " merge " << merge);
            const char* fault = reductionFault(g, group.data(), parity.data(), groups, merge, reduction);
            ASSERT_EQ(fault, nullptr) << fault;
            reduced += groups - reduction.nodes();
            total += groups;
        }
    }
    // The graphs were made to be reduced: most of their nodes go.
    EXPECT_GT(2 * reduced, total);
}

// The cycle search on those graphs: asked under random groups, it ends at
// the brute force's largest cut with a colouring of that value; forced on
// the whole graph (no blocks), it reports the brute force's size and flag
// line.
TEST(Reduction, CycleSearchKeepsItsAnswers)
{
    std::mt19937 rng(31337);
    for (int round = 0; round < (sanitized ? 16 : 60); round++) {
        const int n = 5 + round % 9;
        const bool weighted = round % 2 == 1;
        CutGraph g = reducibleGraph(rng, n, weighted);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 4 >= 2, group, parity);
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Under groups the largest cut may be negative: only a colouring
        // of that value is taken.
        const int expected = bruteForceCut(g, group.data(), parity.data(), groups);
        CycleEngine engine(g);
        Incumbent best(n);
        best.reset(expected - 1);
        const Query query {group.data(), parity.data(), groups, INT_MAX};
        ASSERT_EQ(ask(engine, query, best, 1 + round % 3), Outcome::Proved);
        ASSERT_TRUE(best.found());
        EXPECT_EQ(best.value(), expected);
        std::vector<int> groupSide(groups, -1);
        for (int v = 0; v < n; v++) {
            const int s = best.side()[v] ^ parity[v];
            ASSERT_TRUE(groupSide[group[v]] < 0 || groupSide[group[v]] == s) << "node " << v << " left its group";
            groupSide[group[v]] = s;
        }
        EXPECT_EQ(groupCutValue(g, group.data(), parity.data(), groupSide), expected);
        if (weighted)
            continue;
        std::vector<char> flags;
        const int size = bruteForceFlags(g, flags);
        SolverOptions options;
        options.engine = EngineChoice::Cycle;
        options.reduce = false;
        options.progress = false;
        options.threads = 1 + round % 3;
        const SolverResult result = Solver(g, options).solve();
        EXPECT_EQ(result.count, size);
        EXPECT_EQ(result.flags, flags);
    }
}

}  // namespace
