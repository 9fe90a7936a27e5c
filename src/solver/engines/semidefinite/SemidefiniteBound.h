#ifndef MAXBIP_SEMIDEFINITEBOUND_H
#define MAXBIP_SEMIDEFINITEBOUND_H

#include "engines/semidefinite/CutPairs.h"
#include "engines/semidefinite/HypermetricSeparation.h"
#include "engines/semidefinite/NodeBound.h"
#include "engines/semidefinite/PartialSpectrum.h"
#include "engines/semidefinite/QuasiNewton.h"

#include <vector>

// Upper bound on the largest cut of a weighted graph (any sign of weight)
// from the semidefinite relaxation with hypermetric inequalities:
//
//     max <L/4, X>  subject to  diag(X) = e,  X positive semidefinite,
//                               sum b_p b_q X(v_p, v_q) >= -(k - 1) / 2
//
// for triangles (k = 3) and pentagonal and heptagonal inequalities (k = 5,
// 7) found violated along the way (see Hypermetric).
//
// It is bounded through a smooth dual: regularising the relaxation by
// -(a/2)|X|^2 changes its value by at most a N^2 / 2, because |X| <= N, and
// makes the dual
//
//     theta(y, z) = sum(y) + sum(z_t r_t) + |(L/4 - Diag(y) + sum z_t T_t)_+|^2 / (2a)
//
// differentiable, so that a quasi-Newton method minimises it. Every point
// (y, z >= 0) gives the valid bound theta + a N^2 / 2; a is lowered as the
// minimisation settles. Violated inequalities are found from the
// primal matrix (the projected part divided by a) and given multipliers;
// T_t is inequality t's left-hand side as a matrix and r_t its -rhs.
//
// The caller keeps one State per problem and passes it back for a warm
// start; all workspace is sized once for the largest problem.
//
// State's y are the node multipliers and its regulariser is a.
class SemidefiniteBound final : public NodeBound {
public:
    explicit SemidefiniteBound(int maxSize);

    double* weights() override { return weights_.data(); }
    int stride() const override { return maxSize_; }

    // As NodeBound::bound, a unit of work being one eigenvalue
    // decomposition, with control checked once per decomposition.
    double bound(
        int size, State& state, double stopBelow, int maxEvaluations, SearchControl* control = nullptr) override;

    long long evaluations() const override { return evaluations_; }

    // What the last evaluation left: the primal matrix X, and the dual
    // matrix's positive eigenvalues, ascending, with their eigenvectors.
    // X is the sum of lambda q q^T / a over them.
    const double* primal() const override { return primal_.data(); }
    int positiveCount() const override { return decomposition_.count(); }
    const double* eigenvectors() const override { return decomposition_.vectors(); }
    const double* eigenvalues() const override { return decomposition_.values(); }

private:
    // theta(x) for x = (y, z); leaves the gradient in gradient and the
    // primal matrix in primal_. Returns the bound, a N^2/2 included.
    double evaluate(int size, const State& shape, const double* x, double* gradient);
    // Adds the most violated inequalities of primal_.
    void separate(int size, State& state, int room);

    class Dual;  // theta as the quasi-Newton method sees it, for one call
    // One round at fixed inequalities: the quasi-Newton method from the
    // state's multipliers as far as the round and dual's budget allow. The
    // point reached goes back into the state, less the inequalities whose
    // multiplier fell to about 0. Returns how much the round lowered theta.
    double descend(Dual& dual, int size, State& state);
    // Between rounds: the inequalities the last point violates most join
    // the state, and the regulariser steps down towards leastRegulariser.
    // Returns whether either changed anything.
    bool refine(int size, State& state, double leastRegulariser);

    int maxSize_;                       // largest N
    int maxCuts_;                       // most inequalities a state holds
    double regulariser_ = 0;            // a of the current call
    double lagrangian_ = 0;             // least exact Lagrangian bound of the current call
    std::vector<double> weights_;       // maxSize_ x maxSize_
    std::vector<double> matrix_;        // the dual matrix (destroyed by the decomposition)
    PartialSpectrum decomposition_;     // its eigenvalues, and the positive ones' vectors
    std::vector<double> primal_;        // X = (dual matrix)_+ / a
    std::vector<double> scaled_;        // the positive eigenvectors, each times sqrt(lambda / a)
    QuasiNewton quasiNewton_;           // minimises the dual, with its workspace
    HypermetricSeparation separation_;  // finds violated inequalities
    CutPairs pairs_;                    // the inequalities of the round under way, laid out for N
    long long evaluations_ = 0;         // eigenvalue decompositions made
};

#endif
