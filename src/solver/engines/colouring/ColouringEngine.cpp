#include "engines/colouring/ColouringEngine.h"

#include "core/Exactness.h"
#include "engines/colouring/ColouringTuning.h"
#include "parallel/Progress.h"

#include <algorithm>
#include <cmath>

namespace tuning = colouringTuning;

namespace {

// phi's matrix is L/4 - Diag(v): a point v of a quarter of each weighted
// degree leaves L/4 with a zero diagonal, where the steps start afresh.
const double laplacianShare = 0.25;

}  // namespace

ColouringEngine::ColouringEngine(const CutGraph& graph)
    : graph_(graph), n_(graph.n), unit_(graph.unit()), heaviest_(graph.heaviest()), solvedFrom_(graph.n),
      suffixColouring_(graph.n)
{
    startSide_.assign(n_, 0);
    solvedSide_.assign(n_, 0);
    suffixBest_.assign(n_ + 1, 0);
    memberStart_.assign(n_ + 1, 0);
    memberList_.resize(n_);
    relative_.assign(n_, 0);
    leaderOf_.assign(n_, -1);
    cursor_.assign(n_, 0);
    leadersFrom_.resize(n_ + 1);
    for (int d = 0; d <= n_; d++)
        leadersFrom_[d] = n_ - d;
    chooseOrder();
    // The eigenvalue bound costs a cubic amount of work per search node and
    // pays off only on larger, denser graphs.
    if (n_ >= tuning::minSpectralNodes && n_ <= tuning::maxSpectralNodes &&
        graph.density() >= tuning::minSpectralDensity) {
        spectralUsed_ = true;
        spectralFrom_ = tuning::spectralFromDefault;
        adjacency_ = graph.matrix();
    }
}

std::unique_ptr<Engine> ColouringEngine::twin() const
{
    auto twin = std::make_unique<ColouringEngine>(graph_);
    twin->suffixBest_ = suffixBest_;
    twin->solvedFrom_ = solvedFrom_;
    twin->suffixSeconds_ = suffixSeconds_;
    twin->solvedSide_ = solvedSide_;
    twin->spectralFrom_.store(spectralFrom_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    twin->spectralAdaptive_ = spectralAdaptive_;
    return twin;
}

void ColouringEngine::setSpectralFrom(int count)
{
    spectralFrom_ = count;
    spectralAdaptive_ = false;
}

long long ColouringEngine::visited() const
{
    return workers_.sum([](const Worker& w) { return w.visited; });
}

long long ColouringEngine::evaluations() const
{
    return workers_.sum([](const Worker& w) { return w.spectral ? w.spectral->evaluations() : 0; });
}

double ColouringEngine::contractColoured(Worker& w, int depth) const
{
    const int size = n_ - depth + 1;
    double* weights = w.spectral->weights();
    const int stride = w.spectral->stride();
    const std::vector<int>& adjacency = adjacency_;
    // Node 0 stands for the coloured nodes, node k for order_[depth + k - 1].
    double base = w.cut;
    weights[0] = 0;
    for (int k = 1; k < size; k++) {
        int x = order_[depth + k - 1];
        double weight = w.counts[x].to[0] - w.counts[x].to[1];
        weights[k] = weight;
        weights[static_cast<std::size_t>(k) * stride] = weight;
        base += w.counts[x].to[1];
        const int* row = &adjacency[static_cast<std::size_t>(x) * n_];
        double* out = &weights[static_cast<std::size_t>(k) * stride];
        for (int l = 1; l < size; l++)
            out[l] = row[order_[depth + l - 1]];
    }
    return base;
}

double* ColouringEngine::startPoint(Worker& w, int depth) const
{
    const int size = n_ - depth + 1;
    const double* weights = w.spectral->weights();
    const int stride = w.spectral->stride();
    // Start from the parent's point: its node at depth-1 has joined node 0.
    double* v = &w.shifts[static_cast<std::size_t>(depth) * (n_ + 1)];
    if (depth > first_ && w.shiftsValid[depth - 1]) {
        const double* parent = &w.shifts[static_cast<std::size_t>(depth - 1) * (n_ + 1)];
        v[0] = parent[0] + parent[1];
        for (int k = 1; k < size; k++)
            v[k] = parent[k + 1];
    } else {
        for (int k = 0; k < size; k++) {
            double s = 0;
            for (int l = 0; l < size; l++)
                s += weights[static_cast<std::size_t>(k) * stride + l];
            v[k] = laplacianShare * s;
        }
    }
    return v;
}

bool ColouringEngine::spectralPrunes(Worker& w, int depth)
{
    const int free = n_ - depth;
    const int size = free + 1;
    const double base = contractColoured(w, depth);
    double* v = startPoint(w, depth);
    w.shiftsValid[depth] = 1;
    // The allowance for error: an eigenvalue bound over free nodes errs in
    // proportion to their count squared, on top of the base it adds to.
    const double tolerance = exactness::tolerance(std::fabs(base) + static_cast<double>(free) * free * heaviest_);
    double goal = exactness::pruneBelow(incumbent_->value(), tolerance) - base;
    double bound = w.spectral->minimise(size, v, goal, tuning::spectralSteps);
    // A dozen eigenvalue decompositions weigh as much as many search nodes.
    w.work += tuning::spectralWork;
    bool prunes = bound < goal;
    // Where the combinatorial bound is as strong, the eigenvalue bound only
    // costs time: it is given up once it has pruned too rarely.
    // Counted over all threads, so that the verdict does not wait for each.
    long long tries = spectralTries_.fetch_add(1, std::memory_order_relaxed) + 1;
    long long pruned = spectralPrunes_.fetch_add(prunes, std::memory_order_relaxed) + prunes;
    // Pruning one try in ten is the least it must do early on; once it has
    // been tried a thousand times, where threads share a search and meet it
    // in another order, one in four.
    if (spectralAdaptive_ &&
        ((tries >= tuning::earlyTries && pruned * tuning::earlyShare < tries) ||
            (tries >= tuning::lateTries && pruned * tuning::lateShare < tries)))
        spectralFrom_.store(0, std::memory_order_relaxed);
    return prunes;
}

void ColouringEngine::chooseOrder()
{
    order_.assign(n_, 0);
    if (graph_.density() < tuning::denseOrderFrom)
        peelingOrder();
    else
        densestFirstOrder();
    listLaterNeighbours();
}

void ColouringEngine::peelingOrder()
{
    const std::vector<int>& start = graph_.adjacentStart;
    std::vector<bool> placed(n_, false);
    // Sparse graphs: peel off a node of least remaining degree and put
    // it last, again and again. The solved suffixes are then the loosely
    // joined fringe, and the dense core is coloured first.
    std::vector<int> degree(n_);
    for (int v = 0; v < n_; v++)
        degree[v] = start[v + 1] - start[v];
    for (int k = n_ - 1; k >= 0; k--) {
        int pick = -1;
        for (int v = 0; v < n_; v++)
            if (!placed[v] && (pick < 0 || degree[v] < degree[pick]))
                pick = v;
        placed[pick] = true;
        order_[k] = pick;
        for (int i = start[pick]; i < start[pick + 1]; i++)
            degree[graph_.adjacent[i]]--;
    }
}

void ColouringEngine::densestFirstOrder()
{
    const std::vector<int>& start = graph_.adjacentStart;
    auto degreeOf = [&](int v) { return start[v + 1] - start[v]; };
    std::vector<bool> placed(n_, false);
    // Dense graphs: most edges into the nodes already ordered first, then
    // higher degree, so the coloured part decides many edges early.
    std::vector<int> links(n_, 0);
    for (int k = 0; k < n_; k++) {
        int pick = -1;
        for (int v = 0; v < n_; v++) {
            if (placed[v])
                continue;
            if (pick < 0 || links[v] > links[pick] || (links[v] == links[pick] && degreeOf(v) > degreeOf(pick)))
                pick = v;
        }
        placed[pick] = true;
        order_[k] = pick;
        for (int i = start[pick]; i < start[pick + 1]; i++)
            links[graph_.adjacent[i]]++;
    }
}

void ColouringEngine::listLaterNeighbours()
{
    const std::vector<int>& start = graph_.adjacentStart;
    std::vector<int> position(n_);
    for (int k = 0; k < n_; k++)
        position[order_[k]] = k;
    laterStart_.assign(n_ + 1, 0);
    laterList_.clear();
    laterWeight_.clear();
    laterGain_.assign(n_, 0);
    for (int v = 0; v < n_; v++) {
        laterStart_[v] = static_cast<int>(laterList_.size());
        for (int i = start[v]; i < start[v + 1]; i++)
            if (position[graph_.adjacent[i]] > position[v]) {
                laterList_.push_back(graph_.adjacent[i]);
                laterWeight_.push_back(graph_.adjacentWeight[i]);
                laterGain_[v] += std::max(graph_.adjacentWeight[i], 0);
            }
    }
    laterStart_[n_] = static_cast<int>(laterList_.size());
}

int ColouringEngine::gain(const Worker& w, int node) const
{
    const NodeCounts& c = w.counts[node];
    // Placed on side s, a node cuts its edges to the other side.
    if (c.forced >= 0)
        return c.to[1 - c.forced];
    return std::max(c.to[0], c.to[1]);
}

void ColouringEngine::assign(Worker& w, int node, int side)
{
    w.freeGain -= gain(w, node);
    w.cut += w.counts[node].to[1 - side];
    w.side[node] = side;
    const int* later = laterList_.data();
    if (!constrained_ && unit_) {
        // The larger count grows exactly when it is the one on this side.
        for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++) {
            NodeCounts& c = w.counts[later[k]];
            w.freeGain += c.to[side] >= c.to[1 - side];
            c.to[side]++;
        }
        return;
    }
    const int* weight = laterWeight_.data();
    for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++) {
        int x = later[k];
        int before = gain(w, x);
        w.counts[x].to[side] += weight[k];
        w.freeGain += gain(w, x) - before;
    }
    for (int k = memberStart_[node]; k < memberStart_[node + 1]; k++) {
        int x = memberList_[k];
        int before = gain(w, x);
        w.counts[x].forced = side ^ relative_[x];
        w.freeGain += gain(w, x) - before;
    }
}

void ColouringEngine::unassign(Worker& w, int node, int side)
{
    const int* later = laterList_.data();
    const int* weight = laterWeight_.data();
    if (!constrained_ && unit_) {
        for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++) {
            NodeCounts& c = w.counts[later[k]];
            c.to[side]--;
            w.freeGain -= c.to[side] >= c.to[1 - side];
        }
    } else {
        for (int k = memberStart_[node]; k < memberStart_[node + 1]; k++) {
            int x = memberList_[k];
            int before = gain(w, x);
            w.counts[x].forced = -1;
            w.freeGain += gain(w, x) - before;
        }
        for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++) {
            int x = later[k];
            int before = gain(w, x);
            w.counts[x].to[side] -= weight[k];
            w.freeGain += gain(w, x) - before;
        }
    }
    w.side[node] = -1;
    w.cut -= w.counts[node].to[1 - side];
    w.freeGain += gain(w, node);
}

bool ColouringEngine::ending(Worker& w)
{
    if (end_.reached())
        return true;
    if (++w.work < tuning::checkEvery)
        return false;
    w.work = 0;
    // A search that lasts this long is worth sharing out.
    tree_->startSharing();
    if (suffixUnderWay_ > 0) {
        // A suffix search that outgrows the forecast brings forward what its
        // end would forecast, at least: one that never ends (pa2_500, a
        // suffix of 300 nodes after 200 that took microseconds) would
        // otherwise leave the race's referee no measure to stop it by.
        const double sofar = foreseen(suffixUnderWay_, control_->clock() - suffixStarted_);
        const double standing = control_->forecast();
        if (sofar > standing || (std::isnan(standing) && !std::isnan(sofar)))
            control_->forecast(sofar);
    }
    return end_.check(*control_);
}

bool ColouringEngine::branch(Worker& w, int depth)
{
    w.visited++;
    if (ending(w))
        return true;
    if (depth == n_) {
        if (incumbent_->offer(w.cut, w.side.data()) && w.cut >= stopAt_) {
            end_.set();
            return true;
        }
        return false;
    }
    if (w.spectral) {
        // Counted in branchings left, not in nodes: below a depth where the
        // groups leave few choices the tree is small whatever the bound
        // (a flag decision on 30 nodes in one group paid 1.7 ms for
        // eigenvalue bounds along its one path).
        int from = spectralFrom_.load(std::memory_order_relaxed);
        if (from > 0 && leadersFrom_[depth] >= from) {
            if (spectralPrunes(w, depth))
                return false;
        } else {
            w.shiftsValid[depth] = 0;
        }
    }
    int node = order_[depth];
    int sides[2];
    int count = 0;
    if (w.counts[node].forced >= 0) {
        sides[count++] = w.counts[node].forced;
    } else {
        // The side that cuts more edges now first: good cuts come early,
        // and every later bound test is sharper for it.
        const NodeCounts& c = w.counts[node];
        int preferred = c.to[1] >= c.to[0] ? 0 : 1;
        sides[count++] = preferred;
        sides[count++] = 1 - preferred;
    }
    if (count == 2 && n_ - depth >= tuning::leastSharedSubtree && tree_->wantsWork()) {
        share(w, depth, sides[1]);
        count = 1;
    }
    for (int k = 0; k < count; k++) {
        assign(w, node, sides[k]);
        bool stop = bounded(w, depth + 1) && branch(w, depth + 1);
        unassign(w, node, sides[k]);
        if (stop)
            return true;
    }
    return false;
}

void ColouringEngine::share(const Worker& w, int depth, int side)
{
    // The branch goes to another thread, named by its colours.
    std::vector<signed char> prefix(depth + 1 - first_);
    for (int k = first_; k < depth; k++)
        prefix[k - first_] = static_cast<signed char>(w.side[order_[k]]);
    prefix[depth - first_] = static_cast<signed char>(side);
    tree_->spawn([this, prefix = std::move(prefix)] { resume(prefix); });
}

void ColouringEngine::resume(const std::vector<signed char>& prefix)
{
    Worker& w = workers_.current();
    const int depth = first_ + static_cast<int>(prefix.size());
    for (int k = first_; k < depth; k++)
        assign(w, order_[k], prefix[k - first_]);
    // The eigenvalue bound's points belong to the branch this worker left.
    if (w.spectral)
        std::fill(w.shiftsValid.begin(), w.shiftsValid.end(), 0);
    if (bounded(w, depth))
        branch(w, depth);
    for (int k = depth - 1; k >= first_; k--)
        unassign(w, order_[k], prefix[k - first_]);
}

bool ColouringEngine::explore(int first, Incumbent& incumbent, int stopAt, SearchControl& control)
{
    first_ = first;
    stopAt_ = stopAt;
    incumbent_ = &incumbent;
    control_ = &control;
    end_.reset();
    if (incumbent.value() >= stopAt)
        return true;
    {
        TaskTree tree(control, false);
        tree_ = &tree;
        Worker& w = workers_.current();
        // Swapping the two classes changes nothing: the first node takes side 0.
        assign(w, order_[first], 0);
        if (bounded(w, first + 1))
            branch(w, first + 1);
        unassign(w, order_[first], 0);
        tree.wait();
    }
    tree_ = nullptr;
    return !control.stopped();
}

int ColouringEngine::startSuffix(int d)
{
    // The best colouring of the shorter suffix, with order_[d] added on its
    // better side, is where the search of suffix d starts from.
    const int node = order_[d];
    for (int k = d + 1; k < n_; k++)
        startSide_[order_[k]] = solvedSide_[order_[k]];
    int toZero = 0, toOne = 0;
    for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++)
        (startSide_[laterList_[k]] == 0 ? toZero : toOne) += laterWeight_[k];
    startSide_[node] = toZero >= toOne ? 1 : 0;
    return suffixBest_[d + 1] + std::max(toZero, toOne);
}

bool ColouringEngine::solveSuffixes(SearchControl& control)
{
    // Positive weight inside the suffix solved last, for the status line's
    // bound, and in the whole graph.
    long long inside = 0, total = 0;
    for (int k = solvedFrom_; k < n_; k++)
        inside += laterGain_[order_[k]];
    for (int k = 0; k < n_; k++)
        total += laterGain_[k];
    suffixSeconds_.resize(n_ + 1, 0.0);
    for (int d = solvedFrom_ - 1; d >= 1; d--) {
        const double started = control.clock();
        const int node = order_[d];
        const int degree = laterGain_[node];
        int value = startSuffix(d);
        suffixColouring_.reset(-1);
        suffixColouring_.offer(value, startSide_.data());
        // Cutting every positive edge to the later nodes is the most it can add.
        int stopAt = suffixBest_[d + 1] + degree;
        suffixUnderWay_ = d;
        suffixStarted_ = started;
        const bool stopped = value < stopAt && !explore(d, suffixColouring_, stopAt, control);
        suffixUnderWay_ = 0;
        if (stopped)
            return false;
        suffixBest_[d] = suffixColouring_.value();
        // The whole graph's cut is at most the solved suffix's plus every
        // positive edge that reaches outside it.
        inside += degree;
        if (Progress* progress = control.progress())
            progress->bound(suffixBest_[d] + total - inside);
        // Kept apart: a search stopped halfway leaves suffixColouring_
        // holding a colouring of a suffix that is not solved.
        solvedSide_ = suffixColouring_.side();
        solvedFrom_ = d;
        suffixSeconds_[d] = control.clock() - started;
        const double forecast = foreseen(d, suffixSeconds_[d]);
        if (!std::isnan(forecast))
            control.forecast(forecast);
    }
    return true;
}

double ColouringEngine::foreseen(int d, double seconds) const
{
    // The suffixes' searches grow by about one factor a node: the last
    // forecastSpan of them give it, and the d still to search (the whole
    // graph the last) take as long again as all so far times that factor
    // to the d-th, less one.
    if (d + tuning::forecastSpan > n_)
        return std::nan("");
    double all = seconds, before = 0;
    for (int k = d + 1; k < n_; k++)
        (k < d + tuning::forecastSpan ? all : before) += suffixSeconds_[k];
    all += before;
    if (all < tuning::forecastFrom || before <= 0)
        return std::nan("");
    const double perNode = std::log(all / before) / tuning::forecastSpan;
    return all * std::expm1(std::min(perNode * d, tuning::forecastExponent));
}

void ColouringEngine::constrain(const Query& query)
{
    // The leader of a group is the member coloured first; the others follow
    // it at a fixed parity, which assign() imposes.
    std::fill(leaderOf_.begin(), leaderOf_.begin() + query.groups, -1);
    for (int k = 0; k < n_; k++) {
        int v = order_[k];
        if (leaderOf_[query.group[v]] < 0)
            leaderOf_[query.group[v]] = v;
    }
    std::fill(memberStart_.begin(), memberStart_.end(), 0);
    for (int v = 0; v < n_; v++) {
        int leader = leaderOf_[query.group[v]];
        if (leader != v)
            memberStart_[leader + 1]++;
    }
    for (int v = 0; v < n_; v++)
        memberStart_[v + 1] += memberStart_[v];
    for (int v = 0; v < n_; v++)
        cursor_[v] = memberStart_[v];
    for (int v = 0; v < n_; v++) {
        int leader = leaderOf_[query.group[v]];
        if (leader == v)
            continue;
        relative_[v] = query.parity[v] ^ query.parity[leader];
        memberList_[cursor_[leader]++] = v;
    }
    constrained_ = memberStart_[n_] > 0;
    for (int d = n_ - 1; d >= 0; d--)
        leadersFrom_[d] = leadersFrom_[d + 1] + (leaderOf_[query.group[order_[d]]] == order_[d]);
}

Outcome ColouringEngine::search(const Query& query, Incumbent& best, SearchControl& control)
{
    workers_.cover([this](unsigned) {
        auto w = std::make_unique<Worker>();
        w->side.assign(n_, -1);
        w->counts.assign(n_, NodeCounts {{0, 0}, -1});
        if (spectralUsed_) {
            w->spectral = std::make_unique<SpectralBound>(n_ + 1);
            w->shifts.assign(static_cast<std::size_t>(n_ + 1) * (n_ + 1), 0.0);
            w->shiftsValid.assign(n_ + 1, 0);
        }
        return w;
    });
    if (n_ == 0)
        return Outcome::Proved;
    constrained_ = false;
    if (!solveSuffixes(control))
        return Outcome::Stopped;
    if (query.groups == n_) {
        // The whole graph is the last suffix.
        best.offer(startSuffix(0), startSide_.data());
        if (!explore(0, best, query.stopAt, control))
            return Outcome::Stopped;
        suffixBest_[0] = best.value();
        solvedFrom_ = 0;
        return Outcome::Proved;
    }
    // A suffix value bounds every constrained search too; the whole
    // graph's, once known, may answer at once.
    if (solvedFrom_ == 0 && suffixBest_[0] <= best.value())
        return Outcome::Proved;
    constrain(query);
    bool proved = explore(0, best, query.stopAt, control);
    constrained_ = false;
    for (int d = 0; d <= n_; d++)
        leadersFrom_[d] = n_ - d;
    return proved ? Outcome::Proved : Outcome::Stopped;
}
