#ifndef MAXBIP_FLAGDUEL_H
#define MAXBIP_FLAGDUEL_H

#include "core/Incumbent.h"
#include "core/Query.h"
#include "engines/Engine.h"
#include "parallel/Arenas.h"
#include "parallel/Interrupt.h"
#include "parallel/Progress.h"
#include "parallel/SearchControl.h"

#include <functional>

// Two engines on one question of the flag phase, sharing one incumbent:
// the first to prove its answer settles it and stops the other. On one
// thread they take equal turns of it (TimeShare), so that the question
// costs at most twice what the faster engine needs, whichever it is; on
// more threads each searches in an arena of every thread, and the
// scheduler shares the threads between them.
//
// Which engine answers a decision sooner is not the size phase's winner's
// to say: on sparse6_150 the semidefinite search proved the size, and its
// flag decisions took 7.3 s where the cycle search's took 3.9 s.
class FlagDuel {
public:
    // Races first and second on query, raising best; prepare(control) sets
    // each engine's control up (a deadline, an outside stop) before it
    // starts, and outside (may be null) stops both. Returns 0 or 1, the
    // engine whose proof settled the question, or -1 when both were
    // stopped first.
    static int run(Engine& first, Engine& second, const Query& query, Incumbent& best, Arenas& arenas,
        Progress& progress, Interrupt* outside, const std::function<void(SearchControl&)>& prepare);
};

#endif
