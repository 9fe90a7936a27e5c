#ifndef MAXBIP_DUALFIXING_H
#define MAXBIP_DUALFIXING_H

#include "core/CutGraph.h"
#include "core/Query.h"
#include "engines/semidefinite/NodeBound.h"

#include <vector>

// What one dual point of the semidefinite relaxation (the every-node-free
// root's multipliers) shows of single edges in every cut of a given value,
// the semidefinite counterpart of reduced-cost fixing.
//
// With M = L/4 - Diag(y) + sum z_t T_t and lambda its largest eigenvalue,
// every cut x (in {+1, -1}^n) has
//
//     cut(x) <= B - x^T S x,   B = sum(y) + sum(z_t r_t) + n lambda,   S = lambda I - M,
//
// S positive semidefinite, because the hypermetric terms are nonnegative
// at a cut and x^T x = n. The root may bound an exact reduction of the
// graph (Reduction, without merges) on r of its nodes, plus a constant C:
// every cut of the graph is worth at most C plus the reduced problem's cut
// of its r nodes, so the same holds with B = C + sum(y) + sum(z_t r_t) +
// r lambda and S padded with zeros to the graph's nodes. Under a query's groups x = P x' (P by node: the
// node's group at its parity), so x^T S x = x'^T S' x' with S' = P^T S P.
// An edge f between groups a and b takes one value exactly when
// x'_a x'_b = t, for one sign t; then d = e_a + t e_b has d^T x' = 2 x'_a.
// Split S' by its eigenvalues into a part K above some level and the rest
// N: |d_K^T x'| >= 2 - |d_N| sqrt(g) =: c for g groups, and by
// Cauchy-Schwarz x'^T S' x' >= c^2 / (d_K^T S_K^+ d_K). When B less that
// is below best, no cut of value best meeting the groups gives f that
// value, and f takes the other one in all of them. Every level is tried.
// It costs one eigenvalue decomposition of the groups' matrix per query.
class DualFixing {
public:
    // Keeps what state shows, the multipliers of the root of the reduced
    // problem of all n graph nodes free: its nodes original (by reduced
    // node, the graph node), its weights (r x r by row) and constant. No
    // query is answered before the first call.
    void keep(int n, const std::vector<int>& original, const std::vector<int>& weights, int constant,
        const NodeBound::State& state);
    bool kept() const { return n_ > 0; }
    // By graph edge, for every cut of value best or more meeting query's
    // groups (stopAt aside): 1 when each cuts it, 0 when none does, -1
    // when the dual point cannot tell, or inside a group, or numbered
    // below from (the caller has decided those). Empty before keep().
    std::vector<signed char> fixedEdges(const CutGraph& graph, const Query& query, int best, int from = 0);

private:
    int n_ = 0;                    // nodes of the kept point, 0 before keep()
    double bound_ = 0;             // B
    std::vector<double> slack_;    // S, n_ x n_
    std::vector<double> reduced_;  // S' of the current query, groups x groups, then its eigenvectors
    std::vector<double> values_;   // the eigenvalues of S', ascending
    std::vector<double> inverse_;  // by shift tried, 1 / (eigenvalue - shift) above it
    std::vector<double> byGroup_;  // S''s eigenvectors by group: each group's entries together
    std::vector<double> work_;     // LAPACK workspace
    std::vector<int> iwork_;       // LAPACK integer workspace
    std::vector<int> support_;     // LAPACK: the eigenvectors' supports
};

#endif
