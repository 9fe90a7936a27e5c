// Times one search on one graph file, without the program's echo and report:
//   maxbip-bench colouring|semidefinite|combinatorial|exhaustive FILE
// (colouring: the engine as the program runs it; the other two force the
// bound) prints "count seconds visited evaluations engine" on one line.
#include "CutSearch.h"
#include "Graph.h"
#include "Run.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const std::string engine = argc == 3 ? argv[1] : "";
    if (engine != "colouring" && engine != "semidefinite" && engine != "combinatorial" && engine != "exhaustive") {
        std::fprintf(stderr, "usage: maxbip-bench colouring|semidefinite|combinatorial|exhaustive FILE\n");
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
    const char* used = "exhaustive";
    auto start = std::chrono::steady_clock::now();
    if (engine != "exhaustive") {
        CutSearch search(*graph);
        if (engine != "colouring")
            search.setSemidefinite(engine == "semidefinite");
        used = search.semidefinite() ? "semidefinite" : "combinatorial";
        minEdges = search.run(bestSolution);
        visited = search.visited();
        evaluations = search.evaluations();
    } else {
        solve();
        visited = bipartitCalls;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d %.6f %lld %lld %s\n", minEdges, seconds, visited, evaluations, used);
    return 0;
}
