#include "parallel/SearchControl.h"
#include "core/Incumbent.h"
#include "parallel/TaskTree.h"

#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A search past its deadline under holdUnbranched(): held while it has
// met no branch it could share (by the tree, as an engine meets one, or
// told directly), stopped once it has, and stopped as ever without the hold
// or once the hold's time is up.
TEST(SearchControl, PastItsDeadlineASearchIsHeldUntilItBranches)
{
    enum class Branch { None, ByTree, Told };
    struct Case {
        const char* name;
        bool held;              // holdUnbranched() into the future
        bool holdOver;          // holdUnbranched() into the past
        Branch branch;          // how the search meets a branch
        bool stopsAtCheckpoint;  // expected
    };
    const Case cases[] = {
        {"no hold", false, false, Branch::None, true},
        {"held at the root", true, false, Branch::None, false},
        {"held, branched in its tree", true, false, Branch::ByTree, true},
        {"held, told it branched", true, false, Branch::Told, true},
        {"hold over", false, true, Branch::None, true},
    };
    for (const Case& c : cases) {
        SearchControl control;
        control.stopAt(Clock::now() - std::chrono::milliseconds(1));
        if (c.held)
            control.holdUnbranched(Clock::now() + std::chrono::hours(1));
        if (c.holdOver)
            control.holdUnbranched(Clock::now() - std::chrono::milliseconds(1));
        EXPECT_EQ(control.checkpoint(), !c.held) << c.name << ": before any branch";
        if (c.branch == Branch::ByTree) {
            // One slot: the tree keeps the branch, but the control learns of it.
            tbb::task_arena one(1);
            one.execute([&] {
                TaskTree tree(control, true);
                EXPECT_FALSE(tree.wantsWork()) << c.name;
            });
        } else if (c.branch == Branch::Told) {
            control.branching();
        }
        EXPECT_EQ(control.checkpoint(), c.stopsAtCheckpoint) << c.name;
    }
}

// Before its deadline a search under giveUpOnForecast() stops once its
// forecast would take it past the deadline, and not while the forecast
// ends before it, while there is none, or without the rule. With a
// credible bound only a forecast below it that its last report raised, by
// its margin past the deadline, stops it.
TEST(SearchControl, BeforeItsDeadlineASearchGivesUpOnItsForecast)
{
    const double none = std::nan("");
    struct Case {
        const char* name;
        bool rule;               // giveUpOnForecast(credible, margin)
        double credible;         // HUGE_VAL: every forecast believed
        double margin;           // times the time left
        double before;           // an earlier report, NaN: none
        double forecast;         // seconds still needed, NaN: none given
        bool stopsAtCheckpoint;  // expected, one hour before the deadline
    };
    const Case cases[] = {
        {"ends past the deadline", true, HUGE_VAL, 1, none, 7200, true},
        {"ends before it", true, HUGE_VAL, 1, none, 60, false},
        {"no forecast yet", true, HUGE_VAL, 1, none, none, false},
        {"no rule", false, HUGE_VAL, 1, none, 7200, false},
        {"risen past the margin", true, 1e5, 1.5, 6000, 7200, true},
        {"risen within the margin", true, 1e5, 3, 6000, 7200, false},
        {"fallen", true, 1e5, 1, 9000, 7200, false},
        {"the first report", true, 1e5, 1, none, 7200, false},
        {"past credible", true, 5000, 1, 6000, 7200, false},
    };
    for (const Case& c : cases) {
        SearchControl control;
        control.stopAt(Clock::now() + std::chrono::hours(1));
        if (c.rule)
            control.giveUpOnForecast(c.credible, c.margin);
        if (!std::isnan(c.before))
            control.forecast(c.before);
        if (!std::isnan(c.forecast))
            control.forecast(c.forecast);
        EXPECT_EQ(control.checkpoint(), c.stopsAtCheckpoint) << c.name;
    }
}

// A bound solver's bounds so far (SearchControl::bounded) become the root's
// report, the engine's constant added, the least of them, only for a
// control that asked for them and only while the engine bounds the root;
// past its deadline, a look held for a root within its gap of the best cut
// (holdForRoot) goes on while the root so far is that close, and stops
// once it is not.
TEST(SearchControl, BoundsSoFarReportTheRootWhileItIsBounded)
{
    struct Case {
        const char* name;
        bool asked;                  // wantRootSoFar()
        bool started;                // rootBoundingStarts(5) before the bounds
        std::vector<double> bounds;  // passed to bounded(), before the constant
        bool overBeforeLast;         // rootBoundingOver() before the last bound
        double root;                 // expected root(), NaN: none reported
        bool held;                   // expected past the deadline, held within 10 of a cut of 100
    };
    const double none = std::nan("");
    const Case cases[] = {
        {"asked: the least, constant added", true, true, {110, 99, 112}, false, 104, true},
        {"asked, far above the cut", true, true, {120, 130}, false, 125, false},
        {"not asked", false, true, {99}, false, none, false},
        {"no root under way", true, false, {99}, false, none, false},
        {"the root is over", true, true, {110, 90}, true, 115, false},
    };
    for (const Case& c : cases) {
        Incumbent best(1);
        best.reset(100);
        SearchControl control;
        const auto now = std::chrono::steady_clock::now();
        control.stopAt(now - std::chrono::milliseconds(1));
        control.holdForRoot(10, 10, &best, now + std::chrono::hours(1), now + std::chrono::hours(1));
        if (c.asked)
            control.wantRootSoFar();
        if (c.started)
            control.rootBoundingStarts(5);
        for (std::size_t k = 0; k < c.bounds.size(); k++) {
            if (c.overBeforeLast && k + 1 == c.bounds.size())
                control.rootBoundingOver();
            control.bounded(c.bounds[k]);
        }
        if (std::isnan(c.root)) {
            EXPECT_TRUE(std::isnan(control.root())) << c.name;
        } else {
            EXPECT_EQ(control.root(), c.root) << c.name;
            EXPECT_FALSE(control.rootDone()) << c.name;
        }
        EXPECT_EQ(control.checkpoint(), !c.held) << c.name;
    }
}

}  // namespace
