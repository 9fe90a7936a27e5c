#include "engines/cycle/NearbyCut.h"

namespace {

// The tabu walk's moves per group. On sparse6_150 a walk of 10 missed the
// cut of the one decision answered yes, which the semidefinite search then
// took 3 s to find (its root's first 1500 evaluations before any
// rounding): flag phase 6.6 s against 2.3 s with walks of 20, 30, 50 or
// 100, which found it in a millisecond. On the 60-node graphs the four took
// the same time within the noise (each decision answered no pays a
// millisecond or two).
const int nearbyMoves = 30;

}  // namespace

bool NearbyCut::find(
    const CutGraph& graph, const Query& query, const std::vector<int>& side, int best, std::vector<int>& cut)
{
    // Without merges every group that outlives the reduction is a node of
    // the problem, and lifting its cut places the others at no loss.
    problem_.build(graph, query, false);
    // Each group at the side its first member has in side, which moves the
    // rest of the group that the last choice joined to it.
    at_.assign(query.groups, -1);
    for (int v = 0; v < graph.n; v++)
        if (at_[query.group[v]] < 0)
            at_[query.group[v]] = side[v] ^ query.parity[v];
    reduced_.resize(static_cast<std::size_t>(problem_.nodes));
    for (int r = 0; r < problem_.nodes; r++)
        reduced_[r] = at_[problem_.groupOf[r]];
    int value = search_.improve(problem_, reduced_);
    if (value < best)
        value = search_.explore(problem_, reduced_, value, nearbyMoves * static_cast<long long>(problem_.nodes), best);
    if (value < best)
        return false;
    problem_.lift(reduced_.data(), at_.data());
    cut.resize(graph.n);
    for (int v = 0; v < graph.n; v++)
        cut[v] = at_[query.group[v]] ^ query.parity[v];
    return true;
}
