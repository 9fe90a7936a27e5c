#ifndef MAXBIP_SIGNEDGRAPH_H
#define MAXBIP_SIGNEDGRAPH_H

#include "core/Contraction.h"
#include "core/CutGraph.h"
#include "core/Query.h"
#include "core/Reduction.h"
#include "engines/cycle/LinearCut.h"

#include <utility>
#include <vector>

// The weighted cut problem a query leaves (see Contraction): one node per
// group, one edge per pair of groups that some edge joins, its weight the
// sum of theirs, plus the constant cut that no colouring changes; then
// reduced exactly (Reduction), so that its nodes are the groups that
// outlive the reduction and its edges may join groups that no graph edge
// joins. Sizes grow with the edges, never with n squared.
struct SignedGraph {
    struct Edge {
        int a, b;    // nodes, a < b
        int weight;  // cut value of separating a from b
    };
    // Where the cut between two graph nodes lies in this problem.
    struct Place {
        int column;  // the column whose x it follows, noColumn, or inside for a node of its own
        int flip;    // 1: it is 1 - x of the column (inside: 1 when it is always cut)
    };
    static constexpr int inside = -1;    // both ends in one node: cut always (flip) or never
    static constexpr int noColumn = -2;  // an end reduced away, or no column between the ends
    // One term of an inequality over pairs of nodes: coefficient times
    // whether the pair is cut.
    struct PairTerm {
        int a, b;         // the pair
        int coefficient;  // never 0
    };

    // Lays out the problem of query over graph. merge allows the reductions
    // that keep only some largest cut (see Reduction); without it every cut
    // of the graph under the query is a cut of this problem and its
    // eliminated nodes, at no less a value. cubic allows the degree-3
    // elimination, which may double every value (scale).
    void build(const CutGraph& graph, const Query& query, bool merge, bool cubic = false);
    // A value of the graph's (such as a query's stopAt) in this problem's
    // units, at most INT_MAX.
    int scaled(int value) const;
    // The edge between nodes a and b, or -1.
    int find(int a, int b) const;
    // Where the cut between graph nodes u and v lies, under the query that
    // build() was given.
    Place place(const Query& query, int u, int v) const;
    // Maps an inequality over pairs of graph nodes (terms, rhs), valid for
    // every cut of the graph under the query that build() was given, onto
    // pairs of this problem's nodes (a < b, a pair perhaps more than once,
    // not always a column), valid for every cut of this problem: in place,
    // the new right-hand side into rhs.
    void mapRow(const Query& query, std::vector<PairTerm>& terms, int& rhs) const;
    // A row that mapRow() gave (row, each pair a column, and rhs), as a row
    // over its columns in mapped, which starts empty, each column once with
    // its coefficients summed, with terms as workspace; false when no
    // column is left, so that the row holds at every colouring or at none.
    bool mapCut(const std::vector<PairTerm>& row, int rhs, std::vector<std::pair<int, int>>& terms,
        LinearCut& mapped) const;
    // Adds a column of weight 0 for each pair of nodes (a < b) that has none.
    void addColumns(const CutGraph& graph, const Query& query, const std::vector<std::pair<int, int>>& pairs);
    // The sides of the query's groups (by group) that a cut of this
    // problem (side, by node) stands for, worth just as much.
    void lift(const int* side, int* groupSide) const { reduction.lift(side, groupSide); }
    // The parity (0 or 1) that every colouring's value has, or -1 when
    // colourings of both parities may exist. A colouring's value is the
    // constant plus the weights of the edges it cuts, which is congruent
    // modulo 2 to the constant plus, over the nodes on one side, the sum of
    // the weights at each node: when every node's sum is even, the value's
    // parity is the constant's (every cut of a graph whose degrees are all
    // even is even). In the graph's units: with scale 2, the parity that
    // the reduction found before it doubled the weights.
    int valueParity() const;

    int nodes = 0;                        // node count
    int constant = 0;                     // cut value every colouring has
    int scale = 1;                        // each value here is scale times the graph's (Reduction::scale())
    std::vector<Edge> edges;              // the LP's columns, by number
    std::vector<int> start;               // CSR offsets by node, nodes + 1 entries
    std::vector<int> neighbour;           // by CSR slot: the other node, ascending per node
    std::vector<int> edgeAt;              // by CSR slot: the edge
    std::vector<int> groupOf;             // by node: the query's group it is
    std::vector<int> columnOf;            // by graph edge: its place's column (see Place), inside or noColumn
    std::vector<char> flipOf;             // by graph edge: its place's flip
    Contraction contraction;              // the query's links between groups, workspace of build()
    Reduction reduction;                  // the reduction of the contracted problem, workspace of build()

private:
    // Lays out the adjacency and the graph edges' places from edges.
    void link(const CutGraph& graph, const Query& query);
};

#endif
