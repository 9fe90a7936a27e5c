#ifndef MAXBIP_HYPERMETRICSEPARATION_H
#define MAXBIP_HYPERMETRICSEPARATION_H

#include "engines/semidefinite/Hypermetric.h"
#include "engines/semidefinite/SdpTuning.h"

#include <utility>
#include <vector>

// Finds hypermetric inequalities (triangles, pentagonal and heptagonal
// ones) that a matrix X with unit diagonal violates.
//
// Triangles are checked exhaustively. Larger inequalities cannot be, so
// they are grown heuristically: each of the tightest triangles is extended
// by the few pairs of nodes and signs that lower its left-hand side most,
// which gives pentagonal candidates, and each of those by its best pair
// gives a heptagonal one; each candidate is then improved by exchanging one node (with either
// sign) at a time while that lowers it. Only inequalities violated by more
// than a small margin are returned, each once, none already held.
class HypermetricSeparation {
public:
    explicit HypermetricSeparation(int maxSize);

    // At most room inequalities violated by X (n x n, row-major), none of
    // them in held (normalised); most violated first within each kind, the
    // kinds sharing room. The larger ones grow from seedsPerNode triangles
    // per node. The result stays valid until the next call.
    const std::vector<Hypermetric>& separate(int n, const double* X, const std::vector<Hypermetric>& held, int room,
        int seedsPerNode = SdpTuning::seedsPerNode);

    static const int maxWays = SdpTuning::pentagonsPerSeed;  // most extensions extend() returns

private:
    using Candidate = std::pair<double, Hypermetric>;  // violation, inequality

    // An inequality grown by two nodes, with its left-hand side.
    struct Extension {
        Hypermetric cut;
        double value;
    };
    // Every node l's link to cut into contribution_: sum of b_p X(v_p, l).
    void link(int n, const double* X, const Hypermetric& cut);
    // The ways (at most maxWays) best extensions of cut by two nodes
    // outside it, lowest left-hand side first, given cut's own; returns how
    // many there are.
    int extend(int n, const double* X, const Hypermetric& cut, double value, int ways, Extension* out);
    // Exchanges single nodes of cut while that lowers its left-hand side;
    // returns the final left-hand side.
    double improve(int n, const double* X, Hypermetric& cut, double value);

    std::vector<Candidate> kinds_[3];  // violated triangles, pentagons, heptagons
    // A triangle found by the scan, small: on a matrix near a cut nearly
    // every triangle is tight, and many are a little violated.
    struct Triangle {
        double score;  // seeds: minus its left-hand side; violated: its violation
        int i, j, k;   // its nodes, ascending
        int pattern;   // its signs, a row of the sign table
    };
    std::vector<Triangle> seeds_;       // tightest triangles, to grow from
    std::vector<Triangle> violated_;    // violated triangles, before the most violated become kinds_[0]
    std::vector<double> contribution_;  // by node: its link to the inequality being grown
    std::vector<double> exchange_;      // by node: |its link| to the inequality (less one node, in exchanges)
    std::vector<double> outside_;       // by node: 0 in the inequality being grown, else 1
    std::vector<char> inside_;          // by node: in the inequality being grown
    std::vector<int> order_;            // nodes outside it, most linked first
    std::vector<double> tightest_;      // by third node k: the least left-hand side of triangle (i, j, k)
    std::vector<Hypermetric> held_;     // the held inequalities, sorted
    std::vector<Hypermetric> found_;    // the result
};

#endif
