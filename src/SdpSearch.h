#ifndef MAXBIP_SDPSEARCH_H
#define MAXBIP_SDPSEARCH_H

#include "SemidefiniteBound.h"

#include <random>
#include <vector>

// Branch and bound for the largest cut of a dense graph, bounded by the
// semidefinite relaxation with triangle inequalities.
//
// The caller may tie nodes into groups, each member at a fixed parity to
// its group; a group then acts as one node. Group 0 is the terminal: the
// search fixes groups one at a time, each on the terminal's side or the
// other, and every fixed group merges into the terminal. What remains is a
// weighted cut problem (weights of either sign) on the terminal and the
// free groups, plus a constant: exactly what the relaxation bounds. A child
// starts its bound from its parent's multipliers, remapped to its nodes.
//
// Each search node also rounds the relaxation's matrix along random
// hyperplanes and improves the result by single flips, for good cuts early.
//
// The workspace is sized once for the graph; the bound's multiplier lists
// keep their capacity from one search node to the next.
class SdpSearch {
public:
    // adjacency: n x n, 1 for an edge, zero diagonal.
    SdpSearch(int n, const std::vector<char>& adjacency);

    // Looks for a colouring that keeps every group's parities and cuts more
    // than beat edges; stops at the first that cuts stopAt or more. group[v]
    // lies in [0, groups), parity[v] is v's side relative to its group.
    // Writes the best colouring found to side (by node) and returns its cut,
    // or returns beat and leaves side alone when none beats it.
    int search(const int* group, const int* parity, int groups, int beat, int stopAt, int* side);

    // Search nodes visited so far, for benchmarks.
    long long visited() const { return visited_; }
    long long evaluations() const { return bound_.evaluations(); }

private:
    // Lays out the problem of the current fixings in weights_ (size_ x
    // size_, node 0 the terminal, node k the group free_[k - 1]) and
    // constant_. Returns the free count.
    int contract();
    // Searches below the current fixings; returns true when it may stop.
    bool branch(int depth);
    // Best cut of a small problem by trying every colouring of its free nodes.
    bool enumerate();
    // Hyperplane roundings of the relaxation at the current node, each
    // improved by single flips; returns true when it may stop.
    bool round(int tries);
    // x (by problem node, 0 or 1, x[0] the terminal's side) as a cut; takes
    // it when it beats best_.
    bool offer(const int* x, int value);
    // Improves x by single flips; returns its cut value.
    int improve(int* x);
    // Multipliers carried to a problem whose node mapTo_[i] takes node i
    // of the old one, at sign mapSign_[i] (-1 for the other side). Merged
    // nodes add up their multipliers; triangles that lose a side go.
    void remap(const SemidefiniteBound::State& from, int fromSize, int toSize, SemidefiniteBound::State& to);
    // Starts states_[0] from the last search's root when the new groups
    // only merge the old ones; returns false (nothing done) otherwise.
    bool inheritRoot(const int* group, const int* parity, int groups);

    int n_;                               // node count
    const std::vector<char>& adjacency_;  // n x n
    SemidefiniteBound bound_;             // relaxation workspace, n nodes

    int groups_ = 0;                      // groups of the current search
    const int* group_ = nullptr;          // by node: its group
    const int* parity_ = nullptr;         // by node: parity to its group
    std::vector<int> groupWeights_;       // groups x groups, weights after tying
    int groupConstant_ = 0;               // edges every colouring cuts inside that
    std::vector<int> fixed_;              // by group: side relative to the terminal, -1 while free

    int size_ = 0;                        // nodes of the current problem
    std::vector<int> free_;               // free groups, in problem order
    std::vector<int> position_;           // by free group: its problem node
    std::vector<int> weights_;            // current problem, size_ x size_
    int constant_ = 0;                    // cut value the fixings contribute
    std::vector<SemidefiniteBound::State> states_;  // by depth: multipliers
    std::vector<int> x_, bestX_, flipGain_;  // rounding workspace, by problem node
    std::vector<double> projection_;      // by problem node
    std::mt19937 random_;                 // fixed seed: runs repeat exactly
    std::vector<int> mapTo_, mapSign_;    // remap(): old node to new node, and sign

    SemidefiniteBound::State rootState_;  // root multipliers of the last search
    std::vector<int> lastGroup_;          // by node: its group in the last search
    std::vector<int> lastParity_;         // by node: its parity in the last search
    int lastGroups_ = 0;                  // group count of the last search, 0 before the first
    bool warm_ = false;                   // the current search inherited its root
    bool rootBounded_ = false;            // the current search bounded its root

    int best_ = 0;                        // value to beat
    int stopAt_ = 0;                      // the search ends once it reaches this
    int* side_ = nullptr;                 // caller's colouring of the best cut
    long long visited_ = 0;               // search nodes visited
};

#endif
