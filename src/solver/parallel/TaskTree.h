#ifndef MAXBIP_TASKTREE_H
#define MAXBIP_TASKTREE_H

#include "parallel/Progress.h"
#include "parallel/SearchControl.h"

#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <utility>

// Shares out the subtrees of one depth-first search among the threads of
// the current task arena. A thread that meets a second branch while few
// subtrees wait hands that branch to the scheduler, and idle threads steal
// it; otherwise it keeps the branch for itself, so that the tree is split
// only as much as keeps every thread busy. Tasks never wait on others,
// which leaves each thread's workspace to one task at a time.
class TaskTree {
public:
    // A tree of cheap nodes starts sharing only when told, so that small
    // searches never pay for tasks.
    TaskTree(SearchControl& control, bool shareAtOnce)
        : control_(control), group_(control.context()), threads_(tbb::this_task_arena::max_concurrency()),
          sharing_(shareAtOnce)
    {
    }
    ~TaskTree() { group_.wait(); }

    // Whether a branch should go to the scheduler; asked at every branch
    // that could be shared, which the control learns of.
    bool wantsWork()
    {
        control_.branching();
        return threads_ > 1 && sharing_.load(std::memory_order_relaxed) &&
            pending_.load(std::memory_order_relaxed) < 2 * threads_;
    }
    // The threads that may take its branches.
    int threads() const { return threads_; }
    // The search has shown that it is worth sharing.
    void startSharing() { sharing_.store(true, std::memory_order_relaxed); }
    // Runs task on some thread, unless the search has been stopped by then.
    template <class Task>
    void spawn(Task&& task)
    {
        pending_.fetch_add(1, std::memory_order_relaxed);
        if (Progress* progress = control_.progress())
            progress->open(1);
        group_.run([this, task = std::forward<Task>(task)] {
            pending_.fetch_sub(1, std::memory_order_relaxed);
            if (Progress* progress = control_.progress())
                progress->open(-1);
            if (!control_.stopped())
                task();
        });
    }
    // Waits for every task spawned so far, and the tasks they spawned.
    void wait() { group_.wait(); }

private:
    SearchControl& control_;
    tbb::task_group group_;         // runs in control_'s context
    int threads_;                   // concurrency of the arena
    std::atomic<bool> sharing_;     // branches may go to other threads
    std::atomic<int> pending_ {0};  // spawned and not yet started
};

#endif
