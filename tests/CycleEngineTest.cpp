#include "CutGraph.h"
#include "CycleEngine.h"
#include "Solver.h"
#include "TestSupport.h"

#include <oneapi/tbb/task_arena.h>

#include <climits>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// The largest cut that keeps every group's parities, by trying every side
// of every group.
int bruteForce(const CutGraph& g, const std::vector<int>& group, const std::vector<int>& parity, int groups)
{
    int best = -1;
    for (unsigned long mask = 0; mask < (1UL << groups); mask++) {
        int cut = 0;
        for (const CutGraph::Edge& e : g.edges) {
            const int su = static_cast<int>((mask >> group[e.u]) & 1) ^ parity[e.u];
            const int sv = static_cast<int>((mask >> group[e.v]) & 1) ^ parity[e.v];
            cut += su != sv;
        }
        best = std::max(best, cut);
    }
    return best;
}

Outcome ask(Engine& engine, const Query& query, Incumbent& best, int threads)
{
    SearchControl control;
    tbb::task_arena arena(threads);
    return arena.execute([&] { return engine.search(query, best, control); });
}

// A random graph with about degree * n / 2 edges over n nodes.
std::string sparseGraph(std::mt19937& rng, int n, double degree, double loops)
{
    return randomGraph(rng, n, degree / (n - 1), loops);
}

// A k x l grid whose every square gets one of its two diagonals at random:
// planar, so that the cycle relaxation is exact.
std::string triangulatedGrid(std::mt19937& rng, int k, int l)
{
    std::vector<std::pair<int, int>> edges;
    auto node = [&](int r, int c) { return r * l + c; };
    for (int r = 0; r < k; r++)
        for (int c = 0; c < l; c++) {
            if (c + 1 < l)
                edges.push_back({node(r, c), node(r, c + 1)});
            if (r + 1 < k)
                edges.push_back({node(r, c), node(r + 1, c)});
            if (r + 1 < k && c + 1 < l) {
                if (rng() & 1)
                    edges.push_back({node(r, c), node(r + 1, c + 1)});
                else
                    edges.push_back({node(r, c + 1), node(r + 1, c)});
            }
        }
    return matrixText(k * l, edges);
}

// The k x k grid whose rows and columns wrap around.
std::string torus(int k)
{
    std::vector<std::pair<int, int>> edges;
    for (int r = 0; r < k; r++)
        for (int c = 0; c < k; c++) {
            edges.push_back({r * k + c, r * k + (c + 1) % k});
            edges.push_back({r * k + c, ((r + 1) % k) * k + c});
        }
    return matrixText(k * k, edges);
}

class CycleEngines : public RunStateTest {};

// Sparse random graphs, some with self-loops, asked with every node free
// and with nodes tied into groups at random parities (which leave edges of
// weight -1 and 0 between groups): the root bound never falls below the
// brute-force optimum, and the search ends at exactly that optimum, on one
// thread and on several.
TEST_F(CycleEngines, BoundNeverBelowOptimum)
{
    std::mt19937 rng(4242);
    const int rounds = sanitized ? 12 : 40;
    for (int round = 0; round < rounds; round++) {
        const int n = 8 + round % (sanitized ? 6 : 11);
        useGraph(sparseGraph(rng, n, 2.5 + (round % 4), round % 3 == 0 ? 0.2 : 0.0));
        CutGraph g(*graph);
        const bool tied = round % 2 == 1;
        std::vector<int> group(n), parity(n, 0), numberOf(n, -1);
        int groups = 0;
        for (int v = 0; v < n; v++) {
            const int leader = !tied || v < 2 ? v : static_cast<int>(rng() % (v + 1));
            if (numberOf[leader] < 0)
                numberOf[leader] = groups++;
            group[v] = numberOf[leader];
            numberOf[v] = group[v];
            parity[v] = leader == v ? 0 : static_cast<int>(rng() & 1);
        }
        const int expected = bruteForce(g, group, parity, groups);
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " threads " << threads);
            CycleEngine engine(g);
            Incumbent best(n);
            best.reset(-1);
            const Query query{group.data(), parity.data(), groups, INT_MAX};
            ASSERT_EQ(ask(engine, query, best, threads), Outcome::Proved);
            EXPECT_EQ(best.value(), expected);
            ASSERT_FALSE(std::isnan(engine.lastRootBound()));
            EXPECT_GE(engine.lastRootBound() + 1e-6, expected);
        }
    }
}

// On planar graphs the cycle relaxation is the cut polytope: the root
// bound is the optimum. A separation that misses violated cycles leaves
// the bound above it. The optimum comes from brute force where that runs,
// from the colouring search (itself checked against brute force) beyond.
TEST_F(CycleEngines, RootBoundIsExactOnPlanarGraphs)
{
    std::mt19937 rng(777);
    const struct {
        int rows, columns;
    } grids[] = {{3, 3}, {3, 5}, {4, 4}, {4, 5}, {3, 6}, {2, 9}, {6, 6}, {5, 8}, {7, 7}};
    for (const auto& grid : grids)
        for (int copy = 0; copy < (sanitized ? 1 : 3); copy++) {
            SCOPED_TRACE(testing::Message() << grid.rows << " x " << grid.columns << " copy " << copy);
            useGraph(triangulatedGrid(rng, grid.rows, grid.columns));
            int optimum;
            if (grid.rows * grid.columns <= 20) {
                bruteForceBest(*graph, optimum);
            } else {
                SolverOptions options;
                options.engine = EngineChoice::Combinatorial;
                options.progress = false;
                optimum = Solver(*graph, options).solve().count;
            }
            CutGraph g(*graph);
            const int n = g.n;
            std::vector<int> group(n), parity(n, 0);
            for (int v = 0; v < n; v++)
                group[v] = v;
            CycleEngine engine(g);
            Incumbent best(n);
            best.reset(-1);
            const Query query{group.data(), parity.data(), n, INT_MAX};
            ASSERT_EQ(ask(engine, query, best, 1), Outcome::Proved);
            EXPECT_EQ(best.value(), optimum);
            EXPECT_EQ(static_cast<int>(std::floor(engine.rootBound() + 1e-6)), optimum);
        }
}

// On a k x k torus with k odd, the k row cycles and the k column cycles
// are disjoint odd cycles, each losing one edge: the largest bipartite
// subgraph keeps 2k^2 - 2k edges, and the relaxation proves it at the root.
TEST_F(CycleEngines, OddTori)
{
    for (int k : sanitized ? std::vector<int>{3, 5} : std::vector<int>{5, 7, 9}) {
        SCOPED_TRACE(testing::Message() << "torus " << k);
        useGraph(torus(k));
        SolverOptions options;
        options.engine = EngineChoice::Cycle;
        options.threads = 2;
        options.progress = false;
        const SolverResult result = Solver(*graph, options).solve();
        EXPECT_EQ(result.count, 2 * k * k - 2 * k);
        EXPECT_EQ(static_cast<int>(std::floor(result.rootBound + 1e-6)), 2 * k * k - 2 * k);
        int kept = 0;
        std::unique_ptr<bool[]> keep(new bool[result.flags.size()]);
        for (std::size_t e = 0; e < result.flags.size(); e++) {
            keep[e] = result.flags[e] != 0;
            kept += keep[e];
        }
        EXPECT_EQ(kept, result.count);
        EXPECT_TRUE(checkBipartite(*graph, keep.get()));
    }
}

} // namespace
