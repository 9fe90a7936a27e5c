#include "engines/semidefinite/Admm.h"
#include "TestSupport.h"
#include "engines/semidefinite/SemidefiniteBound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Loads w (n x n) into a solver's weights.
template <class Bound>
void load(Bound& bound, int n, const std::vector<double>& w)
{
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            bound.weights()[i * bound.stride() + j] = w[i * n + j];
}

// A graph given by its edges, each of weight 1 unless given.
std::vector<double> edgeWeights(int n, const std::vector<std::vector<int>>& edges)
{
    std::vector<double> w(static_cast<std::size_t>(n) * n, 0.0);
    for (const std::vector<int>& e : edges)
        w[e[0] * n + e[1]] = w[e[1] * n + e[0]] = e.size() > 2 ? e[2] : 1;
    return w;
}

// Every iterate gives a valid bound, so whatever ADMM returns is at least
// the optimum: cold and then warm with growing budgets, aimed far below the
// optimum (it runs its budget) and just above it (it stops early, the
// moment its bound is below the aim, which a certificate that claims too
// much would put below the optimum), on plain and signed weights.
TEST(AdmmBound, NeverBelowTheOptimum)
{
    std::mt19937 rng(2718);
    for (int round = 0; round < (sanitized ? 19 : 57); round++) {
        const int n = 4 + round % 19;  // up to 22 nodes
        const bool signedWeights = round % 3 != 0;
        const std::vector<double> w = randomWeights(rng, n, signedWeights);
        const double optimum = bruteForceWeightedCut(n, w);
        Admm admm(n);
        load(admm, n, w);
        // Aiming alone, the penalty climbs while the aim is in sight.
        for (Admm::Aim mode : {Admm::Aim::Balanced, Admm::Aim::Only, Admm::Aim::OnceClear})
            for (double aim : {optimum - 50, optimum + 1e-3, optimum + 0.5}) {
                Admm::State state;
                for (int evaluations : {5, 50, 400, 3000}) {
                    const double value = admm.bound(n, state, aim, evaluations, nullptr, true, mode);
                    EXPECT_GE(value, optimum - 1e-6) << "round " << round << " aim " << aim - optimum
                                                     << " evaluations " << evaluations << " mode "
                                                     << static_cast<int>(mode);
                }
            }
    }
}

// On small graphs ADMM converges to the value the quasi-Newton method
// reaches, within the latter's smoothing allowance of 1 and the former's
// tolerance; where the relaxation's value is known, to that value: the
// 5-cycle's triangle inequalities give its cut of 4, the pentagonal
// inequality on all of K5 gives its cut of 6, and K6's basic relaxation is
// already its cut of 9.
TEST(AdmmBound, ConvergesToTheQuasiNewtonValue)
{
    std::vector<std::vector<int>> petersen = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 5}, {1, 6}, {2, 7}, {3, 8},
        {4, 9}, {5, 7}, {7, 9}, {9, 6}, {6, 8}, {8, 5}};
    std::vector<std::vector<int>> k5, k6, signedGraph;
    for (int i = 0; i < 6; i++)
        for (int j = i + 1; j < 6; j++) {
            k6.push_back({i, j});
            if (j < 5)
                k5.push_back({i, j});
        }
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> weight(-3, 4);
    for (int i = 0; i < 12; i++)
        for (int j = i + 1; j < 12; j++)
            if (rng() % 3 != 0)
                signedGraph.push_back({i, j, weight(rng)});
    const struct {
        const char* name;
        int n;
        std::vector<std::vector<int>> edges;
        double known;  // the relaxation's value, or NAN
    } cases[] = {
        {"C5", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}, 4},
        {"K5", 5, k5, 6},
        {"K6", 6, k6, 9},
        {"Petersen", 10, petersen, NAN},
        {"signed 12", 12, signedGraph, NAN},
    };
    for (const auto& c : cases) {
        const std::vector<double> w = edgeWeights(c.n, c.edges);
        SemidefiniteBound quasiNewton(c.n);
        Admm admm(c.n);
        load(quasiNewton, c.n, w);
        load(admm, c.n, w);
        SemidefiniteBound::State qnState;
        Admm::State admmState;
        const double reference = quasiNewton.bound(c.n, qnState, -HUGE_VAL, 20000);
        const double value = admm.bound(c.n, admmState, -HUGE_VAL, 20000);
        EXPECT_LE(value, reference + 1e-3) << c.name;
        EXPECT_GE(value, reference - 1.0) << c.name;
        if (!std::isnan(c.known)) {
            EXPECT_NEAR(value, c.known, 1e-3) << c.name;
        }
    }
}

// Without separation ADMM bounds the relaxation with exactly the
// inequalities it is given: K5's basic relaxation is 25/4, and its
// pentagonal inequality, given from the start, brings that down to 6.
TEST(AdmmBound, UsesTheInequalitiesItIsGiven)
{
    std::vector<std::vector<int>> k5;
    for (int i = 0; i < 5; i++)
        for (int j = i + 1; j < 5; j++)
            k5.push_back({i, j});
    const std::vector<double> w = edgeWeights(5, k5);
    Admm admm(5);
    load(admm, 5, w);
    Admm::State basic;
    EXPECT_NEAR(admm.bound(5, basic, -HUGE_VAL, 5000, nullptr, false), 6.25, 1e-3);
    EXPECT_TRUE(basic.cuts.empty());
    Admm::State given;
    Hypermetric pentagon;
    pentagon.size = 5;
    for (int p = 0; p < 5; p++) {
        pentagon.node[p] = p;
        pentagon.sign[p] = 1;
    }
    given.cuts.push_back(pentagon);
    EXPECT_NEAR(admm.bound(5, given, -HUGE_VAL, 5000, nullptr, false), 6.0, 1e-3);
    ASSERT_EQ(given.cuts.size(), 1u);
    EXPECT_GT(given.z[0], 0.0);
}

}  // namespace

namespace {

// The weights of a benchmark graph's matrix file (0 or 1 off the diagonal).
std::vector<double> benchWeights(const std::string& name, int& n)
{
    std::ifstream in(std::string(MAXBIP_BENCH_INSTANCES) + "/" + name);
    in >> n;
    std::vector<double> w(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            std::string cell;
            in >> cell;
            w[i * n + j] = i != j && cell != "0" ? 1.0 : 0.0;
        }
    return w;
}

}  // namespace

// A root whose objective stays clearly below the aim goes on for the aim
// alone (g05_60.1's does so after about 200 iterations), as a root bounded
// for the aim from the start does: its bound stays valid and gets below
// the aim, here that of a cut of 533 on g05_60.1 (largest cut 532), a
// rough pass first as at the size's root. The state it hands on has its
// objective clearly below the aim, as it had when the raise began.
TEST(AdmmBound, OnceClearReachesTheAimAndHandsOnAStateBelowIt)
{
    int n = 0;
    const std::vector<double> w = benchWeights("g05_60.1", n);
    Admm admm(n);
    load(admm, n, w);
    const double aim = 533 - 1e-3;
    for (Admm::Aim mode : {Admm::Aim::Only, Admm::Aim::OnceClear}) {
        Admm::State state;
        admm.bound(n, state, -HUGE_VAL, 60);
        const double value = admm.bound(n, state, aim, 3000, nullptr, true, mode);
        EXPECT_GE(value, 532 - 1e-6);
        EXPECT_LT(value, aim);
        if (mode == Admm::Aim::OnceClear) {
            EXPECT_LT(Admm::objective(state), aim - SdpTuning::admmClearMargin);
        }
    }
}
