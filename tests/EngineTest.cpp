#include "GraphEdges.h"
#include "TestSupport.h"
#include "core/CutGraph.h"
#include "engines/colouring/ColouringEngine.h"
#include "engines/cycle/CycleEngine.h"
#include "engines/semidefinite/SdpEngine.h"

#include <oneapi/tbb/task_arena.h>

#include <climits>
#include <memory>
#include <random>
#include <vector>

namespace {

int cutOf(const CutGraph& g, const std::vector<int>& side)
{
    int cut = 0;
    for (const CutGraph::Edge& e : g.edges)
        cut += side[e.u] != side[e.v];
    return cut;
}

class Engines : public RunStateTest {};

// Random graphs of up to 22 nodes, half of them tied into random groups,
// each engine (the semidefinite one with each node solver) on one and on
// four threads: the largest cut, the colouring
// that shows it and keeps the groups, and the two decision questions
// around it (one cut more finds nothing and leaves no colouring).
TEST_F(Engines, MatchBruteForceWithGroups)
{
    std::mt19937 rng(313);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < 40; round++) {
        int n = 12 + round % (sanitized ? 5 : 11);
        useGraph(randomGraph(rng, n, 0.3 + 0.6 * unit(rng), round % 5 == 0 ? 0.2 : 0.0));
        CutGraph g = edgesOf(*graph);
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
                best.reset(-1);
                ASSERT_EQ(ask(*engine, all, best, threads), Outcome::Proved);
                ASSERT_EQ(best.value(), expected);
                ASSERT_TRUE(best.found());
                EXPECT_EQ(cutOf(g, best.side()), expected);
                for (int v = 0; v < n; v++)
                    for (int w = v + 1; w < n; w++)
                        if (group[v] == group[w]) {
                            ASSERT_EQ(best.side()[v] ^ parity[v], best.side()[w] ^ parity[w]);
                        }

                const Query reach {group.data(), parity.data(), groups, expected};
                best.reset(expected - 1);
                ASSERT_EQ(ask(*engine, reach, best, threads), Outcome::Proved);
                EXPECT_TRUE(best.found());
                EXPECT_EQ(cutOf(g, best.side()), expected);
                const Query beyond {group.data(), parity.data(), groups, expected + 1};
                best.reset(expected);
                ASSERT_EQ(ask(*engine, beyond, best, threads), Outcome::Proved);
                EXPECT_FALSE(best.found());
                EXPECT_EQ(best.value(), expected);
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
// find nothing. Last, as flag decisions ask them, the same questions with
// one tie in each piece, at a random parity: still admmRootFrom groups, so
// that each root goes on by ADMM from the free root's iterate, mapped onto
// the groups; the tied optimum is the pieces' tied ones plus the joining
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
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " threads " << threads);
            std::vector<int> group, parity;
            const int groups = randomGroups(rng, n, false, group, parity);
            SdpEngine engine(g);
            Incumbent best(n);
            const Query reach {group.data(), parity.data(), groups, expected};
            best.reset(expected - 1);
            ASSERT_EQ(ask(engine, reach, best, threads), Outcome::Proved);
            EXPECT_TRUE(best.found());
            best.reset(-1);
            const Query all {group.data(), parity.data(), groups, INT_MAX};
            ASSERT_EQ(ask(engine, all, best, threads), Outcome::Proved);
            EXPECT_EQ(best.value(), expected);
            EXPECT_EQ(cutOf(g, best.side()), expected);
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
            EXPECT_EQ(cutOf(g, best.side()), tiedExpected);
            const Query notBeaten {group.data(), parity.data(), decisionGroups, tiedExpected + 1};
            best.reset(tiedExpected);
            ASSERT_EQ(ask(decisions, notBeaten, best, threads), Outcome::Proved);
            EXPECT_FALSE(best.found());
        }
    }
}

}  // namespace
