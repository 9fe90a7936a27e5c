#include "Solver.h"
#include "GraphEdges.h"
#include "TestSupport.h"

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

class SolverAnswers : public RunStateTest {};

// The exhaustive search is the reference: on thousands of small random
// graphs the solver must report exactly what it reports. Dense
// graphs with many edges are out of the exhaustive search's reach, so those
// are left to the brute-force comparison below.
TEST_F(SolverAnswers, MatchesTheExhaustiveSearch)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> nodes(2, 9);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int compared = 0;
    for (int round = 0; compared < 3000 && round < 20000; round++) {
        int n = nodes(rng);
        double density = unit(rng);
        double loops = round % 3 == 0 ? 0.0 : unit(rng) * 0.4;
        std::string text = randomGraph(rng, n, density, loops);
        useGraph(text);
        if (graph->getEdgesCount() > 18)
            continue;
        compared++;
        solve();
        std::vector<bool> reference(bestSolution, bestSolution + graph->getEdgesCount());
        int referenceCount = minEdges;

        SolverResult result = Solver(edgesOf(*graph)).solve();
        ASSERT_EQ(result.count, referenceCount) << text;
        for (int k = 0; k < graph->getEdgesCount(); k++)
            ASSERT_EQ(result.flags[k] != 0, reference[k]) << text << "edge " << k + 1;
    }
    EXPECT_EQ(compared, 3000);
}

TEST_F(SolverAnswers, MatchesBruteForceOnLargerGraphs)
{
    std::mt19937 rng(77);
    for (int round = 0; round < 66; round++) {
        int n = 10 + round % 11;  // up to 20 nodes
        double density = 0.1 + 0.8 * (round % 7) / 6.0;
        std::string text = randomGraph(rng, n, density, round % 4 == 0 ? 0.1 : 0.0);
        useGraph(text);
        int best;
        std::vector<bool> expected = bruteForceBest(*graph, best);
        solveExactly();
        ASSERT_EQ(minEdges, best) << text;
        EXPECT_TRUE(checkBipartite(*graph, bestSolution)) << text;
        for (int k = 0; k < graph->getEdgesCount(); k++)
            ASSERT_EQ(bestSolution[k], expected[k]) << text << "edge " << k + 1;
    }
}

// The eigenvalue bound, kept on from few uncoloured nodes, must not change
// the answer either; nor must the semidefinite search that replaces the
// colouring search on large dense graphs, forced on here for small ones.
// The semidefinite search enumerates what its reduction leaves of a
// sparse graph once that is small: only most of its
// graphs are bounded.
TEST_F(SolverAnswers, RelaxationBoundsKeepTheAnswer)
{
    std::mt19937 rng(99);
    int semidefiniteRounds = 0, bounded = 0;
    for (int round = 0; round < 48; round++) {
        bool semidefinite = round % 2 == 1;
        int n = semidefinite ? 12 + round % 9 : 16 + round % 4;
        std::string text =
            randomGraph(rng, n, (semidefinite ? 0.3 : 0.4) + 0.1 * (round % 6), round % 3 == 0 ? 0.2 : 0.0);
        useGraph(text);
        int best;
        std::vector<bool> expected = bruteForceBest(*graph, best);
        SolverOptions options;
        options.engine = semidefinite ? EngineChoice::Semidefinite : EngineChoice::Combinatorial;
        if (!semidefinite)
            options.spectralFrom = 3;
        SolverResult result = Solver(edgesOf(*graph), options).solve();
        ASSERT_EQ(result.count, best) << text;
        if (!semidefinite) {
            EXPECT_GT(result.evaluations, 0) << text;
        } else {
            semidefiniteRounds++;
            bounded += result.evaluations > 0;
        }
        for (int k = 0; k < graph->getEdgesCount(); k++)
            ASSERT_EQ(result.flags[k] != 0, expected[k]) << text << "edge " << k + 1;
    }
    EXPECT_GE(4 * bounded, 3 * semidefiniteRounds);
}

std::vector<std::pair<int, int>> complete(int n)
{
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            edges.push_back({i, j});
    return edges;
}

// Graphs whose largest bipartite subgraph is known.
TEST_F(SolverAnswers, PublishedOptima)
{
    std::vector<std::pair<int, int>> petersen = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 5}, {1, 6}, {2, 7}, {3, 8},
        {4, 9}, {5, 7}, {7, 9}, {9, 6}, {6, 8}, {8, 5}};
    std::vector<std::pair<int, int>> grid;  // 5x6 grid: bipartite
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 6; c++) {
            if (c + 1 < 6)
                grid.push_back({r * 6 + c, r * 6 + c + 1});
            if (r + 1 < 5)
                grid.push_back({r * 6 + c, (r + 1) * 6 + c});
        }
    std::vector<std::pair<int, int>> kbip;  // K(7,9)
    for (int i = 0; i < 7; i++)
        for (int j = 7; j < 16; j++)
            kbip.push_back({i, j});
    const struct {
        const char* name;
        std::string text;
        int count;
    } cases[] = {
        {"Petersen", matrixText(10, petersen), 12},
        {"K2", matrixText(2, complete(2)), 1},
        {"K7", matrixText(7, complete(7)), 12},
        {"K12", matrixText(12, complete(12)), 36},
        {"K25", matrixText(25, complete(25)), 156},
        {"5x6 grid", matrixText(30, grid), static_cast<int>(grid.size())},
        {"K(7,9)", matrixText(16, kbip), 63},
    };
    for (const auto& c : cases) {
        useGraph(c.text);
        solveExactly();
        EXPECT_EQ(minEdges, c.count) << c.name;
        EXPECT_TRUE(checkBipartite(*graph, bestSolution)) << c.name;
        // The semidefinite search on the same graphs, flags included.
        SolverOptions options;
        options.engine = EngineChoice::Semidefinite;
        SolverResult result = Solver(edgesOf(*graph), options).solve();
        EXPECT_EQ(result.count, c.count) << c.name;
        for (int k = 0; k < graph->getEdgesCount(); k++)
            ASSERT_EQ(result.flags[k] != 0, bestSolution[k]) << c.name << " edge " << k + 1;
    }
}

}  // namespace

namespace {

// Complete graphs on a and b nodes, joined by one edge, with a path of
// three edges hung on the second: blocks of known largest cuts.
std::string twoCliques(int a, int b)
{
    std::vector<std::pair<int, int>> edges;
    for (int base : {0, a})
        for (int i = 0; i < (base ? b : a); i++)
            for (int j = i + 1; j < (base ? b : a); j++)
                edges.push_back({base + i, base + j});
    edges.push_back({0, a});
    for (int k = 0; k < 3; k++)
        edges.push_back({a + b - 1 + k, a + b + k});
    return matrixText(a + b + 3, edges);
}

class TimeLimit : public RunStateTest {};

// A search cut short by its limit still answers with a bipartite subgraph,
// its true size, and a bound no lower than the largest cut (a clique of k
// nodes cuts k*k/4 edges, rounded down); one that ends in time is unchanged.
TEST_F(TimeLimit, ShortRunsGiveASubgraphAndATrueBound)
{
    const struct {
        int a, b;      // cliques; 0: a dense random graph of 100 nodes, minutes of work
        double limit;  // seconds; those from 0.001 to 0.3 are far too short
    } cases[] = {{70, 1, 0.01}, {44, 40, 0.001}, {44, 40, 0.01}, {0, 0, 0.3}, {5, 6, 600}, {7, 3, 0}};
    std::mt19937 rng(3);
    for (const auto& c : cases) {
        useGraph(c.a ? twoCliques(c.a, c.b) : randomGraph(rng, 100, 0.5, 0.02));
        // Unknown for the random graph: the true bound then is its own.
        const long long largest = c.a ? c.a * c.a / 4 + c.b * c.b / 4 + 1 + 3 : 0;
        SolverOptions options;
        options.progress = false;
        options.timeLimit = c.limit;
        const SolverResult result = Solver(edgesOf(*graph), options).solve();
        std::vector<char> keep(result.flags.begin(), result.flags.end());
        std::unique_ptr<bool[]> kept(new bool[keep.size() + 1]);
        int count = 0;
        for (std::size_t e = 0; e < keep.size(); e++)
            count += kept[e] = keep[e] != 0;
        SCOPED_TRACE(std::to_string(c.a) + "+" + std::to_string(c.b) + " in " + std::to_string(c.limit) + " s");
        EXPECT_TRUE(checkBipartite(*graph, kept.get()));
        EXPECT_EQ(result.count, count);
        if (c.a) {
            EXPECT_LE(count, largest);
        }
        EXPECT_GE(result.bound, std::max<long long>(largest, count));
        EXPECT_LE(result.bound, graph->getEdgesCount());
        if (result.optimal && c.a) {
            EXPECT_EQ(count, largest);
            EXPECT_EQ(result.bound, count);
        }
        if (c.limit == 0 || c.limit >= 600) {
            EXPECT_TRUE(result.optimal);
        } else {
            EXPECT_FALSE(result.optimal);  // minutes of work without a limit
        }
    }
}

// An interrupt from another thread (the Python module's Ctrl-C) ends the
// solve as the time limit does: with a bipartite subgraph found by then and
// no claim that it is the largest. Each graph takes minutes to solve; one
// interrupt comes before the solve starts, the others during the race of a
// dense graph and the cycle engine's search of a sparse one.
TEST_F(TimeLimit, AnInterruptEndsTheSolveAsTheLimitDoes)
{
    const struct {
        int nodes;
        double density;
        int delayMs;
    } cases[] = {{100, 0.5, 0}, {100, 0.5, 300}, {300, 6.0 / 299, 300}};
    std::mt19937 rng(31);
    for (const auto& c : cases) {
        useGraph(randomGraph(rng, c.nodes, c.density, 0.0));
        Interrupt interrupt;
        if (c.delayMs == 0)
            interrupt.stop();
        SolverOptions options;
        options.interrupt = &interrupt;
        options.progress = false;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(c.delayMs));
            interrupt.stop();
        });
        const SolverResult result = Solver(edgesOf(*graph), options).solve();
        stopper.join();
        EXPECT_FALSE(result.optimal) << c.nodes << " nodes";
        EXPECT_GE(result.bound, result.count) << c.nodes << " nodes";
        int kept = 0;
        for (int k = 0; k < graph->getEdgesCount(); k++) {
            bestSolution[k] = result.flags[k] != 0;
            kept += bestSolution[k];
        }
        EXPECT_EQ(kept, result.count) << c.nodes << " nodes";
        EXPECT_TRUE(checkBipartite(*graph, bestSolution)) << c.nodes << " nodes";
    }
}

}  // namespace
