#ifndef MAXBIP_ORACLE_H
#define MAXBIP_ORACLE_H

// Answers by brute force, and the engines by their choice, shared by the
// unit tests and the fuzz target (which cannot link GoogleTest). The brute
// forces share nothing with the engines: they try every colouring.

#include "Solver.h"
#include "core/Contraction.h"
#include "core/CutGraph.h"
#include "core/Reduction.h"
#include "engines/Engine.h"
#include "engines/colouring/ColouringEngine.h"
#include "engines/cycle/CycleEngine.h"
#include "engines/semidefinite/SdpEngine.h"

#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

// The engines that a run can be forced to, in one order for every test.
const EngineChoice forcedEngines[] = {EngineChoice::Combinatorial, EngineChoice::Semidefinite, EngineChoice::Cycle};

inline const char* nameOf(EngineChoice engine)
{
    switch (engine) {
    case EngineChoice::Race:
        return "race";
    case EngineChoice::Combinatorial:
        return "colouring";
    case EngineChoice::Semidefinite:
        return "semidefinite";
    case EngineChoice::Cycle:
        return "cycle";
    }
    return "?";
}

// A fresh engine of the given kind over g (any choice but Race).
inline std::unique_ptr<Engine> makeEngine(EngineChoice which, CutGraph& g)
{
    switch (which) {
    case EngineChoice::Semidefinite:
        return std::make_unique<SdpEngine>(g);
    case EngineChoice::Cycle:
        return std::make_unique<CycleEngine>(g);
    default:
        return std::make_unique<ColouringEngine>(g);
    }
}

// Asks engine one question in an arena of the given threads.
inline Outcome ask(Engine& engine, const Query& query, Incumbent& best, int threads)
{
    SearchControl control;
    tbb::task_arena arena(threads);
    return arena.execute([&] { return engine.search(query, best, control); });
}

// The largest cut among the colourings that keep every group's parities:
// what each decision of the flag phase asks, every group one node of a
// weighted problem, whose largest cut may be negative. Self-loops are never cut; edges count their weight.
inline int bruteForceCut(const CutGraph& g, const int* group, const int* parity, int groups)
{
    int best = INT_MIN;
    for (unsigned long mask = 0; mask < (1UL << groups); mask++) {
        int cut = 0;
        for (const CutGraph::Edge& e : g.edges) {
            const int su = static_cast<int>((mask >> group[e.u]) & 1) ^ parity[e.u];
            const int sv = static_cast<int>((mask >> group[e.v]) & 1) ^ parity[e.v];
            cut += su != sv ? e.weight : 0;
        }
        best = std::max(best, cut);
    }
    return best;
}

// The cut value of a colouring of the groups (by group) on the graph itself.
inline int groupCutValue(const CutGraph& g, const int* group, const int* parity, const std::vector<int>& groupSide)
{
    int cut = 0;
    for (const CutGraph::Edge& e : g.edges)
        cut += (groupSide[group[e.u]] ^ parity[e.u]) != (groupSide[group[e.v]] ^ parity[e.v]) ? e.weight : 0;
    return cut;
}

// Reduces the query's contracted problem (Contraction, then Reduction with
// or without merges, with or without the degree-3 rule) and checks it by
// trying every colouring: the reduced problem's largest cut plus its
// constant is the largest cut under the query, times the reduction's scale;
// every reduced cut lifts to a colouring of the graph worth exactly its
// value plus the constant, over the scale; and without merges every
// colouring under the query, its eliminated nodes aside, is a reduced cut
// worth at least as much. Returns what failed, or null.
inline const char* reductionFault(const CutGraph& g, const int* group, const int* parity, int groups, bool merge,
    Reduction& reduction, bool cubic = false)
{
    Contraction contraction;
    contraction.build(g, Query {group, parity, groups, 0});
    std::vector<Reduction::Edge> edges;
    for (const Contraction::Link& l : contraction.links)
        edges.push_back({l.a, l.b, l.weight});
    reduction.reduce(groups, edges, merge, cubic);
    const int k = reduction.nodes();
    const int scale = reduction.scale();
    if (scale != 1 && (scale != 2 || !cubic))
        return "the reduction's scale is neither 1 nor, with the degree-3 rule, 2";
    const int constant = scale * contraction.constant + reduction.constant();
    auto reducedValue = [&](const std::vector<int>& side) {
        int value = constant;
        for (const Reduction::Edge& e : reduction.edges())
            value += side[e.a] != side[e.b] ? e.weight : 0;
        return value;
    };
    std::vector<int> side(k), groupSide(groups);
    int best = INT_MIN;
    for (unsigned long mask = 0; mask < (1UL << k); mask++) {
        for (int r = 0; r < k; r++)
            side[r] = static_cast<int>((mask >> r) & 1);
        const int value = reducedValue(side);
        best = std::max(best, value);
        reduction.lift(side.data(), groupSide.data());
        if (scale * groupCutValue(g, group, parity, groupSide) != value)
            return "a lifted cut is not worth its reduced value";
    }
    if (best != scale * bruteForceCut(g, group, parity, groups))
        return "the reduced problem's largest cut is not the query's";
    for (unsigned long mask = 0; !merge && mask < (1UL << groups); mask++) {
        for (int a = 0; a < groups; a++)
            groupSide[a] = static_cast<int>((mask >> a) & 1);
        for (int r = 0; r < k; r++)
            side[r] = groupSide[reduction.original()[r]];
        if (reducedValue(side) < scale * groupCutValue(g, group, parity, groupSide))
            return "a colouring is worth more than the reduced cut it leaves";
    }
    return nullptr;
}

// The largest cut with every node free, and among the largest colourings
// (node 0 on side 0) the greatest flag line read from edge 0 on.
inline int bruteForceFlags(const CutGraph& g, std::vector<char>& flags)
{
    const int m = static_cast<int>(g.edges.size());
    std::vector<char> line(m);
    flags.assign(m, 0);
    int best = -1;
    for (unsigned long half = 0; half < (1UL << (g.n - 1)); half++) {
        const unsigned long sides = half << 1;
        int cut = 0;
        for (int e = 0; e < m; e++) {
            line[e] = ((sides >> g.edges[e].u) ^ (sides >> g.edges[e].v)) & 1;
            cut += line[e];
        }
        if (cut > best || (cut == best && line > flags)) {
            best = cut;
            flags = line;
        }
    }
    return best;
}

// The largest cut of g's weights, and among the largest colourings the least
// side line (by node, node 0 on side 0): the colourings in increasing order
// of the line, the first of the largest value kept.
inline int bruteForceSides(const CutGraph& g, std::vector<char>& side)
{
    std::vector<char> line(g.n, 0);
    int best = -1;
    for (unsigned long mask = 0; mask < (1UL << (g.n - 1)); mask++) {
        for (int v = 1; v < g.n; v++)
            line[v] = static_cast<char>((mask >> (g.n - 1 - v)) & 1);
        int cut = 0;
        for (const CutGraph::Edge& e : g.edges)
            cut += line[e.u] != line[e.v] ? e.weight : 0;
        if (cut > best) {
            best = cut;
            side = line;
        }
    }
    return best;
}

// The largest cut of a weighted graph (w: n x n, symmetric), node 0 kept on
// side 0: a Gray code flips one node per step, which changes the cut by its
// weight to its own side less its weight to the other.
inline double bruteForceWeightedCut(int n, const std::vector<double>& w)
{
    std::vector<int> side(n, 0);
    double cut = 0, best = 0;
    for (unsigned long step = 1; step < (1UL << (n - 1)); step++) {
        const int node = 1 + __builtin_ctzl(step);
        for (int j = 0; j < n; j++)
            cut += side[j] == side[node] ? w[node * n + j] : -w[node * n + j];
        side[node] ^= 1;
        best = std::max(best, cut);
    }
    return best;
}

#endif
