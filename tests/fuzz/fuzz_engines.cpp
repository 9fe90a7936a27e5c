// Differential fuzz target for the solvers: the bytes become a graph of up
// to 14 nodes (self-loops too) and a few parity constraints. Every engine,
// forced alone on one and on several threads, must give the brute force's
// size and flag line for the graph, and the brute force's largest cut under
// the constraints when asked directly; the constraints' contracted problem,
// reduced with merges and without, with the degree-3 rule and without, must
// keep the brute force's largest cut and lift each of its cuts at its
// value. A bound that rounds the wrong way after a floating-point slip
// shows up here as a wrong size.
#include "Graph.h"
#include "GraphEdges.h"
#include "Oracle.h"
#include "Solver.h"
#include "core/CutGraph.h"
#include "core/ParityGroups.h"
#include "core/Reduction.h"

#include <oneapi/tbb/task_arena.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the input bit by bit, then zeros once it is used up.
class Bits {
public:
    Bits(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    int bit()
    {
        if (at_ / 8 >= size_)
            return 0;
        const int b = (data_[at_ / 8] >> (at_ % 8)) & 1;
        at_++;
        return b;
    }
    int number(int bits)
    {
        int value = 0;
        for (int k = 0; k < bits; k++)
            value |= bit() << k;
        return value;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;  // bits read
};

[[noreturn]] void fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s\n%s", what, text.c_str());
    std::abort();
}

const int engineCount = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bits bits(data, size);
    const int n = 2 + bits.number(4) % 13;
    const bool loops = bits.bit();
    std::string text = std::to_string(n) + "\n";
    std::vector<std::string> rows(n, std::string(2 * n - 1, ' '));
    for (int i = 0; i < n; i++)
        for (int j = i; j < n; j++) {
            const char cell = (i < j || loops) && bits.bit() ? '1' : '0';
            rows[i][2 * j] = rows[j][2 * i] = cell;
        }
    for (const std::string& row : rows)
        text += row + "\n";
    Graph graph;
    std::string error;
    if (!graph.load(text.data(), text.size(), error))
        fail("the generated file did not load", text);
    CutGraph g = edgesOf(graph);

    std::vector<char> expected;
    const int largest = bruteForceFlags(g, expected);
    for (int which = 0; which <= engineCount; which++)
        for (int threads : {1, 3}) {
            SolverOptions options;
            options.threads = threads;
            options.progress = false;
            // Forced engines see the whole graph; the race sees its blocks.
            options.engine = which < engineCount ? forcedEngines[which] : EngineChoice::Race;
            options.reduce = which == engineCount;
            const SolverResult result = Solver(g, options).solve();
            if (result.count != largest || result.flags != expected)
                fail("a solver's report differs from the brute force", text);
        }

    // Up to three parity constraints, then each engine asked directly.
    ParityGroups tied(n);
    const int constraints = bits.number(2);
    for (int k = 0; k < constraints; k++) {
        const int u = bits.number(4) % n, v = bits.number(4) % n, parity = bits.bit();
        if (!tied.together(u, v))
            tied.unite(u, v, parity);
    }
    std::vector<int> group, parity;
    const int groups = tied.number(group, parity);
    const int best = bruteForceCut(g, group.data(), parity.data(), groups);
    Reduction reduction;
    for (bool merge : {false, true})
        for (bool cubic : {false, true})
            if (const char* fault = reductionFault(g, group.data(), parity.data(), groups, merge, reduction, cubic))
                fail(fault, text);
    for (int which = 0; which < engineCount; which++)
        for (int threads : {1, 3}) {
            auto engine = makeEngine(forcedEngines[which], g);
            Incumbent incumbent(n);
            incumbent.reset(-1);
            const Query query {group.data(), parity.data(), groups, INT_MAX};
            const Outcome outcome = ask(*engine, query, incumbent, threads);
            if (outcome != Outcome::Proved || incumbent.value() != best)
                fail("an engine's largest cut under parity constraints differs from the brute force", text);
            const std::vector<int>& side = incumbent.side();
            std::vector<int> first(groups, -1);  // by group: its first node
            for (int v = 0; v < n; v++) {
                int& f = first[group[v]];
                if (f < 0)
                    f = v;
                if ((side[v] ^ parity[v]) != (side[f] ^ parity[f]))
                    fail("an engine's colouring breaks a parity constraint", text);
            }
        }
    return 0;
}
