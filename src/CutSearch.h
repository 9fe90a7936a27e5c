#ifndef MAXBIP_CUTSEARCH_H
#define MAXBIP_CUTSEARCH_H

#include "Graph.h"
#include "SdpSearch.h"
#include "SpectralBound.h"

#include <memory>

#include <vector>

// Exact search for a largest bipartite subgraph by colouring nodes instead
// of removing edges. A largest bipartite subgraph is always the set of edges
// between the two classes of some 2-colouring (self-loops never are), so
// the search runs over colourings, branch and bound:
//
//  - Nodes are coloured in one fixed order. For every suffix of that order
//    the largest cut of the subgraph it induces is solved first, from the
//    shortest suffix up ("Russian doll"), and serves as an exact bound on
//    the uncoloured part of every later search.
//  - Bound of a partial colouring: its own cut, plus for each uncoloured
//    node the larger of its edge counts to the two classes, plus the solved
//    value of the uncoloured suffix.
//  - Where that bound is weak (many uncoloured nodes), the eigenvalue bound
//    of the remaining problem is tried as well: the coloured nodes contract
//    into one node joined to each uncoloured node by the difference of its
//    edge counts to the two classes, which leaves a weighted cut problem.
//  - Once the size K is known, the flags are fixed edge by edge in number
//    order, each edge kept when some colouring of size K agrees with all
//    earlier choices and keeps it too. That yields the greatest flag line
//    among the largest subgraphs, which is what the edge-subset search
//    reports. Choices are parity constraints kept in a union-find.
//
// All working storage is sized by the graph once; no search node allocates.
class CutSearch {
public:
    explicit CutSearch(const Graph& graph);

    // Fills flags (room for edgesCount entries) with the greatest flag line
    // among the largest bipartite subgraphs and returns their size.
    int run(bool* flags);

    // Search nodes visited so far, for benchmarks.
    long long visited() const { return visited_ + (sdp_ ? sdp_->visited() : 0); }
    // Eigenvalue evaluations so far, for benchmarks.
    long long evaluations() const
    {
        return (spectral_ ? spectral_->evaluations() : 0) + (sdp_ ? sdp_->evaluations() : 0);
    }
    // Uncoloured nodes from which on the eigenvalue bound is tried, on
    // every graph it is set up for (at least 16 nodes, dense), and never
    // given up; 0 turns it off. For tests and benchmarks: the default
    // suits the graph.
    void setSpectralFrom(int count)
    {
        spectralFrom_ = count;
        spectralAdaptive_ = false;
    }
    // Whether the semidefinite branch and bound (SdpSearch) replaces the
    // colouring search, for both the size and the flags. For tests and
    // benchmarks: by default large dense graphs take it.
    void setSemidefinite(bool on) { semidefinite_ = on; }
    bool semidefinite() const { return semidefinite_; }

private:
    struct Edge {
        int u, v;  // endpoints, u <= v
    };
    // What the bound needs of one node, kept together for the cache.
    struct NodeCounts {
        int to[2];   // edges to coloured nodes of side 0 and side 1
        int forced;  // side a constraint imposes, -1 for none
    };

    void chooseOrder();
    void buildAdjacency();
    // The semidefinite search over the groups the constraints form: a cut
    // above beat, stopping at stopAt, into bestSide_; returns its value or beat.
    int semidefiniteSearch(int beat, int stopAt);
    // Solves every suffix of the order, longest last. Leaves the largest cut
    // of the whole graph in suffixBest_[0] and a colouring of it in bestSide_.
    void solveSuffixes();
    // Searches for a colouring, consistent with the current constraints,
    // whose cut reaches target. Leaves it in bestSide_ and returns true, or
    // returns false when there is none.
    bool findWithConstraints(int target);
    // Colours order_[depth..]; returns true when the search may stop.
    bool branch(int depth);
    void assign(int node, int side);
    void unassign(int node, int side);
    int gain(int node) const;
    // True when the eigenvalue bound of the partial colouring at depth
    // cannot beat best_.
    bool spectralPrunes(int depth);

    int findRoot(int node, int& parity) const;
    // Links the groups of a and b at the given relative parity; returns the
    // root that was linked below the other, so the link can be undone.
    int unite(int a, int b, int parity);

    int n_;                           // node count
    std::vector<Edge> edges_;         // every edge by number, self-loops included
    std::vector<int> order_;          // colouring order
    std::vector<int> laterStart_;     // CSR offsets into laterList_, by node
    std::vector<int> laterList_;      // neighbours that come later in the order
    std::vector<int> suffixBest_;     // largest cut induced by order_[d..], d = 0..n

    std::vector<int> side_;           // colour 0 or 1, -1 while uncoloured
    std::vector<NodeCounts> counts_;  // by node
    bool constrained_ = false;        // some node has a leader to follow
    int cut_ = 0;                     // edges cut among coloured nodes
    int freeGain_ = 0;                // sum of gain() over uncoloured nodes
    int first_ = 0;                   // first depth of the current search
    int best_ = 0;                    // value to beat
    int stopAt_ = 0;                  // the search ends once it reaches this
    std::vector<int> bestSide_;       // colouring of the best cut found

    std::vector<int> parent_;         // union-find of the flag constraints
    std::vector<int> parity_;         // side relative to the parent
    std::vector<int> memberStart_;    // CSR offsets: constrained followers of a leader
    std::vector<int> memberList_;     // the followers themselves
    std::vector<int> relative_;       // a follower's side relative to its leader
    std::vector<int> leaderOf_;       // by root: the group member coloured first
    std::vector<int> leaderParity_;   // by root: that leader's parity to the root
    std::vector<int> cursor_;         // fill position while memberList_ is built

    long long visited_ = 0;           // search nodes visited

    int spectralFrom_ = 0;            // least uncoloured count that tries the eigenvalue bound
    std::unique_ptr<SpectralBound> spectral_;  // its workspace, when the graph is small enough
    std::vector<char> adjacency_;     // n x n, 1 for an edge (not a self-loop)
    std::vector<double> shifts_;      // by depth: the bound's last point, n+1 entries each
    std::vector<char> shiftsValid_;   // by depth: shifts_ holds a point for it
    bool spectralAdaptive_ = true;    // give the bound up where it rarely prunes
    long long spectralTries_ = 0;     // eigenvalue bounds computed
    long long spectralPrunes_ = 0;    // of which pruned

    bool semidefinite_ = false;       // SdpSearch does the searching
    std::unique_ptr<SdpSearch> sdp_;  // its workspace, made on first use
    std::vector<int> groupOf_;        // by node: its constraint group, numbered from 0
    std::vector<int> groupParity_;    // by node: its side relative to the group
};

#endif
