#ifndef MAXBIP_ENGINERACE_H
#define MAXBIP_ENGINERACE_H

#include "core/Incumbent.h"
#include "core/Query.h"
#include "engines/Engine.h"
#include "parallel/Arenas.h"
#include "parallel/Interrupt.h"
#include "parallel/Progress.h"
#include "parallel/SearchControl.h"

#include <functional>
#include <vector>

// Several engines on one question with one incumbent, so that each prunes
// with the others' cuts; the first proof settles it and stops the rest.
//
// A referee watches the race and stops the engines that its measurements
// call hopeless, so that the threads go to those left: an engine that has
// bounded its root predicts its search as the time its root took, doubled
// for each unit of gap between its bound and the incumbent, and once its
// tree is under way by the pace at which it closes that tree (the share of
// it closed against the time it took, SearchControl::closedShare); one
// that has given no root bound (the colouring search never does) predicts
// what it has left by its own forecast where it gives one (the colouring
// search, from how its suffixes grow; the semidefinite search, while its
// root is bounded, the root's next budget of evaluations at their pace so
// far), else is expected to need as long
// again as it has worked, for its turns no less than twice the best root's
// prediction, up to four times that. An engine expected to take more
// than `hopeless` times as long as another stops, the last one never; a
// root still being bounded counts for the turns only, and one bounded
// within tightGap of the best cut stops every other engine. Where the
// expectations are close the race goes on. On one thread the engines take
// turns, each as long as its expectation is short against the others':
// the threads go to whichever engine looks like ending first.
//
// Each engine runs on a thread of its own, in its own arena of every
// thread (the scheduler shares the run's threads among the arenas still
// searching).
class EngineRace {
public:
    // How many times the best prediction makes an engine hopeless.
    static constexpr double hopeless = 4;
    // A root bounded within this of the best cut stops the other engines.
    static constexpr double tightGap = 1.5;

    EngineRace(Arenas& arenas, Progress& progress) : arenas_(arenas), progress_(progress) {}

    // Races engines (at most Arenas::runners) on query, raising best.
    // prepare(control) sets each engine's control up (a deadline) before
    // it starts. Returns the index of the engine whose proof settled the
    // question, or -1 when interrupt, outside (the run's, may be null) or
    // the deadline stopped every one.
    // lead is the seconds the first engine has worked on query already.
    int run(const std::vector<Engine*>& engines, double lead, const Query& query, Incumbent& best, Interrupt& interrupt,
        Interrupt* outside, const std::function<void(SearchControl&)>& prepare);

private:
    Arenas& arenas_;
    Progress& progress_;
};

#endif
