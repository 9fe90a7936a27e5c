#include "parallel/SearchControl.h"

#include "core/Incumbent.h"

#include <time.h>

namespace {

// Long enough that switching costs nothing measurable, short enough that
// a small graph is not held up by the engine that is slow on it.
const auto slice = std::chrono::milliseconds(10);

}  // namespace

double SearchControl::clock() const
{
    if (share_) {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - made_).count();
}

int TimeShare::next(int runner)
{
    const int runners = static_cast<int>(ended_.size());
    int first = runner;  // the first after runner that has not ended
    for (int k = 1; k < runners; k++) {
        const auto other = static_cast<std::size_t>((runner + k) % runners);
        if (ended_[other])
            continue;
        if (first == runner)
            first = static_cast<int>(other);
        if (++passed_[other] >= every_[other]) {
            passed_[other] = 0;
            return static_cast<int>(other);
        }
    }
    // Every other one is passed over: runner goes on, or where it has
    // ended, the first after it takes the turn all the same.
    if (!ended_[static_cast<std::size_t>(runner)] || first == runner)
        return runner;
    passed_[static_cast<std::size_t>(first)] = 0;
    return first;
}

void TimeShare::begin(int runner)
{
    std::unique_lock<std::mutex> lock(mutex_);
    turnChanged_.wait(lock, [&] { return turn_ == runner || released_[static_cast<std::size_t>(runner)]; });
    endTurn(runner);
}

void TimeShare::endTurn(int runner)
{
    sliceEnd_[static_cast<std::size_t>(runner)].store(
        (turnStart_ + slice * slices_[static_cast<std::size_t>(runner)]).time_since_epoch().count(),
        std::memory_order_relaxed);
}

void TimeShare::yield(int runner)
{
    if (std::chrono::steady_clock::now().time_since_epoch().count() <
        sliceEnd_[static_cast<std::size_t>(runner)].load(std::memory_order_relaxed))
        return;
    std::unique_lock<std::mutex> lock(mutex_);
    if (released_[static_cast<std::size_t>(runner)])
        return;
    hand(next(runner));
    if (turn_ != runner) {
        turnChanged_.notify_all();
        turnChanged_.wait(lock, [&] { return turn_ == runner || released_[static_cast<std::size_t>(runner)]; });
    }
    endTurn(runner);
}

void TimeShare::end(int runner)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ended_[static_cast<std::size_t>(runner)] = 1;
    if (turn_ == runner)
        hand(next(runner));
    turnChanged_.notify_all();
}

void TimeShare::hand(int runner)
{
    const auto now = std::chrono::steady_clock::now();
    worked_[static_cast<std::size_t>(turn_)] += std::chrono::duration<double>(now - turnStart_).count();
    turnStart_ = now;
    turn_ = runner;
}

double TimeShare::worked(int runner)
{
    std::lock_guard<std::mutex> lock(mutex_);
    double seconds = worked_[static_cast<std::size_t>(runner)];
    if (turn_ == runner)
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - turnStart_).count();
    return seconds;
}

void TimeShare::weigh(int runner, int slices, int every)
{
    std::lock_guard<std::mutex> lock(mutex_);
    slices_[static_cast<std::size_t>(runner)] = slices;
    every_[static_cast<std::size_t>(runner)] = every;
    if (turn_ == runner)
        endTurn(runner);
}

void TimeShare::release(int runner)
{
    std::lock_guard<std::mutex> lock(mutex_);
    released_[static_cast<std::size_t>(runner)] = 1;
    ended_[static_cast<std::size_t>(runner)] = 1;
    if (turn_ == runner)
        hand(next(runner));
    turnChanged_.notify_all();
}

double SearchControl::rootGap() const
{
    return rootBest_ ? root() - rootBest_->value() : std::nan("");
}

bool SearchControl::holds(std::chrono::steady_clock::time_point now) const
{
    if (now < unbranchedUntil_ && !branched_.load(std::memory_order_relaxed))
        return true;
    const double gap = rootGap();
    if (std::isnan(gap) || now >= holdUntil_)
        return false;
    if (rootDone())
        return gap < holdDoneGap_;
    return gap < holdGap_ && now < holdPartialUntil_;
}

bool SearchControl::gaveUp(std::chrono::steady_clock::time_point now) const
{
    // A NaN gap or forecast compares false: no root or forecast yet, or no
    // rule.
    const bool believed = credibleForecast_ == HUGE_VAL ||
        (forecast() < credibleForecast_ && forecastRose_.load(std::memory_order_relaxed));
    if (forecastGivesUp_ && believed &&
        forecast() > forecastMargin_ * std::chrono::duration<double>(deadline_ - now).count())
        return true;
    return !rootDone() && rootGap() > giveUpGap_ && now >= giveUpFrom_;
}
