#include "core/CutGraph.h"

#include <algorithm>
#include <cstdlib>

CutGraph::CutGraph(int nodes, std::vector<Edge> edgeList) : n(nodes), edges(std::move(edgeList))
{
    link();
}

void CutGraph::link()
{
    std::vector<int> degree(n, 0);
    loops = 0;
    for (const Edge& e : edges) {
        unit_ = unit_ && e.weight == 1;
        heaviest_ = std::max(heaviest_, std::abs(e.weight));
        if (e.u == e.v) {
            loops++;
        } else {
            degree[e.u]++;
            degree[e.v]++;
            positive_ += std::max(e.weight, 0);
        }
    }
    adjacentStart.assign(n + 1, 0);
    for (int v = 0; v < n; v++)
        adjacentStart[v + 1] = adjacentStart[v] + degree[v];
    adjacent.resize(adjacentStart[n]);
    adjacentWeight.resize(adjacentStart[n]);
    std::vector<int> fill(adjacentStart.begin(), adjacentStart.end() - 1);
    for (const Edge& e : edges)
        if (e.u != e.v) {
            adjacentWeight[fill[e.u]] = e.weight;
            adjacent[fill[e.u]++] = e.v;
            adjacentWeight[fill[e.v]] = e.weight;
            adjacent[fill[e.v]++] = e.u;
        }
}

int CutGraph::cutValue(const std::vector<int>& side) const
{
    int cut = 0;
    for (const Edge& e : edges)
        cut += side[e.u] != side[e.v] ? e.weight : 0;
    return cut;
}

double CutGraph::density() const
{
    return n > 1 ? 2.0 * static_cast<double>(edges.size()) / (static_cast<double>(n) * (n - 1)) : 0.0;
}

std::vector<int> CutGraph::matrix() const
{
    std::vector<int> out(static_cast<std::size_t>(n) * n, 0);
    for (const Edge& e : edges)
        if (e.u != e.v) {
            out[static_cast<std::size_t>(e.u) * n + e.v] += e.weight;
            out[static_cast<std::size_t>(e.v) * n + e.u] += e.weight;
        }
    return out;
}
