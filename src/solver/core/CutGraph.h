#ifndef MAXBIP_CUTGRAPH_H
#define MAXBIP_CUTGRAPH_H

#include <vector>

// The loaded graph in the form the engines read: edges by number with
// their integer weights (1 for the unweighted problem), and the neighbours
// of each node. Built once per run and shared, read only, by every engine
// and thread. The absolute weights add up to an int, so no cut value or
// bound summed in an int overflows.
struct CutGraph {
    struct Edge {
        int u, v;        // endpoints, u <= v; u == v for a self-loop
        int weight = 1;  // what cutting it adds, of either sign
    };

    // A graph given by its edges (u <= v), numbered in the order given.
    CutGraph(int nodes, std::vector<Edge> edgeList);

    // Edges of the whole graph, self-loops included, over all node pairs.
    double density() const;
    // A new n x n matrix of the edges' weights (0 for no edge, self-loops
    // left out), for an engine that wants one of its own: it takes n
    // squared ints, which the graph itself never holds.
    std::vector<int> matrix() const;
    // The weight that side (by node) cuts.
    int cutValue(const std::vector<int>& side) const;

    int n;                            // node count
    std::vector<Edge> edges;          // every edge by number (0-based)
    std::vector<int> adjacentStart;   // CSR offsets into adjacent, by node, n + 1 entries
    std::vector<int> adjacent;        // neighbours of each node, self-loops left out
    std::vector<int> adjacentWeight;  // the weight of the edge to each entry of adjacent
    int loops = 0;                    // self-loops, which no subgraph keeps

    // Whether every weight is 1: the unweighted problem, whose engines keep
    // their counting fast paths.
    bool unit() const { return unit_; }
    // The largest absolute weight (1 for an unweighted graph, 0 for none).
    int heaviest() const { return heaviest_; }
    // The sum of the positive weights, self-loops aside: no cut is larger.
    long long positive() const { return positive_; }

private:
    // Fills the adjacency and the self-loop count from edges.
    void link();

    bool unit_ = true;        // every weight is 1
    int heaviest_ = 0;        // largest absolute weight
    long long positive_ = 0;  // sum of positive weights, self-loops aside
};

#endif
