#include "engines/semidefinite/QuasiNewton.h"

#include "engines/semidefinite/SdpTuning.h"

#include "numeric/LinearAlgebra.h"

#include <algorithm>
#include <cmath>

using namespace SdpTuning;

namespace {

// a . b over n entries, by BLAS.
double dot(std::size_t n, const double* a, const double* b)
{
    const int size = static_cast<int>(n), one = 1;
    return ddot_(&size, a, &one, b, &one);
}

}  // namespace

QuasiNewton::QuasiNewton(std::size_t maxDim)
    : x_(maxDim), g_(maxDim), xTrial_(maxDim), gTrial_(maxDim), direction_(maxDim), alpha_(memory),
      steps_(memory, std::vector<double>(maxDim)), changes_(memory, std::vector<double>(maxDim)), rho_(memory),
      free_(maxDim)
{
}

double QuasiNewton::minimise(
    std::size_t dim, std::size_t firstBounded, double value, int maxIterations, Objective& objective)
{
    double f = value;
    int stored = 0, newest = -1;
    for (int iteration = 0; iteration < maxIterations && objective.proceed(); iteration++) {
        // Variables at 0 whose gradient pushes them further down stay put:
        // the direction is 0 there throughout, so that its products with
        // the stored pairs need no mask, only its updates.
        for (std::size_t i = 0; i < dim; i++) {
            free_[i] = i >= firstBounded && x_[i] <= 0 && g_[i] > 0 ? 0.0 : 1.0;
            direction_[i] = -free_[i] * g_[i];
        }
        // Two-loop recursion over the stored pairs, newest first.
        for (int c = 0; c < stored; c++) {
            int m = (newest - c + memory) % memory;
            alpha_[m] = rho_[m] * dot(dim, steps_[m].data(), direction_.data());
            const double* change = changes_[m].data();
            for (std::size_t i = 0; i < dim; i++)
                direction_[i] -= alpha_[m] * (free_[i] * change[i]);
        }
        if (stored > 0) {
            double sy = dot(dim, steps_[newest].data(), changes_[newest].data());
            double yy = dot(dim, changes_[newest].data(), changes_[newest].data());
            double gamma = yy > 0 ? sy / yy : 1.0;
            for (std::size_t i = 0; i < dim; i++)
                direction_[i] *= gamma;
        }
        for (int c = stored - 1; c >= 0; c--) {
            int m = (newest - c + memory) % memory;
            const double b = rho_[m] * dot(dim, changes_[m].data(), direction_.data());
            const double* step = steps_[m].data();
            for (std::size_t i = 0; i < dim; i++)
                direction_[i] += (free_[i] * step[i]) * (alpha_[m] - b);
        }
        double slope = dot(dim, g_.data(), direction_.data());
        if (!(slope < 0)) {
            // Not a descent direction: start the memory afresh.
            stored = 0;
            double norm = 0;
            for (std::size_t i = 0; i < dim; i++) {
                direction_[i] = -free_[i] * g_[i];
                norm += direction_[i] * direction_[i];
            }
            if (norm < leastSquaredGradient)
                break;
            for (std::size_t i = 0; i < dim; i++)
                direction_[i] /= std::sqrt(norm);
        }
        // Backtracking along the projected path.
        double step = 1, trial = f;
        bool moved = false;
        for (int tries = 0; tries < lineSearchTries && !objective.exhausted(); tries++) {
            double decrease = 0;
            for (std::size_t i = 0; i < dim; i++) {
                double v = x_[i] + step * direction_[i];
                xTrial_[i] = i >= firstBounded && v < 0 ? 0.0 : v;
                decrease += g_[i] * (xTrial_[i] - x_[i]);
            }
            trial = objective.evaluate(xTrial_.data(), gTrial_.data());
            if (trial <= f + sufficientDecrease * decrease) {
                moved = true;
                break;
            }
            step *= stepShrink;
        }
        if (!moved)
            break;
        newest = (newest + 1) % memory;
        for (std::size_t i = 0; i < dim; i++) {
            steps_[newest][i] = xTrial_[i] - x_[i];
            changes_[newest][i] = gTrial_[i] - g_[i];
        }
        const double sy = dot(dim, steps_[newest].data(), changes_[newest].data());
        if (sy > leastCurvature) {
            rho_[newest] = 1.0 / sy;
            stored = std::min(stored + 1, memory);
        } else {
            newest = (newest + memory - 1) % memory;
        }
        double gain = f - trial;
        std::copy(xTrial_.begin(), xTrial_.begin() + dim, x_.begin());
        std::copy(gTrial_.begin(), gTrial_.begin() + dim, g_.begin());
        f = trial;
        if (gain < leastRelativeGain * (1.0 + std::fabs(f)) && iteration >= leastIterations)
            break;
    }
    return f;
}
