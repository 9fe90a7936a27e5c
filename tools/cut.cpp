// maxbip-cut: a maximum cut of a graph with integer edge weights.
//
//   maxbip-cut [--from rudy|dimacs|edges] [--one-based|--zero-based] FILE
//
// Reads FILE (rudy unless told otherwise; standard input for "-") and
// writes two lines to standard output: the largest total weight of the
// edges between two classes, then the classes, one character a node, 0 or
// 1, node 1 always 0. Of all largest cuts the line is the least string, so
// it is the same for every thread count. Bad input gets one error line on
// standard error, naming the line, and exit status 1; an edge named twice
// has its weights added up, with a note there, and the run goes on.
// MAXBIP_TIME_LIMIT=S ends the search after S seconds with the best cut
// found, a line on standard error and status 2.
#include "EdgeLists.h"

#include "Solver.h"
#include "core/Environment.h"
#include "parallel/Progress.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char* const usage = "usage: maxbip-cut [--from rudy|dimacs|edges] [--one-based|--zero-based] FILE\n";

// The side line takes a byte a node, and every engine an int per node.
const long long maxNodes = 1 << 24;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "maxbip-cut: %s\n", message.c_str());
    std::exit(1);
}

[[noreturn]] void failAt(long line, const std::string& message)
{
    fail("line " + std::to_string(line) + ": " + message);
}

void noteAt(long line, const std::string& message)
{
    std::fprintf(stderr, "maxbip-cut: line %ld: %s\n", line, message.c_str());
}

// The graph as the solver takes it: self-loops refused, an edge named twice
// merged into one of the summed weight, edges of weight 0 left out (they
// change no cut). The absolute weights must add up to an int, so that no
// cut value or bound the engines add up can overflow. Nodes are named as
// the file numbers them, from base.
CutGraph weightedGraph(const edgelists::EdgeList& read, long long base)
{
    std::vector<CutGraph::Edge> edges;
    std::unordered_map<long long, int> seen;  // u * nodes + v to its index in edges
    std::vector<long> firstLine;              // by index in edges: where it was first named
    long long absolute = 0;
    for (const edgelists::Edge& e : read.edges) {
        if (e.u == e.v)
            failAt(e.line, "self-loop at node " + std::to_string(e.u + base) + ": no cut contains it");
        absolute += e.weight < 0 ? -static_cast<long long>(e.weight) : e.weight;
        if (absolute > INT_MAX)
            failAt(e.line, "the absolute weights add up to more than " + std::to_string(INT_MAX));
        const int u = std::min(e.u, e.v), v = std::max(e.u, e.v);
        auto [at, fresh] = seen.emplace(static_cast<long long>(u) * read.nodes + v, static_cast<int>(edges.size()));
        if (fresh) {
            edges.push_back({u, v, e.weight});
            firstLine.push_back(e.line);
            continue;
        }
        CutGraph::Edge& kept = edges[at->second];
        kept.weight += e.weight;
        noteAt(e.line,
            "edge " + std::to_string(u + base) + " " + std::to_string(v + base) + " repeats line " +
                std::to_string(firstLine[at->second]) + ": weights added up to " + std::to_string(kept.weight));
    }
    std::vector<CutGraph::Edge> nonzero;
    nonzero.reserve(edges.size());
    for (const CutGraph::Edge& e : edges)
        if (e.weight != 0)
            nonzero.push_back(e);
    return CutGraph(static_cast<int>(read.nodes), std::move(nonzero));
}

void outOfMemory()
{
    std::fputs("maxbip-cut: out of memory\n", stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv)
{
    std::set_new_handler(outOfMemory);
    Progress::endOnSignals();
    edgelists::Arguments arguments;
    arguments.from = "rudy";
    if (const int status = edgelists::readArguments(argc, argv, usage, arguments); status >= 0)
        return status;
    const std::string& from = arguments.from;
    const long long base = arguments.base;
    const char* path = arguments.path;
    edgelists::Format format;
    if (!path || !edgelists::formatNamed(from, format)) {
        std::fputs(usage, stderr);
        return 1;
    }
    edgelists::Rules rules {maxNodes};
    rules.weighted = true;
    rules.base = base;
    const edgelists::EdgeList read = edgelists::readOrExit("maxbip-cut", path, format, rules);

    SolverOptions options;
    options.sides = true;
    options.timeLimit = environment::seconds("MAXBIP_TIME_LIMIT", 0);
    const SolverResult result =
        Solver(weightedGraph(read, format == edgelists::Format::Edges ? base : 1), options).solve();
    std::string line(result.side.size(), '0');
    for (std::size_t v = 0; v < line.size(); v++)
        line[v] = result.side[v] ? '1' : '0';
    std::printf("%d\n%s\n", result.count, line.c_str());
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        fail(std::string("cannot write the output: ") + std::strerror(errno));
    if (!result.optimal) {
        // After the output, so that it stays whole for whoever reads it.
        if (result.bound > result.count)
            std::fprintf(stderr, "maxbip-cut: time limit reached: the cut is not proved largest (upper bound %lld)\n",
                result.bound);
        else
            std::fprintf(stderr,
                "maxbip-cut: time limit reached: the cut is largest, but its line is not proved "
                "the least\n");
        return 2;
    }
    return 0;
}
