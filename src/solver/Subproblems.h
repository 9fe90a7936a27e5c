#ifndef MAXBIP_SUBPROBLEMS_H
#define MAXBIP_SUBPROBLEMS_H

#include "CutGraph.h"
#include "Engine.h"

#include <vector>

// One query cut into 2^k smaller ones that share out its colourings: k
// groups are each tied to group 0 at both relative parities in turn, so
// every colouring the query allows meets exactly one subquery, with the
// same cut. The best cut of the query is the best over its subqueries.
// The groups tied are the k heaviest by degree, whose fixing prunes the
// most. A query of g groups has at most 2^(g-1) subqueries; one of a
// single group is its own only subquery.
class Subproblems {
public:
    // Expects query's arrays to outlive this object. wanted: the least
    // number of subqueries sought (fewer when the query has too few groups).
    Subproblems(const CutGraph& graph, const Query& query, int wanted);

    int count() const { return 1 << fixed_.size(); }
    // The index-th subquery (0 <= index < count()). Its arrays belong to this
    // object and hold until the next call.
    Query at(int index);

private:
    Query query_;                // the whole question
    std::vector<int> fixed_;     // groups tied to group 0; bit i of an index is fixed_[i]'s parity
    std::vector<int> bit_;       // by group: its bit in an index, or -1 when it stays free
    std::vector<int> group_;     // the last subquery's groups, by node
    std::vector<int> parity_;    // the last subquery's parities, by node
    std::vector<int> label_;     // at(): new number of each old group, -1 until met
};

#endif
