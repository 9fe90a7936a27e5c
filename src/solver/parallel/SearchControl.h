#ifndef MAXBIP_SEARCHCONTROL_H
#define MAXBIP_SEARCHCONTROL_H

#include <oneapi/tbb/task_group.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class Incumbent;
class Progress;

// One thread shared by racing engines: each runs for a short slice, then
// hands the thread to the next one that has not ended, so that each gets
// an equal part of it and none waits for another to finish. Only one of
// them runs at a time.
class TimeShare {
public:
    explicit TimeShare(int runners = 2)
        : ended_(static_cast<std::size_t>(runners), 0), slices_(static_cast<std::size_t>(runners), 1),
          every_(static_cast<std::size_t>(runners), 1), passed_(static_cast<std::size_t>(runners), 0),
          released_(static_cast<std::size_t>(runners), 0), worked_(static_cast<std::size_t>(runners), 0.0),
          sliceEnd_(new std::atomic<std::chrono::steady_clock::rep>[static_cast<std::size_t>(runners)]())
    {
    }
    // runner was stopped: it finishes without waiting for turns.
    void release(int runner);
    // Blocks until it is runner's turn (0 to runners - 1); the first turn
    // is 0's.
    void begin(int runner);
    // Hands over to the next runner once runner's slice is over, and
    // blocks until the turn comes back (at once when the others have ended).
    void yield(int runner);
    // runner has ended for good: the others share the thread without it.
    void end(int runner);
    // From now on each of runner's turns lasts this many slices, the one
    // under way too: a turn begun long ends as soon as the referee weighs
    // it short (the cycle search's first turn on sparse6_150 took 0.18 s of
    // one thread before the semidefinite search had any).
    // runner takes one turn in every `every` rounds of the others (1:
    // each), passed over in the rest, so that it may be weighed below one
    // slice: an engine's turn seldom ends within a slice, the cycle
    // search's root rounds on sparse6_150 taking 25 to 45 ms.
    void weigh(int runner, int slices, int every = 1);
    // The seconds of runner's turns so far, the one under way included.
    double worked(int runner);

private:
    // The runner after runner that has not ended and is not passed over
    // (every_); else the one after it that has not ended; runner when
    // none has. The mutex is held.
    int next(int runner);
    // Gives the turn to runner, adding the turn that ends to its runner's
    // time; the mutex is held.
    void hand(int runner);

    std::mutex mutex_;
    std::condition_variable turnChanged_;
    int turn_ = 0;                // who may run now
    std::vector<char> ended_;     // by runner
    std::vector<int> slices_;     // by runner: the length of its turn
    std::vector<int> every_;      // by runner: it takes one turn in this many
    std::vector<int> passed_;     // by runner: the turns it was passed over since its last
    std::vector<char> released_;  // by runner: runs without turns
    std::vector<double> worked_;  // by runner: seconds of its ended turns
    std::chrono::steady_clock::time_point turnStart_ = std::chrono::steady_clock::now();  // the turn under way began
    // By runner, read by that runner without the mutex: when it hands
    // over (steady_clock ticks). Written by it, and by weigh() under the mutex.
    std::unique_ptr<std::atomic<std::chrono::steady_clock::rep>[]> sliceEnd_;
    // Sets runner's sliceEnd_ from the turn under way; the mutex is held.
    void endTurn(int runner);
};

// What one engine's search is told from outside while it runs: to stop
// (the other engine of a race has proved the answer, or its time is up),
// and, in a race on a single thread, when to give the thread to the other
// engine. It also
// carries the status line's counters. Engines call checkpoint() every few
// hundred microseconds of work, never per search node.
class SearchControl {
public:
    explicit SearchControl(Progress* progress = nullptr, TimeShare* share = nullptr, int runner = 0)
        : progress_(progress), share_(share), runner_(runner)
    {
    }

    // The engine's tasks run in this context, so that stop() cancels the
    // tasks not yet started together with the running ones.
    tbb::task_group_context& context() { return context_; }
    void stop()
    {
        stopped_.store(true, std::memory_order_relaxed);
        context_.cancel_group_execution();
    }
    // Kept apart from the context's own flag, which every wait for the
    // tasks of a cancelled group clears again.
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }
    // The search stops by itself at this time.
    void stopAt(std::chrono::steady_clock::time_point deadline)
    {
        deadline_ = deadline;
        timed_ = true;
    }
    // Lets a time-shared race switch engines, and a timed search stop;
    // returns stopped().
    bool checkpoint()
    {
        if (share_)
            share_->yield(runner_);
        if (timed_) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline_ ? !holds(now) : gaveUp(now))
                stop();
        }
        return stopped();
    }
    // Past the deadline the search goes on while the root it is bounding is
    // within partialGap of the cut in best, up to partialUntil, and on to
    // until once it has bounded the root within doneGap: a root that close to
    // done is worth more than what the time would buy elsewhere, and a
    // search that goes on alone after it would bound that root again.
    void holdForRoot(double partialGap, double doneGap, const Incumbent* best,
        std::chrono::steady_clock::time_point partialUntil, std::chrono::steady_clock::time_point until)
    {
        holdGap_ = partialGap;
        holdDoneGap_ = doneGap;
        rootBest_ = best;
        holdPartialUntil_ = partialUntil;
        holdUntil_ = until;
    }
    // Past the deadline the search also goes on, up to until, while it has
    // met no branch it could hand to another thread: moved to more threads,
    // a search still at its root would only bound that root again.
    void holdUnbranched(std::chrono::steady_clock::time_point until) { unbranchedUntil_ = until; }
    // The search has met a branch it could share (TaskTree::wantsWork).
    void branching()
    {
        if (!branched_.load(std::memory_order_relaxed))
            branched_.store(true, std::memory_order_relaxed);
    }
    // Before the deadline the search stops from `from` on while the root it
    // is still bounding is more than gap above the cut in best: a root that
    // far from done is not worth the rest of the time.
    void giveUpOnRoot(double gap, const Incumbent* best, std::chrono::steady_clock::time_point from)
    {
        giveUpGap_ = gap;
        rootBest_ = best;
        giveUpFrom_ = from;
    }
    // Before the deadline the search also stops once its own forecast
    // (forecast()) says it cannot end by then: a look that will not settle
    // the query within its time leaves the rest of that time to the others.
    // With a finite credible only a forecast below credible seconds that its
    // last report raised counts, and only once it is margin times the time
    // left: a higher one comes from too little of the search, one that fell
    // from a search whose parts end sooner than it foresaw, whose next
    // reports may fall further, and one that rises with the time a part
    // has taken says little of when that part ends.
    void giveUpOnForecast(double credible = HUGE_VAL, double margin = 1)
    {
        forecastGivesUp_ = true;
        credibleForecast_ = credible;
        forecastMargin_ = margin;
    }
    Progress* progress() const { return progress_; }
    // Whether the search takes turns on one thread with others (a
    // one-thread race), where what it forecasts weighs its turns.
    bool takesTurns() const { return share_ != nullptr; }
    // The search's own working time in seconds, from a start of its own:
    // in a one-thread race the CPU time of the calling thread (which does
    // all of this engine's work and none of the others'), otherwise the
    // wall time since the control was made.
    double clock() const;
    // The engine has bounded the root of a search that leaves every node
    // free: the bound, its constant included and before rounding down;
    // done when the root's bounding is over, else a bound so far that a
    // later report may lower. The race's referee reads it while the search
    // goes on.
    void rootBounded(double bound, bool done)
    {
        rootClock_.store(clock(), std::memory_order_relaxed);
        rootDone_.store(done, std::memory_order_relaxed);
        root_.store(bound, std::memory_order_release);
    }
    // The engine starts bounding such a root, whose bound is its bound
    // solver's value plus constant: from now until rootBoundingOver(), each
    // bound so far that the solver passes to bounded() is reported as the
    // root's bound so far (rootBounded(.., false)), the least of them, so
    // that a look can judge the root before it is done. Only a control that
    // wants these reports (wantRootSoFar()) gets them: the race's referee
    // weighs a root by 2^gap, which a semidefinite root far above the cut,
    // still falling, would starve of turns (sparse6_150: 6.1 s against
    // 9.1 s, where the cycle search then won).
    void rootBoundingStarts(double constant)
    {
        rootConstant_ = constant;
        boundingRoot_ = rootSoFarWanted_;
        rootSoFar_ = HUGE_VAL;
    }
    void wantRootSoFar() { rootSoFarWanted_ = true; }
    void rootBoundingOver() { boundingRoot_ = false; }
    // A bound solver's least valid bound so far in its call under way,
    // before the engine's constant; ignored unless a root is being bounded.
    void bounded(double value)
    {
        if (boundingRoot_ && rootConstant_ + value < rootSoFar_) {
            rootSoFar_ = rootConstant_ + value;
            rootBounded(rootSoFar_, false);
        }
    }
    // That bound, NaN until the engine has given one.
    double root() const { return root_.load(std::memory_order_acquire); }
    // Whether the last report was of a root whose bounding is over.
    bool rootDone() const { return rootDone_.load(std::memory_order_relaxed); }
    // The working time (clock()) when the last report came.
    double rootSeconds() const { return rootClock_.load(std::memory_order_relaxed); }
    // The search has closed a node depth branchings below its root (pruned
    // it, or searched it to its end without branching): a binary tree's
    // node is that share of the whole, 2^-depth. The shares closed add up
    // to 1 when the search ends; nodes deeper than closedDepth count as nothing.
    void closed(int depth)
    {
        if (depth <= closedDepth)
            closed_.fetch_add(1ULL << (closedDepth - depth), std::memory_order_relaxed);
    }
    // The share of the search tree closed so far, 0 to 1.
    double closedShare() const
    {
        return std::ldexp(static_cast<double>(closed_.load(std::memory_order_relaxed)), -closedDepth);
    }
    // The engine's own forecast of the working seconds (clock()) it still
    // needs, from the pace it has measured; NaN until it has given one.
    void forecast(double seconds)
    {
        forecastRose_.store(seconds > forecast_.load(std::memory_order_relaxed), std::memory_order_relaxed);
        forecast_.store(seconds, std::memory_order_relaxed);
    }
    double forecast() const { return forecast_.load(std::memory_order_relaxed); }

private:
    // Whether holdForRoot() or holdUnbranched() keeps the search going past
    // its deadline.
    bool holds(std::chrono::steady_clock::time_point now) const;
    // Whether giveUpOnRoot() or giveUpOnForecast() stops the search before
    // its deadline.
    bool gaveUp(std::chrono::steady_clock::time_point now) const;
    // The root's bound less the cut in best: NaN without either.
    double rootGap() const;

    tbb::task_group_context context_;
    std::atomic<bool> stopped_ {false};
    Progress* progress_;                              // status line counters, or null
    TimeShare* share_;                                // the shared thread in a one-thread race, or null
    int runner_;                                      // this engine's turn number in share_
    bool timed_ = false;                              // deadline_ applies
    std::chrono::steady_clock::time_point deadline_;  // set before the search starts
    std::atomic<double> root_ {std::nan("")};         // see root()
    std::atomic<double> rootClock_ {0};               // see rootSeconds()
    std::atomic<bool> rootDone_ {false};              // see rootDone()
    static constexpr int closedDepth = 62;            // see closed(): the root's share is 2^closedDepth
    std::atomic<unsigned long long> closed_ {0};      // see closed(), in units of 2^-closedDepth
    std::atomic<double> forecast_ {std::nan("")};     // see forecast()
    bool rootSoFarWanted_ = false;                    // see wantRootSoFar()
    bool boundingRoot_ = false;                       // see rootBoundingStarts(); the root's thread alone
    double rootConstant_ = 0;                         // see rootBoundingStarts()
    double rootSoFar_ = HUGE_VAL;                     // the least bound bounded() has reported, constant included
    std::chrono::steady_clock::time_point made_ = std::chrono::steady_clock::now();  // clock()'s start
    const Incumbent* rootBest_ = nullptr;                     // the cut the root is held against; null: neither rule
    double holdGap_ = 0;                                      // see holdForRoot(): partialGap
    double holdDoneGap_ = 0;                                  // see holdForRoot(): doneGap
    std::chrono::steady_clock::time_point holdPartialUntil_;  // see holdForRoot()
    std::chrono::steady_clock::time_point holdUntil_;         // see holdForRoot()
    double giveUpGap_ = HUGE_VAL;                             // see giveUpOnRoot()
    std::chrono::steady_clock::time_point giveUpFrom_;        // see giveUpOnRoot()
    std::chrono::steady_clock::time_point unbranchedUntil_;   // see holdUnbranched(); the epoch: no hold
    std::atomic<bool> branched_ {false};                      // see branching()
    bool forecastGivesUp_ = false;                            // see giveUpOnForecast()
    double credibleForecast_ = HUGE_VAL;                      // see giveUpOnForecast()
    double forecastMargin_ = 1;                               // see giveUpOnForecast()
    std::atomic<bool> forecastRose_ {false};                  // the last forecast() report raised the forecast
};

#endif
