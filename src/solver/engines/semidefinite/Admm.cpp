#include "engines/semidefinite/Admm.h"

#include "engines/semidefinite/RankUpdate.h"
#include "engines/semidefinite/SdpTuning.h"

#include "numeric/LinearAlgebra.h"
#include "parallel/SearchControl.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>

using namespace SdpTuning;

Admm::Admm(int maxSize)
    : maxSize_(std::max(maxSize, 1)), maxCuts_(cutsPerNode * maxSize_),
      weights_(static_cast<std::size_t>(maxSize_) * maxSize_, 0.0), degree_(maxSize_),
      dual_(static_cast<std::size_t>(maxSize_) * maxSize_), positive_(static_cast<std::size_t>(maxSize_) * maxSize_),
      matrix_(static_cast<std::size_t>(maxSize_) * maxSize_), residual_(static_cast<std::size_t>(maxSize_) * maxSize_),
      sides_(maxCuts_), shares_(maxSize_), spectrum_(maxSize_), separation_(maxSize_)
{
    useOneLinearAlgebraThread();
}

void Admm::assemble(int n, const State& state)
{
    for (int i = 0; i < n; i++) {
        const double* w = &weights_[static_cast<std::size_t>(i) * maxSize_];
        double* row = &dual_[static_cast<std::size_t>(i) * n];
        for (int j = 0; j < n; j++)
            row[j] = 0.25 * w[j];
        row[i] = state.y[i] - degree_[i];
    }
    for (std::size_t t = 0; t < state.cuts.size(); t++) {
        const Hypermetric& c = state.cuts[t];
        const double h = -0.5 * state.z[t];
        for (int p = 0; p < c.size; p++)
            for (int q = p + 1; q < c.size; q++) {
                const std::size_t u = static_cast<std::size_t>(c.node[p]), v = static_cast<std::size_t>(c.node[q]);
                dual_[u * n + v] += h * c.sign[p] * c.sign[q];
                dual_[v * n + u] += h * c.sign[p] * c.sign[q];
            }
    }
}

bool Admm::project(int n, State& state)
{
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    const double s = state.penalty, inverse = 1 / s;
    for (std::size_t k = 0; k < nn; k++)
        positive_[k] = dual_[k] - state.X[k] * inverse;
    std::copy(positive_.begin(), positive_.begin() + nn, matrix_.begin());
    // V's smaller side: the negative eigenpairs while X has the lower rank,
    // else the positive ones (Z's).
    const bool negative = negative_ <= n / 2;
    evaluations_++;
    if (!spectrum_.decompose(n, matrix_.data(),
            negative ? PartialSpectrum::Side::Negative : PartialSpectrum::Side::Positive,
            negative ? negative_ : n - negative_))
        return false;
    const int found = spectrum_.count();
    const double* values = spectrum_.values();
    double* vectors = spectrum_.vectors();
    negative_ = 0;
    while (negative_ < n && spectrum_.spectrum()[negative_] < 0)
        negative_++;
    // The side found as sum |lambda| q q^T, one symmetric rank-k update:
    // X = -s V- directly, or Z = V+ and then X = s (Z - V).
    double* side = negative ? state.X.data() : matrix_.data();
    for (int k = 0; k < found; k++) {
        const double f = std::sqrt(std::fabs(values[k]) * (negative ? s : 1));
        double* q = &vectors[static_cast<std::size_t>(k) * n];
        for (int i = 0; i < n; i++)
            q[i] *= f;
    }
    rankUpdate(n, found, 1.0, vectors, side);
    if (negative) {
        for (std::size_t k = 0; k < nn; k++)
            positive_[k] += state.X[k] * inverse;  // Z = V + X/s = V+
    } else {
        for (std::size_t k = 0; k < nn; k++) {
            state.X[k] = s * (matrix_[k] - positive_[k]);
            positive_[k] = matrix_[k];
        }
    }
    return true;
}

double Admm::updateDual(int n, State& state, int sweeps)
{
    const double s = state.penalty;
    double squares = 0;
    // y minimises its part of the augmented Lagrangian outright.
    for (int i = 0; i < n; i++) {
        const std::size_t ii = static_cast<std::size_t>(i) * n + i;
        const double step = (state.X[ii] - 1) / s;
        state.y[i] = degree_[i] + positive_[ii] + step;
        squares += step * step;
    }
    // z: min r.z - <X, G z> + s/2 |G z - offdiag(C + Z)|^2 over z >= 0,
    // one multiplier at a time, keeping R = G z - offdiag(C + Z), which is
    // M - Z off the diagonal. R is symmetric, so only its part below the
    // diagonal is kept while z moves.
    for (int i = 0; i < n; i++) {
        const std::size_t row = static_cast<std::size_t>(i) * n;
        for (int j = 0; j < i; j++)
            residual_[row + j] = dual_[row + j] - positive_[row + j];
    }
    const double* X = state.X.data();
    for (std::size_t t = 0; t < state.cuts.size(); t++)
        sides_[t] = pairs_.value(t, X);
    for (int sweep = 0; sweep < sweeps && !state.cuts.empty(); sweep++)
        for (std::size_t t = 0; t < state.cuts.size(); t++) {
            const Hypermetric& c = state.cuts[t];
            const double gradient = sides_[t] - c.rhs() - s * pairs_.value(t, residual_.data());
            const double curvature = s * c.size * (c.size - 1) * 0.25;
            const double next = std::max(0.0, state.z[t] - gradient / curvature);
            const double change = next - state.z[t];
            if (change == 0)
                continue;
            state.z[t] = next;
            pairs_.addLower(t, -0.5 * change, residual_.data());
        }
    for (int i = 0; i < n; i++) {
        const std::size_t row = static_cast<std::size_t>(i) * n;
        dual_[row + i] = state.y[i] - degree_[i];
        for (int j = 0; j < i; j++) {
            const std::size_t mirror = static_cast<std::size_t>(j) * n + i;
            const double r = residual_[row + j];
            dual_[row + j] = positive_[row + j] + r;
            dual_[mirror] = positive_[mirror] + r;
            squares += 2 * r * r;
        }
    }
    return std::sqrt(squares);
}

double Admm::objective(const State& state)
{
    double sum = 0;
    for (double y : state.y)
        sum += y;
    for (std::size_t t = 0; t < state.cuts.size(); t++)
        sum -= state.z[t] * state.cuts[t].rhs();
    return sum;
}

double Admm::correction(int n)
{
    std::copy(dual_.begin(), dual_.begin() + static_cast<std::size_t>(n) * n, matrix_.begin());
    evaluations_++;
    if (!spectrum_.decompose(n, matrix_.data(), PartialSpectrum::Side::Negative, correctionCount_))
        return HUGE_VAL;
    const int count = spectrum_.count();
    correctionCount_ = count;
    if (count == 0)
        return 0;
    // <M-, X> for X with unit diagonal, positive semidefinite: at most N
    // times M-'s largest eigenvalue, and at most the sum of |M-(i, j)|,
    // because |X(i, j)| <= 1. The second is the sharper once the negative
    // part is spread over several eigenvalues or few nodes. A third bound,
    // sum |lambda_k| q_k^T X q_k with each q_k^T X q_k at most |q_k|_1^2
    // and all together at most N, the largest |lambda_k| first, left the
    // g05_60.* ten's flag phases as they were (2.68 s against 2.63 s, one
    // thread, two runs): it is seldom the least.
    // -M- = sum |lambda| q q^T as one symmetric rank-k update of the
    // vectors scaled by sqrt(|lambda|), in workspace free until the next
    // projection.
    const double* values = spectrum_.values();
    const double* vectors = spectrum_.vectors();
    double* scaled = residual_.data();
    for (int k = 0; k < count; k++) {
        const double f = std::sqrt(-values[k]);
        const std::size_t at = static_cast<std::size_t>(k) * n;
        for (int i = 0; i < n; i++)
            scaled[at + i] = f * vectors[at + i];
    }
    rankUpdate(n, count, 1.0, scaled, matrix_.data());
    double entries = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(n) * n; k++)
        entries += std::fabs(matrix_[k]);
    return std::min(n * -spectrum_.spectrum()[0], entries);
}

bool Admm::certifies(int n, double budget)
{
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    // M = Z + R with Z = V+ semidefinite and R the dual residual, so M's
    // negative part comes from R's. Shifting each node by a share of the
    // budget that grows with its row of R puts the shift where it is
    // wanted (SdpTuning's admmCertifiedPower).
    double total = 0;
    for (int i = 0; i < n; i++) {
        const std::size_t row = static_cast<std::size_t>(i) * n;
        double sum = 0;
        for (int j = 0; j < n; j++)
            sum += std::fabs(dual_[row + j] - positive_[row + j]);
        shares_[i] = std::pow(sum, admmCertifiedPower);
        total += shares_[i];
    }
    std::copy(dual_.begin(), dual_.begin() + nn, matrix_.begin());
    double trace = 0;
    for (int i = 0; i < n; i++) {
        double& diagonal = matrix_[static_cast<std::size_t>(i) * n + i];
        diagonal += budget * (total > 0 ? shares_[i] / total : 1.0 / n);
        trace += std::fabs(diagonal);
    }
    // A computed Cholesky factor R of A has R^T R = A + E with |E|_2 at
    // most (n + 1) u trace(|A|) to first order: a factor of A less twice
    // that proves A itself semidefinite.
    const double rounding = 4.0 * (n + 2) * DBL_EPSILON * trace;
    for (int i = 0; i < n; i++)
        matrix_[static_cast<std::size_t>(i) * n + i] -= rounding;
    int info = 0;
    dpotrf_("L", &n, matrix_.data(), &n, &info, 1);
    return info == 0;
}

bool Admm::factor(int n, const State& state)
{
    std::copy(state.X.begin(), state.X.begin() + static_cast<std::size_t>(n) * n, matrix_.begin());
    evaluations_++;
    // X's rank is that of V's negative part at the last projection.
    return spectrum_.decompose(n, matrix_.data(), PartialSpectrum::Side::Positive, negative_);
}

int Admm::refine(int n, State& state)
{
    // An inequality without weight that X meets shapes nothing: drop it.
    std::size_t kept = 0;
    for (std::size_t t = 0; t < state.cuts.size(); t++)
        if (state.z[t] > 0 || state.cuts[t].value(state.X.data(), n) < state.cuts[t].rhs()) {
            state.cuts[kept] = state.cuts[t];
            state.z[kept++] = state.z[t];
        }
    state.cuts.resize(kept);
    state.z.resize(kept);
    const int room = std::min(maxCuts_ - static_cast<int>(kept), newCutsPerNode * n);
    int added = 0;
    if (room > 0)
        for (const Hypermetric& c : separation_.separate(n, state.X.data(), state.cuts, room)) {
            state.cuts.push_back(c);
            state.z.push_back(0.0);
            added++;
        }
    pairs_.layout(n, state.cuts);
    return added;
}

double Admm::bound(
    int size, State& state, double stopBelow, int maxEvaluations, SearchControl* control, bool separate, Aim aim)
{
    bool aimOnly = aim == Aim::Only;
    // A call that asks only for the aim moves the inequalities' multipliers
    // less per iteration, and proves the aim by a Cholesky factor at every
    // iteration instead of by the exact correction now and then
    // (SdpTuning's admmAimSweeps).
    const bool certify = aim == Aim::Only;
    const int sweeps = certify ? admmAimSweeps : admmSweeps;
    useOneLinearAlgebraThread();
    const int n = size;
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    double scale = 0;  // |C|_F, the dual residual's scale
    for (int i = 0; i < n; i++) {
        double degree = 0;
        for (int j = 0; j < n; j++) {
            const double w = weights_[static_cast<std::size_t>(i) * maxSize_ + j];
            degree += w;
            scale += w * w / 16;
        }
        degree_[i] = 0.25 * degree;
        scale += degree_[i] * degree_[i];
    }
    scale = 1 + std::sqrt(scale);
    // A state without X starts from the identity, one without y from C's
    // diagonal: a dual point alone (a parent's, say) is a warm start too.
    if (state.penalty <= 0 || state.X.size() != nn) {
        state.X.assign(nn, 0.0);
        for (int i = 0; i < n; i++)
            state.X[static_cast<std::size_t>(i) * n + i] = 1;
        state.penalty = admmFirstPenalty;
    }
    if (state.y.size() != static_cast<std::size_t>(n))
        state.y.assign(degree_.begin(), degree_.begin() + n);
    state.z.resize(state.cuts.size(), 0.0);
    if (sides_.size() < state.cuts.size())
        sides_.resize(state.cuts.size());  // a caller's set beyond the usual room
    pairs_.layout(n, state.cuts);
    assemble(n, state);

    const long long stopAt = evaluations_ + maxEvaluations;
    double best = HUGE_VAL;
    bool interrupted = false;
    // Iterations in a row whose objective has stayed admmClearMargin or
    // more below stopBelow, and whether that started a raise (balanced_
    // holds the state from before it).
    int clearlyBelow = 0;
    bool raised = false;
    for (int iteration = 1;; iteration++) {
        if (!project(n, state))
            break;
        const double dualResidual = updateDual(n, state, sweeps);
        double primalSquares = 0;
        for (int i = 0; i < n; i++) {
            const double d = state.X[static_cast<std::size_t>(i) * n + i] - 1;
            primalSquares += d * d;
        }
        for (std::size_t t = 0; t < state.cuts.size(); t++) {
            const double d = std::min(0.0, sides_[t] - state.cuts[t].rhs());
            primalSquares += d * d;
        }
        const double primal = std::sqrt(primalSquares) / (1 + std::sqrt(static_cast<double>(n)));
        const double dual = dualResidual / scale;
        const double base = objective(state);
        best = std::min(best, base + n * dualResidual);

        interrupted = interrupted || (control && control->checkpoint());
        const bool spent = evaluations_ >= stopAt || interrupted;
        const bool converged = primal < admmTolerance && dual < admmTolerance;
        // While the objective is below the aim, M + Diag(d) semidefinite
        // for d >= 0 summing to less than the room left puts the bound
        // below it: for every feasible X, <M, X> >= -<Diag(d), X> = -sum(d).
        if (certify && base < stopBelow && best >= stopBelow) {
            const double budget = admmCertifiedShare * (stopBelow - base);
            if (certifies(n, budget))
                best = std::min(best, base + budget);
        }
        // The exact correction where it may end the call, at the end, and
        // now and then to keep the bound honest.
        const bool decisive =
            !certify && base < stopBelow && best >= stopBelow && iteration % admmDecisiveEvery == 0;
        if (best >= stopBelow && (decisive || spent || converged || iteration % admmExactEvery == 0)) {
            const double extra = correction(n);
            if (extra < HUGE_VAL)
                best = std::min(best, base + extra);
        }
        if (control)
            control->bounded(best);
        if (best < stopBelow || spent || evaluations_ >= stopAt)
            break;
        if (converged || (separate && iteration % admmSeparateEvery == 0)) {
            const int added = separate ? refine(n, state) : 0;
            if (converged && added == 0)
                break;
        }
        // An objective that stays clearly below the aim says the bound will
        // get there once the dual point is feasible enough: from then on,
        // only that matters (SdpTuning's admmClearIterations). The first
        // iteration after a separation does not count: the new
        // inequalities' multipliers lift the objective for that one.
        if (aim == Aim::OnceClear && !aimOnly && iteration % admmSeparateEvery != 1) {
            clearlyBelow = base < stopBelow - admmClearMargin ? clearlyBelow + 1 : 0;
            if (clearlyBelow >= admmClearIterations) {
                aimOnly = raised = true;
                balanced_ = state;
            }
        }
        if (aimOnly && base < stopBelow && best >= stopBelow && iteration % admmAimRaiseEvery == 0) {
            state.penalty = std::min(admmMostPenalty, state.penalty * admmAimRaise);
        } else if (iteration % admmPenaltyEvery == 0) {
            if (primal > admmResidualRatio * dual)
                state.penalty = std::max(admmLeastPenalty, state.penalty / admmPenaltyFactor);
            else if (dual > admmResidualRatio * primal)
                state.penalty = std::min(admmMostPenalty, state.penalty * admmPenaltyFactor);
        }
    }
    // The state goes on from where the raise began: a flag decision's root
    // starts from it, and the raise has lifted its objective to the aim.
    if (raised)
        std::swap(state, balanced_);
    return best;
}
