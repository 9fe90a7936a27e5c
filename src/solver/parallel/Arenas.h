#ifndef MAXBIP_ARENAS_H
#define MAXBIP_ARENAS_H

#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <array>

// The task arenas of one run, made once and lent to every search in it, so
// that no search pays for setting up threads: one arena of a single slot,
// in which a search runs on the calling thread alone, one of the other
// threads for a search beside it, one arena of
// every thread for each engine that may race at once, and one of every
// thread but one at low priority, for work that only idle threads take.
// Racing arenas share the run's threads: the scheduler moves the threads
// of an arena whose search has ended to those still searching.
class Arenas {
public:
    static constexpr int runners = 3;  // engines that may race at once

    explicit Arenas(int threads)
        : threads_(threads), one_(1), beside_(std::max(threads - 1, 1)),
          idle_(std::max(threads - 1, 1), 0, tbb::task_arena::priority::low)
    {
        for (auto& arena : all_)
            arena.initialize(threads);
    }
    Arenas(const Arenas&) = delete;
    Arenas& operator=(const Arenas&) = delete;

    int threads() const { return threads_; }
    // The calling thread alone.
    tbb::task_arena& one() { return one_; }
    // Every thread but one (a single slot when there is one thread), for a
    // search beside one on the calling thread alone (in one()).
    tbb::task_arena& beside() { return beside_; }
    // Every thread, for runner (0 to runners - 1).
    tbb::task_arena& all(int runner = 0) { return all_[static_cast<std::size_t>(runner)]; }
    // Every thread but one, below every other arena: the scheduler gives
    // its tasks only threads that no other arena's work wants, and a
    // thread that ends one of them goes where work waits first. Tasks go
    // in by enqueue(); no thread waits in it.
    tbb::task_arena& idle() { return idle_; }

private:
    int threads_;                               // slots of each racing arena
    tbb::task_arena one_;                       // a single slot
    tbb::task_arena beside_;                    // every slot but one
    tbb::task_arena idle_;                      // every slot but one, at low priority, none for masters
    std::array<tbb::task_arena, runners> all_;  // by runner
};

#endif
