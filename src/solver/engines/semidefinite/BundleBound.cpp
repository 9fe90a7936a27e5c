#include "engines/semidefinite/BundleBound.h"

#include "engines/semidefinite/RankUpdate.h"
#include "engines/semidefinite/SdpTuning.h"

#include "numeric/LinearAlgebra.h"
#include "parallel/SearchControl.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace SdpTuning;

namespace {

std::size_t square(int n)
{
    return static_cast<std::size_t>(n) * n;
}

// Euclidean projection of v (k entries) onto the unit simplex, in place;
// sorted is scratch of k entries.
void projectOnSimplex(int k, double* v, double* sorted)
{
    std::copy(v, v + k, sorted);
    std::sort(sorted, sorted + k, [](double a, double b) { return a > b; });
    double sum = 0, theta = 0;
    for (int i = 0; i < k; i++) {
        sum += sorted[i];
        const double t = (sum - 1.0) / (i + 1);
        if (sorted[i] - t > 0)
            theta = t;
    }
    for (int i = 0; i < k; i++)
        v[i] = std::max(0.0, v[i] - theta);
}

}  // namespace

BundleBound::BundleBound(int maxSize)
    : maxSize_(std::max(maxSize, 1)), maxCuts_(cutsPerNode * maxSize_), weights_(square(maxSize_), 0.0),
      base_(square(maxSize_)), cost_(square(maxSize_)),
      bundleX_(static_cast<std::size_t>(bundleCapacity) * square(maxSize_)), bundleBase_(bundleCapacity),
      coefficients_(static_cast<std::size_t>(bundleCapacity) * maxCuts_), lambda_(bundleCapacity),
      qp_(static_cast<std::size_t>(bundleCapacity) * bundleCapacity),
      packed_(static_cast<std::size_t>(bundleCapacity) * maxCuts_), linear_(bundleCapacity),
      qpScratch_(4 * static_cast<std::size_t>(bundleCapacity)), trial_(maxCuts_), direction_(maxCuts_), free_(maxCuts_),
      trialX_(square(maxSize_)), centreX_(square(maxSize_)), factor_(square(maxSize_)), ones_(maxSize_, 1.0),
      interiorPoint_(maxSize_), separation_(maxSize_)
{
    useOneLinearAlgebraThread();
}

double BundleBound::evaluate(int n, const State& state, const double* z, double stopBelow, double& lower)
{
    std::copy(base_.begin(), base_.begin() + square(n), cost_.begin());
    double offset = 0;
    for (std::size_t t = 0; t < state.cuts.size(); t++) {
        if (z[t] == 0)
            continue;
        const Hypermetric& c = state.cuts[t];
        offset -= z[t] * c.rhs();
        c.addTo(cost_.data(), n, z[t]);
    }
    const double scale = std::fabs(offset) + std::fabs(interiorPoint_.primalValue()) + 1.0;
    const double dual = interiorPoint_.solve(
        n, cost_.data(), stopBelow - offset, std::max(interiorGap * scale, gap_), interiorIterations);
    iterations_ += std::max(1, interiorPoint_.iterations());
    solves_++;
    std::copy(interiorPoint_.X(), interiorPoint_.X() + square(n), trialX_.begin());
    lower = interiorPoint_.primalValue() + offset;
    return dual == HUGE_VAL ? HUGE_VAL : dual + offset;
}

void BundleBound::fillColumn(int n, const Hypermetric& cut, int t)
{
    for (int i = 0; i < bundleSize_; i++)
        coefficients_[static_cast<std::size_t>(i) * maxCuts_ + t] = cut.value(&bundleX_[i * square(n)], n) - cut.rhs();
}

void BundleBound::addToBundle(int n, const State& state, const double* X)
{
    const int i = bundleSize_++;
    double* slot = &bundleX_[i * square(n)];
    std::copy(X, X + square(n), slot);
    double value = 0;
    for (std::size_t k = 0; k < square(n); k++)
        value += base_[k] * X[k];
    bundleBase_[i] = value;
    double* g = &coefficients_[static_cast<std::size_t>(i) * maxCuts_];
    for (std::size_t t = 0; t < state.cuts.size(); t++)
        g[t] = state.cuts[t].value(X, n) - state.cuts[t].rhs();
    lambda_[i] = 0;
}

void BundleBound::simplexQp(int k)
{
    // Accelerated projected gradient ascent; the step is one over a bound
    // on Q's largest eigenvalue (its largest absolute row sum).
    double lipschitz = 0;
    for (int i = 0; i < k; i++) {
        double row = 0;
        for (int j = 0; j < k; j++)
            row += std::fabs(qp_[static_cast<std::size_t>(i) * k + j]);
        lipschitz = std::max(lipschitz, row);
    }
    double* momentum = &qpScratch_[0];
    double* previous = &qpScratch_[bundleCapacity];
    double* sorted = &qpScratch_[2 * static_cast<std::size_t>(bundleCapacity)];
    if (lipschitz <= 0) {
        // A linear objective: all weight on the best element.
        int best = static_cast<int>(std::max_element(linear_.begin(), linear_.begin() + k) - linear_.begin());
        std::fill(lambda_.begin(), lambda_.begin() + k, 0.0);
        lambda_[best] = 1;
        return;
    }
    std::copy(lambda_.begin(), lambda_.begin() + k, momentum);
    double theta = 1;
    for (int iteration = 0; iteration < simplexIterations; iteration++) {
        std::copy(lambda_.begin(), lambda_.begin() + k, previous);
        for (int i = 0; i < k; i++) {
            double gradient = linear_[i];
            for (int j = 0; j < k; j++)
                gradient -= qp_[static_cast<std::size_t>(i) * k + j] * momentum[j];
            lambda_[i] = momentum[i] + gradient / lipschitz;
        }
        projectOnSimplex(k, lambda_.data(), sorted);
        const double next = 0.5 * (1 + std::sqrt(1 + 4 * theta * theta));
        double moved = 0;
        for (int i = 0; i < k; i++) {
            momentum[i] = lambda_[i] + (theta - 1) / next * (lambda_[i] - previous[i]);
            moved = std::max(moved, std::fabs(lambda_[i] - previous[i]));
        }
        theta = next;
        if (moved < simplexTolerance)
            break;
    }
}

double BundleBound::proximalStep(int m, const std::vector<double>& centre, double weight)
{
    const int k = bundleSize_;
    double total = 0;
    for (int i = 0; i < k; i++)
        total += lambda_[i];
    if (total <= 0) {
        std::fill(lambda_.begin(), lambda_.begin() + k, 0.0);
        lambda_[k - 1] = 1;
    } else {
        for (int i = 0; i < k; i++)
            lambda_[i] /= total;
    }
    // The trial point is the centre less the aggregate subgradient over
    // the weight, clamped at 0. For a fixed set of clamped multipliers the
    // dual in lambda is a quadratic on the simplex; alternate between the
    // two until the set settles.
    auto clampSet = [&]() {
        bool changed = false;
        std::fill(direction_.begin(), direction_.begin() + m, 0.0);
        for (int i = 0; i < k; i++) {
            const double* g = &coefficients_[static_cast<std::size_t>(i) * maxCuts_];
            for (int t = 0; t < m; t++)
                direction_[t] += lambda_[i] * g[t];
        }
        for (int t = 0; t < m; t++) {
            char f = centre[t] - direction_[t] / weight > 0;
            changed = changed || f != free_[t];
            free_[t] = f;
        }
        return changed;
    };
    clampSet();
    for (int pass = 0; pass < clampPasses; pass++) {
        // The free columns of the coefficients, packed, give Q by one
        // symmetric rank-m update.
        int free = 0;
        for (int t = 0; t < m; t++)
            if (free_[t]) {
                for (int i = 0; i < k; i++)
                    packed_[static_cast<std::size_t>(free) * k + i] =
                        coefficients_[static_cast<std::size_t>(i) * maxCuts_ + t];
                free++;
            }
        for (int i = 0; i < k; i++) {
            const double* gi = &coefficients_[static_cast<std::size_t>(i) * maxCuts_];
            double b = bundleBase_[i];
            for (int t = 0; t < m; t++)
                if (free_[t])
                    b += gi[t] * centre[t];
            linear_[i] = b;
        }
        rankUpdate(k, free, 1.0 / weight, packed_.data(), qp_.data());
        simplexQp(k);
        if (!clampSet())
            break;
    }
    for (int t = 0; t < m; t++)
        trial_[t] = std::max(0.0, centre[t] - direction_[t] / weight);
    double model = -HUGE_VAL;
    for (int i = 0; i < k; i++) {
        const double* g = &coefficients_[static_cast<std::size_t>(i) * maxCuts_];
        double v = bundleBase_[i];
        for (int t = 0; t < m; t++)
            v += g[t] * trial_[t];
        model = std::max(model, v);
    }
    return model;
}

void BundleBound::aggregate(int n)
{
    // Elements without weight go first; if the bundle is still full, it
    // becomes the one element that is its weighted mean, which is again a
    // feasible X with the mean's coefficients.
    int kept = 0;
    for (int i = 0; i < bundleSize_; i++) {
        if (lambda_[i] <= 0)
            continue;
        if (kept != i) {
            std::copy(&bundleX_[i * square(n)], &bundleX_[i * square(n)] + square(n), &bundleX_[kept * square(n)]);
            bundleBase_[kept] = bundleBase_[i];
            std::copy(&coefficients_[static_cast<std::size_t>(i) * maxCuts_],
                &coefficients_[static_cast<std::size_t>(i) * maxCuts_] + maxCuts_,
                &coefficients_[static_cast<std::size_t>(kept) * maxCuts_]);
            lambda_[kept] = lambda_[i];
        }
        kept++;
    }
    bundleSize_ = kept;
    if (bundleSize_ < bundleCapacity)
        return;
    double* mean = &bundleX_[0];
    for (std::size_t e = 0; e < square(n); e++) {
        double v = 0;
        for (int i = 0; i < bundleSize_; i++)
            v += lambda_[i] * bundleX_[i * square(n) + e];
        mean[e] = v;
    }
    bundleBase_[0] = 0;
    for (int i = 0; i < bundleSize_; i++)
        bundleBase_[0] += lambda_[i] * bundleBase_[i];
    for (int t = 0; t < maxCuts_; t++) {
        double v = 0;
        for (int i = 0; i < bundleSize_; i++)
            v += lambda_[i] * coefficients_[static_cast<std::size_t>(i) * maxCuts_ + t];
        coefficients_[t] = v;
    }
    lambda_[0] = 1;
    bundleSize_ = 1;
}

bool BundleBound::separate(int n, State& state)
{
    const int before = static_cast<int>(state.cuts.size());
    const int room = std::min(maxCuts_ - before, newCutsPerNode * n);
    if (room <= 0)
        return false;
    for (const Hypermetric& c : separation_.separate(n, centreX_.data(), state.cuts, room, bundleSeedsPerNode)) {
        fillColumn(n, c, static_cast<int>(state.cuts.size()));
        state.cuts.push_back(c);
        state.z.push_back(0.0);
    }
    return static_cast<int>(state.cuts.size()) > before;
}

void BundleBound::purge(int n, State& state)
{
    std::size_t kept = 0;
    for (std::size_t t = 0; t < state.cuts.size(); t++) {
        const Hypermetric& c = state.cuts[t];
        if (state.z[t] <= droppedMultiplier && c.value(centreX_.data(), n) - c.rhs() > purgeSlack)
            continue;
        if (kept != t) {
            state.cuts[kept] = c;
            state.z[kept] = state.z[t];
            for (int i = 0; i < bundleSize_; i++)
                coefficients_[static_cast<std::size_t>(i) * maxCuts_ + kept] =
                    coefficients_[static_cast<std::size_t>(i) * maxCuts_ + t];
        }
        kept++;
    }
    state.cuts.resize(kept);
    state.z.resize(kept);
}

void BundleBound::factorCentre(int n)
{
    std::copy(centreX_.begin(), centreX_.begin() + square(n), factor_.begin());
    for (int i = 0; i < n; i++)
        factor_[static_cast<std::size_t>(i) * n + i] += factorShift;
    int info = 0;
    dpotrf_("L", &n, factor_.data(), &n, &info, 1);
    // Column k of the lower factor (column-major) is vector k.
    for (int k = 0; k < n; k++)
        for (int i = 0; i < k; i++)
            factor_[static_cast<std::size_t>(k) * n + i] = 0;
    factorCount_ = info == 0 ? n : 0;
}

double BundleBound::bound(int size, State& state, double stopBelow, int maxEvaluations, SearchControl* control)
{
    useOneLinearAlgebraThread();
    const int n = size;
    if (state.regulariser <= 0) {
        state.cuts.clear();
        state.z.clear();
        state.regulariser = firstProximal;
    }
    if (static_cast<int>(state.cuts.size()) > maxCuts_) {
        state.cuts.resize(maxCuts_);
        state.z.resize(maxCuts_);
    }
    state.y.assign(n, 0.0);
    shiftedLaplacian(n, weights_.data(), maxSize_, state.y.data(), base_.data());
    double weight = std::clamp(state.regulariser, leastProximal, mostProximal);
    const long long stopAt = iterations_ + maxEvaluations;
    bundleSize_ = 0;
    gap_ = 0;

    double lower = 0;
    double centre = evaluate(n, state, state.z.data(), stopBelow, lower);
    double best = centre;
    if (control)
        control->bounded(best);
    if (centre == HUGE_VAL)
        centre = lower;
    std::copy(trialX_.begin(), trialX_.begin() + square(n), centreX_.begin());
    addToBundle(n, state, trialX_.data());
    lambda_[0] = 1;
    // Rounds: separation from the centre, then bundle steps until the
    // model has converged for those inequalities or the round is spent.
    int steps = roundSteps, nulls = 0;
    while (best >= stopBelow && iterations_ < stopAt && !(control && control->checkpoint())) {
        if (steps >= roundSteps) {
            purge(n, state);
            separate(n, state);
            steps = 0;
        }
        const int m = static_cast<int>(state.cuts.size());
        const double model = proximalStep(m, state.z, weight);
        const double predicted = centre - model;
        if (predicted < leastPredicted * (1.0 + std::fabs(centre))) {
            // Converged for these inequalities: more, or done.
            purge(n, state);
            if (!separate(n, state))
                break;
            steps = 0;
            continue;
        }
        steps++;
        gap_ = gapShare * predicted;
        const double value = evaluate(n, state, trial_.data(), stopBelow, lower);
        best = std::min(best, value);
        if (control)
            control->bounded(best);
        const double reached = value == HUGE_VAL ? lower : value;
        if (bundleSize_ == bundleCapacity)
            aggregate(n);
        addToBundle(n, state, trialX_.data());
        if (reached <= centre - seriousShare * predicted) {
            // Serious step: the trial becomes the centre.
            weight = std::max(
                leastProximal, weight * (reached <= centre - longShare * predicted ? proximalDown : proximalEase));
            std::copy(trial_.begin(), trial_.begin() + m, state.z.begin());
            centre = reached;
            std::copy(trialX_.begin(), trialX_.begin() + square(n), centreX_.begin());
            nulls = 0;
        } else if (++nulls >= patientNulls) {
            weight = std::min(mostProximal, weight * proximalUp);
            nulls = 0;
        }
    }
    state.regulariser = weight;
    factorCentre(n);
    return best;
}
