#ifndef MAXBIP_CUTPAIRS_H
#define MAXBIP_CUTPAIRS_H

#include "engines/semidefinite/Hypermetric.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// A list of hypermetric inequalities laid out for a fixed matrix size as
// the entries their left-hand sides read: for each node pair p < q, the
// offset of (max, min) of its nodes in an n x n row-major matrix (below
// the diagonal, the triangle LAPACK reads of a row-major matrix as its
// upper one) and the sign product b_p b_q. The inner loops of a solver
// that reads and moves every left-hand side many times between changes to
// the list then run over flat arrays, without recomputing an index or a
// sign.
class CutPairs {
public:
    // Lays out cuts for n x n matrices; the result holds until the next call.
    void layout(int n, const std::vector<Hypermetric>& cuts)
    {
        start_.assign(1, 0);
        offset_.clear();
        sign_.clear();
        for (const Hypermetric& c : cuts) {
            for (int p = 0; p < c.size; p++)
                for (int q = p + 1; q < c.size; q++) {
                    const int u = std::min(c.node[p], c.node[q]), v = std::max(c.node[p], c.node[q]);
                    offset_.push_back(v * n + u);
                    sign_.push_back(c.sign[p] * c.sign[q]);
                }
            start_.push_back(static_cast<int>(offset_.size()));
        }
    }

    // Inequality t's left-hand side at M, read below M's diagonal:
    // Hypermetric::value for a symmetric M.
    double value(std::size_t t, const double* M) const
    {
        double sum = 0;
        for (int k = start_[t]; k < start_[t + 1]; k++)
            sum += sign_[k] * M[offset_[k]];
        return sum;
    }

    // Adds h b_p b_q below M's diagonal at each of inequality t's pairs.
    void addLower(std::size_t t, double h, double* M) const
    {
        for (int k = start_[t]; k < start_[t + 1]; k++)
            M[offset_[k]] += h * sign_[k];
    }

private:
    std::vector<int> start_;     // by inequality: its first pair; one more entry at the end
    std::vector<int> offset_;    // by pair: v * n + u, u < v
    std::vector<double> sign_;   // by pair: b_p b_q
};

#endif
