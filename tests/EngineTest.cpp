#include "GraphEdges.h"
#include "TestSupport.h"
#include "core/Contraction.h"
#include "core/CutGraph.h"
#include "core/Exactness.h"
#include "core/Reduction.h"
#include "engines/colouring/ColouringEngine.h"
#include "engines/cycle/CycleEngine.h"
#include "engines/semidefinite/SdpEngine.h"

#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

class Engines : public RunStateTest {};

// Random graphs of up to 22 nodes, half of them tied into random groups,
// each engine (the semidefinite one with each node solver) on one and on
// four threads: the largest cut, the colouring
// that shows it and keeps the groups, and the two decision questions
// around it (one cut more finds nothing and leaves no colouring). Every
// fourth graph is made for the reductions (chains, pendant trees, twins,
// nodes of no edge around a random core), every eighth with signed
// weights, so that the engines search what the reductions leave and lift
// their cuts back.
TEST_F(Engines, MatchBruteForceWithGroups)
{
    std::mt19937 rng(313);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 40; round++) {
        int n = 12 + round % (sanitized ? 5 : 11);
        const bool reducible = round % 4 == 3;
        if (!reducible)
            useGraph(randomGraph(rng, n, 0.3 + 0.6 * unit(rng), round % 5 == 0 ? 0.2 : 0.0));
        CutGraph g = reducible ? reducibleGraph(rng, n, round % 8 == 7, n - 6, 0.3 + 0.6 * unit(rng)) : edgesOf(*graph);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 2 == 1, group, parity);
        // Self-loops are never cut, so the brute force over groups sees them
        // as uncut edges, as the engines do.
        const int expected = bruteForceCut(g, group.data(), parity.data(), groups);
        // The cycle engine only on graphs as sparse as the race gives it:
        // its relaxation is weak on dense ones, and their trees take seconds.
        const bool sparse = 2 * static_cast<int>(g.edges.size()) <= 8 * n;
        // The semidefinite search with each of its node solvers.
        const struct {
            EngineChoice engine;
            SdpEngine::NodeSolver solver;
        } runs[] = {{EngineChoice::Combinatorial, SdpEngine::NodeSolver::ByRule},
            {EngineChoice::Semidefinite, SdpEngine::NodeSolver::QuasiNewton},
            {EngineChoice::Semidefinite, SdpEngine::NodeSolver::Bundle},
            {EngineChoice::Cycle, SdpEngine::NodeSolver::ByRule}};
        for (int which = 0; which < (sparse ? 4 : 3); which++)
            for (int threads : {1, 4}) {
                SCOPED_TRACE(testing::Message()
                    << "round " << round << " engine " << nameOf(runs[which].engine) << " solver "
                    << static_cast<int>(runs[which].solver) << " threads " << threads);
                std::unique_ptr<Engine> engine = runs[which].engine == EngineChoice::Semidefinite
                    ? std::make_unique<SdpEngine>(g, runs[which].solver)
                    : makeEngine(runs[which].engine, g);
                Incumbent best(n);
                const Query all {group.data(), parity.data(), groups, INT_MAX};
                best.reset(std::min(-1, expected - 1));
                ASSERT_EQ(ask(*engine, all, best, threads), Outcome::Proved);
                ASSERT_EQ(best.value(), expected);
                ASSERT_TRUE(best.found());
                EXPECT_EQ(cutValue(g, best.side()), expected);
                for (int v = 0; v < n; v++)
                    for (int w = v + 1; w < n; w++)
                        if (group[v] == group[w]) {
                            ASSERT_EQ(best.side()[v] ^ parity[v], best.side()[w] ^ parity[w]);
                        }

                const Query reach {group.data(), parity.data(), groups, expected};
                best.reset(expected - 1);
                ASSERT_EQ(ask(*engine, reach, best, threads), Outcome::Proved);
                EXPECT_TRUE(best.found());
                EXPECT_EQ(cutValue(g, best.side()), expected);
                const Query beyond {group.data(), parity.data(), groups, expected + 1};
                best.reset(expected);
                ASSERT_EQ(ask(*engine, beyond, best, threads), Outcome::Proved);
                EXPECT_FALSE(best.found());
                EXPECT_EQ(best.value(), expected);
            }
    }
}

// The semidefinite search reports the size's root bound while it bounds it
// (SearchControl::wantRootSoFar), its reduction's constant added: stopped
// at its first step, at a deadline already past, and let run, the bound it
// reports is never below the largest cut (by brute force), with each node
// solver, on random graphs and on graphs made for the reductions (whose
// root has a constant of its own), below and from admmRootFrom nodes.
TEST_F(Engines, SemidefiniteRootBoundSoFarIsValid)
{
    std::mt19937 rng(6061);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < (sanitized ? 4 : 12); round++) {
        const int n = 12 + round % 7;
        CutGraph g = round % 3 == 2 ? reducibleGraph(rng, n, round % 2 == 1, n - 5, 0.4 + 0.5 * unit(rng))
                                    : (useGraph(randomGraph(rng, n, 0.3 + 0.6 * unit(rng), 0.0)), edgesOf(*graph));
        std::vector<int> group(n), parity(n, 0);
        for (int v = 0; v < n; v++)
            group[v] = v;
        const int expected = bruteForceCut(g, group.data(), parity.data(), n);
        const Query all {group.data(), parity.data(), n, INT_MAX};
        for (SdpEngine::NodeSolver solver : {SdpEngine::NodeSolver::QuasiNewton, SdpEngine::NodeSolver::Bundle})
            for (bool stopped : {true, false}) {
                SCOPED_TRACE(testing::Message()
                    << "round " << round << " solver " << static_cast<int>(solver) << " stopped " << stopped);
                SdpEngine engine(g, solver);
                Incumbent best(n);
                best.reset(-1);
                SearchControl control;
                control.wantRootSoFar();
                if (stopped)
                    control.stopAt(std::chrono::steady_clock::now() - std::chrono::milliseconds(1));
                tbb::task_arena arena(1);
                arena.execute([&] { return engine.search(all, best, control); });
                if (std::isnan(control.root()))
                    continue;  // reduced to nothing: no root to bound
                EXPECT_GE(exactness::floorBound(control.root()), expected);
            }
    }
}

// The size's semidefinite root, taking turns in a one-thread race,
// forecasts its next budget of evaluations from the pace of those it made,
// so that the race weighs a root of dear evaluations by what it will cost;
// a flag decision's search, and one on a thread of its own, forecast
// nothing. Both root solvers, with and without ADMM.
TEST_F(Engines, SemidefiniteRootForecastsItsWork)
{
    std::mt19937 rng(7177);
    for (int n : {30, 42}) {
        useGraph(randomGraph(rng, n, 0.5, 0.0));
        const CutGraph g = edgesOf(*graph);
        std::vector<int> group(n), parity(n, 0);
        for (int v = 0; v < n; v++)
            group[v] = v;
        for (SdpEngine::NodeSolver solver : {SdpEngine::NodeSolver::QuasiNewton, SdpEngine::NodeSolver::Bundle}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " solver " << static_cast<int>(solver));
            SdpEngine engine(g, solver);
            Incumbent best(n);
            best.reset(-1);
            tbb::task_arena arena(1);
            const Query all {group.data(), parity.data(), n, INT_MAX};
            SearchControl alone;
            arena.execute([&] { return engine.search(all, best, alone); });
            EXPECT_TRUE(std::isnan(alone.forecast()));
            best.reset(-1);
            TimeShare turns(1);
            SearchControl size(nullptr, &turns, 0);
            turns.begin(0);
            arena.execute([&] { return engine.search(all, best, size); });
            turns.end(0);
            EXPECT_TRUE(std::isfinite(size.forecast()));
            EXPECT_GT(size.forecast(), 0);
            // One tie: the decision asks for a cut beyond the size.
            std::vector<int> tied(group);
            tied[1] = 0;
            for (int v = 2; v < n; v++)
                tied[v] = v - 1;
            SearchControl decision;
            arena.execute([&] {
                return engine.search(Query {tied.data(), parity.data(), n - 1, best.value() + 1}, best, decision);
            });
            EXPECT_TRUE(std::isnan(decision.forecast()));
        }
    }
}

// A cold root of admmRootFrom nodes or more is bounded by ADMM and the
// search below continues from its multipliers: on graphs of four random
// 11-node pieces joined in a chain by single edges, whose largest cut is
// the pieces' own (by brute force) plus one for each joining edge, which
// can always be cut. First the question whether the optimum is reached,
// which a rounding of the root answers (the root stops early, and what it
// leaves is what the next search inherits), then every node free, then
// tied in groups for the question one cut beyond the optimum, which must
// find nothing. In one round the first search is stopped from outside
// halfway through its root, and the next goes on from its ADMM iterate.
// Last, as flag decisions ask them, the same questions with one tie in
// each piece, at a random parity: still admmRootFrom groups, so that each
// root goes on by ADMM from the free root's iterate, mapped onto the
// groups; the tied optimum is the pieces' tied ones plus the joining
// edges.
TEST_F(Engines, SemidefiniteWithTheAdmmRoot)
{
    const int pieces = 4, size = 11, n = pieces * size;
    static_assert(pieces * size >= SdpTuning::admmRootFrom, "the root must be large enough for ADMM");
    std::mt19937 rng(4040);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    static_assert(pieces * (size - 1) >= SdpTuning::admmRootFrom, "a decision's root must be large enough for ADMM");
    for (int round = 0; round < (sanitized ? 1 : 3); round++) {
        std::vector<CutGraph::Edge> edges;
        int expected = pieces - 1, tiedExpected = pieces - 1;
        // Node 1 of each piece tied to its node 0 at this parity.
        std::vector<int> tie(pieces);
        for (int p = 0; p < pieces; p++) {
            std::vector<CutGraph::Edge> own;
            const double density = 0.4 + 0.5 * unit(rng);
            for (int u = 0; u < size; u++)
                for (int v = u + 1; v < size; v++)
                    if (unit(rng) < density)
                        own.push_back({u, v});
            CutGraph piece(size, own);
            std::vector<int> group(size), parity(size, 0);
            for (int v = 0; v < size; v++)
                group[v] = v;
            expected += bruteForceCut(piece, group.data(), parity.data(), size);
            tie[p] = static_cast<int>(rng() & 1);
            for (int v = 1; v < size; v++)
                group[v] = v - 1;
            parity[1] = tie[p];
            tiedExpected += bruteForceCut(piece, group.data(), parity.data(), size - 1);
            for (const CutGraph::Edge& e : own)
                edges.push_back({p * size + e.u, p * size + e.v});
            if (p > 0)
                edges.push_back({p * size - 1, p * size});
        }
        CutGraph g(n, edges);
        {
            // The reductions leave the root large enough for ADMM.
            std::vector<int> group(n), parity(n, 0);
            for (int v = 0; v < n; v++)
                group[v] = v;
            Contraction contraction;
            contraction.build(g, Query {group.data(), parity.data(), n, 0});
            Reduction reduction;
            reduction.reduce(contraction, false);
            ASSERT_GE(reduction.nodes(), SdpTuning::admmRootFrom);
        }
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " threads " << threads);
            std::vector<int> group, parity;
            const int groups = randomGroups(rng, n, false, group, parity);
            SdpEngine engine(g);
            Incumbent best(n);
            const Query all {group.data(), parity.data(), groups, INT_MAX};
            if (round == 1) {
                // A root stopped from outside a few milliseconds in, which
                // the next search resumes.
                SearchControl control;
                control.stopAt(std::chrono::steady_clock::now() + std::chrono::milliseconds(3));
                best.reset(-1);
                tbb::task_arena arena(threads);
                arena.execute([&] { return engine.search(all, best, control); });
                engine.resumeRoot();
            }
            const Query reach {group.data(), parity.data(), groups, expected};
            best.reset(expected - 1);
            ASSERT_EQ(ask(engine, reach, best, threads), Outcome::Proved);
            EXPECT_TRUE(best.found());
            best.reset(-1);
            ASSERT_EQ(ask(engine, all, best, threads), Outcome::Proved);
            EXPECT_EQ(best.value(), expected);
            EXPECT_EQ(cutValue(g, best.side()), expected);
            const int tiedGroups = randomGroups(rng, n, true, group, parity);
            const Query beyond {group.data(), parity.data(), tiedGroups, expected + 1};
            best.reset(expected);
            ASSERT_EQ(ask(engine, beyond, best, threads), Outcome::Proved);
            EXPECT_FALSE(best.found());

            SdpEngine decisions(g);
            std::vector<int> free(n), none(n, 0);
            for (int v = 0; v < n; v++)
                free[v] = v;
            best.reset(-1);
            ASSERT_EQ(ask(decisions, Query {free.data(), none.data(), n, INT_MAX}, best, threads), Outcome::Proved);
            ASSERT_EQ(best.value(), expected);
            for (int v = 0, next = 0; v < n; v++) {
                const bool tied = v % size == 1;
                group[v] = tied ? group[v - 1] : next++;
                parity[v] = tied ? tie[v / size] : 0;
            }
            const int decisionGroups = n - pieces;
            const Query reached {group.data(), parity.data(), decisionGroups, tiedExpected};
            best.reset(tiedExpected - 1);
            ASSERT_EQ(ask(decisions, reached, best, threads), Outcome::Proved);
            EXPECT_TRUE(best.found());
            EXPECT_EQ(cutValue(g, best.side()), tiedExpected);
            const Query notBeaten {group.data(), parity.data(), decisionGroups, tiedExpected + 1};
            best.reset(tiedExpected);
            ASSERT_EQ(ask(decisions, notBeaten, best, threads), Outcome::Proved);
            EXPECT_FALSE(best.found());
        }
    }
}

// Below an ADMM root ADMM bounds the nodes too, each from its parent's
// iterate with the branched node dropped, on whichever thread takes them.
// The benchmark graph g05_80.0 (G(80, 0.5), largest cut 929), whose
// every-node-free ADMM root does not close, so that a tree follows, on
// three threads: the largest cut, with a colouring of that value, and
// nothing beyond it.
TEST_F(Engines, SemidefiniteTreeBelowTheAdmmRoot)
{
    if (sanitized)
        GTEST_SKIP() << "its tree takes minutes with the sanitizers";
    const int optimum = 929;
    std::ifstream file(MAXBIP_BENCH_INSTANCES "/g05_80.0");
    ASSERT_TRUE(file.good());
    useGraph(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
    CutGraph g = edgesOf(*graph);
    const int n = g.n;
    std::vector<int> free(n), none(n, 0);
    for (int v = 0; v < n; v++)
        free[v] = v;
    SdpEngine engine(g);
    Incumbent best(n);
    best.reset(-1);
    ASSERT_EQ(ask(engine, Query {free.data(), none.data(), n, INT_MAX}, best, 3), Outcome::Proved);
    EXPECT_GT(engine.visited(), 1) << "the root closed: nothing was searched below it";
    ASSERT_EQ(best.value(), optimum);
    EXPECT_EQ(cutValue(g, best.side()), optimum);
    best.reset(optimum);
    ASSERT_EQ(ask(engine, Query {free.data(), none.data(), n, optimum + 1}, best, 3), Outcome::Proved);
    EXPECT_FALSE(best.found());
}

}  // namespace

// The race's referee reads the share of its tree a search has closed:
// each search that ends with a proof, with every node free and nothing to
// stop at, has closed its whole tree exactly once, whether on one thread
// or shared out among four. The cycle engine on sparse random graphs, as
// the race gives it, large enough that some of them branch (the seed
// gives such a graph); the semidefinite one on dense graphs small enough
// to take no time (those that branch take seconds).
TEST_F(Engines, ClosedSharesMakeTheWholeTree)
{
    std::mt19937 sparseRng(2718), denseRng(2719);
    int branched = 0;  // cycle searches that went below their root
    for (int round = 0; round < 12; round++) {
        const bool sparse = round % 2 == 0;
        const int n = sparse ? 40 + round : 30 + round;
        useGraph(sparse ? randomGraph(sparseRng, n, 8.0 / n, 0.0) : randomGraph(denseRng, n, 0.5, 0.0));
        CutGraph g = edgesOf(*graph);
        std::vector<int> group(n), parity(n, 0);
        for (int v = 0; v < n; v++)
            group[v] = v;
        const Query all {group.data(), parity.data(), n, INT_MAX};
        for (int threads : {1, 4}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " threads " << threads);
            std::unique_ptr<Engine> engine = makeEngine(sparse ? EngineChoice::Cycle : EngineChoice::Semidefinite, g);
            Incumbent best(n);
            best.reset(-1);
            SearchControl control;
            tbb::task_arena arena(threads);
            ASSERT_EQ(arena.execute([&] { return engine->search(all, best, control); }), Outcome::Proved);
            EXPECT_EQ(control.closedShare(), 1.0);
            branched += sparse && engine->visited() > 1;
        }
    }
    EXPECT_GT(branched, 0);
}

namespace {

// The colouring search tries its eigenvalue bound by the branchings left
// below a node: a query whose groups leave one colouring spends none on
// its path, and the free search after it spends them again (the count of
// branchings goes back to the nodes once a constrained search is over).
// Dense random graphs, on which the bound is in use from the first try.
TEST_F(Engines, ColouringBoundsOnlyWhereBranchingsAreLeft)
{
    std::mt19937 rng(4242);
    for (const int n : {18, 22}) {
        SCOPED_TRACE(testing::Message() << n << " nodes");
        useGraph(randomGraph(rng, n, 0.7, 0.0));
        CutGraph g = edgesOf(*graph);
        ColouringEngine engine(g);
        engine.setSpectralFrom(8);
        std::vector<int> free(n), parity(n, 0), one(n, 0), side(n);
        for (int v = 0; v < n; v++) {
            free[v] = v;
            side[v] = parity[v] = static_cast<int>(rng() % 2);
        }
        const Query all {free.data(), parity.data(), n, INT_MAX};
        const Query fixed {one.data(), parity.data(), 1, INT_MAX};
        Incumbent best(n);
        best.reset(-1);
        ASSERT_EQ(ask(engine, all, best, 1), Outcome::Proved);
        const int size = best.value();
        const long long solved = engine.evaluations();
        EXPECT_GT(solved, 0);
        best.reset(-1);
        ASSERT_EQ(ask(engine, fixed, best, 1), Outcome::Proved);
        EXPECT_EQ(best.value(), cutValue(g, side));
        EXPECT_EQ(engine.evaluations(), solved);
        best.reset(-1);
        ASSERT_EQ(ask(engine, all, best, 1), Outcome::Proved);
        EXPECT_EQ(best.value(), size);
        EXPECT_GT(engine.evaluations(), solved);
    }
}

}  // namespace
