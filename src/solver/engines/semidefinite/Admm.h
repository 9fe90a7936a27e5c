#ifndef MAXBIP_ADMM_H
#define MAXBIP_ADMM_H

#include "engines/semidefinite/CutPairs.h"
#include "engines/semidefinite/Hypermetric.h"
#include "engines/semidefinite/HypermetricSeparation.h"
#include "engines/semidefinite/PartialSpectrum.h"

#include <vector>

class SearchControl;

// Upper bound on the largest cut of a weighted graph (any sign of weight)
// from the same relaxation as SemidefiniteBound,
//
//     max <C, X>  subject to  diag(X) = e,  X positive semidefinite,
//                             <G_t, X> <= r_t  for each inequality t,
//
// with C = L/4, and each hypermetric inequality (see Hypermetric) written
// as G_t = -(its left-hand side as a matrix), r_t = (k - 1) / 2. It is
// solved by the alternating direction method of multipliers on the dual
//
//     min e.y + r.z  subject to  M(y, z) = Diag(y) + sum z_t G_t - C = Z,
//                                Z positive semidefinite, z >= 0,
//
// with X as the multiplier of M = Z and penalty s. One iteration:
//   Z, X  from the eigendecomposition of V = M - X/s: Z = V+, X = -s V-;
//   y     in closed form (the G_t have no diagonal, so y stands alone);
//   z     by projected coordinate descent on its convex quadratic.
// All of V's eigenvalues are found, but eigenvectors only for its smaller
// side (the negative one while X's rank is below N/2, else Z's).
//
// Whatever the accuracy, every point (y, z >= 0) gives a valid bound: with
// mu the least eigenvalue of M, y - mu e makes M positive semidefinite, so
// e.y + r.z + N max(0, -mu) bounds the relaxation, because trace(X) = N.
// Every iteration has the weaker e.y + r.z + N |M - Z|_F for nothing (Z is
// positive semidefinite, so mu >= -|M - Z|); mu itself costs one more
// decomposition, made only when it may decide the result. With M's
// negative part M- from that decomposition, <C, X> <= e.y + r.z + <M-, X>
// for every feasible X, and <M-, X> is at most N max(0, -mu) and at most
// the sum of |M-(i, j)| (X's entries lie in [-1, 1]): the bound takes the
// smaller. Where only the aim matters, a Cholesky factor of M + Diag(d),
// d >= 0, shows e.y + r.z + sum(d) valid for far less than that
// decomposition.
//
// Violated inequalities are separated from X between runs of iterations.
// The caller keeps one State per problem for warm starts (a given X, dual
// point and inequalities with multipliers); all workspace is sized once
// for the largest problem.
class Admm {
public:
    struct State {
        std::vector<double> X;          // primal matrix, N x N; empty before the first call
        std::vector<double> y;          // one multiplier per node
        std::vector<Hypermetric> cuts;  // inequalities with multipliers, normalised
        std::vector<double> z;          // one nonnegative multiplier per inequality
        double penalty = 0;             // s; 0 before the first call
    };

    explicit Admm(int maxSize);

    // The weights, N x N, symmetric, zero diagonal: (i, j) at
    // weights()[i * stride() + j].
    double* weights() { return weights_.data(); }
    int stride() const { return maxSize_; }

    // What a call aims at. Balanced: the penalty follows the residuals.
    // Only: only whether the bound gets below stopBelow matters: while
    // e.y + r.z is below it and the valid bound is not, the penalty rises
    // (SdpTuning's admmAimRaise), which trades the primal side for the
    // dual feasibility that the valid bound needs. OnceClear: balanced
    // until e.y + r.z has stayed clearly below stopBelow for a while
    // (admmClearIterations), then as Only, the state then left as it was
    // at that point.
    enum class Aim { Balanced, Only, OnceClear };

    // Iterates from the state for the current weights and returns the least
    // valid bound found, leaving the last iterate in the state. Stops once
    // the bound is below stopBelow, after about maxEvaluations eigenvalue
    // decompositions, once converged, or when control (if any) says so.
    // New inequalities are separated only when separate is set.
    double bound(int size, State& state, double stopBelow, int maxEvaluations, SearchControl* control = nullptr,
        bool separate = true, Aim aim = Aim::Balanced);

    long long evaluations() const { return evaluations_; }
    // A state's e.y + r.z: its dual objective, a bound where M(y, z) is
    // positive semidefinite.
    static double objective(const State& state);

    // A factor of the state's X (size x size), for rounding: afterwards
    // factorCount() eigenvalues, ascending and positive, with their
    // eigenvectors (size entries each), X = sum lambda q q^T. One more
    // decomposition; false if LAPACK fails.
    bool factor(int size, const State& state);
    int factorCount() const { return spectrum_.count(); }
    const double* factorValues() const { return spectrum_.values(); }
    const double* factorVectors() const { return spectrum_.vectors(); }

private:
    // M(y, z) into dual_.
    void assemble(int n, const State& state);
    // Z and X from V = M - X/s; returns false if LAPACK fails.
    bool project(int n, State& state);
    // y and z for the new Z and X, z by sweeps passes over the
    // inequalities; leaves M(y, z) in dual_ and returns |M - Z|_F.
    double updateDual(int n, State& state, int sweeps);
    // What makes e.y + r.z a valid bound at M's negative part M- (dual_ is
    // kept): the most <M-, X> can be; HUGE_VAL on failure.
    double correction(int n);
    // Whether M + Diag(d) (M(y, z) in dual_, kept; Z in positive_) is
    // positive semidefinite for some d >= 0 summing to budget, shown by a
    // Cholesky factor that allows for its own rounding; false when it may
    // not be.
    bool certifies(int n, double budget);
    // Adds the inequalities X violates most and drops the slack ones
    // without weight; returns how many were added.
    int refine(int n, State& state);

    int maxSize_;                       // largest N
    int maxCuts_;                       // most inequalities a state holds
    std::vector<double> weights_;       // maxSize_ x maxSize_
    std::vector<double> degree_;        // C's diagonal: each node's weighted degree / 4
    std::vector<double> dual_;          // M(y, z), N x N
    std::vector<double> positive_;      // V, then Z = V+, N x N
    std::vector<double> matrix_;        // copy of V or M that LAPACK destroys
    std::vector<double> residual_;      // below the diagonal: M - Z while z moves; correction()'s scratch
    CutPairs pairs_;                    // the state's inequalities, laid out for N
    std::vector<double> sides_;         // each inequality's left-hand side at X
    std::vector<double> shares_;        // certifies(): each node's weight in the shift
    PartialSpectrum spectrum_;          // V's or M's eigenvalues, one side's vectors
    HypermetricSeparation separation_;  // finds violated inequalities
    int negative_ = 0;                  // V's negative eigenvalues at the last projection
    int correctionCount_ = 0;           // M's negative eigenvalues at the last correction
    State balanced_;                    // bound()'s state where a raise for the aim alone began
    long long evaluations_ = 0;         // eigenvalue decompositions made
};

#endif
