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
// without merges and with them.
TEST(Reduction, RulesOnFixtures)
{
    using E = std::vector<CutGraph::Edge>;
    const struct {
        const char* name;
        int n;
        E edges;
        int leftKeeping, leftMerging;
    } cases[] = {
        // Series eliminations take the whole cycle, and its constant is 4.
        {"five-cycle", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {0, 4}}, 0, 0},
        // Leaves, a node of no edge and a self-loop.
        {"tree", 6, {{0, 1}, {0, 2}, {2, 3}, {2, 4}, {4, 4}}, 0, 0},
        // Degree 3 everywhere, adjacent, no edge outweighing the others.
        {"K4", 4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}, 4, 4},
        // The four nodes of one side are twins; merged, the other side's
        // nodes are leaves.
        {"K3,4", 7, {{0, 3}, {0, 4}, {0, 5}, {0, 6}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {2, 3}, {2, 4}, {2, 5}, {2, 6}}, 7,
            0},
        // Nodes 5 and 6 are opposite twins over a K5's nodes 0, 1, 2.
        {"opposite twins", 7,
            {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}, {0, 5}, {1, 5}, {2, 5},
                {0, 6, -1}, {1, 6, -1}, {2, 6, -1}},
            7, 6},
        // Node 4's edge to node 0 outweighs its others: it goes across from
        // 0, which cancels 0's other edges, and the triangle left goes too.
        {"dominating edge", 5, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {0, 4, 4}, {1, 4}, {2, 4}, {3, 4}}, 5,
            0},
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
    }
}

// Random graphs of chains, pendant trees, twins, self-loops and nodes of no
// edge, of unit and of signed weights, with every node free and under random
// groups: each reduction is exact, with merges and without.
TEST(Reduction, ExactOnGraphsBuiltForIt)
{
    std::mt19937 rng(9001);
    Reduction reduction;
    int reduced = 0, total = 0;
    for (int round = 0; round < (sanitized ? 60 : 300); round++) {
        const int n = 4 + round % 10;
        const CutGraph g = reducibleGraph(rng, n, round % 2 == 1, 3 + round % 5, 0.6);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 3 == 2, group, parity);
        for (bool merge : {false, true}) {
            SCOPED_TRACE(testing::Message() << "round " << round << " merge " << merge);
            const char* fault = reductionFault(g, group.data(), parity.data(), groups, merge, reduction);
            ASSERT_EQ(fault, nullptr) << fault;
            reduced += groups - reduction.nodes();
            total += groups;
        }
    }
    // The graphs were made to be reduced: most of their nodes go.
    EXPECT_GT(2 * reduced, total);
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
        problem.build(g, query, round % 4 != 0);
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

// The searches on those graphs. The cycle search, asked under random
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
    for (int round = 0; round < (sanitized ? 16 : 60); round++) {
        const bool large = round % 3 == 2;
        const int n = large ? 15 + round % 4 : 5 + round % 9;
        const bool weighted = round % 2 == 1;
        CutGraph g = reducibleGraph(rng, n, weighted, large ? 12 + round % 3 : 3 + round % 4, 0.6);
        std::vector<int> group, parity;
        const int groups = randomGroups(rng, n, round % 4 >= 2, group, parity);
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Under groups the largest cut may be negative: only a colouring
        // of that value is taken.
        const int expected = bruteForceCut(g, group.data(), parity.data(), groups);
        CycleEngine engine(g);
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
}

}  // namespace
