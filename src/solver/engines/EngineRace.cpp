#include "engines/EngineRace.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// How often the referee looks at the race: often enough that a hopeless
// engine gives its threads up early, rare enough to cost nothing.
const auto refereeInterval = std::chrono::milliseconds(2);
// Gaps from this on predict a search that never ends.
const double widestGap = 60;
// A root still being bounded that has worked this long without bringing
// its gap under widestGap is judged by it: its first rounds fall fast.
const double settledRoot = 0.1;
// On large graphs, from this many nodes a gap, the first rounds fall
// from further above: a cycle root of 1000 sparse nodes is 80 to 170 above
// the cut 0.1 s in, 30 to 45 when it is done (reg3_1000, pa2_1000), and was
// stopped there while the colouring search, which bounds nothing there,
// took every thread. Below 240 nodes widestGap alone.
const double widestGapPerNode = 0.25;
// What such a gap predicts, from the shortest root.
const double endless = 1e-4 * std::pow(2.0, widestGap);
// The first engine, which has had the lead alone and not ended, is taken
// to need its work times its work over this many seconds: a search that
// has run this long without ending seldom ends soon. On one thread the
// semidefinite search bounding its root then takes most turns. Size phase
// on one thread: g05_80.0 11.7 -> 8.1 s, g05_80.2 2.1 -> 1.2 s, g05_80.3
// 125 -> 64 s, m100_d20 39 -> 20 s, m100_d30 28 -> 17 s, with no loss on the
// small graphs the colouring search settles (m40_*, m70_d6, core*, gnp40,
// k30); 0.25 s gained less (g05_80.0 8.5 s, m100_d20 22 s).
const double staleLead = 0.1;
// On one thread the engine expected to end soonest takes turns of
// longestTurn slices, one expected to take r times as long turns of
// longestTurn / r^turnPower (at least one). Turns in proportion (power 1)
// left the cycle search a third of the thread on reg4_120_3, against the
// semidefinite root and the colouring search; squared, with the trees'
// pace below (size phase, one thread): reg4_120_2 3.9 -> 3.1 s,
// reg4_120_3 4.3 -> 3.7 s, sparse6_150 5.7 -> 5.5 s, core150_30 3.1 ->
// 2.9 s; cubed no better (3.1, 3.9, 5.0, 2.7 s). 16 slices for the
// longest turn were no better then (3.1, 3.6, 5.1, 2.7 s); once the
// semidefinite root forecast its own work, and took the long turns on
// sparse6_150 beside two engines on one slice each, they were (size and
// flags, three pairs: sparse6_150 4.0, 4.1, 3.9 s against 3.7, 3.7, 3.4 s
// at 8; reg3_300, reg4_120_2 and _3, m100_d10 and core150_30 level within
// noise, m150_d6 7.1, 6.0, 5.4 s against 6.8, 7.4, 7.3 s).
const int longestTurn = 16;
const double turnPower = 2;
// One weighed below half a slice takes one turn in 1 / share, up to this
// many (1: every runner takes each round). Its one slice is seldom one, a
// cycle root's round running 25 to 45 ms: on sparse6_150 (one thread) the
// cycle and colouring searches, weighed at a fiftieth of a slice, took
// 0.21 and 0.08 s of turns against the semidefinite root's 1.13 s. But
// the engine weighed low is sometimes the one that answers: one thread,
// maxbip-bench phases, medians of 4 to 5 turn about, reg3_300's size
// 2.0 s before, 2.3 s at 1, 2.5 s at 2, 3.3 s at 4; sparse6_150's 2.1 s
// before, 1.96 s at 1, 1.80 s at 2, 1.72 s at 4 (the turn under way
// ending at a new weight gives it most of its gain).
const int rarestTurn = 1;
// A finished root's tree is expected to take what the root predicts
// (rootSeconds * 2^gap) until the search has closed this share of it
// (SearchControl::closedShare), and from there what its pace predicts:
// the time so far over the share closed. Between the two a geometric mean,
// the pace's weight growing with the share. On reg4_120_3 the cycle
// tree's pace, from a quarter on, foresaw within a factor of 1.5 what was
// left of it (1.9 s at a quarter, 1.0 at a half, 0.25 at seven eighths),
// where its root foresaw half the whole.
const double trustedShare = 0.25;

// The working seconds a tree below a finished root should take yet: the
// root predicted the whole tree to take foreseen; it has taken spent so
// far, and closed that share of itself (see trustedShare).
double treeLeft(double foreseen, double spent, double share)
{
    double whole = std::max(foreseen, 1e-4);
    if (share > 0 && spent > 0) {
        const double trust = std::min(1.0, share / trustedShare);
        whole = std::exp((1 - trust) * std::log(whole) + trust * std::log(spent / share));
    }
    return std::max((1 - share) * whole, 1e-4);
}

}  // namespace

int EngineRace::run(const std::vector<Engine*>& engines, double lead, const Query& query, Incumbent& best,
    Interrupt& interrupt, Interrupt* outside, const std::function<void(SearchControl&)>& prepare)
{
    using Clock = std::chrono::steady_clock;
    const int count = static_cast<int>(engines.size());
    TimeShare turns(count);
    TimeShare* shared = arenas_.threads() == 1 ? &turns : nullptr;
    std::vector<std::unique_ptr<SearchControl>> control;
    std::vector<std::unique_ptr<Interrupt::Guard>> attached;
    for (int k = 0; k < count; k++) {
        control.push_back(std::make_unique<SearchControl>(&progress_, shared, k));
        prepare(*control.back());
        attached.push_back(std::make_unique<Interrupt::Guard>(&interrupt, *control.back()));
        attached.push_back(std::make_unique<Interrupt::Guard>(outside, *control.back()));
    }
    const Clock::time_point start = Clock::now();
    std::atomic<int> winner {-1};
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<char> done(static_cast<std::size_t>(count), 0);  // by engine, under mutex
    int running = count;                                         // under mutex

    auto runEngine = [&](int k) {
        if (shared)
            shared->begin(k);
        // One the referee stopped while it waited for its first turn never starts.
        const Outcome outcome = control[k]->stopped()
            ? Outcome::Stopped
            : arenas_.all(k).execute([&] { return engines[k]->search(query, best, *control[k]); });
        int none = -1;
        if (outcome == Outcome::Proved && winner.compare_exchange_strong(none, k))
            for (int other = 0; other < count; other++)
                if (other != k)
                    control[other]->stop();
        if (shared)
            shared->end(k);
        std::lock_guard<std::mutex> lock(mutex);
        done[k] = 1;
        running--;
        changed.notify_all();
    };
    std::vector<int> slices(static_cast<std::size_t>(count), 1);  // each one's turns on one thread
    std::vector<int> rounds(static_cast<std::size_t>(count), 1);  // each takes one turn in this many
    std::vector<std::thread> threads;
    for (int k = 0; k < count; k++)
        threads.emplace_back(runEngine, k);

    // The referee, on the calling thread, which sleeps between looks.
    std::vector<char> stopped(static_cast<std::size_t>(count), 0);  // by the referee
    // Working seconds each engine is expected to need: to weigh its turns,
    // and to judge it hopeless (from a finished root only).
    std::vector<double> weighed(static_cast<std::size_t>(count)), judged(static_cast<std::size_t>(count));
    std::vector<char> measured(static_cast<std::size_t>(count));  // judged is a finished root's prediction
    // By engine: the working seconds it is expected to need yet, from its
    // own pace, or NaN where it has measured none.
    std::vector<double> remaining(static_cast<std::size_t>(count));
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0 && winner.load() < 0) {
        changed.wait_for(lock, refereeInterval);
        int alive = 0;
        for (int k = 0; k < count; k++)
            alive += !done[k] && !stopped[k];
        // What each engine has worked so far: on one thread its turns,
        // else the time of the race; the first engine's lead added.
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        double soonest = HUGE_VAL;  // the least expectation of an engine left
        double bounded = HUGE_VAL;  // the least of an engine that has reported a root
        for (int k = 0; k < count; k++) {
            weighed[k] = judged[k] = HUGE_VAL;
            remaining[k] = std::nan("");
            measured[k] = 0;
            if (done[k] || stopped[k])
                continue;
            const double raced = shared ? shared->worked(k) : elapsed;
            const double worked = raced + (k == 0 ? lead : 0.0);
            weighed[k] = judged[k] = std::max(worked, 1e-3);
            const double root = control[k]->root();
            if (!std::isnan(root)) {
                const double above = std::max(root - best.value(), 0.0);
                const double gap = std::min(above, widestGap);
                const double rootTime = std::max(control[k]->rootSeconds(), 1e-4);
                weighed[k] = rootTime * std::pow(2.0, gap);
                if (control[k]->rootDone())
                    remaining[k] = treeLeft(weighed[k] - rootTime, raced - rootTime, control[k]->closedShare());
                // A root still being bounded may come down yet: it weighs
                // the turns, but stops no engine unless no search could
                // close its gap.
                measured[k] = control[k]->rootDone() ||
                    (above >= std::max(widestGap, widestGapPerNode * query.groups) &&
                        control[k]->rootSeconds() >= settledRoot);
                if (measured[k])
                    judged[k] = weighed[k];
            } else if (!std::isnan(control[k]->forecast())) {
                // The engine's forecast of its own search.
                remaining[k] = std::max(control[k]->forecast(), 1e-4);
            }
            // An engine that has measured its pace weighs the turns by what
            // it has left, and is judged by its work and that.
            if (!std::isnan(remaining[k])) {
                weighed[k] = remaining[k];
                judged[k] = std::max(worked, control[k]->rootSeconds()) + remaining[k];
            }
            if (!std::isnan(root))
                bounded = std::min(bounded, control[k]->rootDone() ? judged[k] : weighed[k]);
        }
        // An engine that has bounded no root is taken for no better than
        // twice the best that has, up to four times what it has worked: a
        // good measurement counts for more than none, a bad one for less.
        // The first engine's own expectation grows with its work (staleLead).
        // A forecast of its own stands as it is.
        for (int k = 0; k < count; k++) {
            if (done[k] || stopped[k])
                continue;
            if (!std::isnan(remaining[k])) {
                soonest = std::min(soonest, weighed[k]);
                continue;
            }
            if (k == 0 && std::isnan(control[k]->root()))
                weighed[k] *= std::max(1.0, weighed[k] / staleLead);
            if (std::isnan(control[k]->root()) && bounded < HUGE_VAL)
                weighed[k] = std::max(weighed[k], std::min(2 * bounded, 4 * weighed[k]));
            soonest = std::min(soonest, weighed[k]);
        }
        // On one thread the turns follow the expectations: long for the
        // soonest, short for one expected to take the most times as long.
        for (int k = 0; shared && k < count; k++) {
            if (done[k] || stopped[k])
                continue;
            const double share = longestTurn * std::pow(soonest / weighed[k], turnPower);
            const int turn = std::max(1, std::min(longestTurn, static_cast<int>(share + 0.5)));
            const int every = share >= 0.5 ? 1 : static_cast<int>(std::min<double>(rarestTurn, 1 / share + 0.5));
            if (turn != slices[k] || every != rounds[k])
                shared->weigh(k, slices[k] = turn, rounds[k] = every);
        }
        // A root bounded within tightGap of the best cut takes the race:
        // such a search is short.
        for (int k = 0; k < count; k++)
            if (!done[k] && !stopped[k] && control[k]->rootDone() && control[k]->root() - best.value() < tightGap)
                for (int j = 0; j < count; j++)
                    if (j != k)
                        judged[j] = HUGE_VAL;
        // An engine expected to take hopeless times as long as another
        // whose root is bounded stops: what an engine has not measured
        // stops no other. The soonest never stops, so some engine goes on.
        for (int k = 0; k < count && alive > 1; k++) {
            if (done[k] || stopped[k])
                continue;
            // The best finished root's prediction among the others; against
            // a gap no search closes, any other's.
            double others = HUGE_VAL;
            for (int j = 0; j < count; j++)
                if (j != k && (measured[j] || weighed[k] >= endless))
                    others = std::min(others, judged[j]);
            if (judged[k] <= hopeless * others)
                continue;
            stopped[k] = 1;
            judged[k] = HUGE_VAL;
            alive--;
            control[k]->stop();
            if (shared)
                shared->release(k);
        }
    }
    lock.unlock();
    for (auto& thread : threads)
        thread.join();
    return winner.load();
}
