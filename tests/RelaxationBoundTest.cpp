#include "SemidefiniteBound.h"
#include "SpectralBound.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Largest weighted cut by brute force.
double bruteForceCut(int n, const std::vector<double>& w)
{
    double best = 0;
    for (unsigned long mask = 0; mask < (1UL << (n - 1)); mask++) {
        double cut = 0;
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++)
                if (((mask << 1) >> i ^ (mask << 1) >> j) & 1)
                    cut += w[i * n + j];
        best = std::max(best, cut);
    }
    return best;
}

// Every point the minimisation visits gives a valid bound, so whatever it
// returns must be at least the true optimum: on unweighted graphs, and on
// the weighted ones (negative weights included) that fixing nodes leaves.
TEST(RelaxationBounds, NeverBelowTheOptimum)
{
    std::mt19937 rng(4242);
    for (int round = 0; round < 60; round++) {
        int n = 4 + round % 15;  // up to 18 nodes
        bool weighted = round % 2 == 1;
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::uniform_int_distribution<int> weight(-4, 5);
        std::vector<double> w(n * n, 0.0);
        double density = 0.2 + 0.7 * unit(rng);
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++)
                if (unit(rng) < density)
                    w[i * n + j] = w[j * n + i] = weighted ? weight(rng) : 1;
        double optimum = bruteForceCut(n, w);

        SpectralBound bound(20);
        SemidefiniteBound relaxation(20);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                bound.weights()[i * bound.stride() + j] = w[i * n + j];
                relaxation.weights()[i * relaxation.stride() + j] = w[i * n + j];
            }
        for (int steps : {1, 10, 60}) {
            std::vector<double> v(n, 0.0);
            // Aiming far below the optimum must not push the result below it.
            double value = bound.minimise(n, v.data(), optimum - 50, steps);
            EXPECT_GE(value, optimum - 1e-6) << "round " << round << " steps " << steps;
        }
        // The triangle-strengthened relaxation, cold and then warm.
        SemidefiniteBound::State state;
        for (int evaluations : {5, 50, 400}) {
            double value = relaxation.bound(n, state, optimum - 50, evaluations);
            EXPECT_GE(value, optimum - 1e-6) << "round " << round << " evaluations " << evaluations;
        }
    }
}

} // namespace
