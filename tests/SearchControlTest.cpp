#include "parallel/SearchControl.h"
#include "parallel/TaskTree.h"

#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>

#include <chrono>
#include <cmath>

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
// ends before it, while there is none, or without the rule.
TEST(SearchControl, BeforeItsDeadlineASearchGivesUpOnItsForecast)
{
    struct Case {
        const char* name;
        bool rule;               // giveUpOnForecast()
        double forecast;         // seconds still needed, NaN: none given
        bool stopsAtCheckpoint;  // expected, one hour before the deadline
    };
    const Case cases[] = {
        {"ends past the deadline", true, 7200, true},
        {"ends before it", true, 60, false},
        {"no forecast yet", true, std::nan(""), false},
        {"no rule", false, 7200, false},
    };
    for (const Case& c : cases) {
        SearchControl control;
        control.stopAt(Clock::now() + std::chrono::hours(1));
        if (c.rule)
            control.giveUpOnForecast();
        if (!std::isnan(c.forecast))
            control.forecast(c.forecast);
        EXPECT_EQ(control.checkpoint(), c.stopsAtCheckpoint) << c.name;
    }
}

}  // namespace
