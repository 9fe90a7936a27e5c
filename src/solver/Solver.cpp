#include "Solver.h"

#include "cluster/Cluster.h"
#include "core/Blocks.h"
#include "core/Contraction.h"
#include "core/FreeFlip.h"
#include "core/ParityGroups.h"
#include "core/Reduction.h"
#include "engines/EngineRace.h"
#include "engines/colouring/ColouringEngine.h"
#include "engines/cycle/CycleEngine.h"
#include "engines/semidefinite/SdpEngine.h"
#include "parallel/Threads.h"

#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/task_arena.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The colouring search runs alone this long, on the calling thread, before
// any race: most small graphs are solved by then, without the other
// engines' set-up and without sharing the threads. What it has solved by
// then it keeps. It never moves to every thread: its shared search was
// slower than one thread on the graphs it settles in its head start
// (gnp30: 0.07 s on one thread, 0.09 to 0.16 s after moving to 2 to 15
// threads, which also ended on another cut, whose flag phase took 0.1 s
// more), so that with more threads it ends as it does on one. With two or
// more threads the semidefinite search bounds the root beside it on the
// other threads, on a cut of its own that starts from the colouring
// search's; where the semidefinite one proves the size first, its proof
// answers (the co-appearance network, 3 threads: the size in 0.26 s where
// the race after the head start took 0.61 s).
const auto headStart = std::chrono::milliseconds(250);
// With weights of either sign the cycle relaxation is weaker: random
// graphs of degree 10 with weights +1 and -1 (pm1s_100) take the cycle
// engine over 100 s and the semidefinite search 6.5 s, while tori of
// degree 4 are the cycle engine's. And dense weighted graphs from this
// many nodes go to the semidefinite search alone: the colouring search's
// bounds, weak on weights of both signs, never win the race there.
const double maxCycleDegree = 10;
const double maxWeightedCycleDegree = 6;
// The side line's questions on sparse graphs from this many nodes go to
// the cycle search: the colouring search no longer finishes on them (on
// 3-regular graphs of 100 nodes it takes 0.1 s to the cycle engine's
// 0.01 s, at 150 nodes 16 s).
const int minCycleAloneNodes = 100;
const int minWeightedSemidefiniteAloneNodes = 80;
// Of which it has this much first, before the cycle search's look, and
// less where its own forecast says it cannot end within the look
// (SearchControl::giveUpOnForecast): on the 3-regular mixed graphs of 70
// and 100 nodes it forecasts 0.03 to 0.1 s after 3 ms, where the cycle
// search settles them in 3 to 5 ms (one thread, size and flags: 15 and
// 17 ms -> 11 and 10 ms); where it settles a graph within the look
// (m40_d10, core60_15, k20) it forecasts the rest within it. At 8 ms
// m40_d10 forecast 4 ms with 3.7 ms left, gave up, and ended after the
// cycle search's look (one thread, size and flags: 14 ms; 10 ms at 12 ms,
// the forced colouring search's time).
const auto firstLook = std::chrono::milliseconds(12);
// The cycle search's look: its root takes milliseconds on sparse graphs of
// hundreds of nodes.
const auto cycleLook = std::chrono::milliseconds(20);
// Past which the look goes on, up to this much more, while the root it is
// bounding is within rootHoldGap a node of the best cut: on sparse graphs
// of a few hundred nodes the root takes longer than the look but ends close
// to the answer (preferential attachment: 12 above the cut after the look,
// 0.06 a node), on small dense graphs and the co-appearance network it is
// 0.09 to 0.9 a node above it.
const auto cycleHold = std::chrono::milliseconds(400);
const double rootHoldGap = 0.075;
// On smaller graphs the look ends this soon where the root it is bounding
// is more than rootGiveUpGap a node above the best cut: where the cycle
// search wins on them its root is within 0.02 a node by then, where the
// colouring search does the root of a core or a denser random graph is
// 0.2 a node above or more.
const auto rootGiveUpAfter = std::chrono::milliseconds(2);
const double rootGiveUpGap = 0.1;
// On a sparse graph of that size without a shell (the reduction for the
// semidefinite search keeps nearly every node) the look is held as on
// larger graphs, and gives up from patientGiveUpAfter where its root is
// then more than patientGiveUpGap a node above the cut: on the mixed graph
// of 70 nodes and degree 6 the root is 0.24 to 0.39 a node above it after
// 2 ms, 0.17 after 6, within 1.1 of it after 12 and done 0.9 above it
// soon after 20, where the colouring search took 87 ms over the size (one
// thread, size and flags: 0.079 -> 0.044 s, the forced cycle search 0.058
// s); the one of degree 10 is 0.49 a node above it after 6 ms and gives
// up then. The cores in a sparse shell stall 0.08 to 0.13 a node above
// the cut (core80_20, the co-appearance network), which the colouring and
// semidefinite searches settle sooner.
const auto patientGiveUpAfter = std::chrono::milliseconds(6);
const double patientGiveUpGap = 0.2;
// Graphs from this many nodes on: the colouring search settles none of them
// within its first look, which they skip, and their cycle look may go on.
// On smaller graphs the colouring search is as likely to end soon after the
// look, and a root close to the cut still leaves a tree it may take longer
// over (40 nodes of degree 11: 2.5 above the cut after the look, 0.05 s to
// search where the colouring search takes 0.01 s).
const int largeGraph = 100;
// Below this many nodes the semidefinite search beside the colouring
// search's head start runs on a single thread: its search is a root and a
// few tens of nodes, which the tasks of a shared search only slow (gnp30,
// size and flags, medians of 9: 3 threads 0.036 -> 0.031 s, 15 threads
// 0.037 -> 0.031 s, where one thread takes 0.031 s; gnp40, 40 nodes, 3
// threads 0.082 -> 0.070 s, but m40_d20 and m40_d30 0.078 -> 0.084 s and
// 0.092 -> 0.100 s).
const int smallGraph = 40;
// On one thread the semidefinite search takes a look of its own this far
// into the colouring search's head start, for this long: its root, on the
// reduced problem, settles graphs the colouring search takes far longer
// over (the co-appearance network: 0.42 s to 0.17 s in all), while the
// colouring search has by then settled those it settles soon (gnp30,
// gnp40, the mixed graphs of 40 nodes, the cores of 60 and 80 nodes). A
// look that settles nothing leaves its root to the race's semidefinite
// search, which goes on from it. Looking at once instead took the network
// to 0.09 s, but the graphs the colouring search settles in 10 to 90 ms up
// to 0.1 s more each (the core of 80 nodes, the mixed graph of 40 nodes
// and degree 20, whose flag phase then went to the semidefinite search).
// Not where the early look below has done its root: those graphs' trees,
// 13 to 20 above the cut, came before the colouring search's end in each
// run (gnp48 to gnp56, the library's 60 and 80-node graphs, the mixed
// graphs of 70 nodes and degree 10 to 30), which gave up on its forecast
// after 60 to 80 ms. One thread, size and flags, medians of 5: gnp48 0.38
// -> 0.29 s, gnp52 0.55 -> 0.44 s, gnp56 1.03 -> 0.74 s, g05_60.0 to .3
// 0.40 to 0.51 s -> 0.34 to 0.43 s, m70_d20 0.59 -> 0.48 s, m70_d30 0.82
// -> 0.62 s, m70_d10 0.38 -> 0.35 s; g05_80.2 1.61 -> 1.37 s and g05_80.0
// 7.8 -> 5.9 s (medians of 3). Not from largeGraph nodes on: m100_d30's
// size came out level (16 to 22 s), but its flag phase took 3.7 to 10 s
// where it had taken 2.0 to 2.1 s, its first two decisions 5.3 and 3.7 s
// in one run; m100_d10 level.
const auto semidefiniteLookAfter = std::chrono::milliseconds(90);
// Before that, the semidefinite search has a short look of its own, held
// up to earlyHold more while its root, bounded so far, is within
// earlyHoldGapPerNode a node of the cut: on gnp30 the root is 3.8 above the
// cut after 10 ms and proves the size after 14 to 20 ms (one thread, size
// and flags: 0.065 -> 0.025 s), where the colouring search took 70 ms; on
// the graphs it does not settle so soon it is 0.16 a node above or more
// by then (gnp40, the mixed graphs of 40 nodes and degree 20 and 30), and
// it takes up its root in its later look. Its root on the graph of 30
// nodes and density 0.5 that the colouring search settles in its head
// start (ThreadCounts) stays 1.17 above the cut: a look held for 31 ms
// settled it on one run in eight, at 25 ms none in twelve. Not where the
// colouring search's first look forecast its end soon.
const auto earlyLook = std::chrono::milliseconds(11);
const auto earlyHold = std::chrono::milliseconds(14);
const double earlyHoldGapPerNode = 0.15;
// A root done within this of the cut has proved it: past the look, a done
// root goes on only to prove at once.
const double earlyDoneGap = 1;
// Where the look has done its root within earlyTreeGap of the cut, the
// semidefinite search goes on to search its tree, up to earlyTree: the
// graphs of 40 nodes whose size the colouring search took 70 to 130 ms
// over after the look (gnp40, the mixed graphs of degree 20 and 30) have
// their roots done 6.8 to 8.9 above the cut, and their trees take 28 to
// 63 ms more (one thread, size and flags, medians of 5 on a loaded
// machine: gnp40 0.108 -> 0.072 s, m40_d20 0.116 -> 0.085 s, m40_d30
// 0.170 -> 0.091 s, each now within 1.05 of the forced semidefinite
// search); on the others
// whose roots it has done the colouring search does not end sooner, and
// the roots are 13 (gnp48) to 28 above the cut (the random graphs of 60
// nodes and density 0.5, 16 to 18), whose trees take 0.1 s and more. A
// tree not searched by then is left to the later look, from its root.
const double earlyTreeGap = 10;
const auto earlyTree = std::chrono::milliseconds(100);
// Only where the cycle search's look left its root more than this a node
// above the cut, which it bounds sooner than the semidefinite search where
// the graph is sparse: on the mixed graph of 100 nodes and degree 6 (0.32
// a node) the semidefinite look stopped before its root's first roundings,
// and the later look, going on from it, ended without a proof (one thread,
// the size: 0.34 -> 0.58 s); the graphs above are 0.7 to 6 a node above.
const double earlyCycleGapPerNode = 0.5;
// With more threads the same look comes first on graphs below this many
// nodes, on the calling thread alone, and the colouring search and the
// semidefinite search beside it only where it has not proved the size:
// beside the colouring search, on the other threads, the same root and
// tree took longer than alone (3 threads, size
// and flags, medians of 7: gnp30 0.035 -> 0.029 s, gnp40 0.083 -> 0.071 s,
// m40_d20 0.100 -> 0.086 s, m40_d30 0.113 -> 0.106 s, gnp48 0.242 -> 0.227
// s, m70_d10 level; every thread, medians of 9: gnp40 0.077 -> 0.064 s
// where one thread took 0.066 s, m40_d20 0.079 -> 0.069 s).
const int earlyBesideNodes = largeGraph;
// Where by then the colouring search forecasts it needs no more than
// closeForecast, it goes on up to closeLook first, as long as its forecast
// says it can end within that: on gnp40 and the mixed graph of 40 nodes and
// degree 20 it forecast 3 to 10 ms after the 90 ms and ended 5 to 35 ms
// later, while the semidefinite look took the size, and with it the flag
// phase (0.25 s to the colouring search's 0.035 s on the mixed graph); on
// the semidefinite search's graphs it forecast 0.05 s (40 nodes, degree
// 30, and the core of 120 nodes) to 0.45 s and more.
const double closeForecast = 0.02;
// That part of the head start ends sooner where the colouring search's
// forecast, below credibleForecast and rising, is forecastMargin times the
// time left of it (SearchControl::giveUpOnForecast). Its first forecasts
// on dense graphs of 30 to 48 nodes come from its first suffixes, 1e2 to
// 1e11 s, and fall through tenths of a second to milliseconds within a
// millisecond when the later suffixes end at once; past that the suffix
// under way raises it in step with its time, by 0.2 to 0.5 times that on
// the graphs it settles (m40_d20, gnp40: never past the time left) and on
// m70_d6 (past it after 55 ms of 90, where it ended after 60), by 1.5 to
// 2.6 times on m40_d30 and gnp48; on m70_d10 it forecasts 0.1 to 4 s from
// the start. One thread, size and flags: m70_d10 0.38 -> 0.32 s, m40_d30
// 0.23 -> 0.21 s, gnp48 0.34 -> 0.32 s, m70_d30 0.65 -> 0.61 s; a margin
// of 1 took m70_d6 0.08 -> 0.11 s.
const double credibleForecast = 10;
const double forecastMargin = 3;
const auto closeLook = std::chrono::milliseconds(60);
const auto semidefiniteLook = std::chrono::milliseconds(60);
// Past its end the look goes on up to semidefiniteRootHold while the root
// has not branched (its root reports no bound before it is done, and the
// roots of the graphs it settles end just past the look: the mixed graph
// of 40 nodes and degree 30 and the core of 120 nodes at 62 and 65 ms,
// gnp40 at 60, after which their trees took 20 to 30 ms more), then up to
// semidefiniteHold more while that root, done, is within
// semidefiniteHoldGap of the cut. Stopped, the look keeps only its root
// and the race's semidefinite search searches the tree again. The mixed
// graphs' roots ended 1.8 (40 nodes, degree 30), 1.8 (the core of 120
// nodes), 3.1 (core of 150), 6 and 9 (70 nodes, degree 10 and 20) above
// the cut, whose trees then took 0.1 to 0.5 s; 13 at 100 nodes and degree
// 6, which took more than a second. One thread, size and flags: m40_d30
// 0.43 -> 0.24 s, core120_24 0.31 -> 0.24 s, m70_d10 0.72 -> 0.60 s,
// m70_d20 0.87 -> 0.78 s (single runs on a loaded machine; the gaps of
// 1.5, 3.5 and 10 did not differ beyond their noise).
const auto semidefiniteRootHold = std::chrono::milliseconds(30);
const auto semidefiniteHold = std::chrono::milliseconds(200);
const double semidefiniteHoldGap = 10;
// On graphs of up to largeGraph nodes the hold lasts up to
// semidefinitePartialHold, and a root still being bounded is held while it
// is within the larger of semidefiniteHoldGap and this much a node of the
// cut: the roots
// of the mixed graphs of 70 and 100 nodes and degree 6 to 20 are 0.14 to
// 0.16 a node above it at the end of the look, done 0.1 to 0.2 s later
// within 1.3 (m100_d6 and m70_d20 proved there), where the race bounded
// them again on a shared thread. Not on larger graphs, whose roots take
// seconds (m150_d6, 0.21 a node above the cut after the look).
const double semidefiniteHoldGapPerNode = 0.2;
const auto semidefinitePartialHold = std::chrono::milliseconds(300);
// A block whose reduction for the semidefinite search (leaves and chains
// go, as the size's root reduces them) takes away at least this share of
// its nodes is a dense core in a sparse shell: the colouring search pays
// for the shell on every branch, the semidefinite search bounds the core
// alone, and its look comes at once, before the colouring search's (one
// thread: the co-appearance network's block of 54 nodes keeps 45, the
// cores of 80 to 150 nodes 60 to 72 in a hundred, each of the random and
// mixed graphs of degree 6 or more 94 or more in a hundred). So it does
// with more threads, on the calling thread alone, before the semidefinite
// search goes on beside the colouring search: beside it from the start, its
// root took longer than alone (3 threads, the size: the co-appearance
// network 0.048 -> 0.032 s, the cores of 120 and 150 nodes 0.10 -> 0.08 s
// and 0.18 -> 0.14 s).
const double shellShare = 0.125;
// With more threads, on sparse graphs of largeGraph nodes or more whose
// cycle look left its root within this much a node of the cut, the race
// starts after the look: the colouring search settles none of them in its
// head start, whose 0.24 s on the calling thread came before the cycle
// search's, which then bounded its root again and searched its tree on
// that thread alone for up to rootWait, beside the semidefinite root, and
// the race searched that tree again (3 threads, size and flags, medians
// of 3: reg3_300 3.03 -> 2.07 s, its size 1.72 -> 0.88 s, the forced
// cycle search 1.97 s; sparse6_150 2.56 -> 2.03 s; sw4_500 3.29 -> 3.14 s
// and pa2_500 level, single pairs; every thread, reg3_300 2.75 -> 2.30 s
// and sparse6_150 2.35 -> 2.11 s, pairs of 2). Their
// roots were 0.02 (sw4_500) to 0.15 (pa2_500, sparse6_150) a node above
// the cut after the look; those of the mixed graphs of 100 and 150 nodes,
// which the semidefinite search beside the head start settles, 0.24 and
// more (m100_d6, m150_d6: 0.37 -> 0.39 s and 3.31 -> 3.45 s when they
// raced at once too).
const double raceGapPerNode = 0.2;
// Past the head start the semidefinite search's root goes on alone up to
// this long while it is not done, so that the race starts from a root that
// is: on 3 threads the race took g05_60.9 in 5.2 to 7.2 s after a root
// stopped halfway at the end of the head start (the node solver bounds the
// rest of it from the multipliers, more slowly), 1.5 to 1.9 s after a root
// done (the baseline, whose race starts the root then: 1.5 to 1.7 s).
const auto rootWait = std::chrono::milliseconds(1000);
// How often the wait looks at the root.
const auto rootPoll = std::chrono::milliseconds(2);
// A search runs on the calling thread alone this long before it takes
// every thread: most flag decisions end sooner, and on a thread of its own
// a search pays for no tasks and no waking of threads.
const auto inlineSlice = std::chrono::milliseconds(20);
// After a size phase shorter than quickSize, the flag phase's searches
// ahead of their turn start this long after its first decision that needs
// a search (FlagSpeculation::Settings::startAfter): waking the other
// threads took 1.1 to 1.6 ms more than one thread on the small graphs
// whose decisions all end within it (default threads, medians of 7: gnp10,
// k7, k8 1.4 to 1.5 ms -> 0.5 to 0.6 ms, k20 1.6 -> 0.7 ms, reg3_80 1.9 ->
// 1.1 ms, the starter's thread the rest). After a longer one they start
// at once: its searches have woken the threads, which a start 0.5 or 2 ms
// later found asleep again (the co-appearance network's blocks, flags,
// default threads: 26 ms at once, 29 ms either way).
const auto speculationStart = std::chrono::microseconds(2000);
const double quickSize = 0.005;
// A cycle root bound within this of the cut is taken as at the cut
// (nearbyCycle_): LP error, no value step.
const double tightCycleRoot = 1e-6;
// Longer time limits are no limit: the deadline would overflow the clock.
const double longestLimit = 1e9;

// A cut of at least half the edges (half the weight, weights of either
// sign: at least 0) at no cost: each node in turn joins the side opposite
// most of its weight to the neighbours placed before it.
std::vector<int> greedyCut(const CutGraph& graph)
{
    std::vector<int> side(graph.n, -1);
    for (int v = 0; v < graph.n; v++) {
        int placed[2] = {0, 0};  // neighbours placed so far, by side
        for (int k = graph.adjacentStart[v]; k < graph.adjacentStart[v + 1]; k++)
            if (side[graph.adjacent[k]] >= 0)
                placed[side[graph.adjacent[k]]] += graph.adjacentWeight[k];
        side[v] = placed[0] > placed[1] ? 1 : 0;
    }
    return side;
}

// The least step between two cut values of graph: 2 where every node's
// weights sum to an even number (then every cut's value is even), else 1.
// A root bound two above the cut there is one value short of it.
int valueStep(const CutGraph& graph)
{
    for (int v = 0; v < graph.n; v++) {
        long long sum = 0;
        for (int k = graph.adjacentStart[v]; k < graph.adjacentStart[v + 1]; k++)
            sum += graph.adjacentWeight[k];
        if (sum % 2 != 0)
            return 1;
    }
    return 2;
}

// Whether the reduction of query (every node free, no merges) takes away at
// least shellShare of graph's nodes.
bool inShell(const CutGraph& graph, const Query& query)
{
    Contraction contraction;
    contraction.build(graph, query);
    Reduction reduction;
    reduction.reduce(contraction, false);
    return graph.n - reduction.nodes() >= shellShare * graph.n;
}

}  // namespace

Solver::Solver(CutGraph graph, const SolverOptions& options)
    : graph_(std::move(graph)), options_(options),
      threads_(options.threads > 0 ? options.threads : configuredThreads()),
      // A cluster's ranks go through the same questions in step, which a
      // clock of each rank's own would break.
      timed_(options.timeLimit > 0 && options.timeLimit < longestLimit && cluster::single()), best_(graph_.n),
      decision_(graph_.n), ownArenas_(std::make_unique<Arenas>(threads_)), arenas_(*ownArenas_),
      // Only the process that prints draws the status line; fd -1 is no
      // terminal.
      ownProgress_(std::make_unique<Progress>(options_.progress && cluster::leader() ? 2 : -1, false)),
      progress_(*ownProgress_)
{
}

Solver::Solver(CutGraph graph, const SolverOptions& options, Progress& progress, Arenas& arenas, bool timed,
    Clock::time_point deadline)
    : graph_(std::move(graph)), options_(options), threads_(arenas.threads()), timed_(timed), deadline_(deadline),
      best_(graph_.n), decision_(graph_.n), arenas_(arenas), progress_(progress)
{
}

Solver::~Solver()
{
    // A block's incumbents go with it; the status line lives on.
    progress_.watch(nullptr);
}

tbb::task_arena& Solver::lone()
{
    if (!lone_)
        lone_ = std::make_unique<tbb::task_arena>(1);
    return *lone_;
}

Engine& Solver::combinatorial()
{
    if (!combinatorial_) {
        auto engine = std::make_unique<ColouringEngine>(graph_);
        if (options_.spectralFrom >= 0)
            engine->setSpectralFrom(options_.spectralFrom);
        combinatorial_ = std::move(engine);
    }
    return *combinatorial_;
}

Engine& Solver::semidefinite()
{
    if (!semidefinite_)
        semidefinite_ = std::make_unique<SdpEngine>(graph_);
    return *semidefinite_;
}

Engine& Solver::cycle()
{
    if (!cycle_)
        cycle_ = std::make_unique<CycleEngine>(graph_);
    return *cycle_;
}

std::vector<Engine*> Solver::runners()
{
    std::vector<Engine*> engines {&combinatorial(), &cycle()};
    if (SdpEngine::fits(graph_))
        engines.push_back(&semidefinite());
    return engines;
}

bool Solver::sparse() const
{
    return sparse(graph_);
}

bool Solver::sparse(const CutGraph& graph)
{
    const double degree = graph.unit() ? maxCycleDegree : maxWeightedCycleDegree;
    return 2.0 * static_cast<double>(graph.edges.size() - graph.loops) <= degree * graph.n;
}

void Solver::limit(SearchControl& control, std::chrono::milliseconds limit) const
{
    if (limit.count() > 0)
        control.stopAt(timed_ ? std::min(deadline_, Clock::now() + limit) : Clock::now() + limit);
    else if (timed_)
        control.stopAt(deadline_);
}

Outcome Solver::runIn(tbb::task_arena& arena, Engine& engine, const Query& query, Incumbent& best,
    std::chrono::milliseconds limit, Interrupt* interrupt, const Ending& ending)
{
    const auto hold = ending.hold;
    const double doneGap = ending.doneGap;
    SearchControl control(&progress_);
    Interrupt::Guard attached(interrupt, control);
    Interrupt::Guard outside(options_.interrupt, control);
    this->limit(control, limit);
    // The looks judge a root by its bound so far.
    control.wantRootSoFar();
    if (hold.count() > 0 && doneGap > 0) {
        const Clock::time_point until =
            std::min(timed_ ? deadline_ : Clock::time_point::max(), Clock::now() + limit + hold);
        const double partialGap = ending.partialGapPerNode >= 0 ? ending.partialGapPerNode * graph_.n
            : graph_.n <= largeGraph                            ? semidefiniteHoldGapPerNode * graph_.n
                                                                : 0.0;
        control.holdForRoot(std::max(doneGap, partialGap), doneGap, &best, until, until);
    } else if (hold.count() > 0) {
        const Clock::time_point until = timed_ ? deadline_ : Clock::time_point::max();
        const bool patient = graph_.n >= largeGraph || ending.patient;
        control.holdForRoot(patient ? rootHoldGap * graph_.n : 0, EngineRace::tightGap, &best,
            std::min(until, Clock::now() + limit + hold), until);
        if (graph_.n < largeGraph)
            control.giveUpOnRoot((ending.patient ? patientGiveUpGap : rootGiveUpGap) * graph_.n, &best,
                Clock::now() + (ending.patient ? patientGiveUpAfter : rootGiveUpAfter));
    }
    control.holdUnbranched(ending.unbranchedUntil);
    if (ending.forecastGivesUp)
        control.giveUpOnForecast(ending.credibleForecast, ending.credibleForecast < HUGE_VAL ? forecastMargin : 1);
    const Outcome outcome = arena.execute([&] { return engine.search(query, best, control); });
    lastForecast_ = control.forecast();
    lastRoot_ = control.root();
    lastRootDone_ = control.rootDone();
    if (outcome != Outcome::Proved && expired())
        stopped_ = true;
    return outcome;
}

Outcome Solver::runIn(tbb::task_arena& arena, Engine& engine, const Query& query, Incumbent& best,
    std::chrono::milliseconds limit, Interrupt* interrupt)
{
    return runIn(arena, engine, query, best, limit, interrupt, Ending());
}

bool Solver::runAlone(
    Engine& engine, const Query& query, Incumbent& best, std::chrono::milliseconds limit, Interrupt* interrupt)
{
    const Clock::time_point start = Clock::now();
    if (threads_ > 1 && startInline_) {
        const auto slice = limit.count() > 0 ? std::min(limit, inlineSlice) : inlineSlice;
        // A search that has not branched by the end of the slice is still
        // at its root, which every thread would bound no sooner, and from a
        // start of its own: it stays until it branches. On gnp52 the flag
        // decisions, each settled at its root, took five times as long
        // after such a move.
        Clock::time_point unbranchedUntil = timed_ ? deadline_ : Clock::time_point::max();
        if (limit.count() > 0)
            unbranchedUntil = std::min(unbranchedUntil, start + limit);
        Ending ending;
        ending.unbranchedUntil = unbranchedUntil;
        if (runIn(arenas_.one(), engine, query, best, slice, interrupt, ending) == Outcome::Proved)
            return true;
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        // Stopped from outside, at the deadline, or its time is up.
        if (stopped_ || spent < slice || (limit.count() > 0 && spent >= limit))
            return false;
        if (limit.count() > 0)
            limit -= spent;
    }
    const bool proved = runIn(arenas_.all(), engine, query, best, limit, interrupt) == Outcome::Proved;
    // The next search is likely as large as this one: inline again if
    // this one had ended within the slice on one thread.
    startInline_ = (Clock::now() - start) * threads_ < inlineSlice;
    return proved;
}

Engine& Solver::solveSize()
{
    const int n = graph_.n;
    std::vector<int> group(n), parity(n, 0);
    for (int v = 0; v < n; v++)
        group[v] = v;
    const Query query {group.data(), parity.data(), n, INT_MAX};
    best_.reset(-1);
    progress_.sizePhase();
    // What an earlier block's engines bounded says nothing of this one.
    progress_.clearBound();
    progress_.watch(&best_);

    EngineChoice choice = options_.engine;
    if (choice == EngineChoice::Race && !graph_.unit() && !sparse() && n >= minWeightedSemidefiniteAloneNodes)
        choice = EngineChoice::Semidefinite;
    if (choice != EngineChoice::Race) {
        Engine& engine = choice == EngineChoice::Combinatorial ? combinatorial()
            : choice == EngineChoice::Cycle                    ? cycle()
                                                               : semidefinite();
        cluster::solve(graph_, query, best_, [&](const Query& part, Incumbent& best, Interrupt& interrupt) {
            return runAlone(engine, part, best, std::chrono::milliseconds(0), &interrupt) ? 0 : -1;
        });
        return engine;
    }
    // The opening's looks run on the calling thread alone: on the graphs
    // they settle, a shared search does no better than one thread. A first
    // look by the colouring search settles the smallest graphs (larger ones
    // skip it); one by the cycle search proves the size at its root where
    // its relaxation is tight (on tori and sparse graphs), and where it has
    // bounded its root within a small gap by then it goes on alone; else the
    // rest of the colouring search's head start.
    const auto look = [&](Engine& engine, std::chrono::milliseconds time,
                          std::chrono::milliseconds hold = std::chrono::milliseconds(0), bool forecastGivesUp = false,
                          bool patient = false) {
        return cluster::onLeader(best_,
                   [&] {
                       Ending ending;
                       ending.hold = hold;
                       ending.forecastGivesUp = forecastGivesUp;
                       ending.patient = patient;
                       return runIn(arenas_.one(), engine, query, best_, time, nullptr, ending) == Outcome::Proved;
                   }) ||
            stopped_;
    };
    if (graph_.n < largeGraph && look(combinatorial(), firstLook, std::chrono::milliseconds(0), true))
        return combinatorial();
    openingForecast_ = graph_.n < largeGraph ? lastForecast_ : std::nan("");
    const bool patient = n < largeGraph && graph_.unit() && sparse() && !inShell(graph_, query);
    if (look(cycle(), cycleLook, cycleHold, false, patient))
        return cycle();
    cycleGap_ = (lastRoot_ - best_.value()) / n;
    // A root bounded within EngineRace::tightGap by the end of the look goes
    // on alone: on tori and sparse random graphs the root is within one of
    // the answer, on the co-appearance network ten above it, on small dense
    // graphs two or more, on the dense library graphs hundreds. The gap is
    // counted in the values a cut can take: on 4-regular graphs of 120
    // nodes the root ends two above the cut, the next even value, where the
    // race that followed spent 0.4 s on the other engines' looks.
    if ((cycle().rootBound() - best_.value()) / valueStep(graph_) < EngineRace::tightGap) {
        cluster::solve(graph_, query, best_, [&](const Query& part, Incumbent& best, Interrupt& interrupt) {
            return runAlone(cycle(), part, best, std::chrono::milliseconds(0), &interrupt) ? 0 : -1;
        });
        return cycle();
    }
    // The rest of the head start, on this thread alone, with the
    // semidefinite search beside it on the others; with more threads not
    // on a large sparse graph whose cycle root the look left close to the
    // cut (raceGapPerNode), where the race starts at once.
    const bool raceAtOnce = threads_ > 1 && n >= largeGraph && sparse() && cycleGap_ <= raceGapPerNode;
    Engine* settled = nullptr;
    if (!raceAtOnce && (cluster::onLeader(best_, [&] { return headStartProves(query, settled); }) || stopped_))
        return settled ? *settled : combinatorial();
    // What the colouring search has worked on the size: its looks.
    const double lead = std::chrono::duration<double>(raceAtOnce ? std::chrono::milliseconds(0) : headStart).count();
    const std::vector<Engine*> engines = runners();
    EngineRace race(arenas_, progress_);
    const int winner =
        cluster::solve(graph_, query, best_, [&](const Query& part, Incumbent& best, Interrupt& interrupt) {
            return race.run(engines, lead, part, best, interrupt, options_.interrupt,
                [&](SearchControl& control) { limit(control); });
        });
    if (winner < 0 && expired())
        stopped_ = true;
    // Only the deadline leaves the race without a winner here.
    return *engines[static_cast<std::size_t>(std::max(winner, 0))];
}

bool Solver::headStartProves(const Query& query, Engine*& settled)
{
    settled = &combinatorial();
    auto time = headStart - firstLook;
    const bool shell = SdpEngine::fits(graph_) && inShell(graph_, query);
    // A look by the semidefinite search: true once it has proved the size
    // (settled) or the run has stopped; a root it stops goes on in its next
    // search.
    const auto lookSemidefinite = [&](std::chrono::milliseconds limit, const Ending& ending) {
        if (runIn(arenas_.one(), semidefinite(), query, best_, limit, nullptr, ending) == Outcome::Proved) {
            settled = &semidefinite();
            return true;
        }
        if (!stopped_)
            semidefinite_->resumeRoot();
        return stopped_;
    };
    // A short look by the semidefinite search first, which goes on while
    // its root is close to the cut: it settles the graphs whose root
    // converges within a few tens of milliseconds, and where it stops, its
    // root goes on from there in its later look, or beside the colouring
    // search (earlyBesideNodes).
    bool rootDone = false;  // the short look has done the semidefinite root, whose tree is left
    if (SdpEngine::fits(graph_) && !shell && (threads_ == 1 || graph_.n < earlyBesideNodes) &&
        !(openingForecast_ <= closeForecast) && cycleGap_ > earlyCycleGapPerNode) {
        Ending early;
        early.hold = earlyHold;
        early.doneGap = earlyDoneGap;
        early.partialGapPerNode = earlyHoldGapPerNode;
        if (lookSemidefinite(earlyLook, early))
            return !stopped_;
        // A root done close to the cut: its tree is the quicker way.
        if (lastRootDone_ && lastRoot_ - best_.value() <= earlyTreeGap && lookSemidefinite(earlyTree, Ending()))
            return !stopped_;
        // A root done farther above the cut leaves its tree, which the
        // later look searches from it, and skips the colouring search's
        // look before that: on the graphs below largeGraph nodes that came
        // so far it settled none in its time (semidefiniteLookAfter).
        rootDone = lastRootDone_ && graph_.n < largeGraph;
    }
    if (SdpEngine::fits(graph_) && (threads_ == 1 || shell)) {
        if (!shell && !rootDone) {
            Ending forecastEnds;
            forecastEnds.forecastGivesUp = true;
            forecastEnds.credibleForecast = credibleForecast;
            if (runIn(arenas_.one(), combinatorial(), query, best_, semidefiniteLookAfter, nullptr, forecastEnds) ==
                Outcome::Proved)
                return true;
            if (stopped_)
                return false;
            time -= semidefiniteLookAfter;
        }
        // Where its forecast says it is about to end, it goes on first, until
        // that forecast says it cannot end within closeLook.
        double forecast = shell || rootDone ? openingForecast_ : lastForecast_;
        if (forecast <= closeForecast) {
            Ending forecastEnds;
            forecastEnds.forecastGivesUp = true;
            if (runIn(arenas_.one(), combinatorial(), query, best_, closeLook, nullptr, forecastEnds) ==
                Outcome::Proved)
                return true;
            if (stopped_)
                return false;
            forecast = lastForecast_;
        }
        Ending held;
        held.hold = graph_.n <= largeGraph ? semidefinitePartialHold : semidefiniteHold;
        held.unbranchedUntil = Clock::now() + semidefiniteLook + semidefiniteRootHold;
        held.doneGap = semidefiniteHoldGap;
        if (lookSemidefinite(semidefiniteLook, held))
            return !stopped_;
        // Nor does the colouring search take the rest of the head start
        // where its forecast says it cannot end within it, and it ends
        // where its new search's forecast says so: the race weighs it
        // beside the others (m70_d10, m100_d6: 60 to 75 ms before its new
        // search had forecast as much). Not on larger graphs, whose races
        // take seconds and went otherwise (m150_d6: the size in 11 to 24 s
        // so, 10.9 and 11.5 s without).
        if (threads_ == 1 && graph_.n <= largeGraph && forecast > std::chrono::duration<double>(time).count())
            return false;
    }
    if (threads_ == 1 || !SdpEngine::fits(graph_)) {
        Ending forecastEnds;
        forecastEnds.forecastGivesUp = threads_ == 1 && graph_.n <= largeGraph;
        return runIn(arenas_.one(), combinatorial(), query, best_, time, nullptr, forecastEnds) == Outcome::Proved;
    }
    // A cut of its own, which starts from the colouring search's: the
    // colouring search then prunes, and ends on its cut, as it does on one
    // thread, and so does the flag phase after it.
    Incumbent beside(graph_.n);
    beside.reset(-1);
    tbb::task_arena& besideArena = graph_.n < smallGraph ? lone() : arenas_.beside();
    SearchControl control(&progress_);
    Interrupt::Guard outside(options_.interrupt, control);
    limit(control);
    bool proved = false;  // written by the root's thread, read once it has ended
    Engine& sdp = semidefinite();
    std::mutex mutex;
    std::condition_variable changed;
    bool over = false;   // under mutex: the colouring search has ended
    bool ended = false;  // under mutex: the semidefinite search has ended or never started
    Interrupt proof;     // the semidefinite search's proof answers
    std::thread root([&] {
        // At once: where its root proves the size it does so in a few tens
        // of milliseconds (gnp30: 0.08 s to 0.04 s in all, 3 threads), and
        // where the colouring search's decisions are the cheaper ones they
        // win the flag phase's first race (FlagChoice). Not where the
        // colouring search's first look forecast its end within
        // closeForecast: it then has up to closeLook alone, as on one
        // thread, and ends sooner so (the core of 80 nodes forecast 10 ms
        // and ended 10 to 20 ms later, 0.03 s to 0.02 s in all; the graphs
        // the semidefinite search proves sooner forecast 6 s and more).
        const bool soon = !shell && openingForecast_ <= closeForecast;
        bool start = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            start = !changed.wait_for(lock, soon ? closeLook : std::chrono::milliseconds(0), [&] { return over; });
        }
        // The colouring search's cut so far: the root's goal, which ends
        // it sooner.
        std::vector<int> side;
        const int value = best_.snapshot(side);
        if (start && value >= 0)
            beside.offer(value, side.data());
        if (start)
            proved = besideArena.execute([&] { return sdp.search(query, beside, control); }) == Outcome::Proved;
        // The proof answers at once: where the colouring search's decisions
        // are the cheaper ones, it wins the flag phase's first race
        // (FlagChoice).
        std::unique_lock<std::mutex> lock(mutex);
        if (proved)
            proof.stop();
        ended = true;
        changed.notify_all();
    });
    // Beside this thread's search, not behind it: gnp30's root waited 0.5
    // to 5 ms to start (15 threads).
    offCallersCpu(root);
    const bool alone = runIn(arenas_.one(), combinatorial(), query, best_, time, &proof) == Outcome::Proved;
    headStartForecast_ = lastForecast_;
    {
        std::lock_guard<std::mutex> lock(mutex);
        over = true;
        changed.notify_all();
    }
    // A root stopped halfway is bounded again in the race by the node solver
    // from its multipliers, more slowly: up to rootWait more for the root,
    // done, to hand over, while the cycle search takes the thread of the
    // colouring search (the race is held up for no engine), on the
    // semidefinite search's cut, which the colouring search's joins.
    bool cycled = false;  // the cycle search proved the size meanwhile
    std::unique_lock<std::mutex> lock(mutex);
    if (!alone && !ended && !control.rootDone() && !expired()) {
        std::vector<int> side;
        const int value = best_.snapshot(side);
        if (value >= 0)
            beside.offer(value, side.data());
        Interrupt wake;
        bool looked = false;  // under mutex: the cycle search has ended
        lock.unlock();
        std::thread look([&] {
            const bool proved = runIn(arenas_.one(), cycle(), query, beside, rootWait, &wake) == Outcome::Proved;
            std::lock_guard<std::mutex> lock(mutex);
            cycled = proved;
            looked = true;
            changed.notify_all();
        });
        lock.lock();
        const Clock::time_point until = Clock::now() + rootWait;
        while (!ended && !looked && !control.rootDone() && !expired() && Clock::now() < until)
            changed.wait_for(lock, rootPoll);
        lock.unlock();
        wake.stop();
        look.join();
        lock.lock();
    }
    lock.unlock();
    control.stop();
    root.join();
    if (beside.found())
        best_.offer(beside.value(), beside.side().data());
    if (alone)
        return true;
    if (cycled && best_.value() == beside.value()) {
        settled = &cycle();
        stopped_ = false;
        return true;
    }
    // The colouring search did not end within its head start, and the
    // semidefinite search proved the size by then: it answers.
    if (proved && best_.value() == beside.value()) {
        settled = &sdp;
        stopped_ = false;
        return true;
    }
    return false;
}

SolverResult Solver::solve()
{
    if (timed_)
        deadline_ = Clock::now() +
            std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options_.timeLimit));
    SolverResult result;
    {
        tbb::global_control limit(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads_));
        result = options_.reduce ? solveBlocks() : solveBlock();
    }
    progress_.stop();
    return result;
}

SolverResult Solver::solveBlocks()
{
    const int m = static_cast<int>(graph_.edges.size());
    const Blocks blocks(graph_);
    SolverResult result;
    result.flags.assign(m, 0);
    result.engine = "reduction";
    std::vector<int> hard;  // blocks that need a search
    // With sides: every block's cut glued into one colouring, and what holds
    // in every largest cut: a settled block without edges of weight 0 has
    // one best colouring, up to flipping it whole.
    ParityGroups glued(options_.sides ? graph_.n : 0), forced(options_.sides ? graph_.n : 0);
    auto glue = [&](ParityGroups& groups, int e, int apart) {
        const int u = graph_.edges[e].u, v = graph_.edges[e].v;
        if (!groups.together(u, v))
            groups.unite(u, v, apart);
    };
    for (int b = 0; b < blocks.count(); b++) {
        if (!blocks.settled(b)) {
            hard.push_back(b);
            continue;
        }
        bool unique = true;
        for (const int* e = blocks.begin(b); e != blocks.end(b); ++e) {
            const int weight = graph_.edges[*e].weight;
            result.flags[*e] = weight > 0;
            result.count += std::max(weight, 0);
            unique = unique && weight != 0;
        }
        for (const int* e = blocks.begin(b); e != blocks.end(b) && options_.sides; ++e) {
            const std::vector<int>& side = blocks.settledSide();
            const int apart = side[graph_.edges[*e].u] ^ side[graph_.edges[*e].v];
            glue(glued, *e, apart);
            if (unique)
                glue(forced, *e, apart);
        }
    }
    result.bound = result.count;
    // One block holding every edge: nothing to split off.
    if (hard.size() == 1 && blocks.size(hard[0]) == m - graph_.loops)
        return solveBlock();
    int largest = 0;               // edges of the largest block searched so far
    double above = 0;              // the cycle engine's root bounds above the blocks' answers
    bool bounded = !hard.empty();  // every searched block has such a bound
    // The status line shows the whole graph: the blocks still to search
    // add a greedy cut to the cut shown and every edge to the bound.
    std::vector<CutGraph> parts;
    int laterCut = 0, laterEdges = 0;
    for (int b : hard) {
        parts.push_back(blocks.graph(graph_, b));
        laterCut += parts.back().cutValue(greedyCut(parts.back()));
        laterEdges += blocks.size(b);
    }
    for (std::size_t k = 0; k < hard.size(); k++) {
        const int b = hard[k];
        laterCut -= parts[k].cutValue(greedyCut(parts[k]));
        laterEdges -= blocks.size(b);
        progress_.settled(result.count + laterCut, static_cast<int>(result.bound) + laterEdges);
        SolverOptions same = options_;
        same.threads = threads_;
        // With sides a sparse block goes to the cycle search, whatever its
        // size: its root LP shows which edges every largest cut decides,
        // which ties most nodes of a graph of many small blocks before the
        // side line asks anything (a 2000-node tree of triangles: 0.08 s,
        // where the colouring search of the whole graph took minutes).
        if (options_.sides && options_.engine == EngineChoice::Race && sparse(parts[k]))
            same.engine = EngineChoice::Cycle;
        const std::vector<CutGraph::Edge> local = parts[k].edges;
        Solver part(std::move(parts[k]), same, progress_, arenas_, timed_, deadline_);
        // With sides a block gives a largest cut of its own, and the whole
        // graph's side line comes after all blocks.
        part.sizeOnly_ = options_.sides;
        const SolverResult answer = part.solveBlock();
        result.optimal = result.optimal && answer.optimal;
        result.bound += answer.bound;
        for (int k = 0; k < blocks.size(b) && options_.sides; k++) {
            glue(glued, blocks.begin(b)[k], answer.side[local[k].u] ^ answer.side[local[k].v]);
            if (!answer.fixed.empty() && answer.fixed[k] >= 0)
                glue(forced, blocks.begin(b)[k], answer.fixed[k]);
        }
        for (int k = 0; k < blocks.size(b) && !options_.sides; k++)
            result.flags[blocks.begin(b)[k]] = answer.flags[k];
        result.count += answer.count;
        result.visited += answer.visited;
        result.evaluations += answer.evaluations;
        result.sizeSeconds += answer.sizeSeconds;
        result.decisions += answer.decisions;
        result.speculated += answer.speculated;
        if (answer.rootBound < 0)
            bounded = false;
        above += answer.rootBound - answer.count;
        if (blocks.size(b) > largest) {
            largest = blocks.size(b);
            result.engine = answer.engine;
        }
    }
    if (bounded)
        result.rootBound = result.count + above;
    if (options_.sides) {
        result.flags.clear();
        std::vector<int> group, side;
        glued.number(group, side);
        EngineChoice kind = options_.engine;
        if (kind == EngineChoice::Race)
            kind = sparse() ? EngineChoice::Cycle : largest > 0 ? kindOf(result.engine) : sideEngine();
        // Out of time: the cut in hand, its line as it lies.
        if (!result.optimal || expired()) {
            result.optimal = false;
            result.side.assign(side.begin(), side.end());
            return result;
        }
        result.side = leastSides(kind == EngineChoice::Combinatorial ? combinatorial()
                : kind == EngineChoice::Cycle                        ? cycle()
                                                                     : semidefinite(),
            result.count, side, &forced);
        result.optimal = !stopped_;
        result.decisions += decisions_;
    }
    return result;
}

SolverResult Solver::unfinished(bool searched)
{
    SolverResult result;
    std::vector<int> side = greedyCut(graph_);
    int count = graph_.cutValue(side);
    if (best_.found() && best_.value() > count) {
        side = best_.side();
        count = graph_.cutValue(side);
    }
    // The same cut with node 0 on side 0, as every side line has it.
    if (!side.empty() && side[0] != 0)
        for (int& s : side)
            s ^= 1;
    result.flags.assign(graph_.edges.size(), 0);
    for (std::size_t e = 0; e < graph_.edges.size(); e++)
        result.flags[e] = side[graph_.edges[e].u] != side[graph_.edges[e].v];
    if (options_.sides) {
        result.flags.clear();
        result.side.assign(side.begin(), side.end());
    }
    result.count = count;
    result.engine = searched ? "unfinished" : "none";
    result.optimal = false;
    // No subgraph keeps a self-loop; what the engines proved of this graph
    // is on the status line until the next block's size phase.
    result.bound = graph_.positive();
    const long long proved = progress_.knownBound();
    if (searched && proved >= 0)
        result.bound = std::min(result.bound, proved);
    return result;
}

SolverResult Solver::solveBlock()
{
    SolverResult result;
    const int m = static_cast<int>(graph_.edges.size());
    result.flags.assign(m, 0);
    const int n = graph_.n;
    if (n == 0)
        return result;
    if (expired()) {
        stopped_ = true;
        return unfinished(false);
    }
    const Clock::time_point sizeStart = Clock::now();
    Engine& engine = solveSize();
    result.sizeSeconds = std::chrono::duration<double>(Clock::now() - sizeStart).count();
    if (stopped_) {
        result = unfinished(true);
        result.sizeSeconds = std::chrono::duration<double>(Clock::now() - sizeStart).count();
        addCounters(result);
        return result;
    }
    result.engine = engine.name();
    sizeSeconds_ = result.sizeSeconds;
    const int best = best_.value();
    // The flag phase's searches seek maxima only.
    if (cycle_)
        cycle_->knowMaximum(best);
    // A cycle root bounded at the cut itself has every largest cut among
    // its LP's optima, and its reduced costs fix only the edges that none
    // of them turns: the decisions left are mostly kept edges, whose cuts
    // the nearby walk finds in a millisecond where the cycle search's
    // decision roots took 10 to 35 ms each (reg4_120_1, one thread, the
    // flags, medians of 5: 0.145 s -> 0.057 s, 16 decisions searched ->
    // 13). Above the cut most decisions answer no, each paying the walk
    // (reg3_200, pa2_200, sw4_200, the roots 0.6 to 1.1 above: flags 5 to
    // 8% slower).
    nearbyCycle_ = cycle_ && cycle_->rootBound() - best <= tightCycleRoot;
    std::vector<int> side = best_.side();

    // The status line keeps showing the size, which is known from here on.
    progress_.clearBound();
    // Most decisions are small, whatever the size took.
    startInline_ = true;
    if (sizeOnly_) {
        result.flags.clear();
        result.side.assign(side.begin(), side.end());
        // On a cluster only the leader's cycle engine may have bounded a
        // root, and the ranks must ask the same questions.
        if (cycle_ && cluster::single())
            result.fixed = cycle_->fixedEdges(best);
    } else if (options_.sides) {
        result.flags.clear();
        ParityGroups forced(n);
        if (cycle_ && cluster::single()) {
            const std::vector<signed char> fixed = cycle_->fixedEdges(best);
            for (std::size_t e = 0; e < fixed.size(); e++) {
                const int u = graph_.edges[e].u, v = graph_.edges[e].v;
                if (fixed[e] >= 0 && !forced.together(u, v))
                    forced.unite(u, v, fixed[e]);
            }
        }
        result.side = leastSides(engine, std::max(best, 0), side, &forced);
    } else if (best > 0) {
        // side always holds a largest cut that meets every choice so far (a
        // question answered no leaves it alone), so an edge it already cuts
        // is kept without a search.
        ParityGroups choices(n);
        std::vector<int> group, parity;
        // What every largest cut meeting the choices gives an edge, the
        // choices may say at once: the set of those cuts stays as it is, and
        // each later decision is smaller. The size's root LP shows it of
        // every largest cut, each decision's root LP of those that meet the
        // choices so far, which later choices only narrow. On a cluster the
        // engines' LPs differ by rank, and the ranks go through the same
        // questions: only the decisions themselves tie nodes there.
        const bool fixing = cycle_ && cluster::single();
        // The semidefinite root's dual point shows as much, less often, at
        // the price of an eigenvalue decomposition of the groups' matrix:
        // each question it settles is one its engine need not search.
        Engine* asked = &engine;  // the engine that answers the decisions
        const auto dualFixing = [&] {
            return (&engine == semidefinite_.get() || asked == semidefinite_.get()) && cluster::single();
        };
        auto implied = [&](const std::vector<signed char>& fixed, int from) {
            for (int f = from; f < static_cast<int>(fixed.size()); f++) {
                const int a = graph_.edges[f].u, b = graph_.edges[f].v;
                if (fixed[f] >= 0 && a != b && !choices.together(a, b))
                    choices.unite(a, b, fixed[f]);
            }
        };
        if (fixing)
            implied(cycle_->fixedEdges(best), 0);
        FreeFlip moves(graph_);
        // The next decisions, on the threads this one leaves idle.
        auto ahead = std::make_unique<FlagSpeculation>(graph_, engine, best, arenas_.idle(), speculation(engine));
        if (cycle_)
            cycle_->sharpenRoots(fixing && speculation(engine).lanes == 0);
        // The engine that races the size engine on the first decisions, on a
        // thread that the decisions ahead of their turn leave it, the winner
        // taking the rest (FlagChoice), or null. Not on one thread, nor on a
        // cluster, where the ranks go through the same questions in step.
        Engine* rival = nullptr;
        if (options_.engine == EngineChoice::Race && threads_ > 1 && cluster::single())
            rival = flagRival(engine);
        std::unique_ptr<FlagChoice> choice;
        if (rival) {
            choice = std::make_unique<FlagChoice>();
            ahead->holdLane(true);
        }
        std::vector<signed char> shown;  // what a speculative search that answered yes showed
        for (int e = 0; e < m; e++) {
            progress_.flagPhase(e, m);
            int u = graph_.edges[e].u, v = graph_.edges[e].v;
            // Self-loops are never kept, and an edge inside a group is
            // decided by the choices already made.
            if (u == v || choices.together(u, v))
                continue;
            // Groups of nodes that change side at no cost give another
            // largest cut meeting the choices, which may keep this edge.
            if (side[u] == side[v])
                moves.separate(group, choices.number(group, parity), side, u, v);
            if (side[u] == side[v] && dualFixing()) {
                const int groups = choices.number(group, parity);
                implied(semidefinite_->fixedEdges(Query {group.data(), parity.data(), groups, best}, best, e), e);
                if (choices.together(u, v))
                    continue;
            }
            int linked = choices.unite(u, v, 1);
            if (side[u] != side[v])
                continue;
            const bool settled = ahead->settle(e, choices, linked, side, decision_, shown);
            // The engine whose search answered: a race's loser was stopped.
            const Engine* answered = asked;
            if (!settled)
                answered = decide(*asked, choices, best, group, parity, side, choice.get(), rival);
            if (stopped_)
                break;
            if (choice && choice->verdict() != FlagChoice::Verdict::Racing) {
                // The decisions ahead of their turn go to the winner's twins.
                if (choice->verdict() == FlagChoice::Verdict::Rival) {
                    speculated_ += ahead->reused();
                    ahead.reset();
                    asked = rival;
                    ahead = std::make_unique<FlagSpeculation>(
                        graph_, *asked, best, arenas_.idle(), speculation(*asked));
                }
                ahead->holdLane(false);
                choice.reset();
            }
            if (decision_.found()) {
                side = decision_.side();
                if (fixing && answered == cycle_.get())
                    implied(settled ? shown : cycle_->lastFixedEdges(best), e + 1);
                continue;
            }
            // No largest cut keeps this edge: its ends go to one side.
            choices.undo(linked);
            choices.unite(u, v, 0);
        }
        speculated_ += ahead->reused();
    }
    for (int e = 0; e < m && !options_.sides; e++) {
        int u = graph_.edges[e].u, v = graph_.edges[e].v;
        result.flags[e] = u != v && side[u] != side[v];
    }
    result.count = std::max(best, 0);
    // The size is proved; only the flag line may be left short.
    result.bound = result.count;
    result.optimal = !stopped_;
    addCounters(result);
    return result;
}

Engine* Solver::flagRival(Engine& engine)
{
    // On small graphs whose size the semidefinite search proved while the
    // colouring search beside it forecast its own end within
    // closeForecast, the colouring search. Where the colouring search
    // forecast more it lost the races (m40_d20 and gnp40 forecast 5 to
    // 6 ms, m40_d30 0.05 s, gnp48 0.4 s, the library's 60-node graphs 0.8
    // to 1.6 s; racing those slowed their flag phases by up to a half).
    if (&engine == semidefinite_.get() && graph_.n < largeGraph && headStartForecast_ <= closeForecast)
        return &combinatorial();
    // Where the cycle search proved the size and the semidefinite search's
    // root bounded it more tightly, the semidefinite search: its searches
    // start from that root (sparse6_150, 3 threads: 336.4 against 337.8,
    // the cut 334; one decision of the cycle search took 1.4 s). Where its
    // root is the looser one its decisions cost more (reg3_300: 422.4
    // against 411.6, the cut 410).
    if (&engine == cycle_.get() && semidefinite_ && semidefinite_->rootBound() < cycle_->rootBound())
        return semidefinite_.get();
    return nullptr;
}

FlagSpeculation::Settings Solver::speculation(Engine& engine) const
{
    FlagSpeculation::Settings settings;
    // On a cluster the ranks go through the same questions in step.
    settings.lanes = cluster::single() ? threads_ - 1 : 0;
    if (nearbyFirst(engine))
        settings.look = [this] {
            return [this, nearby = std::make_shared<NearbyCut>()](const Query& question, const std::vector<int>& side,
                       int best, std::vector<int>& cut) { return nearby->find(graph_, question, side, best, cut); };
        };
    if (&engine == cycle_.get())
        settings.fixings = [](Engine& twin, int best) { return static_cast<CycleEngine&>(twin).lastFixedEdges(best); };
    if (sizeSeconds_ < quickSize)
        settings.startAfter = speculationStart;
    settings.timed = timed_;
    settings.deadline = deadline_;
    settings.interrupt = options_.interrupt;
    return settings;
}

void Solver::addCounters(SolverResult& result) const
{
    result.decisions += decisions_;
    result.speculated += speculated_;
    if (cycle_ && cycle_->rootBound() != Engine::noBound)
        result.rootBound = cycle_->rootBound();
    for (const Engine* e :
        {combinatorial_.get(), static_cast<Engine*>(semidefinite_.get()), static_cast<Engine*>(cycle_.get())})
        if (e) {
            result.visited += e->visited();
            result.evaluations += e->evaluations();
        }
}

namespace {

// The change in cut value when the nodes of set (marked in flip) change
// sides: only the edges leaving the set change, so it costs their degrees.
long long flipGain(
    const CutGraph& graph, const std::vector<int>& side, const std::vector<char>& flip, const std::vector<int>& set)
{
    long long gain = 0;
    for (int x : set)
        for (int i = graph.adjacentStart[x]; i < graph.adjacentStart[x + 1]; i++) {
            const int y = graph.adjacent[i];
            if (!flip[y])
                gain += side[x] != side[y] ? -graph.adjacentWeight[i] : graph.adjacentWeight[i];
        }
    return gain;
}

}  // namespace

EngineChoice Solver::kindOf(const char* name) const
{
    const std::string kind = name;
    return kind == "combinatorial" ? EngineChoice::Combinatorial
        : kind == "cycle"          ? EngineChoice::Cycle
        : kind == "semidefinite"   ? EngineChoice::Semidefinite
                                   : sideEngine();
}

EngineChoice Solver::sideEngine() const
{
    if (sparse())
        return graph_.n >= minCycleAloneNodes ? EngineChoice::Cycle : EngineChoice::Combinatorial;
    return SdpEngine::fits(graph_) ? EngineChoice::Semidefinite : EngineChoice::Combinatorial;
}

bool Solver::nearbyFirst(const Engine& engine) const
{
    return &engine == semidefinite_.get() || (&engine == cycle_.get() && nearbyCycle_);
}

bool Solver::nearby(const Query& query, const std::vector<int>& side, int best)
{
    if (!nearby_.find(graph_, query, side, best, nearbyCut_))
        return false;
    decision_.offer(best, nearbyCut_.data());
    return true;
}

const Engine* Solver::decide(Engine& engine, const ParityGroups& choices, int best, std::vector<int>& group,
    std::vector<int>& parity, const std::vector<int>& side, FlagChoice* choice, Engine* rival)
{
    const int groups = choices.number(group, parity);
    const Query query {group.data(), parity.data(), groups, best};
    decision_.reset(best - 1);
    if (nearbyFirst(engine) && nearby(query, side, best))
        return nullptr;
    decisions_++;
    if (choice && choice->verdict() == FlagChoice::Verdict::Racing) {
        const Clock::time_point start = Clock::now();
        const bool won = race(engine, *rival, query, best);
        choice->record(won, std::chrono::duration<double>(Clock::now() - start).count());
        return won ? rival : &engine;
    }
    if (!cluster::onLeader(decision_, [&] { return runAlone(engine, query, decision_, cluster::firstLook()); }))
        cluster::solve(graph_, query, decision_, [&](const Query& part, Incumbent& found, Interrupt& interrupt) {
            return runAlone(engine, part, found, std::chrono::milliseconds(0), &interrupt) ? 0 : -1;
        });
    return &engine;
}

bool Solver::race(Engine& engine, Engine& rival, const Query& query, int best)
{
    tbb::task_arena& slot = lone();
    Incumbent found(graph_.n);
    found.reset(best - 1);
    Interrupt rivalDone, engineDone;
    bool won = false;  // written by the racer, read once it has ended
    std::thread racer([&] {
        SearchControl control;
        Interrupt::Guard lost(&engineDone, control);
        Interrupt::Guard outside(options_.interrupt, control);
        limit(control);
        won = slot.execute([&] { return rival.search(query, found, control); }) == Outcome::Proved;
        if (won)
            rivalDone.stop();
    });
    offCallersCpu(racer);
    // On the calling thread alone: the racer and the decisions ahead of
    // their turn have the others.
    const bool proved =
        runIn(arenas_.one(), engine, query, decision_, std::chrono::milliseconds(0), &rivalDone) == Outcome::Proved;
    if (proved)
        engineDone.stop();
    racer.join();
    if (proved || !won)
        return false;
    // The rival answered: the other search, stopped, proved nothing and
    // leaves decision_ as it was.
    stopped_ = false;
    if (found.found())
        decision_.offer(found.value(), found.side().data());
    return true;
}

std::vector<char> Solver::leastSides(Engine& engine, int best, std::vector<int> side, const ParityGroups* forced)
{
    const int n = graph_.n;
    std::vector<char> line(n, 0);
    // A cut of value 0 puts every node on one side.
    if (best <= 0 || n == 0)
        return line;
    ParityGroups choices = forced ? *forced : ParityGroups(n);
    std::vector<int> group, parity, reach;
    std::vector<char> flip(n, 0);
    // The status line shows the size, which the top solver's best_ holds
    // from here on.
    progress_.settled(0, 0);
    progress_.clearBound();
    best_.reset(best - 1);
    best_.offer(best, side.data());
    progress_.watch(&best_);
    for (int v = 1; v < n; v++) {
        progress_.nodePhase(v, n);
        // Tied to node 0 by what every largest cut keeps: side has it right.
        if (choices.together(0, v))
            continue;
        const int linked = choices.unite(0, v, 0);
        if (side[v] == side[0])
            continue;
        // Another largest cut, cheaply: v alone, or v with everything it
        // reaches through undecided nodes, changes side at no loss.
        flip[v] = 1;
        reach.assign(1, v);
        bool moved = flipGain(graph_, side, flip, reach) == 0;
        if (!moved) {
            for (std::size_t k = 0; k < reach.size(); k++)
                for (int i = graph_.adjacentStart[reach[k]]; i < graph_.adjacentStart[reach[k] + 1]; i++) {
                    const int x = graph_.adjacent[i];
                    if (x > v && !flip[x]) {
                        flip[x] = 1;
                        reach.push_back(x);
                    }
                }
            moved = reach.size() > 1 && flipGain(graph_, side, flip, reach) == 0;
        }
        for (int x : reach) {
            side[x] ^= moved ? 1 : 0;
            flip[x] = 0;
        }
        if (moved)
            continue;
        decide(engine, choices, best, group, parity, side);
        if (stopped_)
            break;
        if (decision_.found()) {
            side = decision_.side();
            continue;
        }
        // No largest cut puts v beside node 0 under the earlier choices.
        choices.undo(linked);
        choices.unite(0, v, 1);
    }
    for (int v = 0; v < n; v++)
        line[v] = side[v] != side[0];
    return line;
}
