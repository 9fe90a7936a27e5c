#ifndef MAXBIP_SOLVER_H
#define MAXBIP_SOLVER_H

#include "core/CutGraph.h"
#include "core/Incumbent.h"
#include "core/ParityGroups.h"
#include "engines/Engine.h"
#include "engines/FlagChoice.h"
#include "engines/FlagSpeculation.h"
#include "engines/cycle/NearbyCut.h"
#include "parallel/Arenas.h"
#include "parallel/Interrupt.h"
#include "parallel/Progress.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

class CycleEngine;
class SdpEngine;

// Which engine answers: the race picks per graph; the others force one
// (tests and benchmarks).
enum class EngineChoice { Race, Combinatorial, Semidefinite, Cycle };

struct SolverOptions {
    int threads = 0;  // 0: configuredThreads()
    EngineChoice engine = EngineChoice::Race;
    int spectralFrom = -1;           // >= 0: the colouring engine's eigenvalue bound from this many nodes
    bool progress = true;            // status line on a terminal standard error
    bool reduce = true;              // search each block of the graph on its own
    bool sides = false;              // the least side line rather than the flag line
    double timeLimit = 0;            // seconds for the whole solve(); 0: none
    Interrupt* interrupt = nullptr;  // ends the solve from another thread as the time limit does, or null
};

struct SolverResult {
    int count = 0;            // edges of a largest bipartite subgraph: the largest cut's weight
    std::vector<char> flags;  // by edge: kept (1) or not, the greatest such line; empty for sides
    std::vector<char> side;   // by node, with sides: 0 or 1, node 0 at 0, the least such line
    // A block's, with sides: by edge, 1 when every largest cut cuts it, 0
    // when none does, -1 when not known; empty when nothing is known.
    std::vector<signed char> fixed;
    const char* engine = "";    // the engine that answered
    long long visited = 0;      // search nodes of every engine
    long long evaluations = 0;  // eigenvalue decompositions and LP solves of every engine
    double rootBound = -1;      // the cycle engine's root bound of the size, -1 when it made none
    // False when the time limit ended the search first: count and flags are
    // then a bipartite subgraph found by then (a largest one if the flag
    // phase was reached, though not the greatest flag line).
    bool optimal = true;
    long long bound = 0;     // the best upper bound known on the size; count when optimal
    double sizeSeconds = 0;  // spent on the size, over every block; the rest went to the flag line
    int decisions = 0;       // flag or side decisions that an engine searched
    int speculated = 0;      // flag decisions answered by a search made ahead of their turn (FlagSpeculation)
};

// The exact answer for one graph, on every thread allowed:
//
//  0. The graph is cut into its biconnected blocks (see Blocks): a block
//     that is one edge or bipartite keeps every edge, and every other one
//     goes through the two steps below as a graph of its own.
//  1. The size: the largest cut. An opening on the calling thread alone:
//     a first look by the colouring search, which settles the smallest
//     graphs; one by the cycle search, which goes on while its root is
//     close to the best cut on graphs of a hundred nodes or more (and on
//     smaller sparse ones without a shell), gives up early where it is far
//     above it on smaller ones, and goes on alone where it has bounded its
//     root within a small gap (tori, sparse graphs); then the rest of the
//     colouring search's head start, on
//     the calling thread alone, with the semidefinite search beside it on
//     another thread when there is one, which answers where it has proved
//     the size and the colouring search has not (with more threads, not on
//     large sparse graphs whose cycle root the look left close to the
//     cut). Then every engine that can
//     take the graph races on it (EngineRace), sharing their best cut: the
//     engines that bound a root report their gap, the referee stops those
//     whose measured root time and gap predict a hopeless search, and the
//     threads go to the ones left; the first proof stops the others.
//  2. The flag line: edges are fixed in number order under parity
//     constraints. An edge that the largest cut in hand already keeps is
//     kept without a search; otherwise the winning engine decides whether
//     some largest cut keeps it as well as every earlier choice (where the
//     semidefinite search won a small graph's size on several threads, the
//     colouring search may race it on the first decisions, and the
//     winner decides the rest: FlagChoice). That
//     yields the greatest flag line among the largest subgraphs, the same
//     for every thread count. With more threads than one, the next
//     decisions are searched ahead of their turn on the threads the one in
//     hand leaves idle (FlagSpeculation); an answer counts only where it
//     holds for the choices made by its turn.
class Solver {
public:
    explicit Solver(CutGraph graph, const SolverOptions& options = SolverOptions());
    ~Solver();

    // The answer; once it returns the status line is erased for good.
    // Call it once.
    SolverResult solve();

private:
    using Clock = std::chrono::steady_clock;

    // One block of a larger graph, drawing on that graph's status line and
    // arenas, and ending at its deadline.
    Solver(CutGraph graph, const SolverOptions& options, Progress& progress, Arenas& arenas, bool timed,
        Clock::time_point deadline);
    // Step 0 and each block's steps 1 and 2.
    SolverResult solveBlocks();
    // Steps 1 and 2 on the whole of graph_.
    SolverResult solveBlock();
    // The least side line among the largest cuts, whose value best is and
    // of which side is one: nodes in number order, each on node 0's side
    // when some largest cut allows that and every earlier choice. forced,
    // when given, ties nodes as every largest cut does.
    std::vector<char> leastSides(Engine& engine, int best, std::vector<int> side, const ParityGroups* forced = nullptr);
    // One decision of the flag phase or the side line: whether some cut of
    // value best meets choices. Leaves the answer in decision_ (found, with
    // such a cut) unless the run stopped first; group and parity are
    // scratch. With a choice, the decision is raced against rival (race())
    // while choice says so, and choice is told how the race went. Returns
    // the engine whose search answered, null where none searched.
    const Engine* decide(Engine& engine, const ParityGroups& choices, int best, std::vector<int>& group,
        std::vector<int>& parity, const std::vector<int>& side, FlagChoice* choice = nullptr,
        Engine* rival = nullptr);
    // One decision, query, raced by rival on a thread of its own against
    // engine on the calling thread alone: the first answer, in decision_,
    // stops the other search. Returns whether rival answered first.
    bool race(Engine& engine, Engine& rival, const Query& query, int best);
    // The engine that races engine, the size's, on the flag phase's first
    // decisions where its decisions may be the cheaper ones (FlagChoice);
    // null where none does.
    Engine* flagRival(Engine& engine);
    // Whether a cut of value best meeting query lies within reach of side,
    // a largest cut that meets every group of query but the last one
    // joined: the local search from it. Leaves such a cut in decision_.
    bool nearby(const Query& query, const std::vector<int>& side, int best);
    // Whether engine's flag decisions look for a nearby cut (nearby())
    // before they search.
    bool nearbyFirst(const Engine& engine) const;
    // How the flag phase's decisions on engine go ahead on idle threads.
    FlagSpeculation::Settings speculation(Engine& engine) const;
    // The engine that answered a block, by its name, as a choice for the
    // whole graph.
    EngineChoice kindOf(const char* name) const;
    // The engine the side line of the whole graph asks when no block's
    // search chose one: by size and density, as the race would settle it.
    EngineChoice sideEngine() const;
    // The best subgraph in hand once the time limit has cut the size phase
    // short (or came before it): the larger of best_'s cut and a greedy one,
    // with the best bound the engines proved.
    SolverResult unfinished(bool searched);
    // The engines' counters and the cycle engine's root bound, into result.
    void addCounters(SolverResult& result) const;
    // The colouring search's head start on the size question, on the
    // calling thread alone as on one thread, where the semidefinite search
    // takes a short look (earlyLook, going on to its tree where its root is
    // done within earlyTreeGap of the cut) before it (with more threads too
    // on graphs below earlyBesideNodes nodes) and one of
    // semidefiniteLook after semidefiniteLookAfter of it (at once, before
    // it, on a dense core in a sparse shell, whatever the threads); with
    // more threads the semidefinite search runs beside it on the other
    // threads (on one below smallGraph nodes), on a cut of its own, from the
    // start (after up to closeLook where the first look forecast an end
    // within closeForecast), and its root goes on up to rootWait past the
    // head start while it is not done, the cycle search on the calling
    // thread meanwhile. Returns
    // whether the size is proved, and in settled the engine that proved it
    // (the colouring search when none did).
    bool headStartProves(const Query& query, Engine*& settled);
    // Asks the size question of every node free; leaves the answer in best_.
    Engine& solveSize();
    // lone_, made at the first call; from the calling thread only.
    tbb::task_arena& lone();
    Engine& combinatorial();
    Engine& semidefinite();
    Engine& cycle();
    // Whether the graph is sparse enough for the cycle engine to be the one
    // a side line's block asks.
    bool sparse() const;
    static bool sparse(const CutGraph& graph);
    // The engines that race for the size, the colouring search first.
    std::vector<Engine*> runners();
    // Whether the deadline has passed or the run was interrupted.
    bool expired() const
    {
        return (timed_ && Clock::now() >= deadline_) || (options_.interrupt && options_.interrupt->stopped());
    }
    // Lets control stop at the deadline, or after limit if that comes first.
    void limit(SearchControl& control, std::chrono::milliseconds limit = std::chrono::milliseconds(0)) const;
    // Runs engine on the query, for at most limit when it is positive and
    // until interrupt (if any) stops it; returns whether it proved its
    // answer. A search that the last one suggests is small starts on the
    // calling thread alone and moves to every thread only if it is not
    // done within a short slice and has branched by then.
    bool runAlone(Engine& engine, const Query& query, Incumbent& best,
        std::chrono::milliseconds limit = std::chrono::milliseconds(0), Interrupt* interrupt = nullptr);
    // How a search that runIn() runs may end before or after its limit.
    struct Ending {
        // With a positive hold, the cycle look's rules: past the limit for
        // up to hold more while the root it is bounding is close to the
        // cut, sooner where it is far above it (SearchControl::holdForRoot,
        // giveUpOnRoot). With a positive doneGap as well, only this: past
        // the limit for up to hold more while its root, bounded so far, is
        // within doneGap of the cut (a root still being bounded within
        // partialGapPerNode a node where that is not negative, else on
        // graphs of up to largeGraph nodes within semidefiniteHoldGapPerNode
        // a node if that is more).
        std::chrono::milliseconds hold {0};
        double doneGap = 0;
        double partialGapPerNode = -1;
        // Past the limit up to this while the search has not branched
        // (SearchControl::holdUnbranched); the epoch: no hold.
        Clock::time_point unbranchedUntil {};
        // Sooner once its forecast says it cannot end within the limit
        // (SearchControl::giveUpOnForecast, trusting forecasts under
        // credibleForecast seconds only where that is finite).
        bool forecastGivesUp = false;
        // The cycle look on a sparse graph of fewer than largeGraph nodes
        // without a shell: held as on larger graphs, and given up later.
        bool patient = false;
        double credibleForecast = HUGE_VAL;
    };
    // Runs engine on the query in arena, for at most limit when positive
    // and until the deadline, interrupt or the run's interrupt stops it,
    // ending otherwise as ending says.
    Outcome runIn(tbb::task_arena& arena, Engine& engine, const Query& query, Incumbent& best,
        std::chrono::milliseconds limit, Interrupt* interrupt, const Ending& ending);
    Outcome runIn(tbb::task_arena& arena, Engine& engine, const Query& query, Incumbent& best,
        std::chrono::milliseconds limit, Interrupt* interrupt);

    CutGraph graph_;
    SolverOptions options_;
    int threads_;
    bool timed_;                  // the searches end at deadline_
    Clock::time_point deadline_;  // when the time limit ends the run
    bool stopped_ = false;        // a search ended at the deadline without a proof
    std::unique_ptr<Engine> combinatorial_;
    std::unique_ptr<SdpEngine> semidefinite_;
    std::unique_ptr<CycleEngine> cycle_;
    Incumbent best_;                     // largest cut of the size phase
    Incumbent decision_;                 // the flag phase's current question
    std::unique_ptr<Arenas> ownArenas_;  // the whole graph's solver makes them
    Arenas& arenas_;                     // made once per run, lent to the blocks
    bool startInline_ = true;            // the next search starts on the calling thread alone
    double lastForecast_ = 0;            // the seconds the last runIn() search forecast it still needed; NaN: none
    double openingForecast_ = 0;         // the same after the size's first colouring look; NaN: none
    double lastRoot_ = std::nan("");     // the root bound, so far, that the last runIn() search reported; NaN: none
    bool lastRootDone_ = false;          // that root's bounding was over
    double cycleGap_ = std::nan("");     // after the size's cycle look, its root (lastRoot_) above the cut, a node
    double headStartForecast_ = std::nan("");  // the same after the colouring search's head start beside the semidefinite search
    bool sizeOnly_ = false;              // a block of a run for sides: its size and one largest cut
    int decisions_ = 0;                  // decisions an engine searched
    int speculated_ = 0;                 // flag decisions settled ahead of their turn
    // A single slot for a search beside the calling thread's: race()'s
    // rival, a small graph's semidefinite search beside the head start;
    // made at its first use (lone()).
    std::unique_ptr<tbb::task_arena> lone_;
    double sizeSeconds_ = 0;             // the size phase's, which sets when the flag phase's speculation starts
    bool nearbyCycle_ = false;           // the cycle engine's decisions look nearby first (nearbyFirst())
    NearbyCut nearby_;                   // nearby(): the local search
    std::vector<int> nearbyCut_;         // nearby(): the cut it found
    // Declared last, as it reads the incumbents: the status line, made by
    // the solver of the whole graph, stopped once at the end of its solve(),
    // and lent to those of its blocks and to every search.
    std::unique_ptr<Progress> ownProgress_;
    Progress& progress_;
};

#endif
