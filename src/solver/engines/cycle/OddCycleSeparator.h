#ifndef MAXBIP_ODDCYCLESEPARATOR_H
#define MAXBIP_ODDCYCLESEPARATOR_H

#include "engines/cycle/LinearCut.h"
#include "engines/cycle/SignedGraph.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

// Finds odd-cycle inequalities that an LP point violates: for a cycle C and
// an odd set F of its edges, sum over F of x less sum over the rest <= |F| - 1.
// Exact: when it finds none, none exists. Shortest paths in the doubled
// graph (two copies of each node; an edge in F crosses between the copies at
// cost 1 - x, an edge outside F stays at cost x) from a node's first copy to
// its second are its cheapest odd closed walks, violated when cheaper than 1.
// The integral edges are first laid out in a forest: its conflicting edges
// close violated cycles at once, and inside a tree moving costs nothing, so
// the shortest paths run between trees, over the few fractional edges.
// Walks are cut down to simple cycles, and those to chordless ones, which
// are facets. One instance per thread; its buffers grow with the graph.
class OddCycleSeparator {
public:
    // Appends to out at most limit cuts violated by more than minViolation
    // at x (by column), at most perSource of them from the walks through
    // each node, the cheapest first; returns how many it appended.
    int separate(const SignedGraph& graph, const double* x, int limit, double minViolation,
        std::vector<LinearCut>& out, int perSource = 1);

private:
    // A step of a cycle: the node reached, and by which edge on which side.
    struct Step {
        int node;  // group
        int edge;  // column of the edge that reached node, -1 for the first
        int side;  // copy of node, 0 or 1
    };
    // Cycles whose edges are all integral at x and that are not cuts, read
    // off a breadth-first forest of those edges; returns the count added.
    int integralConflicts(
        const SignedGraph& graph, const double* x, int limit, double minViolation, std::vector<LinearCut>& out);
    // Grows pass's forest of the integral edges over the groups not in it
    // yet, its roots taken in turn from an offset that pass spreads over
    // the graph, marking conflicting edges and appending their cycles
    // while fewer than limit cuts are found; returns found plus those.
    int growForest(const SignedGraph& graph, const double* x, int pass, int limit, double minViolation, int found,
        std::vector<LinearCut>& out);
    // Appends the cycle closed by the conflicting edge e from u to v (one
    // tree) when violated and new.
    bool closeConflict(const SignedGraph& graph, const double* x, int u, int v, int e, double minViolation,
        std::vector<LinearCut>& out);
    // Lists the linking edges by tree in linkStart_ and links_, over the
    // last forest.
    void linkTrees(const SignedGraph& graph, const double* x);
    // The cheapest odd closed walks through source, at most most of them,
    // each appended when it cuts down to a violated cycle not yet appended;
    // returns how many were.
    int fromSource(const SignedGraph& graph, const double* x, int source, double minViolation, int most,
        std::vector<LinearCut>& out);
    // Dijkstra over the doubled trees from source's first copy, for the
    // cheapest walk to its second cheaper than 1 - minViolation; true when
    // there is one, its halves then left in previous_ and reachedBy_ and
    // its middle link in meetAt_, meetLink_ and meetNext_. With every, each
    // walk under the cutoff that the search closes on its way to the
    // cheapest, which alone ends it, is kept in meets_.
    bool cheapestOddWalk(const double* x, int source, double minViolation, bool every);
    // Lays out in steps_ the walk that cheapestOddWalk() found from source,
    // through the trees between its links.
    void walkThroughTrees(int source);
    // Takes the closed odd walk in steps_ (first node repeated at the end on
    // the other side) down to a simple, then chordless, cycle and appends
    // its inequality when it is violated by more than minViolation and new.
    bool emit(const SignedGraph& graph, const double* x, double minViolation, std::vector<LinearCut>& out);
    // Cuts the walk in steps_ down to a simple odd cycle, left in cycleNode_,
    // cycleEdge_ and cycleInF_; false when it closes none of 3 nodes or more.
    bool simpleCycle();
    // Splits the cycle at chords until it is chordless, each time keeping
    // the cheaper part: the cycle's cost never rises.
    void dropChords(const SignedGraph& graph, const double* x);
    // Splits the cycle at its first chord, if it has one; true when it did.
    bool splitAtChord(const SignedGraph& graph, const double* x);
    // Replaces the cycle by the cheaper of the two odd cycles that the chord
    // from its node i to its node j (i < j) closes.
    void keepCheaperPart(const double* x, int i, int j, int chord);
    // Appends the cycle's inequality when it is violated by more than
    // minViolation and not yet appended in this call; true when it did.
    bool append(const double* x, double minViolation, std::vector<LinearCut>& out);
    double cost(const double* x, int edge, bool inF) const { return inF ? 1.0 - x[edge] : x[edge]; }
    // Whether edge is at 0 or 1 for the forest of integral edges.
    static bool integral(const double* x, int edge);
    // Whether edge reads as cut, 0 or 1.
    static int crosses(const double* x, int edge);
    // Whether edge links trees for the shortest paths: fractional, or
    // integral against its tree's sides.
    bool between(const double* x, int edge) const;
    // Appends to steps_ the forest path from a to b (one tree), every side
    // flipped when flip is 1; a itself is left out.
    void treePath(int a, int b, int flip);

    // One end of a linking edge, listed under the tree of from.
    struct Link {
        int edge;      // column
        int from, to;  // groups
    };

    std::vector<double> distance_;              // by doubled node (2 * group + side)
    std::vector<int> reachedBy_;                // by doubled node: the edge it was reached by, -1 for none
    std::vector<int> previous_;                 // by doubled node: the doubled node before it
    std::vector<int> touched_;                  // doubled nodes whose distance is set
    std::vector<std::pair<double, int>> heap_;  // Dijkstra's queue
    std::vector<Step> steps_;                   // the walk being cut down
    std::vector<Step> stack_;                   // simpleCycle(): the simple path so far
    std::vector<int> position_;                 // by group: index in stack_ or cycle, -1 off it
    std::vector<int> cycleNode_, cycleEdge_;    // the cycle being emitted, node k to node k + 1 by edge k
    std::vector<char> cycleInF_;                // by cycle edge, in the odd set
    std::vector<int> shortNode_, shortEdge_;    // keepCheaperPart(): the shorter cycle a chord leaves
    std::vector<char> shortInF_;                // keepCheaperPart(): its edges' membership of the odd set
    std::vector<int> forestParent_, forestEdge_, forestDepth_, forestSide_;  // by group: the forest of integral edges
    std::vector<int> forestRoot_;                                            // by group: its tree's root
    std::vector<int> forestQueue_;            // breadth-first order; later a fill pointer
    std::vector<char> conflict_;              // by column: integral and against its tree's sides
    std::vector<int> linkStart_;              // CSR offsets into links_, by tree root
    std::vector<Link> links_;                 // edges between trees, by the tree of from
    std::vector<int> pathUp_, pathDown_;      // treePath()
    // A link of a walk and the doubled tree it reaches.
    struct WalkLink {
        Link link;  // as walked: from the tree before to node's tree
        int node;   // doubled tree
    };
    std::vector<WalkLink> pathLinks_;         // walkThroughTrees(): the walk's links in order
    // A closed walk that cheapestOddWalk() met: its middle link.
    struct Meet {
        double cost;  // the walk's cost when met; the one laid out later costs no more
        int at;       // as meetAt_
        int link;     // as meetLink_
        int next;     // as meetNext_
    };
    std::vector<Meet> meets_;                 // cheapestOddWalk() with every: the walks it met under the cutoff
    int meetAt_ = -1;                         // cheapestOddWalk(): the doubled tree before the middle link, -1 for none
    int meetLink_ = -1;                       // cheapestOddWalk(): the middle link, into links_
    int meetNext_ = -1;                       // cheapestOddWalk(): the doubled tree after it
    std::unordered_set<std::uint64_t> seen_;  // cuts of this call, by hash
    int nextSource_ = 0;                      // where the next call starts, so that every node gets its turn
};

#endif
