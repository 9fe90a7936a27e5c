#include "SemidefiniteBound.h"
#include "SpectralBound.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Largest weighted cut by brute force, node 0 kept in class 0: a Gray code
// flips one node per step, which changes the cut by its weight to its own
// class less its weight to the other.
double bruteForceCut(int n, const std::vector<double>& w)
{
    std::vector<int> side(n, 0);
    double cut = 0, best = 0;
    for (unsigned long step = 1; step < (1UL << (n - 1)); step++) {
        int node = 1 + __builtin_ctzl(step);
        for (int j = 0; j < n; j++)
            cut += side[j] == side[node] ? w[node * n + j] : -w[node * n + j];
        side[node] ^= 1;
        best = std::max(best, cut);
    }
    return best;
}

// Every point the minimisation visits gives a valid bound, so whatever it
// returns must be at least the true optimum: on unweighted graphs, and on
// the weighted ones (negative weights included) that fixing nodes leaves,
// for fixing nodes merges them into one node with signed weights.
TEST(RelaxationBounds, NeverBelowTheOptimum)
{
    std::mt19937 rng(4242);
    for (int round = 0; round < 76; round++) {
        int n = 4 + round % 19;  // up to 22 nodes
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

        SpectralBound bound(22);
        SemidefiniteBound relaxation(22);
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
