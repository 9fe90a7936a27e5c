// Times one search on one graph file, without the program's echo and report:
//   maxbip-bench colouring|semidefinite|combinatorial|cycle|exhaustive FILE
// (colouring: the solver as the program runs it, racing its engines where
// that pays; the other three force one engine) prints "count seconds
// visited evaluations engine rootbound" on one line, rootbound the cycle
// engine's root bound of the size or -1 when it made none. MAXBIP_THREADS
// sets the threads.
//   maxbip-bench size FILE
// runs the semidefinite search on the size question alone, without the
// flag phase, and prints "count seconds visited evaluations rootbound
// rootevaluations": the tree size, the root bound (before it is rounded
// down) and the evaluations its root took.
//   maxbip-bench phases FILE
// runs the solver as the program does and prints "count seconds
// sizeseconds flagseconds decisions engine speculated": where the time
// went, the size against the flag line, how many flag decisions an engine
// searched at their turn, and how many answers came instead from searches
// that other threads made ahead of it.
#include "Graph.h"
#include "GraphEdges.h"
#include "Run.h"
#include "Solver.h"
#include "engines/semidefinite/SdpEngine.h"
#include "parallel/Threads.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int sizeOnly(const Graph& loaded)
{
    CutGraph cuts = edgesOf(loaded);
    const int n = cuts.n;
    const int threads = configuredThreads();
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads));
    std::vector<int> group(n), parity(n, 0);
    for (int v = 0; v < n; v++)
        group[v] = v;
    const Query query {group.data(), parity.data(), n, 1 << 30};
    Incumbent best(n);
    best.reset(-1);
    SearchControl control;
    auto start = std::chrono::steady_clock::now();
    SdpEngine engine(cuts);
    tbb::task_arena arena(threads);
    arena.execute([&] { engine.search(query, best, control); });
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d %.6f %lld %lld %.4f %lld\n", best.value(), seconds, engine.visited(), engine.evaluations(),
        engine.rootBound(), engine.rootDecompositions());
    return 0;
}

int phases(const Graph& loaded)
{
    SolverOptions options;
    options.progress = false;
    const auto start = std::chrono::steady_clock::now();
    const SolverResult result = Solver(edgesOf(loaded), options).solve();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d %.6f %.6f %.6f %d %s %d\n", result.count, seconds, result.sizeSeconds,
        seconds - result.sizeSeconds, result.decisions, result.engine, result.speculated);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string engine = argc == 3 ? argv[1] : "";
    if (engine != "colouring" && engine != "semidefinite" && engine != "combinatorial" && engine != "cycle" &&
        engine != "exhaustive" && engine != "size" && engine != "phases") {
        std::fprintf(
            stderr, "usage: maxbip-bench colouring|semidefinite|combinatorial|cycle|exhaustive|size|phases FILE\n");
        return 2;
    }
    graph = new Graph();
    std::string error;
    if (!graph->loadFile(argv[2], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (engine == "size")
        return sizeOnly(*graph);
    if (engine == "phases")
        return phases(*graph);
    createRunState();
    long long visited = 0, evaluations = 0;
    double rootBound = -1;
    const char* used = "exhaustive";
    auto start = std::chrono::steady_clock::now();
    if (engine != "exhaustive") {
        SolverOptions options;
        options.progress = false;
        if (engine != "colouring")
            options.engine = engine == "semidefinite" ? EngineChoice::Semidefinite
                : engine == "cycle"                   ? EngineChoice::Cycle
                                                      : EngineChoice::Combinatorial;
        SolverResult result = Solver(edgesOf(*graph), options).solve();
        minEdges = result.count;
        used = result.engine;
        visited = result.visited;
        evaluations = result.evaluations;
        rootBound = result.rootBound;
    } else {
        solve();
        visited = bipartitCalls;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d %.6f %lld %lld %s %.4f\n", minEdges, seconds, visited, evaluations, used, rootBound);
    return 0;
}
