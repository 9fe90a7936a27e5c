// Flag decisions searched ahead of their turn (FlagSpeculation): every
// answer taken at its turn must hold for the choices actually made by
// then, which the tests check by trying every colouring.
#include "engines/FlagSpeculation.h"
#include "Oracle.h"
#include "TestSupport.h"
#include "core/ParityGroups.h"
#include "engines/cycle/CycleEngine.h"
#include "engines/cycle/NearbyCut.h"
#include "parallel/Arenas.h"

#include <oneapi/tbb/global_control.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <random>
#include <vector>

namespace {

// Every colouring with node 0 on side 0 (the choices, like a cut's value,
// do not change when both sides swap), as a side by node.
template <class Visit>
void everyColouring(int n, Visit visit)
{
    std::vector<int> side(n, 0);
    for (unsigned long mask = 0; mask < (1UL << (n - 1)); mask++) {
        for (int v = 1; v < n; v++)
            side[v] = static_cast<int>((mask >> (v - 1)) & 1);
        visit(side);
    }
}

bool meetsChoices(const std::vector<int>& side, const ParityGroups& choices)
{
    for (std::size_t v = 0; v < side.size(); v++) {
        int parity;
        const int root = choices.find(static_cast<int>(v), parity);
        if ((side[v] ^ side[root]) != parity)
            return false;
    }
    return true;
}

// The largest cuts meeting the choices: by edge, bit 0 when one leaves it
// uncut, bit 1 when one cuts it; all 0 when no cut of value best meets them.
std::vector<int> largestSeen(const CutGraph& g, const ParityGroups& choices, int best)
{
    std::vector<int> seen(g.edges.size(), 0);
    everyColouring(g.n, [&](const std::vector<int>& side) {
        if (cutValue(g, side) < best || !meetsChoices(side, choices))
            return;
        for (std::size_t e = 0; e < g.edges.size(); e++)
            seen[e] |= side[g.edges[e].u] != side[g.edges[e].v] ? 2 : 1;
    });
    return seen;
}

// A largest cut meeting the choices, the one whose flag line is least when
// edge read from edge 0 on: the cut in hand that leaves the most decisions
// to answer yes against the guess of no. Empty when none meets them.
std::vector<int> leastLargest(const CutGraph& g, const ParityGroups& choices, int best)
{
    std::vector<int> least;
    std::vector<char> line, leastLine;
    everyColouring(g.n, [&](const std::vector<int>& side) {
        if (cutValue(g, side) < best || !meetsChoices(side, choices))
            return;
        line.clear();
        for (const CutGraph::Edge& e : g.edges)
            line.push_back(side[e.u] != side[e.v]);
        if (least.empty() || line < leastLine) {
            least = side;
            leastLine = line;
        }
    });
    return least;
}

CutGraph randomCutGraph(std::mt19937& rng, int n, double density, bool weighted)
{
    const int weights[] = {-2, -1, 1, 2, 3};
    std::vector<CutGraph::Edge> edges;
    for (int u = 0; u < n; u++)
        for (int v = u + 1; v < n; v++)
            if (std::uniform_real_distribution<double>(0, 1)(rng) < density)
                edges.push_back({u, v, weighted ? weights[rng() % 5] : 1});
    return CutGraph(n, edges);
}

// The flag phase run by hand on g, with the engine of the given kind after
// its size search: every decision first goes to the speculation, with
// waitFirst after every search it planned has ended, so that right and
// wrong guesses alike are done at their turn, else at once, so that the
// calling thread waits for searches under way and searches queued ones
// meanwhile; one it does not settle is answered by trying every colouring. The cut in hand starts as the least largest cut (most
// decisions answer yes against the guess), and moves to the least one
// meeting the choices after each yes. Each answer taken, and each edge a
// yes search showed, must hold for every largest cut meeting the actual
// choices; the line must be the greatest one. Adds the speculation's
// counters to reused and dropped. startAfter as in the speculation's
// settings.
void runFlagPhase(const CutGraph& g, EngineChoice kind, bool waitFirst, int& reused, int& dropped,
    std::chrono::microseconds startAfter = std::chrono::microseconds(0))
{
    CutGraph copy = g;
    std::unique_ptr<Engine> engine = makeEngine(kind, copy);
    const int n = g.n, m = static_cast<int>(g.edges.size());
    std::vector<int> free(n), none(n, 0);
    for (int v = 0; v < n; v++)
        free[v] = v;
    Incumbent size(n);
    size.reset(-1);
    ASSERT_EQ(ask(*engine, Query {free.data(), none.data(), n, INT_MAX}, size, 1), Outcome::Proved);
    const int best = size.value();
    ASSERT_EQ(best, bruteForceCut(g, free.data(), none.data(), n));

    // Three threads, as a run on them has, whatever the machine has.
    tbb::global_control threads(tbb::global_control::max_allowed_parallelism, 3);
    Arenas arenas(3);
    FlagSpeculation::Settings settings;
    settings.lanes = 2;
    settings.ahead = 4;
    settings.startAfter = startAfter;
    if (kind == EngineChoice::Semidefinite)
        settings.look = [&copy] {
            return [&copy, nearby = std::make_shared<NearbyCut>()](const Query& question, const std::vector<int>& side,
                       int best, std::vector<int>& cut) { return nearby->find(copy, question, side, best, cut); };
        };
    if (kind == EngineChoice::Cycle)
        settings.fixings = [](Engine& twin, int value) { return static_cast<CycleEngine&>(twin).lastFixedEdges(value); };
    std::vector<char> flags(m, 0);
    {
        FlagSpeculation speculation(copy, *engine, best, arenas.idle(), settings);
        ParityGroups choices(n);
        std::vector<int> side = leastLargest(g, choices, best);
        Incumbent answer(n);
        std::vector<signed char> fixed;
        for (int e = 0; e < m; e++) {
            const int u = g.edges[e].u, v = g.edges[e].v;
            if (u == v || choices.together(u, v))
                continue;
            const int linked = choices.unite(u, v, 1);
            if (side[u] != side[v])
                continue;
            SCOPED_TRACE(testing::Message() << "edge " << e);
            const std::vector<int> seen = largestSeen(g, choices, best);
            const bool yes = std::any_of(seen.begin(), seen.end(), [](int s) { return s != 0; });
            if (waitFirst)
                speculation.wait();
            if (speculation.settle(e, choices, linked, side, answer, fixed)) {
                ASSERT_EQ(answer.found(), yes);
                for (std::size_t f = 0; f < fixed.size(); f++) {
                    if (fixed[f] < 0)
                        continue;
                    EXPECT_EQ(seen[f], fixed[f] ? 2 : 1) << "edge " << f << " shown at " << int(fixed[f]);
                }
                if (yes) {
                    EXPECT_GE(cutValue(g, answer.side()), best);
                    EXPECT_TRUE(meetsChoices(answer.side(), choices));
                }
            }
            if (yes) {
                side = leastLargest(g, choices, best);
                continue;
            }
            choices.undo(linked);
            choices.unite(u, v, 0);
        }
        for (int e = 0; e < m; e++)
            flags[e] = g.edges[e].u != g.edges[e].v && side[g.edges[e].u] != side[g.edges[e].v];
        reused += speculation.reused();
        dropped += speculation.dropped();
    }
    if (g.unit()) {
        std::vector<char> expected;
        bruteForceFlags(g, expected);
        EXPECT_EQ(flags, expected);
    }
}

// Random graphs, weighted ones too, for each engine: from the least
// largest cut the first decisions answer yes, so that the searches planned
// behind them guessed wrong, and later ones no, so that guesses come right.
// Both kinds of answer are taken, and wrong ones dropped.
TEST(FlagSpeculation, EveryAnswerTakenHoldsForTheActualChoices)
{
    std::mt19937 rng(4242);
    std::vector<CutGraph> graphs;
    for (int round = 0; round < (sanitized ? 4 : 12); round++)
        graphs.push_back(randomCutGraph(rng, 10 + round % 5, 0.25 + 0.1 * (round % 4), round % 3 == 2));
    for (EngineChoice kind : forcedEngines) {
        int reused = 0, dropped = 0;
        for (std::size_t k = 0; k < graphs.size(); k++)
            for (bool waitFirst : {true, false}) {
                // The cycle engine takes graphs of weight 1 alone.
                if (kind == EngineChoice::Cycle && !graphs[k].unit())
                    continue;
                SCOPED_TRACE(testing::Message() << nameOf(kind) << " graph " << k << (waitFirst ? " waiting" : ""));
                ASSERT_NO_FATAL_FAILURE(runFlagPhase(graphs[k], kind, waitFirst, reused, dropped));
            }
        SCOPED_TRACE(nameOf(kind));
        EXPECT_GT(reused, 0);
        EXPECT_GT(dropped, 0);
    }
}

// A delayed start: the searches planned before it are started by another
// thread, while the decisions go on, and none starts where the flag phase
// ends first (a start far off); the speculation's destructor ends the wait.
TEST(FlagSpeculation, ADelayedStartTakesOnlyAnswersThatHold)
{
    std::mt19937 rng(77);
    std::vector<CutGraph> graphs;
    for (int round = 0; round < (sanitized ? 2 : 6); round++)
        graphs.push_back(randomCutGraph(rng, 10 + round % 4, 0.3 + 0.1 * (round % 3), round % 2 == 1));
    const struct {
        std::chrono::microseconds after;  // Settings::startAfter
        bool starts;                      // the searches start within the flag phase
    } delays[] = {{std::chrono::microseconds(1), true}, {std::chrono::seconds(100), false}};
    for (const auto& delay : delays)
        for (EngineChoice kind : {EngineChoice::Combinatorial, EngineChoice::Semidefinite}) {
            SCOPED_TRACE(testing::Message() << nameOf(kind) << " after " << delay.after.count() << " us");
            int reused = 0, dropped = 0;
            for (const CutGraph& g : graphs)
                ASSERT_NO_FATAL_FAILURE(runFlagPhase(g, kind, false, reused, dropped, delay.after));
            if (!delay.starts) {
                EXPECT_EQ(reused, 0);
                EXPECT_EQ(dropped, 0);
            }
        }
}

}  // namespace
