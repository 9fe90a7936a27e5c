#ifndef MAXBIP_ENGINE_H
#define MAXBIP_ENGINE_H

#include "core/Incumbent.h"
#include "core/Query.h"
#include "parallel/SearchControl.h"

#include <cmath>
#include <memory>

// How a search ended.
enum class Outcome {
    Proved,   // the incumbent is the best cut under the query, or beats stopAt
    Stopped,  // stopped from outside before a proof; the incumbent is only a cut
};

// An exact max-cut search over one CutGraph, which it reads and never
// changes (the graph must outlive the engine). An engine offers every
// better colouring it finds to the incumbent, and prunes with the
// incumbent's value, whoever found it.
//
// What an engine promises, and expects:
// - One search at a time. search() is called from one thread, inside the
//   task arena whose threads the search may use; it returns once every
//   task it spawned has finished. Several engines may search at once, each
//   in an arena of its own, sharing one incumbent.
// - The state an engine carries from one search to the next (roots kept
//   for later searches, workspaces) is its own; calls on one engine are
//   never concurrent.
// - visited(), evaluations() and rootBound() are read only while no
//   search of this engine runs: they sum plain per-thread counters, and a
//   starting search may add workspaces. What a search shows while it runs
//   goes to the status line through its SearchControl instead.
// - Once search() returns Proved, the incumbent holds the best cut under
//   the query (or one reaching stopAt); after Stopped only a cut.
class Engine {
public:
    // What rootBound() gives while the engine has bounded no root.
    static constexpr double noBound = HUGE_VAL;

    virtual ~Engine() = default;
    // Raises best to the largest cut under the query (or to stopAt or
    // more) and returns Proved, or returns Stopped once control says so.
    virtual Outcome search(const Query& query, Incumbent& best, SearchControl& control) = 0;
    // Search nodes visited and bound evaluations (LP solves, eigenvalue
    // decompositions) made so far, over all searches.
    virtual long long visited() const = 0;
    virtual long long evaluations() const = 0;
    // The bound at the root of the first search that left every node free,
    // before rounding down and with its constant included; noBound before
    // such a root was bounded, and always for an engine that has no root
    // bound of its own.
    virtual double rootBound() const { return noBound; }
    // A new engine over the same graph whose searches may run at the same
    // time as this one's: it starts from copies of what this engine keeps
    // for later searches (its free root, its solved suffixes) and shares no
    // state that either changes; its workspaces are its own. Called while
    // no search of this engine runs. Null from an engine that makes none.
    virtual std::unique_ptr<Engine> twin() const { return nullptr; }
    virtual const char* name() const = 0;
};

#endif
