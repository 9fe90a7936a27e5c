// Times one search on one graph file, without the program's echo and report:
//   maxbip-bench colouring|exhaustive FILE
// prints "count seconds visited" on one line.
#include "CutSearch.h"
#include "Graph.h"
#include "Run.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "colouring") != 0 && std::strcmp(argv[1], "exhaustive") != 0)) {
        std::fprintf(stderr, "usage: maxbip-bench colouring|exhaustive FILE\n");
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
    auto start = std::chrono::steady_clock::now();
    if (argv[1][0] == 'c') {
        CutSearch search(*graph);
        minEdges = search.run(bestSolution);
        visited = search.visited();
        evaluations = search.evaluations();
    } else {
        solve();
        visited = bipartitCalls;
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d %.6f %lld %lld\n", minEdges, seconds, visited, evaluations);
    return 0;
}
