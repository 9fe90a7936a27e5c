#include "TestSupport.h"
#include "core/Exactness.h"
#include "engines/colouring/SpectralBound.h"
#include "engines/semidefinite/Admm.h"
#include "engines/semidefinite/BundleBound.h"
#include "engines/semidefinite/HypermetricSeparation.h"
#include "engines/semidefinite/InteriorPoint.h"
#include "engines/semidefinite/SemidefiniteBound.h"
#include "parallel/SearchControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The two node solvers of the semidefinite search, by name.
const char* const solvers[] = {"quasi-Newton", "bundle"};

// Bounds the weights w (n x n) with the named node solver from a cold
// state, once per budget in turn (each call warm from the last); returns
// the values, and the inequalities the state held after each call in used.
template <class Bound>
std::vector<double> boundsWith(int n, const std::vector<double>& w, double stopBelow, const std::vector<int>& budgets,
    std::vector<Hypermetric>* used)
{
    Bound relaxation(n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            relaxation.weights()[i * relaxation.stride() + j] = w[i * n + j];
    SemidefiniteBound::State state;
    std::vector<double> values;
    for (int budget : budgets) {
        values.push_back(relaxation.bound(n, state, stopBelow, budget));
        if (used)
            used->insert(used->end(), state.cuts.begin(), state.cuts.end());
    }
    return values;
}

std::vector<double> boundsWith(const std::string& solver, int n, const std::vector<double>& w, double stopBelow,
    const std::vector<int>& budgets, std::vector<Hypermetric>* used = nullptr)
{
    return solver == "bundle" ? boundsWith<BundleBound>(n, w, stopBelow, budgets, used)
                              : boundsWith<SemidefiniteBound>(n, w, stopBelow, budgets, used);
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
        double optimum = bruteForceWeightedCut(n, w);

        SpectralBound bound(22);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                bound.weights()[i * bound.stride() + j] = w[i * n + j];
        for (int steps : {1, 10, 60}) {
            std::vector<double> v(n, 0.0);
            // Aiming far below the optimum must not push the result below it.
            double value = bound.minimise(n, v.data(), optimum - 50, steps);
            EXPECT_GE(value, optimum - 1e-6) << "round " << round << " steps " << steps;
        }
        // The triangle-strengthened relaxation, cold and then warm, with
        // each node solver.
        const std::vector<int> budgets = {5, 50, 400};
        for (const std::string solver : solvers) {
            const std::vector<double> values = boundsWith(solver, n, w, optimum - 50, budgets);
            for (std::size_t b = 0; b < budgets.size(); b++)
                EXPECT_GE(values[b], optimum - 1e-6) << solver << " round " << round << " evaluations " << budgets[b];
        }
    }
}

// While the size's root is being bounded each solver step reports its
// bound so far through the control (SearchControl::bounded), which keeps
// the least with the root's constant added: every such report is a valid
// bound, never below the optimum plus the constant, and never below what
// the call returns; a control that did not ask for the reports gets none.
// Each solver (the node solvers and ADMM) cold, then warm with growing
// budgets, aimed far below the optimum, on plain and signed weights.
TEST(RelaxationBounds, BoundsSoFarNeverBelowTheOptimum)
{
    std::mt19937 rng(5150);
    const double constant = 7;
    for (int round = 0; round < 24; round++) {
        const int n = 5 + round % 12;  // up to 16 nodes
        const std::vector<double> w = randomWeights(rng, n, round % 3 == 2);
        const double optimum = bruteForceWeightedCut(n, w);
        for (const std::string solver : {"quasi-Newton", "bundle", "ADMM"}) {
            SemidefiniteBound quasiNewton(n);
            BundleBound bundle(n);
            Admm admm(n);
            NodeBound* node = solver == "ADMM" ? nullptr : solver == "bundle" ? static_cast<NodeBound*>(&bundle) : &quasiNewton;
            double* weights = node ? node->weights() : admm.weights();
            const int stride = node ? node->stride() : admm.stride();
            for (int i = 0; i < n; i++)
                for (int j = 0; j < n; j++)
                    weights[i * stride + j] = w[i * n + j];
            SemidefiniteBound::State state;
            Admm::State admmState;
            for (int budget : {5, 50, 400}) {
                SCOPED_TRACE(testing::Message() << solver << " round " << round << " evaluations " << budget);
                SearchControl asked, unasked;
                asked.wantRootSoFar();
                asked.rootBoundingStarts(constant);
                unasked.rootBoundingStarts(constant);
                double value = 0;
                for (SearchControl* control : {&asked, &unasked})
                    value = node ? node->bound(n, state, optimum - 50, budget, control)
                                 : admm.bound(n, admmState, optimum - 50, budget, control);
                ASSERT_FALSE(std::isnan(asked.root()));
                EXPECT_FALSE(asked.rootDone());
                EXPECT_GE(asked.root(), constant + optimum - 1e-6);
                EXPECT_GE(exactness::floorBound(asked.root()), static_cast<long long>(constant + optimum));
                EXPECT_TRUE(std::isnan(unasked.root()));
                EXPECT_GE(value, optimum - 1e-6);
            }
        }
    }
}

// The weights a search node bounds: a random graph whose nodes are tied in
// random groups, each member at a random parity to its group, contracted
// to one node per group as the semidefinite search does. An edge between
// members of unlike parity counts when their groups share a side, so it
// adds a constant and a negative weight.
std::vector<double> groupedWeights(std::mt19937& rng, int groups, int members, double& constant)
{
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const int n = groups * members;
    std::vector<int> group(n), parity(n);
    for (int v = 0; v < n; v++) {
        group[v] = v < groups ? v : static_cast<int>(unit(rng) * groups) % groups;
        parity[v] = unit(rng) < 0.5;
    }
    std::vector<double> w(static_cast<std::size_t>(groups) * groups, 0.0);
    constant = 0;
    for (int u = 0; u < n; u++)
        for (int v = u + 1; v < n; v++) {
            if (unit(rng) >= 0.5)
                continue;
            int odd = parity[u] ^ parity[v];
            constant += odd;
            if (group[u] != group[v]) {
                w[group[u] * groups + group[v]] += odd ? -1 : 1;
                w[group[v] * groups + group[u]] += odd ? -1 : 1;
            }
        }
    return w;
}

// With pentagonal and heptagonal inequalities in the dual, a bound given
// enough evaluations to separate them is still never below the optimum:
// on plain graphs, on signed weights, and on contracted groups. The larger
// inequalities must actually have been used, or the case shows nothing.
TEST(RelaxationBounds, HypermetricCutsKeepTheBoundValid)
{
    const struct {
        const char* kind;
        int rounds;
    } cases[] = {{"plain", sanitized ? 3 : 12}, {"signed", sanitized ? 3 : 12}, {"grouped", sanitized ? 3 : 12}};
    for (const std::string solver : solvers) {
        std::mt19937 rng(1313);
        for (const auto& c : cases) {
            const std::string kind = c.kind;
            int larger = 0;
            for (int round = 0; round < c.rounds; round++) {
                int n = sanitized ? 12 + round % 4 : 14 + round % 9;  // up to 22 nodes
                double constant = 0;
                std::vector<double> w;
                std::uniform_real_distribution<double> unit(0.0, 1.0);
                if (kind == "grouped") {
                    w = groupedWeights(rng, n, 3, constant);
                } else {
                    w.assign(n * n, 0.0);
                    std::uniform_int_distribution<int> weight(-3, 4);
                    for (int i = 0; i < n; i++)
                        for (int j = i + 1; j < n; j++)
                            if (unit(rng) < 0.6)
                                w[i * n + j] = w[j * n + i] = kind == "signed" ? weight(rng) : 1;
                }
                double optimum = bruteForceWeightedCut(n, w);
                std::vector<Hypermetric> used;
                const std::vector<int> budgets = {200, 2000};
                const std::vector<double> values = boundsWith(solver, n, w, optimum - 50, budgets, &used);
                for (std::size_t b = 0; b < budgets.size(); b++)
                    EXPECT_GE(values[b], optimum - 1e-6)
                        << solver << " " << kind << " round " << round << " evaluations " << budgets[b];
                for (const Hypermetric& cut : used)
                    larger += cut.size > 3;
            }
            EXPECT_GT(larger, 0) << solver << " " << kind << ": no pentagonal or heptagonal inequality was used";
        }
    }
}

// The interior-point method on graphs whose basic relaxation is known in
// closed form: K_n (n^2 / 4) and the odd cycle C_n ((n / 2)(1 + cos(pi / n))).
// Solved to a tight gap, its certified value lies just above the primal
// one; stopped at a threshold above the optimum, it still returns a value
// no lower than the optimum.
TEST(RelaxationBounds, InteriorPointMeetsKnownValues)
{
    struct Case {
        const char* name;
        int n;
        bool complete;
        double value;
    };
    const double pi = std::acos(-1.0);
    const Case cases[] = {{"K_6", 6, true, 9.0}, {"K_9", 9, true, 81.0 / 4},
        {"C_5", 5, false, 2.5 * (1 + std::cos(pi / 5))}, {"C_9", 9, false, 4.5 * (1 + std::cos(pi / 9))}};
    for (const Case& c : cases) {
        const int n = c.n;
        std::vector<double> C(n * n, 0.0);
        auto edge = [&](int i, int j) {
            C[i * n + j] = C[j * n + i] = -0.25;
            C[i * n + i] += 0.25;
            C[j * n + j] += 0.25;
        };
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++)
                if (c.complete || j == i + 1 || (i == 0 && j == n - 1))
                    edge(i, j);
        InteriorPoint ipm(n);
        const double value = ipm.solve(n, C.data(), -HUGE_VAL, 1e-9, 100);
        EXPECT_NEAR(value, c.value, 1e-7) << c.name;
        EXPECT_GE(value, ipm.primalValue()) << c.name;
        EXPECT_LE(ipm.primalValue(), c.value + 1e-9) << c.name;
        for (int i = 0; i < n; i++)
            EXPECT_EQ(ipm.X()[i * n + i], 1.0) << c.name;
        const double early = ipm.solve(n, C.data(), c.value + 0.5, 1e-9, 100);
        EXPECT_LT(early, c.value + 0.5) << c.name;
        EXPECT_GE(early, c.value - 1e-9) << c.name;
    }
}

// On a fixed set of small graphs the two node solvers, given budgets that
// let both converge, reach the same relaxation value within their
// tolerance: the quasi-Newton method's bound carries the smoothing
// allowance a N^2 / 2 with a at its floor, the bundle method's only its
// interior-point gap, so the bundle lies at most that allowance below; it
// may stop a few hundredths above, where its model of the dual stops
// promising progress, and the two separate inequalities of their own.
TEST(RelaxationBounds, SolversAgreeOnTheRelaxation)
{
    std::mt19937 rng(2718);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int round = 0; round < (sanitized ? 2 : 6); round++) {
        const int n = 10 + 2 * round;
        std::vector<double> w(n * n, 0.0);
        std::uniform_int_distribution<int> weight(-2, 3);
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++)
                if (unit(rng) < 0.6)
                    w[i * n + j] = w[j * n + i] = round % 2 ? weight(rng) : 1;
        const double quasiNewton = boundsWith("quasi-Newton", n, w, -HUGE_VAL, {20000})[0];
        const double bundle = boundsWith("bundle", n, w, -HUGE_VAL, {20000})[0];
        EXPECT_LE(bundle, quasiNewton + 0.05) << "round " << round;
        EXPECT_GE(bundle, quasiNewton - SdpTuning::leastRegulariserTimesSquare / 2) << "round " << round;
    }
}

// Each inequality the separation returns is one that X violates, and one
// that every cut meets: checked in whole numbers for every +1/-1 vector of
// small random graphs, from a matrix that is far from converged and so
// violates many.
TEST(RelaxationBounds, SeparatedInequalitiesHoldForEveryCut)
{
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int checked[8] = {};
    for (int round = 0; round < (sanitized ? 4 : 10); round++) {
        const int n = 8 + round % 5;
        std::vector<double> w(n * n, 0.0);
        for (int i = 0; i < n; i++)
            for (int j = i + 1; j < n; j++)
                if (unit(rng) < 0.5)
                    w[i * n + j] = w[j * n + i] = 1;
        SemidefiniteBound relaxation(n);
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++)
                relaxation.weights()[i * relaxation.stride() + j] = w[i * n + j];
        SemidefiniteBound::State state;
        relaxation.bound(n, state, -1e9, 30);
        // The primal matrix with its diagonal set to one, as the
        // inequalities assume.
        std::vector<double> X(relaxation.primal(), relaxation.primal() + n * n);
        for (int i = 0; i < n; i++)
            X[i * n + i] = 1;
        HypermetricSeparation separation(n);
        std::vector<Hypermetric> held;
        const std::vector<Hypermetric>& found = separation.separate(n, X.data(), held, 40 * n);
        std::vector<Hypermetric> sorted(found.begin(), found.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << "round " << round;
        for (const Hypermetric& cut : found) {
            ASSERT_TRUE(cut.size == 3 || cut.size == 5 || cut.size == 7);
            ASSERT_FALSE(cut.degenerate());
            EXPECT_LT(cut.value(X.data(), n), cut.rhs()) << "round " << round << ": not violated";
            checked[cut.size]++;
            for (unsigned mask = 0; mask < (1u << n); mask++) {
                // x_v = +1 or -1 by bit v; the left-hand side doubled, in
                // whole numbers.
                int twice = 0;
                for (int p = 0; p < cut.size; p++)
                    for (int q = p + 1; q < cut.size; q++) {
                        int xp = (mask >> cut.node[p]) & 1 ? 1 : -1, xq = (mask >> cut.node[q]) & 1 ? 1 : -1;
                        twice += 2 * cut.sign[p] * cut.sign[q] * xp * xq;
                    }
                ASSERT_GE(twice, 2 * cut.rhs()) << "round " << round << " cut mask " << mask;
            }
        }
        // What is held is not found again.
        if (!found.empty()) {
            std::vector<Hypermetric> again(found.begin(), found.end());
            for (const Hypermetric& cut : separation.separate(n, X.data(), again, 40 * n))
                EXPECT_FALSE(std::binary_search(sorted.begin(), sorted.end(), cut)) << "round " << round;
        }
    }
    EXPECT_GT(checked[5], 0);
    EXPECT_GT(checked[7], 0);
}

// A merge of nodes maps an inequality's nodes many to one, with signs.
// Folded, it must be the same constraint on the merged matrix: its slack
// (left-hand side less right-hand side) at a matrix Y equals the original
// one's at Y lifted back (X(i, j) = s_i s_j Y(m_i, m_j)). Checked on
// listed merges and on random ones of heptagonal inequalities.
TEST(RelaxationBounds, FoldedInequalitiesKeepTheirSlack)
{
    struct Case {
        int size;
        int node[7];
        int sign[7];
        bool folds;
        int foldedSize;
    };
    const Case cases[] = {
        {3, {0, 1, 2}, {1, -1, 1}, true, 3},               // nothing merged
        {3, {0, 1, 1}, {1, 1, -1}, true, 1},               // a triangle down to X(v, v)
        {3, {0, 1, 1}, {1, 1, 1}, false, 3},               // one node twice at one sign
        {5, {0, 1, 2, 2, 3}, {1, -1, 1, -1, 1}, true, 3},  // a pentagon down to a triangle
        {5, {0, 0, 0, 1, 2}, {1, 1, -1, 1, 1}, true, 3},   // three at one node, net one
        {7, {0, 1, 1, 2, 2, 3, 4}, {1, 1, -1, 1, -1, 1, 1}, true, 3},
        {7, {0, 1, 2, 3, 3, 4, 5}, {1, 1, 1, -1, -1, 1, 1}, false, 7},
    };
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    const int n = 6;
    std::vector<double> Y(n * n);
    auto slack = [](const Hypermetric& c, const double* X, int size) { return c.value(X, size) - c.rhs(); };
    for (const Case& k : cases) {
        for (int i = 0; i < n; i++)
            for (int j = i; j < n; j++)
                Y[i * n + j] = Y[j * n + i] = i == j ? 1.0 : entry(rng);
        Hypermetric c;
        c.size = k.size;
        for (int p = 0; p < k.size; p++) {
            c.node[p] = k.node[p];
            c.sign[p] = static_cast<signed char>(k.sign[p]);
        }
        const double before = slack(c, Y.data(), n);
        c.normalise();
        ASSERT_EQ(c.fold(), k.folds) << "case of size " << k.size;
        EXPECT_EQ(c.size, k.foldedSize);
        if (k.folds) {
            EXPECT_NEAR(slack(c, Y.data(), n), before, 1e-12);
        }
    }
    // Random merges: 7 distinct nodes with random signs onto n nodes.
    const int original = 7;
    std::vector<double> X(original * original);
    int folded = 0;
    for (int round = 0; round < 2000; round++) {
        for (int i = 0; i < n; i++)
            for (int j = i; j < n; j++)
                Y[i * n + j] = Y[j * n + i] = i == j ? 1.0 : entry(rng);
        int map[original], flip[original];
        Hypermetric c, merged;
        c.size = merged.size = original;
        for (int p = 0; p < original; p++) {
            map[p] = static_cast<int>(rng() % n);
            flip[p] = rng() % 2 ? 1 : -1;
            c.node[p] = p;
            c.sign[p] = static_cast<signed char>(rng() % 2 ? 1 : -1);
            merged.node[p] = map[p];
            merged.sign[p] = static_cast<signed char>(c.sign[p] * flip[p]);
        }
        for (int p = 0; p < original; p++)
            for (int q = 0; q < original; q++)
                X[p * original + q] = flip[p] * flip[q] * Y[map[p] * n + map[q]];
        merged.normalise();
        if (!merged.fold())
            continue;
        folded++;
        ASSERT_EQ(merged.size % 2, 1);
        ASSERT_FALSE(merged.degenerate());
        EXPECT_NEAR(slack(merged, Y.data(), n), slack(c, X.data(), original), 1e-12) << "round " << round;
    }
    EXPECT_GT(folded, 0);
}

}  // namespace
