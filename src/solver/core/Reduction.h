#ifndef MAXBIP_REDUCTION_H
#define MAXBIP_REDUCTION_H

#include "core/Contraction.h"
#include "core/ParityGroups.h"

#include <climits>
#include <utility>
#include <vector>

// Exact reductions of a weighted cut problem (the signed graph a query's
// groups contract into): the largest cut of the reduced problem plus its
// constant is the largest cut of the original, and lift() turns any cut of
// the reduced problem into a cut of the original worth exactly as much.
//
// - A node of degree 0 goes; one of degree 1 goes and adds max(w, 0).
// - A node x of degree 2, with edges of weights a and b to u and v, goes:
//   its best adds max(0, a + b) when u and v share a side and max(a, b)
//   when they do not, so max(0, a + b) joins the constant and the edge
//   (u, v) gains max(a, b) - max(0, a + b).
// - With merges allowed: a node whose heaviest edge weighs at least all its
//   other edges together lies across that edge (positive weight) or beside
//   it (negative) in some largest cut, and two nodes with the same
//   neighbours, at equal weights (or at opposite ones), on one side (on
//   opposite sides): each merges into the other node. These keep some
//   largest cut, not every one.
// - With cubic allowed, a node x of degree 3, with edges of weights wa, wb
//   and wc to a, b and c, goes: at its best it adds f = max(0, W) (W their
//   sum) when a, b and c share a side and M_a = max(wa, W - wa) when a
//   stands apart from b and c, and so on. So max(0, W) joins the constant
//   and each edge of the triangle gains its share, (a, b) the weight
//   (M_a + M_b - M_c - max(0, W)) / 2: the cut relaxation of the four nodes
//   is their metric polytope, which the triangle's glues onto the rest, so
//   the cycle relaxation's bound stays what it was. Edges never grow in
//   number. The halves need even weights: where a node of degree 3 is left
//   once the other rules are done, every weight and the constant double
//   (scale() 2), and a node goes only where its triangle's shares come out
//   whole.
//
// Parallel edges add up and edges of weight 0 go; every rule is tried again
// until none applies. Where an eliminated node's sides are worth the same,
// its edges' ranks choose: the side that the edge of least rank prefers.
// Nodes and edges are ints, the workspace is kept from one reduce() to the
// next, and the work grows with the edges times the degrees.
class Reduction {
public:
    struct Edge {
        int a, b;           // nodes; a < b in the result
        int weight;         // what separating them adds
        int rank = noRank;  // for ties, least first: even to be separated, odd not
    };
    static constexpr int noRank = INT_MAX;  // an edge with no preference

    // Reduces the problem of nodes nodes and the given edges (a != b,
    // parallel ones summed). merge allows the rules that keep only some
    // largest cut. The absolute weights must add up to an int.
    // cubic allows the degree-3 rule, and with it the doubled scale.
    void reduce(int nodes, const std::vector<Edge>& edges, bool merge, bool cubic = false);
    // Reduces the problem a query's contraction lays out (its links sorted
    // in place by groups): one edge per pair of groups that links join,
    // their weights summed. Its rank prefers what keeps its first graph
    // edge (the flag line's order): separating its groups for ends of like
    // parity, not for unlike ones. The contraction's constant stays its
    // own; with scale() 2 it doubles too, which the weights leave room for.
    void reduce(Contraction& contraction, bool merge, bool cubic = false);

    // How many merges the last reduce() made: with any, the reduced problem
    // keeps only some largest cut.
    int merges() const { return merges_; }
    // What the reduced problem's values are multiples of the original's:
    // 1, or 2 once the degree-3 rule doubled the weights. A cut of the
    // reduced problem worth v (its constant included) is one of the
    // original worth v / scale().
    int scale() const { return scale_; }
    // The parity (0 or 1) of every cut value of the problem, in the
    // original's units, as the weights stood when they doubled, the
    // constant of the contraction aside; -1 when some node's weights then
    // summed to an odd number (see SignedGraph::valueParity()). Only with
    // scale() 2.
    int halfParity() const { return halfParity_; }
    // The reduced problem's node count.
    int nodes() const { return static_cast<int>(original_.size()); }
    // What every cut of the reduced problem adds to its own value.
    int constant() const { return constant_; }
    // Its edges, sorted by (a, b), none of weight 0.
    const std::vector<Edge>& edges() const { return out_; }
    // By original node: the reduced node it is, or follows at a fixed
    // parity, or -1 once it was eliminated; by reduced node: the original.
    const std::vector<int>& nodeOf() const { return nodeOf_; }
    const std::vector<int>& parityOf() const { return parityOf_; }
    const std::vector<int>& original() const { return original_; }
    // Writes into out (by original node) the sides that a cut of the
    // reduced problem (side, by reduced node) leaves: each eliminated node
    // on the side that is best for it given its neighbours, in the reverse
    // order of elimination.
    void lift(const int* side, int* out) const;
    // Where known (over original nodes) holds relations that every largest
    // cut of the reduced problem meets, adds those that its lifts (lift())
    // meet at the eliminated nodes: in a largest cut each lies at its best
    // side given its neighbours then, so one whose neighbours' relations
    // are known and whose best side there is strict follows them. A merged
    // node gains none, and a largest cut of the original that a merge left
    // out differs from such a lift at merged nodes alone.
    void implied(ParityGroups& known) const;

private:
    enum class Kind : char { Free, Pendant, Series, Cubic, Merge };
    // One reduction, in the order made.
    struct Step {
        Kind kind;
        int x;     // the node that went
        int u, v;  // its neighbours (Pendant: u; Merge: the node it joined)
        int a;     // Pendant: the weight to u; Merge: the parity to u; Cubic: its third neighbour; Series: bit 0
                   // across from u, not v, when they differ, bit 1 set where that is strict (the weights differ)
        int b;     // Series: bit 0 across from both when they share a side, bit 1 set where that is strict;
                   // Cubic: by pattern p (see lift()), bit p across from u, bit p + 4 set where that is strict
    };

    // Adds weight to edge (u, v), making it or dropping it at weight 0;
    // the edge keeps the lesser rank.
    void add(int u, int v, int weight, int rank);
    void unlink(int edge);
    // The slot of x's end of edge (x, y), or -1.
    int slotOf(int x, int y) const;
    void touch(int x);
    // Applies the degree and dominance rules until none is left.
    void drain(bool merge);
    // Eliminates x, of degree 3, into its neighbours' triangle; false,
    // changing nothing, where a share is not whole or the weights would
    // leave no room.
    bool eliminateCubic(int x);
    // Doubles every weight and the constant, and queues the nodes of
    // degree 3; false, changing nothing, where that leaves no room.
    bool doubleScale();
    // Reduces as reduce() does, leaving room for a constant of magnitude
    // reserve that the caller adds and doubles with the rest.
    void reduceWithin(int nodes, const std::vector<Edge>& edges, bool merge, bool cubic, long long reserve);
    // Merges x into u at the given parity (1: opposite sides).
    void mergeInto(int x, int u, int parity);
    // Merges the twins found among the live nodes; returns how many.
    int mergeTwins();

    int constant_ = 0;                       // see constant()
    int scale_ = 1;                          // see scale()
    int halfParity_ = -1;                    // see halfParity()
    long long absolute_ = 0;                 // the sum of the edges' absolute weights
    long long room_ = 0;                     // what absolute_ and the constant's magnitude may reach
    std::vector<int> to_;                    // by slot (2 per edge, one at each end): the far node
    std::vector<int> next_;                  // by slot: the next slot at the same node, -1 at the end
    std::vector<int> prev_;                  // by slot: the previous one, -1 at the head
    std::vector<int> weight_;                // by edge
    std::vector<int> rank_;                  // by edge
    std::vector<int> spare_;                 // edges dropped, for reuse
    std::vector<int> head_;                  // by node: its first slot, -1 for none
    std::vector<int> degree_;                // by node
    std::vector<char> alive_;                // by node: not reduced away
    std::vector<char> queued_;               // by node: in work_
    std::vector<int> work_;                  // nodes whose edges changed since they were last tried
    std::vector<Step> steps_;                // the reductions made, in order
    int merges_ = 0;                         // the Merge steps among them
    std::vector<unsigned long long> key_;    // mergeTwins(): by node, a hash of its list
    std::vector<int> order_;                 // mergeTwins(): the nodes with a list, by key
    std::vector<int> listStart_;             // mergeTwins(): by node, where its list starts in list_
    std::vector<int> listSize_;              // mergeTwins(): by node, its list's length
    std::vector<std::pair<int, int>> list_;  // mergeTwins(): (neighbour, weight), the first weight made positive
    std::vector<char> sign_;                 // mergeTwins(): by node, whether its list was negated
    std::vector<Edge> out_;                  // see edges()
    std::vector<int> nodeOf_;                // see nodeOf()
    std::vector<int> parityOf_;              // see parityOf()
    std::vector<int> original_;              // see original()
    std::vector<Edge> joined_;               // reduce(contraction): the contracted problem's edges
};

#endif
