// Times one search on one graph file, without the program's echo and report:
//   maxbip-bench colouring|semidefinite|combinatorial|cycle|exhaustive FILE
// (colouring: the solver as the program runs it, racing its engines where
// that pays; the other three force one engine) prints "count seconds
// visited evaluations engine rootbound" on one line, rootbound the cycle
// engine's root bound of the size or -1 when it made none. MAXBIP_THREADS
// sets the threads.
#include "Graph.h"
#include "Run.h"
#include "Solver.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const std::string engine = argc == 3 ? argv[1] : "";
    if (engine != "colouring" && engine != "semidefinite" && engine != "combinatorial" && engine != "cycle"
        && engine != "exhaustive") {
        std::fprintf(stderr, "usage: maxbip-bench colouring|semidefinite|combinatorial|cycle|exhaustive FILE\n");
        return 2;
    }
    graph = new Graph();
    std::string error;
    if (!graph->loadFile(argv[2], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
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
                             : engine == "cycle"      ? EngineChoice::Cycle
                                                      : EngineChoice::Combinatorial;
        SolverResult result = Solver(*graph, options).solve();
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
