#ifndef MAXBIP_TESTSUPPORT_H
#define MAXBIP_TESTSUPPORT_H

#include "Graph.h"
#include "GraphEdges.h"
#include "Oracle.h"
#include "Run.h"

#include "core/CutGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

// Sanitizer builds run several times slower: their tests take fewer or
// smaller graphs of the same kinds.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// The value of a colouring by node of a cut graph, computed afresh.
inline int cutValue(const CutGraph& g, const std::vector<int>& side)
{
    int cut = 0;
    for (const CutGraph::Edge& e : g.edges)
        cut += side[e.u] != side[e.v] ? e.weight : 0;
    return cut;
}

// A matrix file image for an edge list over n nodes (0-based pairs).
inline std::string matrixText(int n, const std::vector<std::pair<int, int>>& edges)
{
    std::vector<std::string> rows(n, std::string(2 * n - 1, ' '));
    for (auto& row : rows)
        for (int j = 0; j < n; j++)
            row[2 * j] = '0';
    for (auto [u, v] : edges) {
        rows[u][2 * v] = '1';
        rows[v][2 * u] = '1';
    }
    std::string text = std::to_string(n) + "\n";
    for (auto& row : rows)
        text += row + "\n";
    return text;
}

// The k x k grid whose rows and columns wrap around.
inline std::string torus(int k)
{
    std::vector<std::pair<int, int>> edges;
    for (int r = 0; r < k; r++)
        for (int c = 0; c < k; c++) {
            edges.push_back({r * k + c, r * k + (c + 1) % k});
            edges.push_back({r * k + c, ((r + 1) % k) * k + c});
        }
    return matrixText(k * k, edges);
}

// A seeded random graph: each pair (and each self-loop, with its own
// probability) becomes an edge independently.
inline std::string randomGraph(std::mt19937& rng, int n, double density, double loops)
{
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < n; i++)
        for (int j = i; j < n; j++)
            if (coin(rng) < (i == j ? loops : density))
                edges.push_back({i, j});
    return matrixText(n, edges);
}

// Random weights, n x n, symmetric with a zero diagonal, at a density of
// 0.2 to 0.9: each 1, or with weighted -4 to 5.
inline std::vector<double> randomWeights(std::mt19937& rng, int n, bool weighted)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> weight(-4, 5);
    std::vector<double> w(static_cast<std::size_t>(n) * n, 0.0);
    const double density = 0.2 + 0.7 * unit(rng);
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (unit(rng) < density)
                w[i * n + j] = w[j * n + i] = weighted ? weight(rng) : 1;
    return w;
}

// A small graph made for the reductions to find work: a random core (of
// core nodes, each pair an edge at the given odds, so that a dense one
// outlives the reductions), then nodes added one at a time as a node
// inside an edge (chains), a leaf (pendant trees), a copy of a node's
// neighbourhood at equal or opposite weights (twins), a node of no edge,
// or in weighted graphs a node whose edge to one of three neighbours
// outweighs the others (dominating edges); a few self-loops. Weights are
// 1, or for weighted graphs of either sign. With cubic, made for the
// degree-3 rule: the nodes after the core join three distinct earlier
// nodes, else come as a leaf or a node of no edge.
inline CutGraph reducibleGraph(std::mt19937& rng, int n, bool weighted, int core, double density, bool cubic = false)
{
    auto weight = [&] { return weighted ? static_cast<int>(rng() % 7) - 3 : 1; };
    std::vector<CutGraph::Edge> edges;
    auto join = [&](int u, int v, int w) {
        if (w != 0)
            edges.push_back({std::min(u, v), std::max(u, v), w});
    };
    core = std::min(n, core);
    for (int u = 0; u < core; u++)
        for (int v = u + 1; v < core; v++)
            if (std::uniform_real_distribution<double>(0, 1)(rng) < density)
                join(u, v, weight());
    for (int x = core; x < n; x++) {
        if (cubic) {
            const int kind = static_cast<int>(rng() % 6);
            if (kind <= 3 && x >= 3) {
                std::vector<int> order(x);
                for (int v = 0; v < x; v++)
                    order[v] = v;
                std::shuffle(order.begin(), order.end(), rng);
                for (int k = 0; k < 3; k++)
                    join(order[k], x, weight());
            } else if (kind == 4 && x >= 1) {
                join(static_cast<int>(rng() % x), x, weight());
            }
            continue;
        }
        const int kind = static_cast<int>(rng() % (weighted ? 5 : 4));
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
        } else if (kind == 4) {
            int others = 0;
            for (int k = 0; k < 2; k++) {
                const int w = weight();
                others += std::abs(w);
                join(static_cast<int>(rng() % x), x, w);
            }
            join(static_cast<int>(rng() % x), x, (rng() % 2 ? 1 : -1) * (others + static_cast<int>(rng() % 2)));
        }
    }
    for (int v = 0; v < n; v++)
        if (rng() % 10 == 0)
            edges.push_back({v, v, 1});
    return CutGraph(n, edges);
}

// Makes text the run's graph, with fresh run state.
inline void useGraph(const std::string& text)
{
    releaseRunState();
    graph = new Graph();
    std::string error;
    ASSERT_TRUE(graph->load(text.data(), text.size(), error)) << error;
    createRunState();
    bipartitCalls = 0;
}

// Frees the run state after each test, so leak checking sees only real leaks.
class RunStateTest : public ::testing::Test {
protected:
    void TearDown() override { releaseRunState(); }
};

// Is the subgraph that flags selects two-colourable? An independent
// check: union-find with parity, sharing nothing with the program's test.
inline bool checkBipartite(const Graph& g, const bool* flags)
{
    int n = g.getNodesCount();
    std::vector<int> parent(n), parity(n, 0);
    for (int i = 0; i < n; i++)
        parent[i] = i;
    auto find = [&](int x, int& p) {
        p = 0;
        while (parent[x] != x) {
            p ^= parity[x];
            x = parent[x];
        }
        return x;
    };
    for (int i = 0; i < n; i++)
        for (int j = i; j < n; j++) {
            int e = g.getCell(i, j);
            if (e == 0 || !flags[e - 1])
                continue;
            int pi, pj;
            int ri = find(i, pi), rj = find(j, pj);
            if (ri == rj) {
                if (pi == pj)
                    return false;
            } else {
                parent[ri] = rj;
                parity[ri] = pi ^ pj ^ 1;
            }
        }
    return true;
}

// The answer by brute force: the largest cut, and among the largest the
// greatest flag line, as the report's flags.
inline std::vector<bool> bruteForceBest(const Graph& g, int& best)
{
    std::vector<char> flags;
    best = bruteForceFlags(edgesOf(g), flags);
    return std::vector<bool>(flags.begin(), flags.end());
}

// Ties the nodes into random groups at random parities, numbered from 0 by
// first member as a Query has them (so node 0's group is 0), or leaves
// every node free; returns the group count.
inline int randomGroups(std::mt19937& rng, int n, bool tied, std::vector<int>& group, std::vector<int>& parity)
{
    group.assign(n, 0);
    parity.assign(n, 0);
    std::vector<int> numberOf(n, -1);
    int groups = 0;
    for (int v = 0; v < n; v++) {
        const int leader = !tied || v < 2 ? v : static_cast<int>(rng() % (v + 1));
        if (numberOf[leader] < 0)
            numberOf[leader] = groups++;
        group[v] = numberOf[leader];
        numberOf[v] = group[v];
        parity[v] = leader == v ? 0 : static_cast<int>(rng() & 1);
    }
    return groups;
}

#endif
