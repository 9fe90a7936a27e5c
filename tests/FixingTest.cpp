// What the flag phase decides without a search: edges fixed by the cycle
// engine's reduced costs and by the semidefinite root's dual, and the cuts
// FreeFlip moves to, checked against every colouring.
#include "GraphEdges.h"
#include "Solver.h"
#include "TestSupport.h"
#include "core/CutGraph.h"
#include "core/FreeFlip.h"
#include "engines/cycle/CycleEngine.h"
#include "engines/cycle/SignedGraph.h"
#include "engines/semidefinite/SdpEngine.h"

#include <oneapi/tbb/task_arena.h>

#include <climits>
#include <random>
#include <vector>

namespace {

// The colouring by node that mask gives the groups.
std::vector<int> colouring(unsigned long mask, const std::vector<int>& group, const std::vector<int>& parity)
{
    std::vector<int> side(group.size());
    for (std::size_t v = 0; v < group.size(); v++)
        side[v] = static_cast<int>((mask >> group[v]) & 1) ^ parity[v];
    return side;
}

// By edge, what the colourings of value least or more that meet the groups
// give it: bit 0 when one leaves it uncut, bit 1 when one cuts it.
std::vector<int> valuesSeen(
    const CutGraph& g, const std::vector<int>& group, const std::vector<int>& parity, int groups, int least)
{
    std::vector<int> seen(g.edges.size(), 0);
    for (unsigned long mask = 0; mask < (1UL << groups); mask++) {
        const std::vector<int> side = colouring(mask, group, parity);
        if (cutValue(g, side) < least)
            continue;
        for (std::size_t e = 0; e < g.edges.size(); e++)
            seen[e] |= side[g.edges[e].u] != side[g.edges[e].v] ? 2 : 1;
    }
    return seen;
}

// Every edge that fixed gives a value (0 or 1) has it in every colouring
// that seen was made from; returns how many it fixed.
int checkFixed(const std::vector<signed char>& fixed, const std::vector<int>& seen, const char* what)
{
    int count = 0;
    for (std::size_t e = 0; e < fixed.size(); e++) {
        if (fixed[e] < 0)
            continue;
        count++;
        EXPECT_EQ(seen[e], fixed[e] ? 2 : 1) << what << " fixes edge " << e << " to " << int(fixed[e]);
    }
    return count;
}

// A largest cut of g meeting the groups, by node, found by trying every
// colouring.
std::vector<int> largestCut(const CutGraph& g, const std::vector<int>& group, const std::vector<int>& parity, int groups)
{
    std::vector<int> side;
    for (unsigned long mask = 0; mask < (1UL << groups); mask++) {
        const std::vector<int> next = colouring(mask, group, parity);
        if (side.empty() || cutValue(g, next) > cutValue(g, side))
            side = next;
    }
    return side;
}

class Fixings : public RunStateTest {};

// Random graphs, sparse ones for the cycle engine's LP and denser ones for
// the semidefinite root, with nodes tied into random groups at random
// parities as the flag phase's choices tie them. Each engine first answers
// the size with every node free, then the question under the groups. For
// best the largest cut under the groups, or one less, every edge that an
// engine fixes for the cuts of value best or more has that value in every
// such cut meeting the groups: the cycle engine's first free root (groups
// ignored; once the maximum is known, also at the nodes its reduction took
// away), its last root (under the groups), and the semidefinite root's dual
// mapped onto the groups. Every fourth graph is a dense core with
// chains, pendant trees, twins and nodes of no edge around it: the
// semidefinite root bounds what the reductions leave, and its dual point,
// padded to the whole graph, still fixes only what every such cut does.
// Then a flag decision: groups that a largest cut meets, the maximum
// known, the search stopping at it, its root going on past the cut sought;
// where the groups' problem merges nodes, its LP fixes edges between
// groups too. Each kind of fixing fixes some edge over the rounds, so that
// the checks bite.
TEST_F(Fixings, NeverAgainstALargestCut)
{
    std::mt19937 rng(2027);
    const int rounds = sanitized ? 12 : 48;
    int cycleFree = 0, cycleTied = 0, cycleEliminated = 0, dual = 0, dualReduced = 0, decisionMerged = 0;
    for (int round = 0; round < rounds; round++) {
        const bool dense = round % 2 == 1, reducible = round % 4 == 3;
        const int n = reducible ? 16 + round % 3 : dense ? 12 + round % 5 : 9 + round % 7;
        if (!reducible)
            useGraph(randomGraph(rng, n, dense ? 0.5 : 2.6 / (n - 1), round % 5 == 0 ? 0.1 : 0.0));
        CutGraph g = reducible ? reducibleGraph(rng, n, false, 13, 0.6) : edgesOf(*graph);
        std::vector<int> free(n), none(n, 0);
        for (int v = 0; v < n; v++)
            free[v] = v;
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 3 != 0, group, parity);
        const Query all {free.data(), none.data(), n, INT_MAX};
        const Query tied {group.data(), parity.data(), groups, INT_MAX};
        const int optimum = bruteForceCut(g, free.data(), none.data(), n);
        const int tiedOptimum = bruteForceCut(g, group.data(), parity.data(), groups);
        // The decision's groups: a node in four joins an earlier one's, at
        // the parities of a largest cut.
        std::vector<int> chosen(n), chosenParity(n), leader;
        const std::vector<int> largest = largestCut(g, free, none, n);
        for (int v = 0; v < n; v++) {
            if (v == 0 || rng() % 4 != 0) {
                chosen[v] = static_cast<int>(leader.size());
                leader.push_back(v);
            } else {
                chosen[v] = chosen[rng() % v];
            }
            chosenParity[v] = largest[v] ^ largest[leader[chosen[v]]];
        }
        const int chosenGroups = static_cast<int>(leader.size());
        const Query decision {chosen.data(), chosenParity.data(), chosenGroups, optimum};
        SignedGraph merged;
        merged.build(g, decision, true);
        for (int below : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " below " << below);
            const std::vector<int> seenFree = valuesSeen(g, free, none, n, optimum - below);
            const std::vector<int> seenTied = valuesSeen(g, group, parity, groups, tiedOptimum - below);

            CycleEngine cycle(g);
            Incumbent best(n);
            best.reset(-1);
            ASSERT_EQ(ask(cycle, all, best, 1), Outcome::Proved);
            const int fixedFree = checkFixed(cycle.fixedEdges(optimum - below), seenFree, "the free root");
            cycleFree += fixedFree;
            best.reset(-1);
            ASSERT_EQ(ask(cycle, tied, best, 1), Outcome::Proved);
            cycleTied += checkFixed(cycle.lastFixedEdges(tiedOptimum - below), seenTied, "the tied root");
            cycle.knowMaximum(optimum);
            if (below == 0)
                cycleEliminated +=
                    checkFixed(cycle.fixedEdges(optimum), seenFree, "the free root, its reduction followed") - fixedFree;
            best.reset(optimum - 1);
            ASSERT_EQ(ask(cycle, decision, best, 1), Outcome::Proved);
            const std::vector<signed char> fixedByDecision = cycle.lastFixedEdges(optimum - below);
            checkFixed(fixedByDecision, valuesSeen(g, chosen, chosenParity, chosenGroups, optimum - below),
                "the decision's root");
            for (std::size_t e = 0; e < fixedByDecision.size(); e++)
                if (merged.reduction.merges() > 0 && fixedByDecision[e] >= 0 &&
                    chosen[g.edges[e].u] != chosen[g.edges[e].v])
                    decisionMerged++;

            SdpEngine sdp(g);
            best.reset(-1);
            ASSERT_EQ(ask(sdp, all, best, 1), Outcome::Proved);
            const int fixedByDual = checkFixed(sdp.fixedEdges(tied, tiedOptimum - below), seenTied, "the dual") +
                checkFixed(sdp.fixedEdges(all, optimum - below), seenFree, "the dual, free");
            dual += fixedByDual;
            dualReduced += reducible ? fixedByDual : 0;
        }
    }
    EXPECT_GT(cycleFree, 0);
    EXPECT_GT(cycleTied, 0);
    EXPECT_GT(cycleEliminated, 0);
    EXPECT_GT(decisionMerged, 0);
    EXPECT_GT(dual, 0);
    EXPECT_GT(dualReduced, 0);
}

// Merged nodes on either side of their node in some cut sought: a cube,
// each edge of weight 2, and its four long diagonals of weight 1 (so that
// the degree-3 rule leaves its corners), whose two sides every such cut
// keeps, with nodes joined to some corners by lighter edges, and an edge
// whose ends are tied apart, so that the decision's problem may merge
// nodes. Node 8 joined to
// corner 0 by 2 and to two of 0's neighbours by 1 each is worth as much
// beside 0 as across from it: it merges into 0 (and 0 on), whose LP says
// how 0's neighbours lie, yet edges 8-1 and 8-2 have both values in the
// largest cuts. Twins 8 and 9, each joined to corners 0, 3 and 1 by 1,
// merge: in the largest cuts both lie across from 0 and 3, in those one
// short one of them does not, and the one that stays may be either. The
// cube's edges have one value throughout, which the largest cuts' LP
// fixes.
TEST_F(Fixings, MergedNodesFixOnlyWhatHolds)
{
    struct Case {
        const char* name;
        std::vector<CutGraph::Edge> joins;  // beside the cube's
        int optimum;                        // the graph's largest cut
        int below;                          // the cuts sought: optimum less this or more
        bool fixes;                         // the root fixes some edge between groups
    };
    const Case cases[] = {
        {"beside its heaviest edge", {{0, 8, 2}, {1, 8, 1}, {2, 8, 1}}, 31, 0, true},
        {"twins, largest cuts", {{0, 8, 1}, {1, 8, 1}, {3, 8, 1}, {0, 9, 1}, {1, 9, 1}, {3, 9, 1}}, 33, 0, true},
        {"twins, one short", {{0, 8, 1}, {1, 8, 1}, {3, 8, 1}, {0, 9, 1}, {1, 9, 1}, {3, 9, 1}}, 33, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CutGraph::Edge> edges;
        for (int a = 0; a < 8; a++)
            for (int bit : {1, 2, 4})
                if ((a & bit) == 0)
                    edges.push_back({a, a | bit, 2});
        for (int a = 0; a < 4; a++)
            edges.push_back({a, 7 - a, 1});
        int n = 8;
        for (const CutGraph::Edge& e : c.joins) {
            edges.push_back(e);
            n = std::max(n, e.v + 1);
        }
        edges.push_back({n, n + 1, 1});
        n += 2;
        CutGraph g(n, edges);
        std::vector<int> free(n), none(n, 0), group(n), parity(n, 0);
        for (int v = 0; v < n; v++) {
            free[v] = v;
            group[v] = std::min(v, n - 2);
        }
        parity[n - 1] = 1;
        const int groups = n - 1;
        ASSERT_EQ(bruteForceCut(g, free.data(), none.data(), n), c.optimum);
        const Query decision {group.data(), parity.data(), groups, c.optimum};
        SignedGraph merged;
        merged.build(g, decision, true);
        ASSERT_GT(merged.reduction.merges(), 0);
        CycleEngine cycle(g);
        Incumbent best(n);
        best.reset(-1);
        ASSERT_EQ(ask(cycle, Query {free.data(), none.data(), n, INT_MAX}, best, 1), Outcome::Proved);
        cycle.knowMaximum(c.optimum);
        best.reset(c.optimum - 1);
        ASSERT_EQ(ask(cycle, decision, best, 1), Outcome::Proved);
        const int least = c.optimum - c.below;
        const int fixed = checkFixed(cycle.lastFixedEdges(least), valuesSeen(g, group, parity, groups, least), "the root");
        // The tied edge is one of them.
        if (c.fixes) {
            EXPECT_GT(fixed, 1);
        }
    }
}

// A search stopped before its root's first LP, as the race and a cluster's
// shared searches stop them, fixes nothing, after a search that did: its
// LP has no reduced costs to read, and the last root's are the wrong ones.
TEST_F(Fixings, AStoppedRootFixesNothing)
{
    std::mt19937 rng(99);
    const int n = 12;
    useGraph(randomGraph(rng, n, 0.25, 0.0));
    CutGraph g = edgesOf(*graph);
    std::vector<int> free(n), none(n, 0), group, parity;
    for (int v = 0; v < n; v++)
        free[v] = v;
    const int groups = randomGroups(rng, n, true, group, parity);
    CycleEngine cycle(g);
    Incumbent best(n);
    best.reset(-1);
    ASSERT_EQ(ask(cycle, Query {free.data(), none.data(), n, INT_MAX}, best, 1), Outcome::Proved);
    SearchControl control;
    control.stop();
    best.reset(-1);
    tbb::task_arena arena(1);
    const Query tied {group.data(), parity.data(), groups, INT_MAX};
    EXPECT_EQ(arena.execute([&] { return cycle.search(tied, best, control); }), Outcome::Stopped);
    EXPECT_TRUE(cycle.lastFixedEdges(0).empty());
}

// From a largest cut meeting random groups (a flag phase's side: no flip of
// groups improves it), for each edge between groups on one side: a flip
// FreeFlip finds keeps the cut's value and every group's parities and puts
// the edge's ends apart, and one it does not find leaves the cut as it
// was. Random graphs and odd tori, where a line of uncut edges moves by
// flipping a row; on the tori it finds some.
TEST_F(Fixings, FreeFlipsKeepTheCut)
{
    std::mt19937 rng(515);
    int found = 0, torusFound = 0;
    for (int round = 0; round < (sanitized ? 8 : 30); round++) {
        const bool onTorus = round % 5 == 4;
        const int k = 5 + 2 * (round % 2);
        const int n = onTorus ? k * k : 8 + round % 7;
        useGraph(onTorus ? torus(k) : randomGraph(rng, n, 0.2 + 0.1 * (round % 6), 0.0));
        CutGraph g = edgesOf(*graph);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, !onTorus && round % 2 == 0, group, parity);
        // A largest cut under the groups, by trying every colouring; on a
        // torus, the least side line among the largest cuts.
        std::vector<int> side;
        if (onTorus) {
            SolverOptions options;
            options.progress = false;
            options.sides = true;
            const SolverResult answer = Solver(g, options).solve();
            side.assign(answer.side.begin(), answer.side.end());
        } else {
            side = largestCut(g, group, parity, groups);
        }
        const int value = cutValue(g, side);
        FreeFlip moves(g);
        for (const CutGraph::Edge& e : g.edges) {
            if (group[e.u] == group[e.v] || side[e.u] != side[e.v])
                continue;
            SCOPED_TRACE(testing::Message() << "round " << round << " edge " << e.u << "-" << e.v);
            std::vector<int> moved = side;
            if (!moves.separate(group, groups, moved, e.u, e.v)) {
                EXPECT_EQ(moved, side);
                continue;
            }
            found++;
            torusFound += onTorus ? 1 : 0;
            EXPECT_EQ(cutValue(g, moved), value);
            EXPECT_NE(moved[e.u], moved[e.v]);
            // Whole groups change side, so each keeps its parities.
            std::vector<int> flipped(groups, -1);
            for (int v = 0; v < n; v++) {
                if (flipped[group[v]] < 0)
                    flipped[group[v]] = moved[v] ^ side[v];
                EXPECT_EQ(moved[v] ^ side[v], flipped[group[v]]) << "node " << v;
            }
        }
    }
    EXPECT_GT(found, 0);
    EXPECT_GT(torusFound, 0);
}

}  // namespace
