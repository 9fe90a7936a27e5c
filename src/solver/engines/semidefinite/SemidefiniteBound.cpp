#include "engines/semidefinite/SemidefiniteBound.h"

#include "engines/semidefinite/RankUpdate.h"
#include "engines/semidefinite/SdpTuning.h"

#include "numeric/LinearAlgebra.h"
#include "parallel/SearchControl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace SdpTuning;

SemidefiniteBound::SemidefiniteBound(int maxSize)
    : maxSize_(std::max(maxSize, 1)), maxCuts_(cutsPerNode * maxSize_),
      weights_(static_cast<std::size_t>(maxSize_) * maxSize_, 0.0),
      matrix_(static_cast<std::size_t>(maxSize_) * maxSize_), decomposition_(maxSize_),
      primal_(static_cast<std::size_t>(maxSize_) * maxSize_), scaled_(static_cast<std::size_t>(maxSize_) * maxSize_),
      quasiNewton_(static_cast<std::size_t>(maxSize_ + maxCuts_)), separation_(maxSize_)
{
    useOneLinearAlgebraThread();
}

double SemidefiniteBound::evaluate(int size, const State& shape, const double* x, double* gradient)
{
    evaluations_++;
    const int n = size;
    const std::size_t count = shape.cuts.size();
    double sum = shiftedLaplacian(n, weights_.data(), maxSize_, x, matrix_.data());
    // The decomposition reads the triangle below the diagonal alone.
    for (std::size_t t = 0; t < count; t++) {
        double z = x[n + t];
        if (z == 0)
            continue;
        sum -= z * shape.cuts[t].rhs();
        pairs_.addLower(t, 0.5 * z, matrix_.data());
    }
    // Only the positive eigenpairs matter, and there are few of them: about
    // as many as the last point had.
    if (!decomposition_.decompose(n, matrix_.data(), PartialSpectrum::Side::Positive, decomposition_.count()))
        return HUGE_VAL;  // no bound from this point
    const int positive = decomposition_.count();
    const double* values = decomposition_.values();
    const double* vectors = decomposition_.vectors();

    // The positive part of the dual matrix, scaled, is the primal matrix:
    // X = sum (lambda / a) q q^T, one symmetric rank-k update of the
    // vectors scaled by sqrt(lambda / a) (copies: the vectors themselves
    // are kept for rounding).
    const double a = regulariser_;
    double squares = 0;
    for (int k = 0; k < positive; k++) {
        const double lambda = values[k];
        squares += lambda * lambda;
        const double f = std::sqrt(lambda / a);
        const double* q = &vectors[static_cast<std::size_t>(k) * n];
        double* scaled = &scaled_[static_cast<std::size_t>(k) * n];
        for (int i = 0; i < n; i++)
            scaled[i] = f * q[i];
    }
    rankUpdate(n, positive, 1.0, scaled_.data(), primal_.data());
    // Whatever the regulariser, sum(y) + sum(z) + N lambda_max bounds the
    // relaxation too, because trace(X) = N: often the sharper of the two.
    lagrangian_ = std::min(lagrangian_, sum + n * decomposition_.spectrum()[n - 1]);
    for (int i = 0; i < n; i++)
        gradient[i] = 1.0 - primal_[static_cast<std::size_t>(i) * n + i];
    for (std::size_t t = 0; t < count; t++)
        gradient[n + t] = pairs_.value(t, primal_.data()) - shape.cuts[t].rhs();
    return sum + squares / (2 * a) + 0.5 * a * n * static_cast<double>(n);
}

void SemidefiniteBound::separate(int size, State& state, int room)
{
    for (const Hypermetric& c : separation_.separate(size, primal_.data(), state.cuts, room)) {
        state.cuts.push_back(c);
        state.z.push_back(0.0);
    }
}

// The dual as the quasi-Newton method sees it during one call of bound():
// every evaluation may lower the call's least bound, and the call's budget
// and the caller's control say when to stop.
class SemidefiniteBound::Dual final : public QuasiNewton::Objective {
public:
    Dual(SemidefiniteBound& bound, int size, const State& state, double stopBelow, long long stopAt,
        SearchControl* control)
        : bound_(bound), size_(size), state_(state), stopBelow_(stopBelow), stopAt_(stopAt), control_(control)
    {
    }

    double evaluate(const double* x, double* gradient) override
    {
        double f = bound_.evaluate(size_, state_, x, gradient);
        best_ = std::min({best_, f, bound_.lagrangian_});
        return f;
    }
    bool proceed() override { return best_ >= stopBelow_ && !exhausted(); }
    // Out of evaluations, or told from outside to stop: every point so far
    // gave a valid bound, so the least of them is returned as it stands.
    bool exhausted() override
    {
        if (control_)
            control_->bounded(best_);
        interrupted_ = interrupted_ || (control_ && control_->checkpoint());
        return interrupted_ || bound_.evaluations_ >= stopAt_;
    }
    // The least bound of the points evaluated through this, HUGE_VAL before any.
    double best() const { return best_; }

private:
    SemidefiniteBound& bound_;  // whose evaluate() this calls
    int size_;                  // N
    const State& state_;        // the inequalities of the round under way
    double stopBelow_;          // a bound below this ends the call
    long long stopAt_;          // evaluation count that ends the call
    SearchControl* control_;    // stop from outside, or null
    bool interrupted_ = false;  // control said stop
    double best_ = HUGE_VAL;    // least bound so far
};

double SemidefiniteBound::descend(Dual& dual, int n, State& state)
{
    // Lay out x = (y, z) for this round.
    const std::size_t dim = static_cast<std::size_t>(n) + state.cuts.size();
    pairs_.layout(n, state.cuts);
    double* x = quasiNewton_.point();
    std::copy(state.y.begin(), state.y.end(), x);
    std::copy(state.z.begin(), state.z.end(), x + n);
    const double start = dual.evaluate(x, quasiNewton_.gradient());
    const double f = quasiNewton_.minimise(dim, static_cast<std::size_t>(n), start, roundIterations, dual);
    // Keep the point, with the inequalities that carry weight.
    std::copy(x, x + n, state.y.begin());
    std::size_t kept = 0;
    for (std::size_t t = 0; t < state.cuts.size(); t++)
        if (x[n + t] > keptMultiplier) {
            state.cuts[kept] = state.cuts[t];
            state.z[kept++] = x[n + t];
        }
    state.cuts.resize(kept);
    state.z.resize(kept);
    pairs_.layout(n, state.cuts);
    return start - f;
}

bool SemidefiniteBound::refine(int n, State& state, double leastRegulariser)
{
    // The primal matrix of the last evaluation guides the next round.
    evaluate(n, state, quasiNewton_.point(), quasiNewton_.gradient());
    std::size_t before = state.cuts.size();
    separate(n, state, std::min(maxCuts_ - static_cast<int>(before), newCutsPerNode * n));
    bool added = state.cuts.size() > before;
    bool lowered = false;
    if (regulariser_ > leastRegulariser) {
        regulariser_ = std::max(leastRegulariser, regulariser_ * shrink);
        state.regulariser = regulariser_;
        lowered = true;
    }
    return added || lowered;
}

double SemidefiniteBound::bound(int size, State& state, double stopBelow, int maxEvaluations, SearchControl* control)
{
    useOneLinearAlgebraThread();
    const int n = size;
    const double leastRegulariser = leastRegulariserTimesSquare / (static_cast<double>(n) * n);
    if (state.regulariser <= 0) {
        state.y.assign(n, 0.0);
        for (int i = 0; i < n; i++) {
            double degree = 0;
            for (int j = 0; j < n; j++)
                degree += weights_[static_cast<std::size_t>(i) * maxSize_ + j];
            state.y[i] = 0.25 * degree;
        }
        state.cuts.clear();
        state.z.clear();
        state.regulariser = std::max(firstRegulariser, leastRegulariser);
    }
    // A warm start may bring a raised regulariser, never one above the first.
    regulariser_ = std::min(state.regulariser, std::max(firstRegulariser, leastRegulariser));
    Dual dual(*this, n, state, stopBelow, evaluations_ + maxEvaluations, control);
    lagrangian_ = HUGE_VAL;

    // Rounds at fixed inequalities, with separation and a smaller
    // regulariser between them, until the bound is low enough, the budget
    // is spent, or a round changes nothing and gains little.
    for (;;) {
        const double gain = descend(dual, n, state);
        if (dual.best() < stopBelow || dual.exhausted())
            break;
        if (!refine(n, state, leastRegulariser) && gain < leastRoundGain)
            break;
    }
    return std::min(dual.best(), lagrangian_);
}
