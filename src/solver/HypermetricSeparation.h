#ifndef MAXBIP_HYPERMETRICSEPARATION_H
#define MAXBIP_HYPERMETRICSEPARATION_H

#include "Hypermetric.h"

#include <utility>
#include <vector>

// Finds hypermetric inequalities (triangles, pentagonal and heptagonal
// ones) that a matrix X with unit diagonal violates.
//
// Triangles are checked exhaustively. Larger inequalities cannot be, so
// they are grown heuristically: each of the tightest triangles is extended
// by the pair of nodes and signs that lowers its left-hand side most, which
// gives a pentagonal candidate, and that one likewise gives a heptagonal
// one; each candidate is then improved by exchanging one node (with either
// sign) at a time while that lowers it. Only inequalities violated by more
// than a small margin are returned, each once, none already held.
class HypermetricSeparation {
public:
    explicit HypermetricSeparation(int maxSize);

    // At most room inequalities violated by X (n x n, row-major), none of
    // them in held (normalised); most violated first within each kind, the
    // kinds sharing room. The result stays valid until the next call.
    const std::vector<Hypermetric>& separate(int n, const double* X, const std::vector<Hypermetric>& held,
                                             int room);

private:
    using Candidate = std::pair<double, Hypermetric>;  // violation, inequality

    // The best extension of cut by two nodes outside it; returns the new
    // left-hand side, given the old one.
    double extend(int n, const double* X, const Hypermetric& cut, double value, Hypermetric& out);
    // Exchanges single nodes of cut while that lowers its left-hand side;
    // returns the final left-hand side.
    double improve(int n, const double* X, Hypermetric& cut, double value);

    std::vector<Candidate> kinds_[3];   // violated triangles, pentagons, heptagons
    std::vector<Candidate> seeds_;      // tightest triangles, to grow from
    std::vector<double> contribution_;  // by node: its link to the inequality being grown
    std::vector<char> inside_;          // by node: in the inequality being grown
    std::vector<Hypermetric> held_;     // the held inequalities, sorted
    std::vector<Hypermetric> found_;    // the result
};

#endif
