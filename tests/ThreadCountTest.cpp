#include "GraphEdges.h"
#include "Solver.h"
#include "TestSupport.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

void load(Graph& g, const std::string& text)
{
    std::string error;
    ASSERT_TRUE(g.load(text.data(), text.size(), error)) << error;
}

SolverResult solveWith(const Graph& g, EngineChoice engine, int threads)
{
    SolverOptions options;
    options.engine = engine;
    options.threads = threads;
    options.progress = false;
    return Solver(edgesOf(g), options).solve();
}

// The flag line as checkBipartite takes it.
bool keepsBipartite(const Graph& g, const std::vector<char>& flags)
{
    std::unique_ptr<bool[]> keep(new bool[flags.size() + 1]);
    for (std::size_t e = 0; e < flags.size(); e++)
        keep[e] = flags[e] != 0;
    return checkBipartite(g, keep.get());
}

int keptEdges(const std::vector<char>& flags)
{
    int kept = 0;
    for (char k : flags)
        kept += k != 0;
    return kept;
}

// Every engine on every thread count gives the report of the single-thread
// race, down to the flag line, which must be the brute force's where that
// is in reach and must always keep a bipartite subgraph. Sizes reach past
// the race threshold, so that the race itself (not only the colouring
// search that answers small graphs alone) is compared; the largest graphs
// stay sparse, where the colouring search is quick. With more threads the
// flag decisions go ahead on idle threads, guessing the answers before
// them, which must change nothing.
TEST(ThreadCounts, EveryEngineAndThreadCountGiveOneReport)
{
    const struct {
        EngineChoice engine;
        int threads;
    } configs[] = {
        {EngineChoice::Race, 2},
        {EngineChoice::Race, 8},
        {EngineChoice::Combinatorial, 1},
        {EngineChoice::Combinatorial, 2},
        {EngineChoice::Combinatorial, 8},
        {EngineChoice::Semidefinite, 1},
        {EngineChoice::Semidefinite, 2},
        {EngineChoice::Semidefinite, 8},
        {EngineChoice::Cycle, 1},
        {EngineChoice::Cycle, 2},
        {EngineChoice::Cycle, 8},
    };
    std::mt19937 rng(2024);
    const int rounds = sanitized ? 6 : 18;
    int speculated = 0;  // answers taken from decisions searched ahead
    for (int round = 0; round < rounds; round++) {
        // Sizes spread over 8..40, densities cycle through 0.1..0.9; the
        // larger graphs are kept sparser, where the searches stay short.
        const int n = 8 + round * 32 / (rounds - 1);
        double density = 0.1 + 0.8 * ((round * 5) % 9) / 8.0;
        if (n > 30)
            density = std::min(density, 0.15);
        else if (n > 24)
            density = std::min(density, 0.6);
        const double loops = round % 3 == 0 ? 0.15 : 0.0;
        const std::string text = randomGraph(rng, n, density, loops);
        Graph g;
        ASSERT_NO_FATAL_FAILURE(load(g, text));
        const int m = g.getEdgesCount();
        SCOPED_TRACE(testing::Message() << "round " << round << " n " << n << " density " << density << "\n" << text);

        const SolverResult reference = solveWith(g, EngineChoice::Race, 1);
        ASSERT_EQ(static_cast<int>(reference.flags.size()), m);
        EXPECT_EQ(keptEdges(reference.flags), reference.count);
        EXPECT_TRUE(keepsBipartite(g, reference.flags));
        if (n <= 20) {
            int best;
            std::vector<bool> expected = bruteForceBest(g, best);
            ASSERT_EQ(reference.count, best);
            ASSERT_EQ(std::vector<bool>(reference.flags.begin(), reference.flags.end()), expected);
        }
        for (const auto& config : configs) {
            // The semidefinite search takes seconds on large sparse graphs
            // (the race leaves those to the colouring search).
            if (config.engine == EngineChoice::Semidefinite && n > 32)
                continue;
            // The cycle relaxation is weak on dense graphs, where its trees
            // take tens of seconds (the race gives it sparse graphs only).
            if (config.engine == EngineChoice::Cycle && 2 * m > 8 * n)
                continue;
            SCOPED_TRACE(testing::Message() << nameOf(config.engine) << " on " << config.threads << " threads");
            const SolverResult result = solveWith(g, config.engine, config.threads);
            ASSERT_EQ(result.count, reference.count);
            ASSERT_EQ(result.flags, reference.flags);
            speculated += result.speculated;
        }
    }
    // Some answers came from decisions searched ahead of their turn on
    // another thread (FlagSpeculation), so that the comparison covers them.
    EXPECT_GT(speculated, 0);
}

// Fixtures on which one engine is hopeless and the other quick, built from
// mt19937's own output (its sequence is fixed by the standard, unlike the
// library's distributions), so that they are the same graphs everywhere.
std::string denseFixture(int n, double density, unsigned seed)
{
    std::mt19937 rng(seed);
    const auto threshold = static_cast<std::mt19937::result_type>(density * 4294967296.0);
    std::vector<std::pair<int, int>> edges;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++)
            if (rng() < threshold)
                edges.push_back({i, j});
    return matrixText(n, edges);
}

// Sparse graphs of 90 to 100 nodes, whose searches last long enough to
// move: the race's cycle search takes up the root of the opening's look,
// and on several threads a search that has branched on the calling thread
// moves to every thread and takes its root along (the forced cycle search's
// size, flag decisions). However far each got before it moved, every
// thread count and both choices give the single-thread race's report. No
// brute force reaches them: the count is the same everywhere, and the flag
// line keeps a bipartite subgraph of that many edges.
TEST(ThreadCounts, SearchesThatMoveGiveOneReport)
{
    const struct {
        int n;
        double density;
        unsigned seed;
    } fixtures[] = {{100, 0.05, 2}, {90, 0.067, 5}, {96, 0.055, 11}};
    const struct {
        EngineChoice engine;
        int threads;
    } configs[] = {{EngineChoice::Race, 3}, {EngineChoice::Cycle, 1}, {EngineChoice::Cycle, 3}};
    for (const auto& f : fixtures) {
        if (sanitized && f.seed != fixtures[0].seed)
            continue;
        Graph g;
        ASSERT_NO_FATAL_FAILURE(load(g, denseFixture(f.n, f.density, f.seed)));
        SCOPED_TRACE(testing::Message() << f.n << " nodes, density " << f.density << ", seed " << f.seed);
        const SolverResult reference = solveWith(g, EngineChoice::Race, 1);
        EXPECT_EQ(keptEdges(reference.flags), reference.count);
        EXPECT_TRUE(keepsBipartite(g, reference.flags));
        for (const auto& config : configs) {
            SCOPED_TRACE(testing::Message() << nameOf(config.engine) << " on " << config.threads << " threads");
            const SolverResult result = solveWith(g, config.engine, config.threads);
            EXPECT_EQ(result.count, reference.count);
            EXPECT_EQ(result.flags, reference.flags);
        }
    }
}

// The co-appearance network of a novel's characters (77 nodes, 254 edges):
// a dense core of main characters in a sparse shell.
std::string coAppearance()
{
    const std::vector<std::pair<int, int>> edges = {{0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8},
        {1, 9}, {1, 10}, {2, 3}, {2, 10}, {3, 10}, {10, 11}, {10, 12}, {10, 13}, {10, 14}, {10, 15}, {10, 23}, {10, 24},
        {10, 25}, {10, 26}, {10, 27}, {10, 28}, {10, 29}, {10, 31}, {10, 32}, {10, 33}, {10, 34}, {10, 35}, {10, 36},
        {10, 37}, {10, 38}, {10, 43}, {10, 44}, {10, 48}, {10, 49}, {10, 51}, {10, 55}, {10, 58}, {10, 64}, {10, 68},
        {10, 69}, {10, 70}, {10, 71}, {10, 72}, {12, 23}, {16, 17}, {16, 18}, {16, 19}, {16, 20}, {16, 21}, {16, 22},
        {16, 23}, {17, 18}, {17, 19}, {17, 20}, {17, 21}, {17, 22}, {17, 23}, {17, 26}, {17, 55}, {18, 19}, {18, 20},
        {18, 21}, {18, 22}, {18, 23}, {19, 20}, {19, 21}, {19, 22}, {19, 23}, {20, 21}, {20, 22}, {20, 23}, {21, 22},
        {21, 23}, {22, 23}, {23, 24}, {23, 25}, {23, 27}, {23, 29}, {23, 30}, {23, 31}, {24, 25}, {24, 26}, {24, 27},
        {24, 41}, {24, 42}, {24, 50}, {24, 68}, {24, 69}, {24, 70}, {25, 26}, {25, 27}, {25, 39}, {25, 40}, {25, 41},
        {25, 42}, {25, 48}, {25, 55}, {25, 68}, {25, 69}, {25, 70}, {25, 71}, {25, 75}, {26, 27}, {26, 43}, {26, 49},
        {26, 51}, {26, 54}, {26, 55}, {26, 72}, {27, 28}, {27, 29}, {27, 31}, {27, 33}, {27, 43}, {27, 48}, {27, 58},
        {27, 68}, {27, 69}, {27, 70}, {27, 71}, {27, 72}, {28, 44}, {28, 45}, {29, 34}, {29, 35}, {29, 36}, {29, 37},
        {29, 38}, {30, 31}, {34, 35}, {34, 36}, {34, 37}, {34, 38}, {35, 36}, {35, 37}, {35, 38}, {36, 37}, {36, 38},
        {37, 38}, {39, 52}, {39, 55}, {41, 42}, {41, 55}, {41, 57}, {41, 62}, {41, 68}, {41, 69}, {41, 70}, {41, 71},
        {41, 75}, {46, 47}, {46, 48}, {48, 55}, {48, 57}, {48, 58}, {48, 59}, {48, 60}, {48, 61}, {48, 62}, {48, 63},
        {48, 64}, {48, 65}, {48, 66}, {48, 68}, {48, 69}, {48, 71}, {48, 73}, {48, 74}, {48, 75}, {48, 76}, {49, 50},
        {49, 51}, {49, 54}, {49, 55}, {49, 56}, {51, 52}, {51, 53}, {51, 54}, {51, 55}, {54, 55}, {55, 56}, {55, 57},
        {55, 58}, {55, 59}, {55, 61}, {55, 62}, {55, 63}, {55, 64}, {55, 65}, {57, 58}, {57, 59}, {57, 61}, {57, 62},
        {57, 63}, {57, 64}, {57, 65}, {57, 67}, {58, 59}, {58, 60}, {58, 61}, {58, 62}, {58, 63}, {58, 64}, {58, 65},
        {58, 66}, {58, 70}, {58, 76}, {59, 60}, {59, 61}, {59, 62}, {59, 63}, {59, 64}, {59, 65}, {59, 66}, {60, 61},
        {60, 62}, {60, 63}, {60, 64}, {60, 65}, {60, 66}, {61, 62}, {61, 63}, {61, 64}, {61, 65}, {61, 66}, {62, 63},
        {62, 64}, {62, 65}, {62, 66}, {62, 76}, {63, 64}, {63, 65}, {63, 66}, {63, 76}, {64, 65}, {64, 66}, {64, 76},
        {65, 66}, {65, 76}, {66, 76}, {68, 69}, {68, 70}, {68, 71}, {68, 75}, {69, 70}, {69, 71}, {69, 75}, {70, 71},
        {70, 75}, {71, 75}, {73, 74}};
    return matrixText(77, edges);
}

// The race must end when the quick engine proves its answer, however far
// the others are from their own: a race that waited for all would run for
// a minute here (the timeout is the guard; nothing is timed). On one
// thread the engines take turns, on two each has its own.
TEST(ThreadCounts, TheQuickEngineWinsTheRace)
{
    const struct {
        const char* name;
        std::string text;
        int count;  // agreed by both engines, forced, off line
        const char* winner;
        // The colouring search's first look settles the winner by the
        // clock: in a build at full speed it ends within a fifth of that
        // look, before any other engine starts, while the sanitizers may
        // slow it past the look. Checked on one thread of such a build.
        bool byTheClock;
    } cases[] = {
        // The colouring search needs a minute, the semidefinite one half a second.
        {"44 nodes, density 0.9", denseFixture(44, 0.9, 1), 463, "semidefinite", false},
        // The colouring search and the cycle engine need seconds on its
        // core, the semidefinite search proves the size at its root.
        {"co-appearance network", coAppearance(), 169, "semidefinite", false},
        // The cycle relaxation is tight: the cycle engine proves the size at
        // its root, the colouring search needs seconds.
        {"11 x 11 torus", torus(11), 220, "cycle", false},
        // Settled in the colouring search's first look, in 2 ms; the 30-node
        // graph of density 0.5 it settles later in its head start, beside
        // a short semidefinite look whose root came within 1.17 of the cut,
        // which a faster machine could turn into a proof.
        {"18 nodes, density 0.5", denseFixture(18, 0.5, 1), 53, "combinatorial", true},
    };
    for (const auto& c : cases) {
        Graph g;
        ASSERT_NO_FATAL_FAILURE(load(g, c.text));
        for (int threads : {1, 2}) {
            SCOPED_TRACE(testing::Message() << c.name << " on " << threads << " threads");
            const SolverResult result = solveWith(g, EngineChoice::Race, threads);
            if (!c.byTheClock || (threads == 1 && !sanitized)) {
                EXPECT_STREQ(result.engine, c.winner);
            }
            EXPECT_EQ(result.count, c.count);
            EXPECT_EQ(keptEdges(result.flags), c.count);
            EXPECT_TRUE(keepsBipartite(g, result.flags));
        }
    }
}

}  // namespace

// Graphs whose size the semidefinite search proves on several threads, in
// its early look or beside the head start: where it proved it beside the
// head start, with the colouring search close to its own end, the flag
// phase's first decisions may race the two (the colouring search wins
// some races, the semidefinite search others), and the winner answers the
// rest, with the decisions ahead of their turn on its own twins. The
// graph of 44 nodes went that way on 2 to 8 threads in every run of a
// build at full speed, where the early look settles the smaller ones; the
// sanitizers, which add 9 s to it, leave it out. Whichever answers, the
// flag line is the forced colouring search's on one thread.
TEST(ThreadCounts, TheFlagPhaseRaceGivesOneLine)
{
    std::vector<std::string> cases = {denseFixture(30, 0.3, 1), denseFixture(30, 0.5, 2), denseFixture(40, 0.5, 3)};
    if (!sanitized)
        cases.push_back(denseFixture(44, 0.4, 1));
    for (const std::string& text : cases) {
        Graph g;
        ASSERT_NO_FATAL_FAILURE(load(g, text));
        const SolverResult reference = solveWith(g, EngineChoice::Combinatorial, 1);
        EXPECT_TRUE(keepsBipartite(g, reference.flags));
        for (int threads : {1, 2, 3, 8}) {
            SCOPED_TRACE(testing::Message() << text << "\non " << threads << " threads");
            const SolverResult result = solveWith(g, EngineChoice::Race, threads);
            ASSERT_EQ(result.count, reference.count);
            EXPECT_EQ(result.flags, reference.flags);
        }
    }
}
