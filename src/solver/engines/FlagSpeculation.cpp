#include "engines/FlagSpeculation.h"

#include <oneapi/tbb/global_control.h>

#include <algorithm>

FlagSpeculation::FlagSpeculation(
    const CutGraph& graph, const Engine& engine, int best, tbb::task_arena& idle, Settings settings)
    : graph_(graph), engine_(engine), best_(best), idle_(idle), settings_(std::move(settings))
{
}

FlagSpeculation::~FlagSpeculation()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
        closed_.notify_all();
    }
    if (starter_.joinable())
        starter_.join();
    std::unique_lock<std::mutex> lock(mutex_);
    for (const std::shared_ptr<Job>& job : jobs_)
        drop(*job);
    jobs_.clear();
    changed_.wait(lock, [&] { return tasks_ == 0; });
}

void FlagSpeculation::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return tasks_ == 0; });
}

bool FlagSpeculation::settle(int e, const ParityGroups& choices, int linked, const std::vector<int>& side,
    Incumbent& answer, std::vector<signed char>& fixed)
{
    if (settings_.lanes <= 0)
        return false;
    if (!started_) {
        started_ = true;
        makeLanes();
        if (lanes_.empty())
            return false;
        if (settings_.startAfter.count() <= 0) {
            launched_ = true;
        } else {
            starter_ = std::thread([this] {
                std::unique_lock<std::mutex> lock(mutex_);
                if (closed_.wait_for(lock, settings_.startAfter, [&] { return closing_; }))
                    return;
                launched_ = true;
                topUp();
            });
        }
    }
    if (lanes_.empty())
        return false;
    const int u = graph_.edges[e].u, v = graph_.edges[e].v;
    std::unique_lock<std::mutex> lock(mutex_);
    std::shared_ptr<Job> job;
    const auto at = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j->edge == e; });
    if (at != jobs_.end()) {
        job = *at;
        jobs_.erase(at);
    }
    // A yes in hand that meets these choices: the searches after e that
    // it planned when it ended assume it too.
    if (job && job->state == Job::State::Done && job->yes && meets(job->cut, choices))
        return take(*job, choices, answer, fixed);
    // The next edges as if e answers no, which the searches under way
    // assume too: they go on while this one is waited for or decided.
    ParityGroups sim = choices;
    sim.undo(linked);
    sim.unite(u, v, 0);
    plan(e + 1, sim, side);
    if (!job)
        return false;
    const bool holds = implied(*job, choices);
    if (job->state == Job::State::Running && holds)
        helpUntilDone(*job, lock);
    bool known = false;
    if (job->state == Job::State::Done)
        known = job->yes ? meets(job->cut, choices) : job->proved && holds;
    if (!known) {
        if (job->state != Job::State::Queued)
            dropped_++;
        drop(*job);
        return false;
    }
    if (job->yes)
        return take(*job, choices, answer, fixed);
    reused_++;
    answer.reset(best_ - 1);
    fixed.clear();
    return true;
}

bool FlagSpeculation::take(const Job& job, const ParityGroups& choices, Incumbent& answer, std::vector<signed char>& fixed)
{
    reused_++;
    answer.reset(best_ - 1);
    answer.offer(best_, job.cut.data());
    // What the search showed holds for every cut meeting its assumptions,
    // and so for the fewer that meet these choices.
    fixed.clear();
    if (implied(job, choices))
        fixed = job.fixed;
    // Again from the cut, with e kept: the searches planned after it when
    // it ended stay where these choices imply theirs.
    ParityGroups sim = choices;
    plan(job.edge + 1, sim, job.cut);
    return true;
}

void FlagSpeculation::makeLanes()
{
    // The twins copy what the engine keeps, which no search changes
    // between decisions. The searches need threads that the scheduler may
    // run beside this one.
    const int lanes = std::min(settings_.lanes,
        static_cast<int>(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism)) - 1);
    // One lane more for the calling thread, which searches on it while it
    // waits for an answer.
    for (int k = 0; k < lanes + 1 && lanes > 0; k++) {
        auto lane = std::make_unique<Lane>(graph_.n);
        lane->engine = engine_.twin();
        if (settings_.look)
            lane->look = settings_.look();
        if (!lane->engine) {
            lanes_.clear();
            return;
        }
        lanes_.push_back(std::move(lane));
    }
    if (!lanes_.empty()) {
        spare_ = std::move(lanes_.back());
        lanes_.pop_back();
    }
}

void FlagSpeculation::helpUntilDone(const Job& job, std::unique_lock<std::mutex>& lock)
{
    // The thread would only wait: it searches the first queued decision
    // meanwhile, one that a lane would search next (pa2_500's flag phase
    // waited 0.8 s of its 2.2 s on three threads, each time for a search
    // of one root, which no more threads would end sooner). With plans
    // that follow the cuts found ahead (plan()), three threads, medians of
    // 3 in three runs, the flag phases of pa2_500 2.7 to 3.5 s against 2.1
    // to 2.7 s, sw4_500 1.2 to 1.4 s against 1.05 to 1.16 s, reg3_300 1.6
    // to 1.8 s against 1.4 to 1.6 s; twice as many decisions planned ahead
    // of their turn gained nothing more.
    // Once job is done, the search here stops, so that the thread goes on
    // with the decisions, which take every thread where one is hard, and
    // goes back to the queue from its start: it had only this thread's idle
    // time.
    awaited_ = &job;
    while (job.state != Job::State::Done) {
        const auto next = std::find_if(
            jobs_.begin(), jobs_.end(), [](const auto& j) { return j->state == Job::State::Queued; });
        if (next == jobs_.end()) {
            changed_.wait(lock);
            continue;
        }
        const std::shared_ptr<Job> mine = *next;
        mine->state = Job::State::Running;
        helping_ = mine.get();
        lock.unlock();
        run(*mine, *spare_);
        lock.lock();
        helping_ = nullptr;
        mine->state = Job::State::Done;
        const auto at = std::find(jobs_.begin(), jobs_.end(), mine);
        if (at != jobs_.end() && job.state == Job::State::Done && !mine->proved && !mine->yes) {
            auto again = std::make_shared<Job>();
            again->edge = mine->edge;
            again->group = mine->group;
            again->parity = mine->parity;
            again->groups = mine->groups;
            again->side = mine->side;
            *at = std::move(again);
        } else if (mine->yes) {
            planAfter(*mine);
        }
        topUp();
        changed_.notify_all();
    }
    awaited_ = nullptr;
}

void FlagSpeculation::planAfter(const Job& job)
{
    // The searches after job assumed that it answers no: planned again
    // from where the plan began, they follow its cut instead.
    if (std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j.get() == &job; }) == jobs_.end())
        return;
    ParityGroups sim = origin_;
    const std::vector<int> side = originSide_;
    plan(originFrom_, sim, side);
}

void FlagSpeculation::plan(int from, ParityGroups& sim, const std::vector<int>& side)
{
    originFrom_ = from;
    origin_ = sim;
    originSide_ = side;
    const int m = static_cast<int>(graph_.edges.size());
    const std::size_t ahead = static_cast<std::size_t>(settings_.ahead > 0 ? settings_.ahead : 2 * static_cast<int>(lanes_.size()));
    std::vector<std::shared_ptr<Job>> next;
    // The cut in hand, or the last cut found by a search of the plan.
    const std::vector<int>* cut = &side;
    for (int f = from; f < m && next.size() < ahead; f++) {
        const int a = graph_.edges[f].u, b = graph_.edges[f].v;
        if (a == b || sim.together(a, b))
            continue;
        // Kept without a search, as the flag phase keeps it.
        if ((*cut)[a] != (*cut)[b]) {
            sim.unite(a, b, 1);
            continue;
        }
        const int linked = sim.unite(a, b, 1);
        const auto at = std::find_if(jobs_.begin(), jobs_.end(), [&](const auto& j) { return j->edge == f; });
        if (at != jobs_.end() && implied(**at, sim)) {
            next.push_back(*at);
            jobs_.erase(at);
            // A cut found under these assumptions: the edge is kept, and
            // the edges after it go from that cut.
            if (next.back()->state == Job::State::Done && next.back()->yes) {
                cut = &next.back()->cut;
                continue;
            }
        } else {
            auto job = std::make_shared<Job>();
            job->edge = f;
            job->groups = sim.number(job->group, job->parity);
            job->side = *cut;
            next.push_back(std::move(job));
        }
        // The guess: no cut of the size keeps it.
        sim.undo(linked);
        sim.unite(a, b, 0);
    }
    for (const std::shared_ptr<Job>& job : jobs_) {
        if (job->state != Job::State::Queued)
            dropped_++;
        drop(*job);
    }
    jobs_ = std::move(next);
    topUp();
}

bool FlagSpeculation::implied(const Job& job, const ParityGroups& choices)
{
    // Each assumed group lies in one group of choices, every member at the
    // same parity to it relative to the assumed one.
    std::vector<int> root(static_cast<std::size_t>(job.groups), -1), shift(static_cast<std::size_t>(job.groups), 0);
    for (std::size_t v = 0; v < job.group.size(); v++) {
        const int g = job.group[v];
        int parity;
        const int r = choices.find(static_cast<int>(v), parity);
        parity ^= job.parity[v];
        if (root[g] < 0) {
            root[g] = r;
            shift[g] = parity;
        } else if (root[g] != r || shift[g] != parity) {
            return false;
        }
    }
    return true;
}

bool FlagSpeculation::meets(const std::vector<int>& cut, const ParityGroups& choices) const
{
    if (graph_.cutValue(cut) < best_)
        return false;
    for (int v = 0; v < graph_.n; v++) {
        int parity;
        const int r = choices.find(v, parity);
        if ((cut[v] ^ cut[r]) != parity)
            return false;
    }
    return true;
}

void FlagSpeculation::drop(Job& job)
{
    // A queued search is out of the plan, where no lane finds it.
    if (job.state == Job::State::Running)
        job.control.stop();
}

void FlagSpeculation::holdLane(bool hold)
{
    std::lock_guard<std::mutex> lock(mutex_);
    held_ = hold ? 1 : 0;
    topUp();
}

void FlagSpeculation::topUp()
{
    if (!launched_)
        return;
    const int queued = static_cast<int>(std::count_if(
        jobs_.begin(), jobs_.end(), [](const auto& job) { return job->state == Job::State::Queued; }));
    while (tasks_ < static_cast<int>(lanes_.size()) - held_ && tasks_ - running_ < queued) {
        tasks_++;
        idle_.enqueue([this] { runOne(); });
    }
}

void FlagSpeculation::runOne()
{
    std::unique_lock<std::mutex> lock(mutex_);
    const auto lane = std::find_if(lanes_.begin(), lanes_.end(), [](const auto& l) { return !l->busy; });
    const auto job = std::find_if(
        jobs_.begin(), jobs_.end(), [](const auto& j) { return j->state == Job::State::Queued; });
    if (lane == lanes_.end() || job == jobs_.end()) {
        tasks_--;
        changed_.notify_all();
        return;
    }
    const std::shared_ptr<Job> mine = *job;
    Lane& on = **lane;
    mine->state = Job::State::Running;
    on.busy = true;
    running_++;
    lock.unlock();
    run(*mine, on);
    lock.lock();
    mine->state = Job::State::Done;
    if (mine.get() == awaited_ && helping_)
        helping_->control.stop();
    if (mine->yes)
        planAfter(*mine);
    on.busy = false;
    running_--;
    tasks_--;
    topUp();
    changed_.notify_all();
}

void FlagSpeculation::run(Job& job, Lane& lane)
{
    const Query query {job.group.data(), job.parity.data(), job.groups, best_};
    if (lane.look && lane.look(query, job.side, best_, job.cut)) {
        job.yes = job.proved = true;
        return;
    }
    SearchControl& control = job.control;
    if (settings_.timed)
        control.stopAt(settings_.deadline);
    Interrupt::Guard guard(settings_.interrupt, control);
    lane.found.reset(best_ - 1);
    const Outcome outcome = lane.arena.execute([&] { return lane.engine->search(query, lane.found, control); });
    job.proved = outcome == Outcome::Proved;
    job.yes = lane.found.found();
    if (job.yes) {
        job.cut = lane.found.side();
        if (settings_.fixings)
            job.fixed = settings_.fixings(*lane.engine, best_);
    }
}
