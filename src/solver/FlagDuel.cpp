#include "FlagDuel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// How often the one-thread duel weighs the turns.
const auto refereeInterval = std::chrono::milliseconds(2);
// TimeShare's slice, in seconds, and the most slices a turn may last: an
// engine's turn ends only at its next checkpoint, once per LP round in the
// cycle search (tens of milliseconds on 150 nodes) and once per eigenvalue
// decomposition in the semidefinite one: with equal slices the cycle
// search had 2.7 s of sparse6_150's first decision, which the semidefinite
// search settles in 0.93 s, and the duel took 3.6 s; weighed, they had
// 1.02 and 1.03 s.
const double sliceSeconds = 0.01;
const int longestTurn = 64;

}  // namespace

int FlagDuel::run(Engine& first, Engine& second, const Query& query, Incumbent& best, Arenas& arenas,
    Progress& progress, Interrupt* outside, const std::function<void(SearchControl&)>& prepare)
{
    Engine* engines[2] = {&first, &second};
    TimeShare turns(2);
    TimeShare* shared = arenas.threads() == 1 ? &turns : nullptr;
    SearchControl a(&progress, shared, 0), b(&progress, shared, 1);
    SearchControl* control[2] = {&a, &b};
    prepare(a);
    prepare(b);
    Interrupt::Guard stopsA(outside, a), stopsB(outside, b);
    std::atomic<int> winner {-1};
    std::mutex mutex;
    std::condition_variable changed;
    int running = 2;  // under mutex
    auto runEngine = [&](int k) {
        if (shared)
            shared->begin(k);
        const Outcome outcome = control[k]->stopped()
            ? Outcome::Stopped
            : arenas.all(k).execute([&] { return engines[k]->search(query, best, *control[k]); });
        int none = -1;
        if (outcome == Outcome::Proved && winner.compare_exchange_strong(none, k))
            control[1 - k]->stop();
        if (shared)
            shared->end(k);
        std::lock_guard<std::mutex> lock(mutex);
        running--;
        changed.notify_all();
    };
    std::thread one(runEngine, 0), other(runEngine, 1);
    {
        // On one thread the engine behind in working time gets turns long
        // enough to catch up, so that each has had about as much.
        std::unique_lock<std::mutex> lock(mutex);
        int slices[2] = {1, 1};
        while (running > 0) {
            changed.wait_for(lock, refereeInterval);
            if (!shared || running < 2)
                continue;
            const double worked[2] = {shared->worked(0), shared->worked(1)};
            for (int k = 0; k < 2; k++) {
                const double behind = worked[1 - k] - worked[k];
                const int turn = std::max(1, std::min(longestTurn, 1 + static_cast<int>(behind / sliceSeconds)));
                if (turn != slices[k])
                    shared->weigh(k, slices[k] = turn);
            }
        }
    }
    one.join();
    other.join();
    return winner.load();
}
