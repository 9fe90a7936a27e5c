#ifndef MAXBIP_FREEFLIP_H
#define MAXBIP_FREEFLIP_H

#include "core/CutGraph.h"

#include <vector>

// Another cut of the same value, found by moving whole groups of nodes to
// the other side at no cost. A flag decision asks whether some largest cut
// meeting the choices also cuts one more edge; where the cut in hand does
// not, a set of groups on one side of that edge often changes side without
// losing anything (on a torus, a stretch of the line of uncut edges moves
// by one row), and then no search is needed.
//
// The set grows from the group of one end of the edge, the other end's
// group kept out, always by the group whose move costs least, until its
// flip costs nothing or it holds half the groups; then the same from the
// other end. A cut that no flip of groups improves (a largest one) never
// gets a set whose flip gains, so costing nothing is the best a set can do.
// Each call costs the degrees of the groups taken in, and a heap.
class FreeFlip {
public:
    explicit FreeFlip(const CutGraph& graph);

    // group: by node, its group, numbered from 0 below groups (as
    // ParityGroups::number gives them); side: by node, a cut that keeps
    // every group's parities and that no flip of whole groups improves; a
    // and b: nodes of different groups. When some grown set of groups
    // holding exactly one of a's and b's flips at no cost, flips it in side
    // and returns true; otherwise leaves side as it was.
    bool separate(const std::vector<int>& group, int groups, std::vector<int>& side, int a, int b);

private:
    // Grows a set from group from, avoid kept out; flips it when one costs
    // nothing.
    bool grow(const std::vector<int>& group, int groups, std::vector<int>& side, int from, int avoid);
    // What the cut loses when group g changes side alone: the weight of its
    // cut edges to other groups less that of its uncut ones.
    long long alone(const std::vector<int>& group, const std::vector<int>& side, int g) const;

    const CutGraph& graph_;
    std::vector<int> memberStart_;  // by group: offset into members_, groups + 1 entries
    std::vector<int> members_;      // nodes by group
    std::vector<long long> delta_;  // by group: what the set's loss changes by if it joins
    std::vector<char> state_;       // by group: 0 untouched, 1 beside the set, 2 in it, 3 kept out
    std::vector<int> chosen_;       // the set's groups, in the order taken
};

#endif
