#ifndef MAXBIP_FLAGSPECULATION_H
#define MAXBIP_FLAGSPECULATION_H

#include "core/CutGraph.h"
#include "core/Incumbent.h"
#include "core/ParityGroups.h"
#include "core/Query.h"
#include "engines/Engine.h"
#include "parallel/Interrupt.h"
#include "parallel/SearchControl.h"

#include <oneapi/tbb/task_arena.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Flag decisions searched ahead of their turn, on threads that the
// decision in hand leaves idle. The flag phase decides edges one after
// another, each under the choices the earlier ones made, and most
// decisions run on the calling thread alone. While one runs, the next few
// undecided edges' decisions run on the other threads, each assuming that
// every decision still pending before it answers no, which leaves the cut
// in hand as it is (most answer no). At its turn an answer counts only
// where it holds for the choices actually made by then:
//  - yes comes with a cut, which is checked directly: value best, every
//    group of the actual choices at its parities, the edge cut;
//  - no holds where the actual choices imply the assumed ones (every
//    assumed tie is one of theirs, at the same parity): no fewer cuts are
//    ruled out.
// Anything else is dropped and the decision runs as it would have. The
// answers, and so the flag line, are the same whichever way they come;
// only which engine searched what changes.
//
// Each speculative search runs on an engine of its own (Engine::twin(),
// made at the first decision), in a one-slot arena of its own, as a task of
// the run's idle arena (Arenas::idle()): a thread that the decision in hand
// wants again takes no new speculative search. The tasks are queued from
// Settings::startAfter on, by a thread that waits that long beside the
// decisions (the plan is kept from the first decision on, on the calling
// thread). A search still running at its turn is waited for when its
// assumptions hold, stopped otherwise.
class FlagSpeculation {
public:
    // A look at question from side, the cut its search assumes: when it
    // finds a cut of value best meeting question, leaves it in cut (by
    // node) and returns true, else leaves cut alone.
    using Look = std::function<bool(const Query& question, const std::vector<int>& side, int best,
        std::vector<int>& cut)>;

    struct Settings {
        int lanes = 0;             // speculative searches at once; 0 turns speculation off
        // Makes one lane's quick look for the cut a question asks for, tried
        // before its search as the flag phase's own decisions try theirs;
        // empty where they try none. Each lane makes its own, as a look
        // keeps its buffers from one question to the next.
        std::function<Look()> look;
        // What a search that answered yes shows, by graph edge, of every
        // cut of value best meeting its query (as CycleEngine's
        // lastFixedEdges()), or null when the engine shows nothing.
        std::function<std::vector<signed char>(Engine& engine, int best)> fixings;
        bool timed = false;                               // the searches end at deadline
        std::chrono::steady_clock::time_point deadline;   // the run's time limit
        Interrupt* interrupt = nullptr;                   // the run's, which stops every search; or null
        int ahead = 0;                                    // decisions planned ahead; 0: twice the lanes
        // The searches start this long after the first settle() that needs
        // them, and not at all where the flag phase has ended by then:
        // waking the idle threads costs more than a flag phase whose
        // decisions are settled within it. 0: at once.
        std::chrono::microseconds startAfter {0};
    };

    // engine: the flag phase's, whose twins search; best: the size; idle:
    // the arena whose tasks run the searches. All must outlive this.
    FlagSpeculation(const CutGraph& graph, const Engine& engine, int best, tbb::task_arena& idle, Settings settings);
    // Stops every speculative search and waits for each; no search starts
    // after it.
    ~FlagSpeculation();
    FlagSpeculation(const FlagSpeculation&) = delete;
    FlagSpeculation& operator=(const FlagSpeculation&) = delete;

    // The turn of edge e, whose ends choices has just tied apart (the
    // union that returned linked, its last), side a cut of value best that
    // meets every other choice and leaves e uncut. When a speculative
    // search settles e under these choices, puts its answer in answer
    // (reset to best - 1, then given the cut for yes), what that search
    // showed in fixed (empty when nothing holds for these choices), and
    // returns true; otherwise returns false, and the caller decides. Either
    // way it plans the next edges' searches from what it knows. Called from
    // one thread, between decisions.
    bool settle(int e, const ParityGroups& choices, int linked, const std::vector<int>& side, Incumbent& answer,
        std::vector<signed char>& fixed);
    // While hold is true, one lane fewer takes new searches: the caller
    // runs a search of its own on that thread. Called between settle()s.
    void holdLane(bool hold);
    // Waits until every queued search has ended (none is queued before the
    // start, Settings::startAfter).
    void wait();

    // Speculative answers taken, and searches whose work went unused (a
    // wrong guess, or a search not done in time). Only between settle()s.
    int reused() const { return reused_; }
    int dropped() const { return dropped_; }

private:
    // One planned search: the decision of edge under the assumed choices.
    struct Job {
        int edge = -1;
        std::vector<int> group, parity;  // the assumed choices with the edge cut, numbered (ParityGroups::number)
        int groups = 0;                  // group count
        std::vector<int> side;           // the cut in hand that the search assumes
        enum class State { Queued, Running, Done } state = State::Queued;
        bool yes = false;                 // Done: a cut of value best meets the assumed choices: cut
        bool proved = false;              // Done: the answer is exact (no: no such cut)
        std::vector<int> cut;             // yes: by node
        std::vector<signed char> fixed;   // yes: what the search showed (Settings::fixings)
        SearchControl control;            // stops the search from the calling thread
    };
    // One thread's engine and workspaces.
    struct Lane {
        explicit Lane(int n) : found(n) {}
        std::unique_ptr<Engine> engine;  // a twin of the flag phase's engine
        tbb::task_arena arena {1};       // the search alone on its thread
        Look look;                       // the quick look before it, or empty
        Incumbent found;                 // the search's answer
        bool busy = false;               // under mutex_: a search runs on it
    };

    // Plans from edge from on, under sim (the choices known or assumed so
    // far) with side the cut in hand: the next few undecided edges that
    // side leaves uncut, each assuming the ones before it answer no, and
    // past an edge whose search has found a cut under the plan's
    // assumptions, that edge kept and that cut in hand. Keeps the searches
    // the plan still wants, stops the others, queues new ones. mutex_ is
    // held.
    void plan(int from, ParityGroups& sim, const std::vector<int>& side);
    // job, of the plan, has just found a cut: the plan again from where
    // it began, so that the searches after job follow that cut where they
    // had assumed that it answers no. mutex_ is held.
    void planAfter(const Job& job);
    // The answer of job, done with a cut that meets choices, at its turn:
    // into answer and fixed as settle() gives them, and the plan from the
    // cut on. mutex_ is held; returns true.
    bool take(const Job& job, const ParityGroups& choices, Incumbent& answer, std::vector<signed char>& fixed);
    // Whether choices imply job's assumed ties.
    static bool implied(const Job& job, const ParityGroups& choices);
    // Whether cut, of value best, meets every group of choices at its
    // parities.
    bool meets(const std::vector<int>& cut, const ParityGroups& choices) const;
    // Drops job: no lane starts it, and a running search is stopped.
    void drop(Job& job);
    // Until job, running on a lane, is done, the calling thread searches
    // the queued ones on spare_, first first, the one under way stopped
    // and queued again as job ends. lock holds mutex_.
    void helpUntilDone(const Job& job, std::unique_lock<std::mutex>& lock);
    // Queues tasks for the searches waiting, up to one per lane, once
    // launched_. mutex_ is held.
    void topUp();
    // Makes the lanes and spare_: the twins, their looks and arenas. From
    // settle().
    void makeLanes();
    // One task: the first queued search on a free lane.
    void runOne();
    // The search of job on lane, on the calling thread.
    void run(Job& job, Lane& lane);

    const CutGraph& graph_;
    const Engine& engine_;
    int best_;
    tbb::task_arena& idle_;
    Settings settings_;
    std::vector<std::unique_ptr<Lane>> lanes_;  // made at the first settle(); empty when speculation is off
    std::unique_ptr<Lane> spare_;               // the calling thread's, made with them (helpUntilDone())
    bool started_ = false;                      // settle() has made the lanes, if any
    std::vector<std::shared_ptr<Job>> jobs_;    // under mutex_: the plan, by edge
    int held_ = 0;                              // under mutex_: lanes held by holdLane()
    int tasks_ = 0;                             // under mutex_: tasks queued or running
    int running_ = 0;                           // under mutex_: of which running a search
    int reused_ = 0;                            // see reused()
    int dropped_ = 0;                           // see dropped()
    bool launched_ = false;                     // under mutex_: tasks may be queued (Settings::startAfter is over)
    bool closing_ = false;                      // under mutex_: the destructor has begun, nothing more starts
    std::thread starter_;                       // waits out Settings::startAfter, then queues the plan's searches
    const Job* awaited_ = nullptr;              // under mutex_: the search helpUntilDone() waits for, or null
    Job* helping_ = nullptr;                    // under mutex_: the one it runs meanwhile, or null
    int originFrom_ = 0;                        // under mutex_: the last plan's first edge
    ParityGroups origin_ {0};                   // under mutex_: its choices, known and assumed, before that edge
    std::vector<int> originSide_;               // under mutex_: its cut in hand
    std::mutex mutex_;
    std::condition_variable changed_;  // a search or task has ended
    std::condition_variable closed_;   // closing_ is set: the starter gives up its wait
};

#endif
