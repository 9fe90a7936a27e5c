#include "core/Reduction.h"
#include "Oracle.h"
#include "TestSupport.h"
#include "core/CutGraph.h"
#include "engines/cycle/CycleEngine.h"
#include "engines/cycle/SignedGraph.h"

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

namespace {

// Graphs that show each rule: what is left of them with every node free,
// without merges and with them, and without merges under the degree-3 rule.
TEST(Reduction, RulesOnFixtures)
{
    using E = std::vector<CutGraph::Edge>;
    const struct {
        const char* name;
        int n;
        E edges;
        int leftKeeping, leftMerging, leftCubic;
    } cases[] = {
        // Series eliminations take the whole cycle, and its constant is 4.
        {"five-cycle", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}}, 0, 0, 0},
        // Leaves, a node of no edge and a self-loop.
        {"tree", 6, {{0, 1}, {0, 2}, {2, 3}, {2, 4}, {4, 4}}, 0, 0, 0},
        // Degree 3 everywhere, adjacent, no edge outweighing the others:
        // node 0 goes into the triangle of the others.
        {"K4", 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}, 4, 4, 0},
        // The prism: each node of degree 3 takes its neighbours' triangle.
        {"prism", 6, {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {0, 3}, {1, 4}, {2, 5}}, 6, 6, 0},
        // The four nodes of one side are twins; merged, the other side's
        // nodes are leaves.
        {"K3,4", 7, {{0, 3}, {0, 4}, {0, 5}, {0, 6}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}, 7,
            0, 0},
        // Nodes 5 and 6 are opposite twins over a K5's nodes 0, 1, 2.
        {"opposite twins", 7,
            {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}, {0, 5}, {1, 5}, {2, 5},
                {0, 6, -1}, {1, 6, -1}, {2, 6, -1}},
            7, 6, 0},
        // Node 4's edge to node 0 outweighs its others: it goes across from
        // 0, which cancels 0's other edges, and the triangle left goes too.
        {"dominating edge", 5, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {0, 4, 4}, {1, 4}, {2, 4}, {3, 4}}, 5,
            0, 5},
    };
    Reduction reduction;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CutGraph g(c.n, c.edges);
        std::vector<int> group(c.n), parity(c.n, 0);
        for (int v = 0; v < c.n; v++)
            group[v] = v;
        for (bool merge : {false, true}) {
            EXPECT_EQ(reductionFault(g, group.data(), parity.data(), c.n, merge, reduction), nullptr);
            EXPECT_EQ(reduction.nodes(), merge ? c.leftMerging : c.leftKeeping) << "merge " << merge;
        }
        EXPECT_EQ(reductionFault(g, group.data(), parity.data(), c.n, false, reduction, true), nullptr);
        EXPECT_EQ(reduction.nodes(), c.leftCubic) << "cubic";
    }
}

// Random graphs of chains, pendant trees, twins, self-loops and nodes of no
// edge, of unit and of signed weights, with every node free and under random
// groups: each reduction is exact, with merges and without. Then graphs of
// nodes joined to three earlier ones, leaves, self-loops and nodes of no
// edge, reduced with the degree-3 rule too: exact at its doubled scale.
TEST(Reduction, ExactOnGraphsBuiltForIt)
{
    Reduction reduction;
    for (bool cubic : {false, true}) {
        std::mt19937 rng(cubic ? 1729 : 9001);
        int reduced = 0, total = 0, doubled = 0;
        const int rounds = sanitized ? 60 : 300;
        for (int round = 0; round < rounds; round++) {
            const int n = 4 + round % 10;
            const CutGraph g = reducibleGraph(rng, n, round % 2 == 1, 3 + round % 5, cubic ? 0.7 : 0.6, cubic);
            std::vector<int> group, parity;
            const int groups = randomGroups(rng, n, round % 3 == 2, group, parity);
            for (bool merge : {false, true}) {
                SCOPED_TRACE(testing::Message() << "cubic " << cubic << " round " << round << " merge " << merge);
                const char* fault = reductionFault(g, group.data(), parity.data(), groups, merge, reduction, cubic);
                ASSERT_EQ(fault, nullptr) << fault;
                reduced += groups - reduction.nodes();
                total += groups;
                doubled += reduction.scale() == 2;
            }
        }
        // The graphs were made to be reduced: most of their nodes go, and
        // a third of the reductions with the degree-3 rule double or more.
        EXPECT_GT(2 * reduced, total) << "cubic " << cubic;
        if (cubic) {
            EXPECT_GT(3 * doubled, 2 * rounds);
        }
    }
}

// Odd-cycle inequalities over random closed walks of graph nodes (any
// pairs, edges or not), valid for every cut, mapped onto pairs of the
// reduced problem's nodes for a query: at each cut of the reduced problem
// the mapped row has the value, less its right-hand side, that the
// original has at some colouring under the query that the cut stands for
// (its eliminated nodes at some sides). So it holds, and it is no weaker
// than the original at some such colouring.
TEST(Reduction, MappedRowsAreTheOriginalAtSomeColouring)
{
    std::mt19937 rng(2718);
    for (int round = 0; round < (sanitized ? 40 : 200); round++) {
        const int n = 7 + round % 7;
        const CutGraph g = reducibleGraph(rng, n, round % 2 == 1, 5 + round % 3, 0.85);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 3 == 0, group, parity);
        const Query query {group.data(), parity.data(), groups, INT_MAX};
        SignedGraph problem;
        problem.build(g, query, round % 4 != 0, round % 3 == 1);
        const std::vector<int>& nodeOf = problem.reduction.nodeOf();
        const std::vector<int>& parityOf = problem.reduction.parityOf();
        for (int row = 0; row < 20; row++) {
            // A walk of 3 to 7 nodes; the odd set is a random odd subset.
            const int length = 3 + static_cast<int>(rng() % 5);
            std::vector<int> walk(length);
            for (int& v : walk)
                v = static_cast<int>(rng() % n);
            std::vector<SignedGraph::PairTerm> terms;
            int odd = 0;
            for (int k = 0; k < length; k++) {
                const bool in = k == length - 1 ? odd % 2 == 0 : (rng() & 1) != 0;
                odd += in;
                terms.push_back({walk[k], walk[(k + 1) % length], in ? 1 : -1});
            }
            const std::vector<SignedGraph::PairTerm> original = terms;
            int rhs = odd - 1;
            problem.mapRow(query, terms, rhs);
            SCOPED_TRACE(testing::Message() << "round " << round << " row " << row);
            // By reduced cut: the original's values, less odd - 1, at the
            // colourings of the groups that keep the merges.
            std::vector<std::vector<int>> values(1UL << problem.nodes);
            for (unsigned long mask = 0; mask < (1UL << groups); mask++) {
                unsigned long cut = 0;
                bool keeps = true;
                for (int a = 0; a < groups; a++) {
                    const int r = nodeOf[a], side = static_cast<int>((mask >> a) & 1);
                    if (r >= 0 && problem.groupOf[r] == a)
                        cut |= static_cast<unsigned long>(side) << r;
                }
                for (int a = 0; a < groups; a++)
                    if (nodeOf[a] >= 0)
                        keeps = keeps && (((mask >> a) ^ (cut >> nodeOf[a])) & 1) == static_cast<unsigned>(parityOf[a]);
                if (!keeps)
                    continue;
                int value = 1 - odd;
                for (const SignedGraph::PairTerm& t : original) {
                    const unsigned long su = ((mask >> group[t.a]) & 1) ^ parity[t.a];
                    const unsigned long sv = ((mask >> group[t.b]) & 1) ^ parity[t.b];
                    value += t.coefficient * static_cast<int>(su != sv);
                }
                values[cut].push_back(value);
            }
            for (unsigned long cut = 0; cut < (1UL << problem.nodes); cut++) {
                int value = -rhs;
                for (const SignedGraph::PairTerm& t : terms) {
                    ASSERT_TRUE(t.a < t.b && t.b < problem.nodes);
                    value += t.coefficient * static_cast<int>(((cut >> t.a) ^ (cut >> t.b)) & 1);
                }
                ASSERT_LE(value, 0);
                ASSERT_NE(std::find(values[cut].begin(), values[cut].end(), value), values[cut].end()) << "cut " << cut;
            }
        }
    }
}

// The searches on those graphs and on those made for the degree-3 rule.
// The cycle search, asked under random
// groups, ends at the brute force's largest cut with a colouring of that
// value. Forced on the whole graph (no blocks), the cycle and the
// semidefinite engine each report the brute force's size and flag line:
// the size with every node free, then the flag phase's questions under the
// groups its decisions make, each on its own reduced problem, starting
// from the roots before it mapped onto it. Every third graph has a core
// large enough that the semidefinite search bounds what the reductions
// leave of it rather than trying every colouring.
TEST(Reduction, SearchesKeepTheirAnswers)
{
    std::mt19937 rng(31337);
    int cubic = 0;  // searches whose problems took the degree-3 rule
    for (int round = 0; round < (sanitized ? 32 : 120); round++) {
        const bool large = round % 3 == 2;
        const int n = large ? 15 + round % 4 : 5 + round % 9;
        const bool weighted = round % 2 == 1;
        // Half the graphs made for the degree-3 rule.
        CutGraph g = reducibleGraph(rng, n, weighted, large ? 12 + round % 3 : 3 + round % 4, 0.6, round % 4 >= 2);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 4 >= 2, group, parity);
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Under groups the largest cut may be negative: only a colouring
        // of that value is taken.
        const int expected = bruteForceCut(g, group.data(), parity.data(), groups);
        CycleEngine engine(g);
        cubic += engine.cubic();
        Incumbent best(n);
        best.reset(expected - 1);
        const Query query {group.data(), parity.data(), groups, INT_MAX};
        ASSERT_EQ(ask(engine, query, best, 1 + round % 3), Outcome::Proved);
        ASSERT_TRUE(best.found());
        EXPECT_EQ(best.value(), expected);
        std::vector<int> groupSide(groups, -1);
        for (int v = 0; v < n; v++) {
            const int s = best.side()[v] ^ parity[v];
            ASSERT_TRUE(groupSide[group[v]] < 0 || groupSide[group[v]] == s) << "node " << v << " left its group";
            groupSide[group[v]] = s;
        }
        EXPECT_EQ(groupCutValue(g, group.data(), parity.data(), groupSide), expected);
        if (weighted)
            continue;
        std::vector<char> flags;
        const int size = bruteForceFlags(g, flags);
        for (EngineChoice choice : {EngineChoice::Cycle, EngineChoice::Semidefinite}) {
            SCOPED_TRACE(nameOf(choice));
            SolverOptions options;
            options.engine = choice;
            options.reduce = false;
            options.progress = false;
            options.threads = 1 + round % 3;
            const SolverResult result = Solver(g, options).solve();
            EXPECT_EQ(result.count, size);
            EXPECT_EQ(result.flags, flags);
        }
    }
    EXPECT_GT(cubic, 10);
}

// A graph whose nodes' weights all sum to even numbers: the edges of
// random cycles through distinct nodes, each pair's weights added up (a
// pair whose sum is 0 left out); with odd set, one more edge of weight 1,
// which leaves two nodes odd.
CutGraph evenGraph(std::mt19937& rng, int n, bool weighted, bool odd)
{
    std::vector<int> weight(n * n, 0);
    for (int c = 0; c < 2 + static_cast<int>(rng() % 3); c++) {
        std::vector<int> order(n);
        for (int v = 0; v < n; v++)
            order[v] = v;
        std::shuffle(order.begin(), order.end(), rng);
        const int length = 3 + static_cast<int>(rng() % (n - 2));
        const int w = weighted ? static_cast<int>(rng() % 7) - 3 : 1;
        for (int k = 0; k < length; k++) {
            const int u = std::min(order[k], order[(k + 1) % length]), v = std::max(order[k], order[(k + 1) % length]);
            // Unit graphs keep each pair once: their symmetric difference
            // is as even as the cycles.
            weight[u * n + v] = weighted ? weight[u * n + v] + w : weight[u * n + v] ^ 1;
        }
    }
    if (odd)
        weight[0 * n + 1] = weighted ? weight[0 * n + 1] + 1 : weight[0 * n + 1] ^ 1;
    std::vector<CutGraph::Edge> edges;
    for (int u = 0; u < n; u++)
        for (int v = u + 1; v < n; v++)
            if (weight[u * n + v] != 0)
                edges.push_back({u, v, weight[u * n + v]});
    return CutGraph(n, edges);
}

// The parity that a problem claims for every colouring's value (in the
// graph's units, also where the degree-3 rule doubled them) holds for each
// of them, and a problem that claims none has colourings of both
// parities. The cycle search, which prunes by that parity, reaches the
// brute force's largest cut from an incumbent one below it and two below
// it, the second a value of the other parity.
TEST(Reduction, ValueParityOfEveryColouring)
{
    std::mt19937 rng(4242);
    for (int round = 0; round < (sanitized ? 24 : 120); round++) {
        const int n = 5 + round % 8;
        const bool weighted = round % 2 == 1;
        const CutGraph g = evenGraph(rng, n, weighted, round % 3 == 2);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 3 == 0, group, parity);
        const Query query {group.data(), parity.data(), groups, INT_MAX};
        SignedGraph problem;
        problem.build(g, query, round % 4 != 0, round % 5 < 2);
        SCOPED_TRACE(testing::Message() << "round " << round);
        const int claimed = problem.valueParity();
        bool seen[2] = {false, false};
        for (unsigned long cut = 0; cut < (1UL << problem.nodes); cut++) {
            int value = problem.constant;
            for (const SignedGraph::Edge& e : problem.edges)
                value += e.weight * static_cast<int>(((cut >> e.a) ^ (cut >> e.b)) & 1);
            // In the graph's units, which the parity is of.
            ASSERT_EQ(value % problem.scale, 0);
            value /= problem.scale;
            seen[value & 1] = true;
            if (claimed >= 0) {
                ASSERT_EQ(value & 1, claimed) << "cut " << cut;
            }
        }
        if (claimed < 0) {
            EXPECT_TRUE(seen[0] && seen[1]);
        }
        const int expected = bruteForceCut(g, group.data(), parity.data(), groups);
        for (int below : {1, 2}) {
            CycleEngine engine(g);
            Incumbent best(n);
            best.reset(expected - below);
            ASSERT_EQ(ask(engine, query, best, 1 + round % 2), Outcome::Proved);
            EXPECT_EQ(best.value(), expected) << below << " below";
        }
    }
}

}  // namespace
