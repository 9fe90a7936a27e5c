#include "engines/semidefinite/SdpEngine.h"

#include "core/Environment.h"
#include "core/Exactness.h"
#include "engines/semidefinite/Admm.h"
#include "engines/semidefinite/BundleBound.h"
#include "parallel/Progress.h"

#include <algorithm>
#include <cmath>

using namespace SdpTuning;

namespace {

// The node solver (SdpTuning): MAXBIP_SDP_SOLVER=0 or 1 forces the
// quasi-Newton or the bundle method, for side-by-side benchmarks; else the
// caller's choice, by default the rule.
bool quasiNewtonChosen(const CutGraph& graph, SdpEngine::NodeSolver choice)
{
    const int forced = environment::number("MAXBIP_SDP_SOLVER", -1, 0, 1);
    if (forced >= 0)
        return forced == 0;
    if (choice != SdpEngine::NodeSolver::ByRule)
        return choice == SdpEngine::NodeSolver::QuasiNewton;
    const double degree = static_cast<double>(graph.adjacent.size()) / std::max(graph.n, 1);
    return graph.n < bundleDenseFrom || degree <= admmSparseDegree;
}

// ADMM bounds a cold root (SdpTuning) unless MAXBIP_SDP_ROOT=0 leaves it
// to the node solver, for side-by-side benchmarks.
bool admmRootChosen()
{
    return environment::number("MAXBIP_SDP_ROOT", 1, 0, 1) == 1;
}

// ADMM bounds the nodes below an ADMM root (SdpTuning) unless
// MAXBIP_SDP_TREE=0 leaves them to the node solver, for side-by-side
// benchmarks.
bool admmTreeChosen()
{
    static const bool chosen = environment::number("MAXBIP_SDP_TREE", 1, 0, 1) == 1;
    return chosen;
}

std::unique_ptr<NodeBound> makeNodeBound(int n, bool quasiNewton)
{
    if (quasiNewton)
        return std::make_unique<SemidefiniteBound>(n);
    return std::make_unique<BundleBound>(n);
}

}  // namespace

struct SdpEngine::Worker {
    Worker(int n, unsigned seed, bool quasiNewton)
        : solver(makeNodeBound(std::max(n, 1), quasiNewton)), bound(*solver),
          nodeBudget(quasiNewton ? nodeEvaluations : bundleNodeEvaluations), fixed(n, -1), position(n, -1),
          weights(static_cast<std::size_t>(n) * n, 0), states(n + 1), admmStates(n + 1), byAdmm(n + 1, 0), x(n, 0),
          bestX(n, 0), flipGain(n, 0), projection(n, 0.0), tabu(std::max(n, 1)), random(seed), mapTo(n, 0),
          mapSign(n, 1), side(n, 0), reducedSide(n, 0), groupSide(n, 0)
    {
        free.reserve(n);
    }

    std::unique_ptr<NodeBound> solver;             // relaxation workspace, n nodes
    NodeBound& bound;                              // *solver
    int nodeBudget;                                // its work for a search node below the root
    std::unique_ptr<Admm> admm;                    // the cold root's solver, n nodes, made on the first such root
    std::vector<int> fixed;                        // by reduced node: side relative to the terminal, -1 while free
    int size = 0;                                  // nodes of the current problem
    std::vector<int> free;                         // free reduced nodes, in problem order
    std::vector<int> position;                     // by free reduced node: its problem node
    std::vector<int> weights;                      // current problem, size x size
    int constant = 0;                              // cut value the fixings contribute
    std::vector<SemidefiniteBound::State> states;  // by depth: multipliers
    std::vector<Admm::State> admmStates;           // by depth: ADMM's iterate where it bounds the node
    std::vector<char> byAdmm;                      // by depth: the node was bounded by ADMM
    std::vector<int> x, bestX, flipGain;           // rounding workspace, by problem node
    std::vector<double> projection;                // by problem node
    TabuWalk tabu;                                 // improves the best rounding, n nodes
    std::mt19937 random;                           // fixed seed per thread
    std::vector<int> mapTo, mapSign;               // remap(): old node to new node, and sign
    std::vector<int> side;                         // a colouring by node, for offers
    std::vector<int> reducedSide, groupSide;       // offers: the cut by reduced node, then lifted by group
    long long visited = 0;                         // search nodes visited
};

SdpEngine::SdpEngine(const CutGraph& graph, NodeSolver solver)
    : graph_(graph), n_(graph.n), quasiNewton_(quasiNewtonChosen(graph, solver))
{
    groupWeights_.assign(static_cast<std::size_t>(n_) * n_, 0);
    node_.assign(n_, -1);
    sign_.assign(n_, 0);
}

SdpEngine::~SdpEngine() = default;

std::unique_ptr<Engine> SdpEngine::twin() const
{
    auto twin = std::make_unique<SdpEngine>(graph_, quasiNewton_ ? NodeSolver::QuasiNewton : NodeSolver::Bundle);
    twin->rootBound_ = rootBound_;
    twin->freeRoot_ = freeRoot_;
    twin->saved_[0] = saved_[0];
    twin->saved_[1] = saved_[1];
    return twin;
}

long long SdpEngine::visited() const
{
    return workers_.sum([](const Worker& w) { return w.visited; });
}

long long SdpEngine::spent(const Worker& w)
{
    return w.bound.evaluations() + (w.admm ? w.admm->evaluations() : 0);
}

long long SdpEngine::evaluations() const
{
    return workers_.sum([](const Worker& w) { return spent(w); });
}

Outcome SdpEngine::search(const Query& query, Incumbent& best, SearchControl& control)
{
    // Each thread rounds with a seed of its own, the same in every run.
    workers_.cover([this](unsigned slot) { return std::make_unique<Worker>(n_, roundingSeed + slot, quasiNewton_); });
    query_ = &query;
    everyNodeFree_ = query.groups == n_;
    reduce(query);
    incumbent_ = &best;
    control_ = &control;
    end_.reset();
    rootBounded_ = false;
    Worker& root = workers_.current();
    if (nodes_ == 0) {
        // Nothing is left to search: the lifted empty cut is the best.
        if (best.value() < query.stopAt)
            offer(root, nullptr, groupConstant_);
        return control.stopped() ? Outcome::Stopped : Outcome::Proved;
    }
    std::fill(root.fixed.begin(), root.fixed.begin() + nodes_, -1);
    root.fixed[0] = 0;
    // A search under more constraints than the last one starts from its
    // root multipliers; any other starts cold, or goes on from a stopped
    // root (resumeRoot()).
    resumeRoot_ = resumeRoot_ && everyNodeFree_;
    rootStopped_ = false;
    inheritedFrom_ = -1;
    warm_ = !resumeRoot_ && inheritRoot(root);
    if (!warm_)
        root.states[0].regulariser = 0;
    if (best.value() >= query.stopAt)
        return control.stopped() ? Outcome::Stopped : Outcome::Proved;
    {
        TaskTree tree(control, true);
        tree_ = &tree;
        branch(root, 0);
        tree.wait();
        tree_ = nullptr;
    }
    resumeRoot_ = false;
    // Only a root that was bounded has multipliers to pass on. The root it
    // inherited from is kept beside it, and a cold one's is dropped.
    if (rootBounded_) {
        if (inheritedFrom_ == 0)
            std::swap(saved_[0], saved_[1]);
        else if (inheritedFrom_ < 0)
            saved_[1].nodes = 0;
        SavedRoot& last = saved_[0];
        last.state = root.states[0];
        last.node = node_;
        last.sign = sign_;
        last.nodes = nodes_;
        // Without merges every cut of the graph is one of the reduced
        // problem and its eliminated nodes, at no less a value.
        if (everyNodeFree_)
            dualFixing_.keep(n_, reduction_.original(), groupWeights_, groupConstant_, root.states[0]);
    }
    return control.stopped() ? Outcome::Stopped : Outcome::Proved;
}

void SdpEngine::reduce(const Query& query)
{
    contraction_.build(graph_, query);
    // The size's problem keeps every cut, for the dual fixings; the flag
    // phase's only need its largest one.
    reduction_.reduce(contraction_, !everyNodeFree_);
    nodes_ = reduction_.nodes();
    groupConstant_ = contraction_.constant + reduction_.constant();
    const int r = nodes_;
    std::fill(groupWeights_.begin(), groupWeights_.begin() + static_cast<std::size_t>(r) * r, 0);
    for (const Reduction::Edge& e : reduction_.edges()) {
        groupWeights_[static_cast<std::size_t>(e.a) * r + e.b] += e.weight;
        groupWeights_[static_cast<std::size_t>(e.b) * r + e.a] += e.weight;
    }
    for (int v = 0; v < n_; v++) {
        const int g = query.group[v];
        node_[v] = reduction_.nodeOf()[g];
        sign_[v] = query.parity[v] ^ (node_[v] >= 0 ? reduction_.parityOf()[g] : 0);
    }
}

int SdpEngine::contract(Worker& w)
{
    const int g = nodes_;
    w.free.clear();
    for (int a = 1; a < g; a++)
        if (w.fixed[a] < 0) {
            w.position[a] = static_cast<int>(w.free.size()) + 1;
            w.free.push_back(a);
        }
    const int m = static_cast<int>(w.free.size()) + 1;
    w.size = m;
    w.constant = groupConstant_;
    std::fill(w.weights.begin(), w.weights.begin() + m, 0);
    for (int a = 0; a < g; a++) {
        if (w.fixed[a] < 0)
            continue;
        const int* row = &groupWeights_[static_cast<std::size_t>(a) * g];
        // Fixed nodes among themselves: cut or not, for good.
        for (int b = a + 1; b < g; b++)
            if (w.fixed[b] >= 0 && w.fixed[b] != w.fixed[a])
                w.constant += row[b];
        // A fixed node on the far side cuts its edges to a free node that
        // joins the terminal: they count now, and the free node's link to
        // the terminal loses them.
        for (int k = 1; k < m; k++) {
            int weight = row[w.free[k - 1]];
            if (w.fixed[a] == 0) {
                w.weights[k] += weight;
            } else {
                w.weights[k] -= weight;
                w.constant += weight;
            }
        }
    }
    for (int k = 1; k < m; k++) {
        w.weights[static_cast<std::size_t>(k) * m] = w.weights[k];
        const int* row = &groupWeights_[static_cast<std::size_t>(w.free[k - 1]) * g];
        int* out = &w.weights[static_cast<std::size_t>(k) * m];
        for (int l = 1; l < m; l++)
            out[l] = row[w.free[l - 1]];
    }
    return m - 1;
}

bool SdpEngine::offer(Worker& w, const int* x, int value)
{
    if (value <= incumbent_->value())
        return false;
    for (int a = 0; a < nodes_; a++)
        w.reducedSide[a] = w.fixed[a] >= 0 ? w.fixed[a] : x[w.position[a]] ^ x[0];
    // Each eliminated group at its best side keeps the value exactly.
    reduction_.lift(w.reducedSide.data(), w.groupSide.data());
    for (int v = 0; v < n_; v++)
        w.side[v] = w.groupSide[query_->group[v]] ^ query_->parity[v];
    if (incumbent_->offer(value, w.side.data()) && value >= query_->stopAt) {
        end_.set();
        return true;
    }
    return false;
}

bool SdpEngine::enumerate(Worker& w)
{
    const int m = w.size;
    const int freeCount = m - 1;
    std::fill(w.x.begin(), w.x.begin() + m, 0);
    int value = w.constant, bestValue = w.constant;
    std::copy(w.x.begin(), w.x.begin() + m, w.bestX.begin());
    // Gray code: each step flips one node, whose effect is its weight to
    // nodes on its side less its weight to the other side.
    for (unsigned long step = 1; step < (1UL << freeCount); step++) {
        int node = 1 + __builtin_ctzl(step);
        const int* row = &w.weights[static_cast<std::size_t>(node) * m];
        int delta = 0;
        for (int j = 0; j < m; j++)
            delta += w.x[j] == w.x[node] ? row[j] : -row[j];
        w.x[node] ^= 1;
        value += delta;
        if (value > bestValue) {
            bestValue = value;
            std::copy(w.x.begin(), w.x.begin() + m, w.bestX.begin());
        }
    }
    return offer(w, w.bestX.data(), bestValue);
}

int SdpEngine::improve(Worker& w, int* x)
{
    const int m = w.size;
    int value = w.constant;
    for (int i = 0; i < m; i++) {
        const int* row = &w.weights[static_cast<std::size_t>(i) * m];
        int gain = 0;
        for (int j = 0; j < m; j++) {
            gain += x[i] == x[j] ? row[j] : -row[j];
            if (j > i && x[i] != x[j])
                value += row[j];
        }
        w.flipGain[i] = gain;
    }
    // The terminal stays put: flipping it is flipping all the others.
    for (;;) {
        int pick = -1;
        for (int i = 1; i < m; i++)
            if (w.flipGain[i] > 0 && (pick < 0 || w.flipGain[i] > w.flipGain[pick]))
                pick = i;
        if (pick < 0)
            return value;
        value += w.flipGain[pick];
        x[pick] ^= 1;
        const int* row = &w.weights[static_cast<std::size_t>(pick) * m];
        for (int j = 0; j < m; j++)
            w.flipGain[j] += x[j] == x[pick] ? 2 * row[j] : -2 * row[j];
        w.flipGain[pick] = -w.flipGain[pick];
    }
}

bool SdpEngine::round(Worker& w, int tries, int walkPerNode)
{
    return round(w, tries, walkPerNode, w.bound.eigenvalues(), w.bound.eigenvectors(), w.bound.positiveCount());
}

bool SdpEngine::roundAdmm(Worker& w, const Admm::State& state, int tries, int walkPerNode)
{
    if (!w.admm->factor(w.size, state))
        return false;
    return round(w, tries, walkPerNode, w.admm->factorValues(), w.admm->factorVectors(), w.admm->factorCount());
}

bool SdpEngine::round(Worker& w, int tries, int walkPerNode, const double* values, const double* vectors, int rank)
{
    const int m = w.size;
    if (rank == 0)
        return false;  // X = 0: nothing to round
    std::normal_distribution<double> normal(0.0, 1.0);
    int bestValue = -1;
    for (int t = 0; t < tries; t++) {
        std::fill(w.projection.begin(), w.projection.begin() + m, 0.0);
        for (int k = 0; k < rank; k++) {
            double r = normal(w.random) * std::sqrt(values[k]);
            const double* q = &vectors[static_cast<std::size_t>(k) * m];
            for (int i = 0; i < m; i++)
                w.projection[i] += r * q[i];
        }
        for (int i = 0; i < m; i++)
            w.x[i] = (w.projection[i] < 0) != (w.projection[0] < 0);
        int value = improve(w, w.x.data());
        if (offer(w, w.x.data(), value))
            return true;
        if (value > bestValue) {
            bestValue = value;
            std::copy(w.x.begin(), w.x.begin() + m, w.bestX.begin());
        }
    }
    // The best rounding, walked out of its local optimum.
    const int walked =
        w.tabu.walk(w.weights.data(), m, w.bestX.data(), bestValue, walkPerNode * m, query_->stopAt, w.random);
    return walked > bestValue && offer(w, w.bestX.data(), walked);
}

void SdpEngine::remap(
    const Worker& w, const SemidefiniteBound::State& from, int fromSize, int toSize, SemidefiniteBound::State& to)
{
    to.regulariser = from.regulariser * restartRaise;
    to.y.assign(toSize, 0.0);
    for (int i = 0; i < fromSize; i++)
        if (w.mapTo[i] >= 0)
            to.y[w.mapTo[i]] += from.y[i];
    to.cuts.clear();
    to.z.clear();
    for (std::size_t t = 0; t < from.cuts.size(); t++) {
        Hypermetric c = from.cuts[t];
        // Dropping an inequality keeps the bound valid.
        if (std::any_of(c.node, c.node + c.size, [&](int v) { return w.mapTo[v] < 0; }))
            continue;
        for (int p = 0; p < c.size; p++) {
            c.sign[p] = static_cast<signed char>(c.sign[p] * w.mapSign[c.node[p]]);
            c.node[p] = w.mapTo[c.node[p]];
        }
        c.normalise();
        if (!c.fold())
            continue;
        if (c.size == 1) {
            // Only X(v, v) = 1 is left, which every point meets: the
            // multiplier's whole effect is a shift of v's own.
            to.y[c.node[0]] -= 0.5 * from.z[t];
            continue;
        }
        to.cuts.push_back(c);
        to.z.push_back(from.z[t]);
    }
}

bool SdpEngine::mapRoot(Worker& w, const SavedRoot& saved)
{
    const int unset = -2;
    std::fill(w.mapTo.begin(), w.mapTo.begin() + saved.nodes, unset);
    bool merges = true;
    for (int v = 0; v < n_; v++) {
        const int a = saved.node[v], b = node_[v];
        if (a < 0)
            continue;
        const int sign = saved.sign[v] ^ sign_[v] ? -1 : 1;
        if (w.mapTo[a] == unset || (w.mapTo[a] < 0 && b >= 0)) {
            merges = merges && w.mapTo[a] == unset;
            w.mapTo[a] = b;
            w.mapSign[a] = sign;
        } else {
            merges = merges && w.mapTo[a] == b && (b < 0 || w.mapSign[a] == sign);
        }
    }
    return merges;
}

bool SdpEngine::inheritRoot(Worker& w)
{
    inheritedFrom_ = -1;
    for (int slot = 0; slot < 2; slot++) {
        const SavedRoot& saved = saved_[slot];
        if (saved.nodes == 0 || (slot == 1 && nodes_ < warmFraction * saved.nodes))
            continue;
        // Every earlier node must lie inside one new node at one parity.
        if (mapRoot(w, saved)) {
            remap(w, saved.state, saved.nodes, nodes_, w.states[0]);
            inheritedFrom_ = slot;
            return true;
        }
    }
    // A flag decision answered no turns its last constraint round, which no
    // saved root merges into: the last root, each node where its first
    // member now lies, still starts far closer than a cold root. Any
    // multipliers give a valid bound, however they were mapped. The flag
    // phases of g05_60.0, .1, .2, .7, gnp48 and gnp52 took 1508, 2193,
    // 1302, 1289, 1720 and 2720 evaluations so, 1532, 2618, 2763, 2386,
    // 2144 and 3313 starting cold (one thread, with the local search
    // before each decision).
    if (saved_[0].nodes == 0)
        return false;
    mapRoot(w, saved_[0]);
    remap(w, saved_[0].state, saved_[0].nodes, nodes_, w.states[0]);
    // The root beside it stays: the next query may merge it.
    inheritedFrom_ = 1;
    return true;
}

void SdpEngine::startFromFreeRoot(Worker& w, int m)
{
    Admm::State& state = w.admmStates[0];
    const SemidefiniteBound::State& root = w.states[0];
    state.y = root.y;
    state.cuts = root.cuts;
    state.z = root.z;
    const Admm::State& from = freeRoot_.state;
    state.penalty = from.penalty;
    const int size = static_cast<int>(std::lround(std::sqrt(static_cast<double>(from.X.size()))));
    // By reduced node: the free root's node of its first graph node that
    // the free root kept, and the sign between the two; -1 for none. X of
    // the free root where the two problems agree; any X starts ADMM validly.
    std::vector<int>& first = w.mapTo;
    std::vector<int>& sign = w.mapSign;
    std::fill(first.begin(), first.begin() + m, -1);
    for (int v = 0; v < n_; v++) {
        const int i = node_[v];
        if (i >= 0 && first[i] < 0 && freeRoot_.node[v] >= 0) {
            first[i] = freeRoot_.node[v];
            sign[i] = freeRoot_.sign[v] != sign_[v] ? -1 : 1;
        }
    }
    state.X.assign(static_cast<std::size_t>(m) * m, 0.0);
    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++)
            if (i == j)
                state.X[static_cast<std::size_t>(i) * m + j] = 1;
            else if (first[i] >= 0 && first[j] >= 0)
                state.X[static_cast<std::size_t>(i) * m + j] =
                    sign[i] * sign[j] * from.X[static_cast<std::size_t>(first[i]) * size + first[j]];
}

bool SdpEngine::ending()
{
    return end_.check(*control_);
}

void SdpEngine::resume(Subproblem& task)
{
    Worker& w = workers_.current();
    const int nodes = nodes_;
    for (int a = 0; a < nodes; a++)
        w.fixed[a] = task.fixed[a];
    // The parent's bound may prune by now: the incumbent has moved on.
    if (exactness::prunes(task.parentBound, incumbent_->value())) {
        control_->closed(task.depth);
        return;
    }
    w.states[task.depth] = std::move(task.state);
    w.admmStates[task.depth] = std::move(task.admm);
    branch(w, task.depth);
}

template <class Prunes, class Round, class Bound>
double SdpEngine::tightenRoot(double value, const Prunes& prunes, const Round& round, const Bound& bound)
{
    // Every node below inherits the root's multipliers and cuts, so the
    // root keeps tightening while that still lowers its bound usefully.
    for (int spent = rootEvaluations; spent < rootMaxEvaluations && !prunes(value) && !ending();
         spent += rootEvaluations) {
        if (round())
            return value;
        double next = std::min(value, bound());
        bool useful = value - next >= rootUsefulDrop;
        value = next;
        if (!useful)
            break;
    }
    return value;
}

double SdpEngine::averageDegree(const Worker& w)
{
    const std::size_t cells = static_cast<std::size_t>(w.size) * w.size;
    const auto links = std::count_if(w.weights.begin(), w.weights.begin() + cells, [](int x) { return x != 0; });
    return static_cast<double>(links) / w.size;
}

void SdpEngine::load(const Worker& w, double* weights, int stride)
{
    const int m = w.size;
    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++)
            weights[static_cast<std::size_t>(i) * stride + j] = w.weights[static_cast<std::size_t>(i) * m + j];
}

bool SdpEngine::branch(Worker& w, int depth)
{
    w.visited++;
    if (ending())
        return true;
    const int freeCount = contract(w);
    if (freeCount <= enumerateUpTo) {
        control_->closed(depth);
        return enumerate(w);
    }
    const int m = w.size;
    const int constant = w.constant;
    load(w, w.bound.weights(), w.bound.stride());

    // The bound prunes once it shows no cut beats the incumbent.
    auto prunes = [&](double value) { return exactness::prunes(constant + value, incumbent_->value()); };
    auto goal = [&]() {
        return exactness::pruneBelow(incumbent_->value() - constant, exactness::tolerance(incumbent_->value() + 1.0));
    };
    double value;
    const long long spentBefore = depth == 0 ? spent(w) : 0;
    // Every bound the root's solvers reach on the way is reported to the
    // control as the size's root so far.
    if (depth == 0)
        rootBounded_ = true;
    if (depth == 0 && query_->groups == n_)
        control_->rootBoundingStarts(constant);
    // Before each budget of the size's root, taking turns in a one-thread
    // race, its forecast: the budget at the pace of the evaluations so far.
    // A root whose evaluations are dear (hundreds of nodes) is then weighed
    // by what it will cost rather than by what it has cost (reg3_300, one
    // thread: 16 s forecast, where the race had given this root most turns
    // while the cycle root it stopped was done in 0.9 s; the size 5.9 s to
    // 2.6 s, with the cycle root's early look for the optimum; sparse6_150's
    // root, 2.7 s forecast, still wins its race). Not on its own thread: the
    // referee also judges an engine hopeless by its forecast, and on three
    // threads a cycle root resumed done from the look, predicting 0.01 s,
    // stopped sparse6_150's semidefinite root, which would have proved the
    // size (3.7 to 4.5 s in all, the cycle search answering, against 3.4 s).
    const double clockBefore = depth == 0 ? control_->clock() : 0;
    auto forecastRoot = [&]() {
        if (depth > 0 || query_->groups != n_)
            return;
        const long long done = spent(w) - spentBefore;
        // A root resumed from a look goes at the look's pace.
        if (done > 0)
            rootPace_ = (control_->clock() - clockBefore) / static_cast<double>(done);
        if (control_->takesTurns() && !std::isnan(rootPace_))
            control_->forecast(rootPace_ * rootEvaluations);
    };
    auto roundRoot = [&]() { return round(w, rootRoundings, rootTabuMovesPerNode); };
    auto boundRoot = [&]() {
        forecastRoot();
        return w.bound.bound(m, w.states[0], goal(), rootEvaluations, control_);
    };
    // A flag decision's root, which inherits its multipliers, goes on by
    // ADMM as well where the every-node-free root was ADMM's, from that
    // root's iterate, whatever its size (SdpTuning).
    const bool warmAdmm = depth == 0 && warm_ && !freeRoot_.state.X.empty();
    // Below an ADMM root ADMM goes on, each node from its parent's iterate
    // (carryToChild); its state has no penalty where the parent's solver
    // was another.
    const bool admmNode = depth > 0 && admmTreeChosen() && w.admmStates[depth].penalty > 0;
    const bool admmRoot = warmAdmm ||
        (depth == 0 && !warm_ && admmRootChosen() && m >= admmRootFrom &&
            (m < admmDenseRootBelow || averageDegree(w) <= admmSparseDegree));
    if (admmRoot) {
        // The same schedule by ADMM, which reaches the quasi-Newton root's
        // bound in a fifth of the time; the nodes below start from its
        // multipliers.
        Admm::State& state = w.admmStates[0];
        // A root stopped from outside goes on from its iterate.
        const bool resume = resumeRoot_;
        resumeRoot_ = false;
        if (resume)
            state = std::move(stoppedRoot_);
        else if (warmAdmm)
            startFromFreeRoot(w, m);
        else
            state = Admm::State();
        if (!w.admm)
            w.admm = std::make_unique<Admm>(n_);
        load(w, w.admm->weights(), w.admm->stride());
        // A flag decision's root asks only whether its bound gets below
        // the size; the size's root of a large sparse graph does so once
        // its objective is clearly below the aim (SdpTuning's
        // admmClearIterations).
        const Admm::Aim aim = warmAdmm && !everyNodeFree_ ? Admm::Aim::Only
            : everyNodeFree_ && m >= admmDenseRootBelow   ? Admm::Aim::OnceClear
                                                          : Admm::Aim::Balanced;
        auto boundAdmm = [&]() {
            forecastRoot();
            return w.admm->bound(m, state, goal(), rootEvaluations, control_, true, aim);
        };
        // The root's multipliers, for the nodes below and the next search,
        // whenever the root ends.
        auto handOver = [&]() {
            SemidefiniteBound::State& root = w.states[0];
            root.y = state.y;
            root.cuts = state.cuts;
            root.z = state.z;
            // The quasi-Newton method's smallest step suits a start this
            // close; the bundle method picks its own first step.
            root.regulariser = quasiNewton_ ? leastRegulariserTimesSquare / (static_cast<double>(m) * m) : 0.0;
        };
        if (resume || warmAdmm) {
            value = boundAdmm();
        } else {
            value = w.admm->bound(m, state, -HUGE_VAL, roughEvaluations, control_);
            if (roundAdmm(w, state, rootRoundings, rootTabuMovesPerNode)) {
                handOver();
                return true;
            }
            value = std::min(value, boundAdmm());
        }
        value = tightenRoot(
            value, prunes, [&]() { return roundAdmm(w, state, rootRoundings, rootTabuMovesPerNode); }, boundAdmm);
        rootStopped_ = everyNodeFree_ && control_->stopped();
        if (rootStopped_)
            stoppedRoot_ = state;
        handOver();
        if (everyNodeFree_) {
            freeRoot_.state = state;
            freeRoot_.node = node_;
            freeRoot_.sign = sign_;
        }
    } else if (depth == 0 && !warm_) {
        // A rough first pass gives the roundings a matrix to work from, so
        // that the rest of the bound aims at a real cut.
        value = w.bound.bound(m, w.states[0], -HUGE_VAL, roughEvaluations, control_);
        if (round(w, rootRoundings, rootTabuMovesPerNode))
            return true;
        value = std::min(value, boundRoot());
        value = tightenRoot(value, prunes, roundRoot, boundRoot);
    } else if (depth == 0) {
        value = boundRoot();
        value = tightenRoot(value, prunes, roundRoot, boundRoot);
    } else if (admmNode) {
        // Only whether the bound gets below the incumbent matters here, as
        // at a flag decision's root.
        Admm::State& state = w.admmStates[depth];
        // A thread that took the node from another may not have met an
        // ADMM root yet.
        if (!w.admm)
            w.admm = std::make_unique<Admm>(n_);
        load(w, w.admm->weights(), w.admm->stride());
        value = w.admm->bound(m, state, goal(), admmNodeEvaluations, control_, true, Admm::Aim::Only);
        // Its multipliers, for the children (carryToChild remaps them).
        SemidefiniteBound::State& node = w.states[depth];
        node.y = state.y;
        node.cuts = state.cuts;
        node.z = state.z;
        if (!prunes(value) && roundAdmm(w, state, nodeRoundings, nodeTabuMovesPerNode))
            return true;
    } else {
        value = w.bound.bound(m, w.states[depth], goal(), w.nodeBudget, control_);
        if (!prunes(value) && round(w, nodeRoundings, nodeTabuMovesPerNode))
            return true;
    }
    w.byAdmm[depth] = admmRoot || admmNode;
    if (depth == 0) {
        control_->rootBoundingOver();
        rootDecompositions_ = spent(w) - spentBefore;
    }
    if (depth == 0 && everyNodeFree_ && rootBound_ == noBound)
        rootBound_ = constant + value;
    if (depth == 0 && query_->groups == n_)
        control_->rootBounded(constant + value, true);
    if (depth == 0 && control_->progress())
        control_->progress()->bound(exactness::floorBound(constant + value));
    if (prunes(value)) {
        control_->closed(depth);
        return false;
    }
    if (ending())
        return true;

    // Branch on the free node the relaxation is least sure of (its entry
    // with the terminal nearest 0), its likelier side first. With the
    // hypermetric cuts that takes g05_60.4 from 47 nodes to 11 and g05_80.0
    // from 49 to 29; with triangles alone the surest node had done better.
    const Branching b = chooseBranching(w, w.byAdmm[depth] ? w.admmStates[depth].X.data() : w.bound.primal());
    const int first = b.first;
    bool shared = false;
    if (tree_->wantsWork()) {
        // The second child goes to another thread with what it starts from.
        shareChild(w, depth, b, 1 - first, constant + value);
        shared = true;
    }
    for (int s : {first, 1 - first}) {
        if (prunes(value)) {
            // The children not yet searched close with it.
            control_->closed(s == first ? depth : depth + 1);
            return false;
        }
        bool stop = runChild(w, depth, b, s);
        if (stop || shared)
            return stop;
    }
    return false;
}

SdpEngine::Branching SdpEngine::chooseBranching(const Worker& w, const double* X)
{
    const int m = w.size;
    int k = 1;
    for (int i = 2; i < m; i++)
        if (std::fabs(X[i]) < std::fabs(X[k]))
            k = i;
    return {k, w.free[k - 1], X[k] >= 0 ? 0 : 1};
}

void SdpEngine::carryToChild(
    Worker& w, int depth, const Branching& b, int s, SemidefiniteBound::State& to, Admm::State& admmTo)
{
    // The child's problem is this one with node k merged into the terminal,
    // the nodes after k moving up one.
    const int m = w.size, k = b.node;
    for (int i = 0; i < m; i++) {
        w.mapTo[i] = i == k ? 0 : i < k ? i : i - 1;
        w.mapSign[i] = i == k && s == 1 ? -1 : 1;
    }
    remap(w, w.states[depth], m, m - 1, to);
    admmTo.penalty = 0;
    if (!w.byAdmm[depth])
        return;
    // ADMM's iterate without node k: the terminal's row stands for both.
    const Admm::State& from = w.admmStates[depth];
    admmTo.y = to.y;
    admmTo.cuts = to.cuts;
    admmTo.z = to.z;
    admmTo.penalty = from.penalty;
    admmTo.X.resize(static_cast<std::size_t>(m - 1) * (m - 1));
    for (int i = 0; i < m; i++) {
        if (i == k)
            continue;
        const double* row = &from.X[static_cast<std::size_t>(i) * m];
        double* out = &admmTo.X[static_cast<std::size_t>(w.mapTo[i]) * (m - 1)];
        for (int j = 0; j < m; j++)
            if (j != k)
                out[w.mapTo[j]] = row[j];
    }
}

void SdpEngine::shareChild(Worker& w, int depth, const Branching& b, int s, double parentBound)
{
    auto task = std::make_unique<Subproblem>();
    task->fixed.assign(w.fixed.begin(), w.fixed.begin() + nodes_);
    task->fixed[b.group] = static_cast<signed char>(s);
    task->depth = depth + 1;
    task->parentBound = parentBound;
    carryToChild(w, depth, b, s, task->state, task->admm);
    tree_->spawn([this, task = std::move(task)] { resume(*task); });
}

bool SdpEngine::runChild(Worker& w, int depth, const Branching& b, int s)
{
    w.fixed[b.group] = s;
    carryToChild(w, depth, b, s, w.states[depth + 1], w.admmStates[depth + 1]);
    bool stop = branch(w, depth + 1);
    w.fixed[b.group] = -1;
    return stop;
}
