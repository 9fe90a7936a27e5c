#include "parallel/SearchControl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Runners that each work through a number of steps, yielding after each;
// on every step each checks that it is the only one running, unless the
// referee has released it (a released runner finishes beside the others).
struct Runners {
    TimeShare share;
    std::atomic<int> running {0};   // runners between begin and end, released ones aside
    std::atomic<int> overlaps {0};  // steps that saw another runner running
    std::vector<int> steps;         // by runner: steps done
    std::vector<int> order;         // the runner of each step, in turn

    explicit Runners(int count) : share(count), steps(static_cast<std::size_t>(count), 0) {}

    // step: how long each step works; at least a slice, each step is a turn.
    void run(int runner, int total, bool counted,
        std::chrono::microseconds step = std::chrono::microseconds(100))
    {
        share.begin(runner);
        for (int k = 0; k < total; k++) {
            if (counted && running.fetch_add(1) != 0)
                overlaps++;
            steps[static_cast<std::size_t>(runner)]++;
            order.push_back(runner);
            // Long enough that the turns change hands many times.
            std::this_thread::sleep_for(step);
            if (counted)
                running.fetch_sub(1);
            share.yield(runner);
        }
        share.end(runner);
    }
};

// Three runners of different lengths and turn lengths: one runs at a time,
// every one finishes once the others have ended, whatever their weights.
TEST(TimeShare, OneRunnerAtATimeAndEveryOneFinishes)
{
    Runners r(3);
    r.share.weigh(0, 8);
    r.share.weigh(2, 3);
    const int total[3] = {300, 100, 500};
    std::vector<std::thread> threads;
    for (int k = 0; k < 3; k++)
        threads.emplace_back([&r, &total, k] { r.run(k, total[k], true); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(r.overlaps.load(), 0);
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(r.steps[static_cast<std::size_t>(k)], total[k]);
}

// A runner weighed to one turn in three is passed over twice between
// its turns, and still finishes; the other goes on in the rounds between.
TEST(TimeShare, ARunnerWeighedBelowATurnIsPassedOver)
{
    Runners r(2);
    r.share.weigh(1, 1, 3);
    const auto step = std::chrono::milliseconds(12);  // longer than a slice
    std::thread first([&] { r.run(0, 9, true, step); });
    std::thread second([&] { r.run(1, 3, true, step); });
    first.join();
    second.join();
    EXPECT_EQ(r.overlaps.load(), 0);
    EXPECT_EQ(r.order, (std::vector<int> {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

// A released runner waits for no turn: it finishes while the one holding
// the thread never hands it over.
TEST(TimeShare, AReleasedRunnerFinishesWithoutItsTurn)
{
    TimeShare share(2);
    std::atomic<bool> finished {false};
    share.begin(0);  // runner 0 holds the thread and never yields
    std::thread waiting([&] {
        share.begin(1);
        share.yield(1);
        share.end(1);
        finished = true;
    });
    share.release(1);
    waiting.join();
    EXPECT_TRUE(finished.load());
    share.end(0);
}

}  // namespace
