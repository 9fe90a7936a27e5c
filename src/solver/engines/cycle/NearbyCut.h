#ifndef MAXBIP_NEARBYCUT_H
#define MAXBIP_NEARBYCUT_H

#include "core/CutGraph.h"
#include "core/Query.h"
#include "engines/cycle/LocalSearch.h"
#include "engines/cycle/SignedGraph.h"

#include <vector>

// The cut a flag decision asks for, sought by a local search from the
// largest cut in hand before any engine searches: single flips and passes,
// then a short tabu walk. One instance per thread; its buffers are kept
// from one question to the next.
class NearbyCut {
public:
    // Whether a cut of value best meeting query lies within reach of side,
    // a largest cut of graph that meets every group of query but the last
    // one joined. When it does, leaves such a cut in cut (by node) and
    // returns true, else leaves cut alone.
    bool find(const CutGraph& graph, const Query& query, const std::vector<int>& side, int best,
        std::vector<int>& cut);

private:
    SignedGraph problem_;       // the query's problem
    std::vector<int> at_;       // a cut of it, by group
    std::vector<int> reduced_;  // the same cut, by node of the reduced problem
    LocalSearch search_;        // improves that cut
};

#endif
