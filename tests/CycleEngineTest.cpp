#include "engines/cycle/CycleEngine.h"
#include "GraphEdges.h"
#include "Solver.h"
#include "TestSupport.h"
#include "core/CutGraph.h"
#include "core/Exactness.h"
#include "engines/cycle/CutPool.h"
#include "engines/cycle/LocalRows.h"
#include "engines/cycle/LpRelaxation.h"
#include "engines/cycle/OddCycleSeparator.h"
#include "engines/cycle/SignedGraph.h"

#include <oneapi/tbb/task_arena.h>

#include <chrono>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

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

// Lays out in problem the signed graph of the matrix file text with every
// node free, each cut of the graph kept; false when text does not load.
bool freeProblem(const std::string& text, SignedGraph& problem)
{
    Graph graphFile;
    std::string error;
    if (!graphFile.load(text.data(), text.size(), error))
        return false;
    const CutGraph g = edgesOf(graphFile);
    std::vector<int> group(g.n), parity(g.n, 0);
    for (int v = 0; v < g.n; v++)
        group[v] = v;
    const Query query {group.data(), parity.data(), g.n, INT_MAX};
    problem.build(g, query, false);
    return true;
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
        CutGraph g = edgesOf(*graph);
        const bool tied = round % 2 == 1;
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, tied, group, parity);
        const int expected = bruteForceCut(g, group.data(), parity.data(), groups);
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " threads " << threads);
            CycleEngine engine(g);
            Incumbent best(n);
            best.reset(-1);
            const Query query {group.data(), parity.data(), groups, INT_MAX};
            ASSERT_EQ(ask(engine, query, best, threads), Outcome::Proved);
            EXPECT_EQ(best.value(), expected);
            ASSERT_NE(engine.lastRootBound(), Engine::noBound);
            EXPECT_GE(engine.lastRootBound() + 1e-6, expected);
        }
    }
}

// A search stopped from outside leaves its root to the next search of the
// same question, which takes it up: stopped at once (the root's LP as
// loaded), a moment in (partway through its rounds), or once the root has
// branched (held to its first branching, as a flag decision on the calling
// thread is before it moves to every thread). The next search, on one
// thread or three, with the incumbent as the stopped search left it or
// lowered below the optimum (which must not let the held root's
// reduced-cost fixings, made against the higher one, cut off the optimum),
// ends at the optimum, closing its whole tree; the decision questions
// after it stay exact. The optimum comes from the colouring search.
TEST_F(CycleEngines, TheNextSearchTakesUpAStoppedRoot)
{
    enum class Stop { AtOnce, AMomentIn, OnceBranched };
    const struct {
        Stop stop;
        bool lowered;  // the incumbent is lowered below the optimum before the next search
        int threads;   // of the next search
    } cases[] = {
        {Stop::AtOnce, false, 1},
        {Stop::AMomentIn, false, 3},
        {Stop::OnceBranched, false, 1},
        {Stop::OnceBranched, false, 3},
        {Stop::OnceBranched, true, 1},
        {Stop::OnceBranched, true, 3},
    };
    std::mt19937 rng(6061);
    int branched = 0;  // first searches stopped below a root that branched
    for (int round = 0; round < (sanitized ? 1 : 3); round++) {
        const int n = 50 + 2 * round;
        useGraph(sparseGraph(rng, n, 7.0 + round % 3, 0.0));
        CutGraph g = edgesOf(*graph);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 2 == 1, group, parity);
        int expected;
        {
            std::unique_ptr<Engine> colouring = makeEngine(EngineChoice::Combinatorial, g);
            Incumbent best(n);
            best.reset(-1);
            ASSERT_EQ(ask(*colouring, Query {group.data(), parity.data(), groups, INT_MAX}, best, 1), Outcome::Proved);
            expected = best.value();
        }
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "round " << round << " stop " << static_cast<int>(c.stop) << " lowered "
                                            << c.lowered << " threads " << c.threads);
            CycleEngine engine(g);
            Incumbent best(n);
            best.reset(-1);
            const Query all {group.data(), parity.data(), groups, INT_MAX};
            SearchControl stopping;
            const auto now = std::chrono::steady_clock::now();
            stopping.stopAt(c.stop == Stop::AMomentIn ? now + std::chrono::milliseconds(2) : now);
            if (c.stop == Stop::OnceBranched)
                stopping.holdUnbranched(now + std::chrono::hours(1));
            tbb::task_arena one(1);
            const Outcome first = one.execute([&] { return engine.search(all, best, stopping); });
            branched += c.stop == Stop::OnceBranched && first == Outcome::Stopped;
            if (c.lowered)
                best.reset(expected - 1);
            SearchControl control;
            tbb::task_arena arena(c.threads);
            ASSERT_EQ(arena.execute([&] { return engine.search(all, best, control); }), Outcome::Proved);
            EXPECT_EQ(best.value(), expected);
            EXPECT_EQ(cutValue(g, best.side()), expected);
            EXPECT_EQ(control.closedShare(), 1.0);
            // The flag phase's two questions, one cut short of the optimum
            // and one past it.
            best.reset(expected - 1);
            ASSERT_EQ(ask(engine, Query {group.data(), parity.data(), groups, expected}, best, c.threads),
                Outcome::Proved);
            EXPECT_TRUE(best.found());
            best.reset(expected);
            ASSERT_EQ(ask(engine, Query {group.data(), parity.data(), groups, expected + 1}, best, c.threads),
                Outcome::Proved);
            EXPECT_FALSE(best.found());
        }
    }
    EXPECT_GT(branched, 0);
}

// Searches under ties, as the flag phase asks them, on graphs too large for
// their root to settle: the nodes near the top of such a search choose their
// branching by estimating their children's bounds, which leaves the LP to
// re-solve from where it was. Each search ends at the brute-force optimum
// of the groups, or, asked for a cut above it, proves none, on one thread
// and on several; the table's searches branch.
TEST_F(CycleEngines, SearchUnderTiesBranchesToOptimum)
{
    std::mt19937 rng(9090);
    const struct {
        int n, groups;
        double degree;
    } cases[] = {{24, 20, 8}, {26, 20, 10}, {22, 19, 12}, {28, 20, 6}};
    long long branched = 0;
    for (const auto& c : cases)
        for (int copy = 0; copy < (sanitized ? 1 : 2); copy++) {
            useGraph(sparseGraph(rng, c.n, c.degree, 0.0));
            CutGraph g = edgesOf(*graph);
            // The first nodes lead the groups; each later one joins an
            // earlier node's group at a random parity.
            std::vector<int> group(c.n), parity(c.n, 0);
            for (int v = 0; v < c.n; v++) {
                const int leader = v < c.groups ? v : static_cast<int>(rng() % v);
                group[v] = group[leader];
                parity[v] = leader == v ? 0 : parity[leader] ^ static_cast<int>(rng() & 1);
                if (leader == v)
                    group[v] = v;
            }
            const int expected = bruteForceCut(g, group.data(), parity.data(), c.groups);
            for (int stopAt : {INT_MAX, expected + 1})
                for (int threads : {1, 3}) {
                    SCOPED_TRACE(testing::Message() << c.n << " nodes in " << c.groups << " groups, copy " << copy
                                                    << ", stop at " << stopAt << ", threads " << threads);
                    CycleEngine engine(g);
                    Incumbent best(c.n);
                    best.reset(-1);
                    const Query query {group.data(), parity.data(), c.groups, stopAt};
                    ASSERT_EQ(ask(engine, query, best, threads), Outcome::Proved);
                    EXPECT_EQ(best.value(), expected);
                    branched += engine.visited() > 1;
                }
        }
    EXPECT_GT(branched, 0);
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
                optimum = Solver(edgesOf(*graph), options).solve().count;
            }
            CutGraph g = edgesOf(*graph);
            const int n = g.n;
            std::vector<int> group(n), parity(n, 0);
            for (int v = 0; v < n; v++)
                group[v] = v;
            CycleEngine engine(g);
            Incumbent best(n);
            best.reset(-1);
            const Query query {group.data(), parity.data(), n, INT_MAX};
            ASSERT_EQ(ask(engine, query, best, 1), Outcome::Proved);
            EXPECT_EQ(best.value(), optimum);
            EXPECT_EQ(exactness::floorBound(engine.rootBound()), optimum);
        }
}

// On a k x k torus with k odd, the k row cycles and the k column cycles
// are disjoint odd cycles, each losing one edge: the largest bipartite
// subgraph keeps 2k^2 - 2k edges, and the relaxation proves it at the root.
TEST_F(CycleEngines, OddTori)
{
    for (int k : sanitized ? std::vector<int> {3, 5} : std::vector<int> {5, 7, 9}) {
        SCOPED_TRACE(testing::Message() << "torus " << k);
        useGraph(torus(k));
        SolverOptions options;
        options.engine = EngineChoice::Cycle;
        options.threads = 2;
        options.progress = false;
        const SolverResult result = Solver(edgesOf(*graph), options).solve();
        EXPECT_EQ(result.count, 2 * k * k - 2 * k);
        EXPECT_EQ(exactness::floorBound(result.rootBound), 2 * k * k - 2 * k);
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

// A graph for the rows that only largest cuts keep: sparse random with n
// nodes and about degree edges at a node, or with chains, pendant trees and
// twins around a core of 8 (reducibleGraph), weighted or not.
struct MaximaCase {
    int n;
    bool reducible, weighted;
    double degree;
};

CutGraph maximaGraph(std::mt19937& rng, const MaximaCase& c, double loops)
{
    if (c.reducible)
        return reducibleGraph(rng, c.n, c.weighted, 8, c.degree / 7);
    useGraph(sparseGraph(rng, c.n, c.degree, loops));
    return edgesOf(*graph);
}

// Every node's row of LocalRows, and every grouped graph node's, on the
// problems of random queries over sparse random graphs and over weighted
// and unweighted graphs with chains, pendant trees and twins (built with
// merges and without, so that nodes are eliminated and merged), holds at
// every colouring of the problem worth the graph's maximum, found by
// trying them all; and some row is tight at one, so that a row one
// stronger would cut off a largest cut.
TEST_F(CycleEngines, LocalRowsHoldAtEveryLargestCut)
{
    std::mt19937 rng(3131);
    const MaximaCase cases[] = {
        {12, false, false, 3}, {13, false, false, 5}, {14, true, false, 3}, {14, true, true, 3}};
    int tight = 0, memberCount = 0;
    // Eight copies even under the sanitizers: fewer drew no graph whose
    // groups leave a member row.
    for (const auto& c : cases)
        for (int copy = 0; copy < 8; copy++) {
            CutGraph g = maximaGraph(rng, c, 0.0);
            std::vector<int> free(c.n), none(c.n, 0), group, parity;
            for (int v = 0; v < c.n; v++)
                free[v] = v;
            const int maximum = bruteForceCut(g, free.data(), none.data(), c.n);
            const int groups = randomGroups(rng, c.n, copy % 2 == 1, group, parity);
            const Query query {group.data(), parity.data(), groups, maximum};
            for (bool merge : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.n << " nodes, copy " << copy << ", merge " << merge);
                SignedGraph problem;
                problem.build(g, query, merge);
                // Every node's row, whatever the point.
                const std::vector<double> x(problem.edges.size(), 0.5);
                std::vector<LinearCut> rows, members;
                ASSERT_EQ(localRows(problem, x.data(), -1e9, rows), problem.nodes);
                memberRows(g, query, problem, members);
                ASSERT_EQ(brokenRows(members, x.data(), -1e9, rows), static_cast<int>(members.size()));
                memberCount += static_cast<int>(members.size());
                for (unsigned long mask = 0; mask < (1UL << problem.nodes); mask++) {
                    std::vector<int> cut(problem.edges.size());
                    int value = problem.constant;
                    for (std::size_t j = 0; j < problem.edges.size(); j++) {
                        cut[j] = ((mask >> problem.edges[j].a) ^ (mask >> problem.edges[j].b)) & 1;
                        value += cut[j] * problem.edges[j].weight;
                    }
                    ASSERT_LE(value, maximum);
                    if (value < maximum)
                        continue;
                    for (const LinearCut& row : rows) {
                        int lhs = 0;
                        for (std::size_t k = 0; k < row.column.size(); k++)
                            lhs += row.coefficient[k] * cut[row.column[k]];
                        ASSERT_LE(lhs, row.rhs) << "colouring " << mask;
                        tight += lhs == row.rhs;
                    }
                }
            }
        }
    EXPECT_GT(tight, 0);
    EXPECT_GT(memberCount, 0);
}

// Odd cycles separated at random points on the problems of random queries
// (built with merges and without, over sparse random graphs and over
// weighted and unweighted graphs with chains, pendant trees and twins, so
// that nodes are eliminated and merged) and pooled, then mapped onto the
// problem of each later query, every node free among them, hold at every
// colouring of that problem, found by trying them all, in a pool that
// keeps all it is given and in one so small that it keeps dropping its
// oldest half.
TEST_F(CycleEngines, PooledCyclesHoldUnderEveryLaterQuery)
{
    std::mt19937 rng(5151);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const MaximaCase cases[] = {
        {11, false, false, 3}, {12, false, false, 5}, {13, true, false, 3}, {13, true, true, 3}};
    int mapped = 0;
    for (const auto& c : cases)
        for (int copy = 0; copy < (sanitized ? 2 : 4); copy++)
            for (int capacity : {cycleTuning::poolRows, 12}) {
                CutGraph g = maximaGraph(rng, c, 0.0);
                CutPool pool(capacity);
                for (int q = 0; q < 4; q++)
                    for (bool merge : {false, true}) {
                        SCOPED_TRACE(testing::Message() << c.n << " nodes, copy " << copy << ", capacity " << capacity
                                                        << ", query " << q << ", merge " << merge);
                        std::vector<int> group, parity;
                        const int groups = randomGroups(rng, c.n, q != 2, group, parity);
                        const Query query {group.data(), parity.data(), groups, INT_MAX};
                        SignedGraph problem;
                        problem.build(g, query, merge);
                        pool.start(problem, query, c.n);
                        // As a root's rounds use it: the pool's broken rows,
                        // then the separator's added.
                        std::vector<LinearCut> rows;
                        for (int point = 0; point < 3; point++) {
                            std::vector<double> x(problem.edges.size());
                            for (double& value : x)
                                value = unit(rng);
                            pool.broken(x.data(), 1e-6, 1000, rows);
                            std::vector<LinearCut> cuts;
                            OddCycleSeparator separator;
                            separator.separate(problem, x.data(), 1000, 1e-6, cuts, 3);
                            for (const LinearCut& cut : cuts)
                                pool.add(cut);
                        }
                        const std::vector<double> half(problem.edges.size(), 0.5);
                        pool.broken(half.data(), -1e9, INT_MAX, rows);
                        mapped += static_cast<int>(rows.size());
                        std::vector<int> cut(problem.edges.size());
                        for (unsigned long mask = 0; mask < (1UL << problem.nodes); mask++) {
                            for (std::size_t j = 0; j < problem.edges.size(); j++)
                                cut[j] = ((mask >> problem.edges[j].a) ^ (mask >> problem.edges[j].b)) & 1;
                            for (const LinearCut& row : rows) {
                                int lhs = 0;
                                for (std::size_t k = 0; k < row.column.size(); k++)
                                    lhs += row.coefficient[k] * cut[row.column[k]];
                                ASSERT_LE(lhs, row.rhs) << "colouring " << mask;
                            }
                        }
                    }
            }
    EXPECT_GT(mapped, 0);
}

// The largest cut of g's weights, and among the largest colourings (node 0
// on side 0) the greatest flag line read from edge 0 on.
int bruteForceWeightedFlags(const CutGraph& g, std::vector<char>& flags)
{
    const int m = static_cast<int>(g.edges.size());
    std::vector<char> line(m);
    flags.assign(m, 0);
    int best = INT_MIN;
    for (unsigned long half = 0; half < (1UL << (g.n - 1)); half++) {
        const unsigned long sides = half << 1;
        int cut = 0;
        for (int e = 0; e < m; e++) {
            line[e] = ((sides >> g.edges[e].u) ^ (sides >> g.edges[e].v)) & 1;
            cut += line[e] ? g.edges[e].weight : 0;
        }
        if (cut > best || (cut == best && line > flags)) {
            best = cut;
            flags = line;
        }
    }
    return best;
}

// Once told the graph's maximum, a search whose incumbent is one short of
// it seeks largest cuts of the whole graph only, and separates the rows
// that each of those keeps (no node of the problem gains by changing side).
// Those rows must never cut off a largest cut meeting the groups: on sparse
// random graphs, and on weighted and unweighted ones with chains, pendant
// trees and twins that the reductions eliminate or merge, each such search
// under random groups finds a cut of the maximum exactly when brute force
// has one, on one thread and on three; and the flag phase on the cycle
// engine gives the greatest flag line among the largest cuts.
TEST_F(CycleEngines, SearchesForMaximaKeepEveryMaximum)
{
    std::mt19937 rng(6161);
    const MaximaCase cases[] = {{14, false, false, 3}, {16, false, false, 4}, {13, false, false, 6},
        {18, false, false, 8}, {15, true, false, 3}, {14, true, true, 3}, {16, true, true, 2}};
    int yes = 0, no = 0;
    for (const auto& c : cases)
        for (int copy = 0; copy < (sanitized ? 2 : 6); copy++) {
            CutGraph g = maximaGraph(rng, c, copy % 3 == 0 ? 0.1 : 0.0);
            std::vector<int> free(c.n), none(c.n, 0), group, parity;
            for (int v = 0; v < c.n; v++)
                free[v] = v;
            const int maximum = bruteForceCut(g, free.data(), none.data(), c.n);
            // A largest cut, which the first ties keep.
            std::vector<int> largest;
            for (unsigned long mask = 0; largest.empty(); mask++) {
                std::vector<int> side(c.n);
                for (int v = 0; v < c.n; v++)
                    side[v] = static_cast<int>((mask >> v) & 1);
                if (cutValue(g, side) == maximum)
                    largest = side;
            }
            for (int ties = 0; ties < 3; ties++) {
                const int groups = randomGroups(rng, c.n, true, group, parity);
                std::vector<int> first(groups, -1);
                for (int v = 0; v < c.n && ties == 0; v++) {
                    if (first[group[v]] < 0)
                        first[group[v]] = v;
                    parity[v] = largest[v] ^ largest[first[group[v]]];
                }
                const int tiedMaximum = bruteForceCut(g, group.data(), parity.data(), groups);
                const bool reached = tiedMaximum == maximum;
                (reached ? yes : no)++;
                for (int threads : {1, 3}) {
                    SCOPED_TRACE(testing::Message() << c.n << " nodes, copy " << copy << ", ties " << ties
                                                    << ", threads " << threads);
                    CycleEngine engine(g);
                    Incumbent best(c.n);
                    best.reset(INT_MIN / 2);
                    ASSERT_EQ(ask(engine, Query {free.data(), none.data(), c.n, INT_MAX}, best, threads),
                        Outcome::Proved);
                    ASSERT_EQ(best.value(), maximum);
                    engine.knowMaximum(maximum);
                    best.reset(maximum - 1);
                    const Query query {group.data(), parity.data(), groups, maximum};
                    ASSERT_EQ(ask(engine, query, best, threads), Outcome::Proved);
                    EXPECT_EQ(best.value(), reached ? maximum : maximum - 1);
                    // The cut found keeps every group's parities.
                    // Not one short of the maximum, the search seeks the
                    // groups' own largest cut, which need not be locally
                    // largest in the whole graph.
                    Incumbent low(c.n);
                    low.reset(INT_MIN / 2);
                    ASSERT_EQ(ask(engine, Query {group.data(), parity.data(), groups, INT_MAX}, low, threads),
                        Outcome::Proved);
                    EXPECT_EQ(low.value(), tiedMaximum);
                    if (!reached)
                        continue;
                    const std::vector<int>& side = best.side();
                    std::vector<int> groupSide(groups, -1);
                    for (int v = 0; v < c.n; v++) {
                        if (groupSide[group[v]] < 0)
                            groupSide[group[v]] = side[v] ^ parity[v];
                        EXPECT_EQ(side[v] ^ parity[v], groupSide[group[v]]) << "node " << v;
                    }
                    EXPECT_EQ(cutValue(g, side), maximum);
                }
            }
            std::vector<char> expected;
            bruteForceWeightedFlags(g, expected);
            // With nothing to gain the flag phase keeps no edge, whatever
            // cancels out.
            for (int threads : {1, 3}) {
                if (maximum <= 0)
                    break;
                SolverOptions options;
                options.engine = EngineChoice::Cycle;
                options.threads = threads;
                options.progress = false;
                const SolverResult result = Solver(g, options).solve();
                EXPECT_EQ(result.count, maximum) << c.n << " nodes, copy " << copy;
                EXPECT_EQ(result.flags, expected) << c.n << " nodes, copy " << copy << ", threads " << threads;
            }
        }
    // Both answers come up, so the rows are tried on proofs and on finds.
    EXPECT_GT(yes, 0);
    EXPECT_GT(no, 0);
}

}  // namespace

namespace {

// The largest violation at x of any odd-cycle inequality, over every simple
// cycle of g (found by a depth-first search from its lowest node) and the
// best odd set on it: an independent count, sharing nothing with the
// separator's shortest paths.
double largestViolation(const SignedGraph& g, const std::vector<double>& x)
{
    double largest = -1e9;
    std::vector<int> path, edges;
    std::vector<char> onPath(g.nodes, 0);
    // Each edge of a cycle either joins the odd set (gains x - 1) or not
    // (gains -x); the best odd set takes the better of each, then fixes the
    // parity at the least cost.
    auto score = [&](const std::vector<int>& cycle) {
        double sum = 1.0, fix = 1e9;
        int inF = 0;
        for (int e : cycle) {
            const double in = x[e] - 1.0, out = -x[e];
            sum += std::max(in, out);
            inF += in > out;
            fix = std::min(fix, std::fabs(in - out));
        }
        return inF % 2 == 1 ? sum : sum - fix;
    };
    std::function<void(int, int)> walk = [&](int start, int v) {
        for (int k = g.start[v]; k < g.start[v + 1]; k++) {
            const int w = g.neighbour[k], e = g.edgeAt[k];
            if (w == start && edges.size() >= 2) {
                edges.push_back(e);
                largest = std::max(largest, score(edges));
                edges.pop_back();
            } else if (w > start && !onPath[w]) {
                onPath[w] = 1;
                edges.push_back(e);
                walk(start, w);
                edges.pop_back();
                onPath[w] = 0;
            }
        }
    };
    for (int s = 0; s < g.nodes; s++) {
        onPath[s] = 1;
        walk(s, s);
        onPath[s] = 0;
    }
    return largest;
}

// Loads problem into lp and solves it, adding the violated odd cycles,
// until its optimum violates none.
void solveWithEveryCycle(const SignedGraph& problem, LpRelaxation& lp)
{
    lp.load(problem);
    OddCycleSeparator separator;
    std::vector<LinearCut> cuts;
    for (;;) {
        ASSERT_EQ(lp.solve(), LpRelaxation::Status::Optimal);
        cuts.clear();
        if (separator.separate(problem, lp.x(), 1000, 1e-6, cuts) == 0)
            return;
        lp.add(cuts);
    }
}

// The separator finds a violated inequality whenever the count above says
// one exists, and every inequality it returns is violated at x, holds at
// every cut and comes once. Points are random, fractional everywhere or on
// a few edges only, so that both the forest of integral edges and the
// shortest paths between its trees must do their part; with one cycle per
// node's walks and with several, the later ones laid out from walks that
// the search met on its way to the cheapest.
TEST(OddCycleSeparation, IsExact)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int rounds = sanitized ? 60 : 300;
    int violatedRounds = 0, quietRounds = 0;
    long long foundAlone = 0, foundSeveral = 0;
    for (int round = 0; round < 2 * rounds; round++) {
        const int perSource = round < rounds ? 1 : 3;
        // The same graphs and points for both.
        std::mt19937 rng(4242 + round % rounds);
        const int n = 4 + round % 7;
        const std::string text = sparseGraph(rng, n, 2.5 + (round % 3), 0.0);
        SignedGraph problem;
        ASSERT_TRUE(freeProblem(text, problem));
        const int columns = static_cast<int>(problem.edges.size());
        std::vector<double> x(columns);
        const double fractional = round % 2 ? 1.0 : 0.3;
        for (double& value : x)
            value = unit(rng) < fractional ? unit(rng) : static_cast<double>(rng() & 1);

        OddCycleSeparator separator;
        std::vector<LinearCut> cuts;
        const int found = separator.separate(problem, x.data(), 1000, 1e-6, cuts, perSource);
        EXPECT_EQ(found, static_cast<int>(cuts.size()));
        (perSource == 1 ? foundAlone : foundSeveral) += found;
        const double expected = largestViolation(problem, x);
        SCOPED_TRACE(testing::Message() << "round " << round << " cycles per source " << perSource
                                        << " largest violation " << expected << "\n" << text);
        std::set<std::pair<std::vector<int>, std::vector<int>>> distinct;
        for (const LinearCut& cut : cuts)
            EXPECT_TRUE(distinct.insert({cut.column, cut.coefficient}).second);
        if (expected > 1e-3) {
            EXPECT_FALSE(cuts.empty());
            violatedRounds++;
        } else if (expected <= 0.0) {
            EXPECT_TRUE(cuts.empty());
            quietRounds++;
        }
        for (const LinearCut& cut : cuts) {
            double lhs = 0.0;
            for (std::size_t t = 0; t < cut.column.size(); t++)
                lhs += cut.coefficient[t] * x[cut.column[t]];
            EXPECT_GT(lhs, cut.rhs + 1e-7);
            for (unsigned sides = 0; sides < (1u << problem.nodes); sides++) {
                int cutLhs = 0;
                for (std::size_t t = 0; t < cut.column.size(); t++) {
                    const SignedGraph::Edge& e = problem.edges[cut.column[t]];
                    cutLhs += cut.coefficient[t] * static_cast<int>(((sides >> e.a) ^ (sides >> e.b)) & 1);
                }
                ASSERT_LE(cutLhs, cut.rhs);
            }
        }
    }
    // Both kinds of point were met, and the walks after the cheapest added
    // cycles.
    EXPECT_GT(violatedRounds, 0);
    EXPECT_GT(quietRounds, 0);
    EXPECT_GT(foundSeveral, foundAlone);
}

// Re-solves after rows are dropped and added and columns fixed (the LP's
// steepest-edge weights carried across each change) reach the optimum that
// the same LP built afresh reaches: separation rounds on random sparse
// graphs large enough for the re-solves to take steepest edge, each round
// dropping the slack rows and fixing a fractional column at random.
TEST(CycleRelaxation, ReSolvesAfterRowChangesMatchAFreshLp)
{
    std::mt19937 rng(91);
    for (int n : {60, 90}) {
        SignedGraph problem;
        ASSERT_TRUE(freeProblem(sparseGraph(rng, n, 5.0, 0.0), problem));
        const int m = static_cast<int>(problem.edges.size());
        LpRelaxation lp;
        lp.load(problem);
        std::vector<std::pair<int, int>> fixed;
        OddCycleSeparator separator;
        std::vector<LinearCut> cuts;
        for (int round = 0; round < 12; round++) {
            SCOPED_TRACE(testing::Message() << n << " nodes, round " << round);
            const LpRelaxation::Status status = lp.solve();
            LpRelaxation fresh;
            fresh.load(problem);
            fresh.add(lp.cuts());
            for (const auto& [column, value] : fixed)
                fresh.bound(column, value, value);
            ASSERT_EQ(fresh.solve(), status);
            if (status != LpRelaxation::Status::Optimal)
                break;
            EXPECT_NEAR(lp.objective(), fresh.objective(), 1e-6);
            cuts.clear();
            if (separator.separate(problem, lp.x(), 200, 1e-6, cuts) == 0)
                break;
            std::vector<int> fractional;
            for (int j = 0; j < m; j++)
                if (lp.x()[j] > 1e-6 && lp.x()[j] < 1 - 1e-6)
                    fractional.push_back(j);
            lp.dropSlack(0.05);
            lp.add(cuts);
            if (round % 3 == 2 && !fractional.empty()) {
                const int column = fractional[rng() % fractional.size()];
                const int value = static_cast<int>(rng() & 1);
                lp.bound(column, value, value);
                fixed.push_back({column, value});
            }
        }
    }
}

// A solve given a cutoff stops short of the optimum only when the optimum
// lies below the cutoff, and its bound still holds: each fractional column
// of random sparse graphs' cycle relaxations, fixed either way from the
// root's LP, is solved in full and then, from the same LP, under cutoffs
// below its optimum (which must not stop it) and between the optimum and
// the root's value (which may).
TEST(CycleRelaxation, CutoffStopsOnlyAboveTheOptimum)
{
    std::mt19937 rng(77);
    int stopped = 0;
    for (int round = 0; round < 6; round++) {
        const int n = 20 + 4 * round;
        SignedGraph problem;
        ASSERT_TRUE(freeProblem(sparseGraph(rng, n, 6.0, 0.0), problem));
        LpRelaxation lp;
        ASSERT_NO_FATAL_FAILURE(solveWithEveryCycle(problem, lp));
        const double root = lp.upperBound();
        std::vector<std::pair<int, int>> branchings;
        for (int j = 0; j < static_cast<int>(problem.edges.size()); j++)
            if (lp.x()[j] > 1e-6 && lp.x()[j] < 1 - 1e-6)
                branchings.insert(branchings.end(), {{j, 0}, {j, 1}});
        for (const auto& [column, value] : branchings) {
            SCOPED_TRACE(testing::Message() << "round " << round << " column " << column << " at " << value);
            auto solveWith = [&](double cutoff) {
                LpRelaxation child;
                child.restore(*lp.save());
                child.bound(column, value, value);
                const LpRelaxation::Status status = child.solve(cutoff);
                return std::make_pair(status, child.upperBound());
            };
            const auto [status, optimum] = solveWith(-HUGE_VAL);
            if (status == LpRelaxation::Status::Infeasible)
                continue;
            ASSERT_EQ(status, LpRelaxation::Status::Optimal);
            for (double cutoff : {optimum - 1.0, optimum - 1e-3, optimum + 0.5 * (root - optimum), root}) {
                const auto [cutStatus, bound] = solveWith(cutoff);
                EXPECT_GE(bound, optimum - 1e-6) << "cutoff " << cutoff;
                if (cutoff < optimum - 1e-6) {
                    EXPECT_EQ(cutStatus, LpRelaxation::Status::Optimal) << "cutoff " << cutoff;
                    EXPECT_NEAR(bound, optimum, 1e-6) << "cutoff " << cutoff;
                } else if (cutStatus == LpRelaxation::Status::Cutoff) {
                    stopped++;
                } else {
                    EXPECT_EQ(cutStatus, LpRelaxation::Status::Optimal) << "cutoff " << cutoff;
                }
            }
        }
    }
    // Some solves did stop at their cutoff.
    EXPECT_GT(stopped, 0);
}

// A probe's fall is the dual simplex's after its pivots from the node's
// basis, so it never passes the fall to the child's optimum and grows with
// the pivots, an infinite one only where the child is infeasible, and it
// leaves the node's LP as it was: the fractional columns of random sparse
// graphs' cycle relaxations (some large enough for the re-solves to take
// steepest edge), probed with a few pivots and with more, against each
// child solved in full.
TEST(CycleRelaxation, ProbesFallAsFarAsTheirChildrenAtMost)
{
    std::mt19937 rng(43);
    int probed = 0, moved = 0;
    for (int n : {20, 28, 36, 44, 60, 90}) {
        SignedGraph problem;
        ASSERT_TRUE(freeProblem(sparseGraph(rng, n, 6.0, 0.0), problem));
        const int m = static_cast<int>(problem.edges.size());
        LpRelaxation lp;
        ASSERT_NO_FATAL_FAILURE(solveWithEveryCycle(problem, lp));
        std::vector<int> columns;
        for (int j = 0; j < m && columns.size() < 6; j++)
            if (lp.x()[j] > 1e-6 && lp.x()[j] < 1 - 1e-6)
                columns.push_back(j);
        // An integral root has nothing to probe.
        if (columns.empty())
            continue;
        probed++;
        const double parent = lp.objective();
        const std::vector<double> point(lp.x(), lp.x() + m);
        std::vector<double> exact[2];
        for (int value : {0, 1})
            for (int column : columns) {
                LpRelaxation child;
                child.restore(*lp.save());
                child.bound(column, value, value);
                const LpRelaxation::Status status = child.solve();
                ASSERT_NE(status, LpRelaxation::Status::Failed);
                exact[value].push_back(status == LpRelaxation::Status::Infeasible
                        ? std::numeric_limits<double>::infinity()
                        : parent - child.objective());
            }
        std::vector<double> before[2] = {std::vector<double>(columns.size(), 0.0), std::vector<double>(columns.size(), 0.0)};
        for (int pivots : {2, 20}) {
            SCOPED_TRACE(testing::Message() << n << " nodes, " << pivots << " pivots");
            std::vector<double> fall[2];
            lp.probe(columns, pivots, fall[0], fall[1]);
            EXPECT_EQ(lp.objective(), parent);
            EXPECT_TRUE(std::equal(point.begin(), point.end(), lp.x()));
            for (int value : {0, 1})
                for (std::size_t c = 0; c < columns.size(); c++) {
                    SCOPED_TRACE(testing::Message() << "column " << columns[c] << " at " << value);
                    const double f = fall[value][c], e = exact[value][c];
                    EXPECT_GE(f, before[value][c] - 1e-9);
                    if (std::isinf(f))
                        EXPECT_TRUE(std::isinf(e));
                    else
                        EXPECT_LE(f, e + 1e-6);
                    moved += f > 1e-6;
                }
            before[0] = fall[0];
            before[1] = fall[1];
        }
        // The node's LP goes on where it stood.
        ASSERT_EQ(lp.solve(), LpRelaxation::Status::Optimal);
        EXPECT_NEAR(lp.objective(), parent, 1e-9);
    }
    // Most graphs had a fractional root, and the probes told their
    // children apart from the parent.
    EXPECT_GE(probed, 2);
    EXPECT_GT(moved, 0);
}

}  // namespace
