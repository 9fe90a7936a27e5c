#include "engines/cycle/CycleEngine.h"

#include "core/Exactness.h"
#include "core/ParityGroups.h"
#include "engines/cycle/CycleTuning.h"
#include "engines/cycle/LocalRows.h"
#include "parallel/Progress.h"

#include <algorithm>
#include <cmath>

namespace tuning = cycleTuning;

namespace {

// Whether an LP value is fractional for branching.
bool fractional(double x)
{
    return x > tuning::branchIntegrality && x < 1 - tuning::branchIntegrality;
}

// The branching score of column j at x, a fractional value: its distance
// from the nearer integer times its ends' degrees in graph. Fixing an edge
// between well-linked groups moves the most of the LP (sparse6_150 17 s by
// the nearest midpoint alone, 12 s so; reg3_300 7.3 s, 6.2 s; the distance
// squared, or the lesser degree, or the fractional edges at the ends lay
// between; the ends' fractional edges, or their sums of distances, in place
// of the degrees, or the degrees times |weight|, or a branching on an edge
// of the node with the most fractional edges, no better on sparse6_150,
// reg4_120 and reg3_300 and slower on reg3_500). In searches under ties,
// taking first the columns nearest a group of several nodes (where the
// ties are) grew reg3_500's first flag decision from 113 nodes to 165, or
// dividing the score by one more than that distance to 137.
double branchScore(double x, const SignedGraph& graph, int j)
{
    const int a = graph.edges[j].a, b = graph.edges[j].b;
    const int degrees = graph.start[a + 1] - graph.start[a] + graph.start[b + 1] - graph.start[b];
    return std::min(x, 1 - x) * degrees;
}

// The fractional column of x with the best branchScore(), or -1 when x is
// integral; columnX receives its value and is left as it was at -1.
int branchColumn(const double* x, const SignedGraph& graph, double& columnX)
{
    int column = -1;
    double best = 0;
    const int m = static_cast<int>(graph.edges.size());
    for (int j = 0; j < m; j++) {
        if (!fractional(x[j]))
            continue;
        const double score = branchScore(x[j], graph, j);
        if (column < 0 || score > best) {
            column = j;
            columnX = x[j];
            best = score;
        }
    }
    return column;
}

// Whether value is congruent to parity (0 or 1) modulo 2.
bool ofParity(long long value, int parity)
{
    return ((value - parity) % 2 + 2) % 2 == 0;
}

// The first of m columns that no (column, value) pair of fixed names, or -1.
int firstFreeColumn(const std::vector<std::pair<int, int>>& fixed, int m)
{
    for (int j = 0; j < m; j++)
        if (std::find_if(fixed.begin(), fixed.end(), [&](auto& f) { return f.first == j; }) == fixed.end())
            return j;
    return -1;
}

}  // namespace

struct CycleEngine::Worker {
    explicit Worker(bool weighted) : lp(weighted) {}

    LpRelaxation lp;  // the relaxation at the current search node
    OddCycleSeparator separator;
    CutRounding rounding;
    std::vector<LinearCut> fresh;            // cuts of the current round
    std::vector<std::pair<int, int>> fixed;  // (column, value): the branchings above and their reduced-cost fixings
    int level = 0;                           // branchings above the current node
    std::vector<char> fixedColumn;           // by column: named in fixed, workspace of fixByReducedCost()
    std::vector<int> groupSide;              // a colouring by group, for offers
    std::vector<int> side;                   // a colouring by node, for offers
    double upper = Engine::noBound;          // the last LP's bound, its constant included, with lp's reduced costs
    long long visited = 0;                   // search nodes
    long long solves = 0;                    // LP solves
    bool pooled = false;                     // the current root took rows from the pool
    std::vector<Candidate> candidates;       // workspace of strongColumn()
    std::vector<int> probed;                 // strongColumn(): the candidates' columns
    std::vector<double> downFall, upFall;    // strongColumn(): their falls at 0 and at 1
};

CycleEngine::CycleEngine(const CutGraph& graph) : graph_(graph), rootBound_(noBound), lastRootBound_(noBound)
{
    const int n = graph.n, m = static_cast<int>(graph.edges.size());
    std::vector<Reduction::Edge> edges;
    for (const CutGraph::Edge& e : graph.edges)
        if (e.u != e.v)
            edges.push_back({e.u, e.v, e.weight});
    Reduction reduction;
    reduction.reduce(n, edges, false, false);
    const double columns = static_cast<double>(reduction.edges().size());
    reduction.reduce(n, edges, false, true);
    cubic_ = reduction.scale() > 1 && static_cast<double>(reduction.edges().size()) <= tuning::cubicColumns * columns;
    incidentStart_.assign(n + 1, 0);
    for (const CutGraph::Edge& e : graph.edges)
        if (e.u != e.v) {
            incidentStart_[e.u + 1]++;
            incidentStart_[e.v + 1]++;
        }
    for (int v = 0; v < n; v++)
        incidentStart_[v + 1] += incidentStart_[v];
    incident_.resize(incidentStart_[n]);
    std::vector<int> fill(incidentStart_.begin(), incidentStart_.end() - 1);
    for (int e = 0; e < m; e++)
        if (graph.edges[e].u != graph.edges[e].v) {
            incident_[fill[graph.edges[e].u]++] = e;
            incident_[fill[graph.edges[e].v]++] = e;
        }
}

CycleEngine::~CycleEngine() = default;

std::unique_ptr<Engine> CycleEngine::twin() const
{
    auto twin = std::make_unique<CycleEngine>(graph_);
    twin->rootCuts_ = rootCuts_;
    twin->rootRowStatus_ = rootRowStatus_;
    twin->rootX_ = rootX_;
    twin->rootColumnX_ = rootColumnX_;
    twin->rootPairs_ = rootPairs_;
    twin->rootBound_ = rootBound_;
    twin->rootUpper_ = rootUpper_;
    twin->rootReduced_ = rootReduced_;
    twin->rootColumnReduced_ = rootColumnReduced_;
    twin->rootReduction_ = rootReduction_;
    twin->maximum_ = maximum_;
    // A twin searches its decisions ahead of their turn, where the flag
    // phase reads the fixings: none searches ahead of it.
    twin->sharpens_ = true;
    return twin;
}

long long CycleEngine::visited() const
{
    return workers_.sum([](const Worker& w) { return w.visited; });
}

long long CycleEngine::evaluations() const
{
    return workers_.sum([](const Worker& w) { return w.solves; });
}

Outcome CycleEngine::search(const Query& query, Incumbent& best, SearchControl& control)
{
    const int n = graph_.n;
    const bool weighted = !graph_.unit();
    workers_.cover([n, weighted](unsigned) {
        auto w = std::make_unique<Worker>(weighted);
        w->groupSide.assign(n, 0);
        w->side.assign(n, 0);
        return w;
    });
    query_ = &query;
    incumbent_ = &best;
    control_ = &control;
    end_.reset();
    everyNodeFree_ = query.groups == n;
    // The first free search's root tells fixedEdges() what every largest
    // cut does: its problem keeps every cut.
    problem_.build(graph_, query, !everyNodeFree_, cubic_);
    memberStart_.assign(query.groups + 1, 0);
    for (int v = 0; v < n; v++)
        memberStart_[query.group[v] + 1]++;
    for (int g = 0; g < query.groups; g++)
        memberStart_[g + 1] += memberStart_[g];
    member_.resize(n);
    std::vector<int> fill(memberStart_.begin(), memberStart_.end() - 1);
    for (int v = 0; v < n; v++)
        member_[fill[query.group[v]]++] = v;
    lastRootBound_ = noBound;
    lastUpper_ = noBound;
    lastReduced_.clear();
    lastColumnReduced_.clear();
    shown_.clear();
    lastGroup_.assign(query.group, query.group + n);
    lastParity_.assign(query.parity, query.parity + n);
    tiedEdge_.assign(graph_.edges.size(), -1);
    for (std::size_t e = 0; e < graph_.edges.size(); e++) {
        const int u = graph_.edges[e].u, v = graph_.edges[e].v;
        if (u != v && query.group[u] == query.group[v])
            tiedEdge_[e] = static_cast<signed char>(query.parity[u] ^ query.parity[v]);
    }
    if (best.value() < query.stopAt) {
        Worker& root = workers_.current();
        // The inherited rows may add columns: before the LP takes them.
        root.fresh.clear();
        std::vector<int> from;
        if (!everyNodeFree_)
            inheritedCuts(root.fresh, from);
        // After the inherited rows, which may renumber the columns.
        memberRows_.clear();
        if (maximum_ != noMaximum && !everyNodeFree_)
            memberRows(graph_, query, problem_, memberRows_);
        valueParity_ = problem_.valueParity();
        pool_.start(problem_, query, n);
        root.upper = noBound;
        root.fixed.clear();
        root.level = 0;
        std::unique_ptr<HeldRoot> held = takeHeld(query);
        if (held) {
            root.lp.restore(*held->lp);
        } else {
            root.lp.load(problem_);
            root.lp.add(root.fresh);
            if (!root.fresh.empty())
                startNearRoot(root, from);
        }
        TaskTree tree(control, true);
        tree_ = &tree;
        if (held && held->bounded) {
            root.upper = held->upper;
            root.fixed = held->fixed;
            lastRootBound_ = held->rootBound;
            lastUpper_ = held->lastUpper;
            lastReduced_ = std::move(held->lastReduced);
            lastColumnReduced_ = std::move(held->lastColumnReduced);
            reportRoot(held->value);
            children(root, 0, held->value, held->column, held->columnX, 0);
        } else {
            branch(root, 0);
        }
        tree.wait();
        tree_ = nullptr;
        // What a search that ended leaves is of no use to the next.
        if (!control.stopped())
            held_.reset();
    } else {
        held_.reset();
    }
    return control.stopped() ? Outcome::Stopped : Outcome::Proved;
}

std::unique_ptr<CycleEngine::HeldRoot> CycleEngine::takeHeld(const Query& query)
{
    std::unique_ptr<HeldRoot> held = std::move(held_);
    const int n = graph_.n;
    // The same query makes the same problem, columns and all; a fixing
    // holds for every incumbent at least as good as the one it was made by.
    if (!held || held->groups != query.groups || held->stopAt != query.stopAt ||
        incumbent_->value() < held->incumbent || !std::equal(query.group, query.group + n, held->group.begin()) ||
        !std::equal(query.parity, query.parity + n, held->parity.begin()) ||
        held->lp->objective.size() != problem_.edges.size())
        return nullptr;
    return held;
}

void CycleEngine::holdRoot(std::unique_ptr<HeldRoot> held)
{
    const int n = graph_.n;
    held->group.assign(query_->group, query_->group + n);
    held->parity.assign(query_->parity, query_->parity + n);
    held->groups = query_->groups;
    held->stopAt = query_->stopAt;
    held->incumbent = incumbent_->value();
    held->rootBound = lastRootBound_;
    held->lastUpper = lastUpper_;
    held->lastReduced = lastReduced_;
    held->lastColumnReduced = lastColumnReduced_;
    held_ = std::move(held);
}

void CycleEngine::inheritedCuts(std::vector<LinearCut>& out, std::vector<int>& from)
{
    // Each row onto pairs of the problem's nodes; a pair that is no column
    // gets one of weight 0, so that the row keeps its strength.
    std::vector<std::vector<SignedGraph::PairTerm>> rows(rootCuts_.size());
    std::vector<int> rhs(rootCuts_.size());
    std::vector<std::pair<int, int>> missing;
    for (std::size_t r = 0; r < rootCuts_.size(); r++) {
        const LinearCut& cut = rootCuts_[r];
        for (std::size_t k = 0; k < cut.column.size(); k++)
            rows[r].push_back({rootPairs_[cut.column[k]].first, rootPairs_[cut.column[k]].second, cut.coefficient[k]});
        rhs[r] = cut.rhs;
        problem_.mapRow(*query_, rows[r], rhs[r]);
        for (const SignedGraph::PairTerm& t : rows[r])
            if (problem_.find(t.a, t.b) < 0)
                missing.push_back({t.a, t.b});
    }
    problem_.addColumns(graph_, *query_, missing);
    out.clear();
    from.clear();
    std::vector<std::pair<int, int>> terms;
    for (std::size_t r = 0; r < rows.size(); r++) {
        LinearCut mapped;
        // With no variable left the inequality holds for every colouring.
        if (problem_.mapCut(rows[r], rhs[r], terms, mapped)) {
            out.push_back(std::move(mapped));
            from.push_back(static_cast<int>(r));
        }
    }
}

void CycleEngine::startNearRoot(Worker& root, const std::vector<int>& from)
{
    // Each column takes the value the first free root's point gave one of
    // its graph edges, each row its cut's status there: the point meets
    // most of the query's ties already, and its solve from the slack
    // basis would take thousands of pivots.
    std::vector<double> columnX(problem_.edges.size(), -1.0);
    for (std::size_t e = 0; e < rootX_.size(); e++) {
        const int column = problem_.columnOf[e];
        if (column >= 0 && rootX_[e] >= 0 && columnX[column] < 0)
            columnX[column] = problem_.flipOf[e] ? 1 - rootX_[e] : rootX_[e];
    }
    // Then the root's columns that no graph edge had, such as the pairs a
    // reduction joined, where this problem has them too.
    for (std::size_t c = 0; c < rootColumnX_.size(); c++) {
        const SignedGraph::Place p = problem_.place(*query_, rootPairs_[c].first, rootPairs_[c].second);
        if (p.column >= 0 && columnX[p.column] < 0)
            columnX[p.column] = p.flip ? 1 - rootColumnX_[c] : rootColumnX_[c];
    }
    std::vector<unsigned char> rowStatus(from.size());
    for (std::size_t r = 0; r < from.size(); r++)
        rowStatus[r] = rootRowStatus_[from[r]];
    root.lp.startNear(columnX, rowStatus);
}

void CycleEngine::keepRoot(const Worker& w)
{
    // With every node free each node is a group and each group a graph
    // node: a column is the pair of graph nodes it separates.
    rootPairs_.resize(problem_.edges.size());
    for (std::size_t c = 0; c < problem_.edges.size(); c++)
        rootPairs_[c] = {problem_.groupOf[problem_.edges[c].a], problem_.groupOf[problem_.edges[c].b]};
    // Only the rows that hold the root's point: the flag phase loads them
    // into each of its many LPs, where slack ones only cost pivots.
    const std::vector<int> rows = w.lp.tightRows(tuning::keepSlack);
    const std::vector<unsigned char> basis = w.lp.basis();
    const std::size_t columns = problem_.edges.size();
    rootCuts_.clear();
    rootRowStatus_.clear();
    for (int r : rows) {
        rootCuts_.push_back(w.lp.cuts()[r]);
        rootRowStatus_.push_back(basis.size() == columns + w.lp.cuts().size() ? basis[columns + r] : 0);
    }
    // The point as cuts of graph edges, for the starts of later searches.
    const double* x = w.lp.x();
    rootColumnX_.assign(x, x + problem_.edges.size());
    rootX_.assign(problem_.columnOf.size(), -1.0);
    for (std::size_t e = 0; e < problem_.columnOf.size(); e++) {
        const int column = problem_.columnOf[e];
        if (column >= 0)
            rootX_[e] = problem_.flipOf[e] ? 1 - x[column] : x[column];
    }
    rootUpper_ = lastUpper_;
    rootReduced_ = lastReduced_;
    rootColumnReduced_ = lastColumnReduced_;
    rootReduction_ = problem_.reduction;
}

void CycleEngine::keepLastRoot(const Worker& w)
{
    // The last LP's bound and reduced costs belong together: each holds for
    // the root as it stands, whatever the rounds before it gave. A root
    // stopped before its first bound has neither.
    lastUpper_ = w.upper;
    lastReduced_.clear();
    lastColumnReduced_.clear();
    if (w.upper == noBound)
        return;
    for (std::size_t c = 0; c < problem_.edges.size(); c++)
        lastColumnReduced_.push_back(w.lp.reducedCost(static_cast<int>(c)) / problem_.scale);
    // A merge keeps only some largest cut, yet each cut of the problem
    // before it maps onto one after it, no smaller, that changes the side
    // of the merged node alone (a twin of equal worth on either side, a
    // node beside its heaviest edge; lastFixedEdges() says when): an edge
    // between groups that are nodes of the problem as they came is cut in
    // the one as in the other, and its column's reduced cost tells of it.
    const std::vector<int>& nodeOf = problem_.reduction.nodeOf();
    const std::vector<int>& original = problem_.reduction.original();
    auto kept = [&](int v) {
        const int g = query_->group[v];
        return nodeOf[g] >= 0 && original[nodeOf[g]] == g;
    };
    lastReduced_.assign(problem_.columnOf.size(), 0.0);
    for (std::size_t e = 0; e < problem_.columnOf.size(); e++) {
        const int column = problem_.columnOf[e];
        // An edge whose ends' parities differ is cut exactly when its
        // column is not.
        if (column >= 0 && kept(graph_.edges[e].u) && kept(graph_.edges[e].v))
            lastReduced_[e] = (problem_.flipOf[e] ? -w.lp.reducedCost(column) : w.lp.reducedCost(column)) / problem_.scale;
    }
}

bool CycleEngine::mergesKeep(int best) const
{
    // A twin that merges shares a side with the other in some largest cut:
    // only in a largest one is it worth the same on either side.
    return problem_.reduction.merges() == 0 || (maximum_ != noMaximum && best >= maximum_);
}

namespace {

// What an LP of bound upper (its constant included) whose reduced costs by
// graph edge are reduced shows of every cut of value best or more: see
// CycleEngine::fixedEdges().
std::vector<signed char> fixings(double upper, const std::vector<double>& reduced, int best)
{
    std::vector<signed char> fixed;
    if (reduced.empty())
        return fixed;
    fixed.assign(reduced.size(), -1);
    for (std::size_t e = 0; e < reduced.size(); e++) {
        const double r = reduced[e];
        // Cutting e is worth r at the root: the other choice lowers the
        // bound by |r|, and below best no cut of value best is left.
        if (r != 0 && exactness::prunes(upper - std::fabs(r), best - 1))
            fixed[e] = r > 0 ? 1 : 0;
    }
    return fixed;
}

}  // namespace

std::vector<signed char> CycleEngine::fixedEdges(int best) const
{
    std::vector<signed char> fixed = fixings(rootUpper_, rootReduced_, best);
    if (!fixed.empty() && maximum_ != noMaximum && best >= maximum_) {
        // With every node free each node is its own group.
        std::vector<int> free(graph_.n), none(graph_.n, 0);
        for (int v = 0; v < graph_.n; v++)
            free[v] = v;
        implyEliminated(fixed, rootReduction_, fixings(rootUpper_, rootColumnReduced_, best), rootPairs_, free, none);
    }
    return fixed;
}

void CycleEngine::implyEliminated(std::vector<signed char>& fixed, const Reduction& reduction,
    const std::vector<signed char>& columns, const std::vector<std::pair<int, int>>& pairs,
    const std::vector<int>& group, const std::vector<int>& parity) const
{
    const std::vector<int>& nodeOf = reduction.nodeOf();
    const std::vector<int>& original = reduction.original();
    ParityGroups known(static_cast<int>(nodeOf.size()));
    for (std::size_t c = 0; c < columns.size(); c++) {
        int pa, pb;
        if (columns[c] >= 0 && known.find(pairs[c].first, pa) != known.find(pairs[c].second, pb))
            known.unite(pairs[c].first, pairs[c].second, columns[c]);
    }
    reduction.implied(known);
    // A merged group may lie otherwise in a largest cut than in the lifts.
    auto merged = [&](int g) { return nodeOf[g] >= 0 && original[nodeOf[g]] != g; };
    for (std::size_t e = 0; e < fixed.size(); e++) {
        const int u = graph_.edges[e].u, v = graph_.edges[e].v, gu = group[u], gv = group[v];
        int pu, pv;
        if (fixed[e] < 0 && gu != gv && !merged(gu) && !merged(gv) && known.find(gu, pu) == known.find(gv, pv))
            fixed[e] = static_cast<signed char>(pu ^ pv ^ parity[u] ^ parity[v]);
    }
}

std::vector<signed char> CycleEngine::lastFixedEdges(int best) const
{
    std::vector<signed char> fixed;
    if (lastReduced_.empty())
        return fixed;
    fixed.assign(lastReduced_.size(), -1);
    if (mergesKeep(best)) {
        fixed = fixings(lastUpper_, lastReduced_, best);
        if (!shown_.empty() && best >= shownFor_)
            for (std::size_t e = 0; e < fixed.size(); e++)
                if (fixed[e] < 0)
                    fixed[e] = shown_[e];
        if (maximum_ != noMaximum && best >= maximum_) {
            std::vector<std::pair<int, int>> pairs;
            for (const SignedGraph::Edge& c : problem_.edges)
                pairs.push_back({problem_.groupOf[c.a], problem_.groupOf[c.b]});
            implyEliminated(fixed, problem_.reduction, fixings(lastUpper_, lastColumnReduced_, best), pairs,
                lastGroup_, lastParity_);
        }
    }
    // The query's groups decide the edges inside them.
    for (std::size_t e = 0; e < fixed.size(); e++)
        if (tiedEdge_[e] >= 0)
            fixed[e] = tiedEdge_[e];
    return fixed;
}

bool CycleEngine::offer(Worker& w, int value)
{
    // A cut of the problem is worth scale times its colouring of the graph.
    value /= problem_.scale;
    if (value <= incumbent_->value())
        return false;
    problem_.lift(w.rounding.side().data(), w.groupSide.data());
    for (int v = 0; v < graph_.n; v++)
        w.side[v] = w.groupSide[query_->group[v]] ^ query_->parity[v];
    value += towardFlagLine(w.side);
    if (incumbent_->offer(value, w.side.data()) && value >= query_->stopAt) {
        end_.set();
        return true;
    }
    return false;
}

int CycleEngine::towardFlagLine(std::vector<int>& side) const
{
    const int* group = query_->group;
    int gain = 0;
    for (int e = 0; e < static_cast<int>(graph_.edges.size()); e++) {
        const int u = graph_.edges[e].u, v = graph_.edges[e].v;
        if (group[u] == group[v] || side[u] != side[v])
            continue;
        for (int g : {group[v], group[u]}) {
            // Only the edges that leave the group change.
            int change = 0;
            bool uncutsEarlier = false;
            for (int k = memberStart_[g]; k < memberStart_[g + 1]; k++)
                for (int i = incidentStart_[member_[k]]; i < incidentStart_[member_[k] + 1]; i++) {
                    const CutGraph::Edge& f = graph_.edges[incident_[i]];
                    if (group[f.u] == group[f.v])
                        continue;
                    const bool cut = side[f.u] != side[f.v];
                    change += cut ? -f.weight : f.weight;
                    uncutsEarlier = uncutsEarlier || (cut && incident_[i] < e);
                }
            if (change >= 0 && !uncutsEarlier) {
                for (int k = memberStart_[g]; k < memberStart_[g + 1]; k++)
                    side[member_[k]] ^= 1;
                gain += change;
                break;
            }
        }
    }
    return gain;
}

double CycleEngine::upperOf(const Worker& w) const
{
    return (problem_.constant + w.lp.upperBound()) / problem_.scale;
}

bool CycleEngine::ending()
{
    return end_.check(*control_);
}

bool CycleEngine::seeksMaxima() const
{
    return maximum_ != noMaximum && incumbent_->value() + 1LL >= maximum_;
}

long long CycleEngine::beat() const
{
    // The least value above the incumbent; with a parity, the next one of
    // it.
    long long beat = incumbent_->value() + 1LL;
    if (valueParity_ >= 0 && !ofParity(beat, valueParity_))
        beat++;
    return beat;
}

bool CycleEngine::prunes(double bound) const
{
    return exactness::prunes(bound, beat() - 1);
}

double CycleEngine::pruneBelow() const
{
    const long long least = beat();
    return exactness::pruneBelow(least - 1, exactness::tolerance(static_cast<double>(least)));
}

double CycleEngine::reachable(double bound) const
{
    if (valueParity_ < 0 || bound == noBound)
        return bound;
    long long most = exactness::floorBound(bound);
    if (!ofParity(most, valueParity_))
        most--;
    return static_cast<double>(most);
}

void CycleEngine::resume(Subproblem& task)
{
    // The parent's bound may prune by now: the incumbent has moved on.
    if (prunes(task.parentBound)) {
        control_->closed(task.level);
        return;
    }
    Worker& w = workers_.current();
    w.fixed = task.fixed;
    w.level = task.level;
    w.lp.restore(*task.lp);
    const auto [column, value] = w.fixed.back();
    w.lp.bound(column, value, value);
    branch(w, 1);
}

CycleEngine::Bounded CycleEngine::bound(Worker& w, int depth, double& value, int& column, double& columnX)
{
    const int m = static_cast<int>(problem_.edges.size());
    value = noBound;
    const int stallLimit = depth == 0 ? tuning::rootStalls : tuning::nodeStalls;
    int stalls = 0;
    int lowered = 0;  // solves at this node that lowered its bound
    int rounds = 0;   // LP solves, counted at the root of a search with every node free
    const double rootStart = depth == 0 ? control_->clock() : 0;
    bool explored = false;  // the root's early look for the optimum is made
    if (depth == 0)
        w.pooled = false;
    for (;;) {
        if (ending()) {
            // Stopped from outside, the root's rows so far are worth keeping
            // for the search that asks the same again.
            if (depth == 0 && control_->stopped()) {
                auto held = std::make_unique<HeldRoot>();
                held->lp = w.lp.save();
                held->bounded = false;
                holdRoot(std::move(held));
            }
            return Bounded::Stop;
        }
        // A node that will prune needs no optimum: the dual simplex may stop
        // as soon as its bound shows it (reg3_500's cycle search, one thread:
        // 337000 pivots to 291000, 95 s to 86 s). A stop that the exact
        // bound does not confirm goes on to the optimum. A root solves to
        // the optimum: its bound and reduced costs tell the searches to come
        // which edges every largest cut fixes.
        const double cutoff = depth == 0 ? -HUGE_VAL : problem_.scale * pruneBelow() - problem_.constant;
        LpRelaxation::Status status = w.lp.solve(cutoff);
        if (status == LpRelaxation::Status::Cutoff && !prunes(upperOf(w)))
            status = w.lp.solve();
        w.solves++;
        if (status == LpRelaxation::Status::Infeasible)
            return Bounded::Pruned;
        // Each round's bound holds for the node: keep the least.
        const double previous = value;
        w.upper = upperOf(w);
        value = std::min(value, w.upper);
        if (depth == 0 && !everyNodeFree_ && seeksMaxima())
            showRoot(w);
        if (prunes(value))
            return Bounded::Pruned;
        if (depth == 0 && everyNodeFree_ && ++rounds >= tuning::reportRootFrom)
            control_->rootBounded(reachable(value), false);
        const double* x = w.lp.x();
        column = branchColumn(x, problem_, columnX);
        if (status == LpRelaxation::Status::Failed) {
            // The solver gave up: branch on any free variable, with the
            // bound that needs no solution.
            if (column < 0) {
                column = firstFreeColumn(w.fixed, m);
                if (column >= 0)
                    columnX = tuning::midpoint;
            }
            // Whatever x is, its rounding is a cut; with every column
            // fixed it is the only candidate left.
            if (offer(w, w.rounding.round(problem_, x)))
                return Bounded::Stop;
            return column < 0 ? Bounded::Pruned : Bounded::Branch;
        }
        if (offer(w, w.rounding.round(problem_, x)))
            return Bounded::Stop;
        // A root that takes long looks for the optimum early, as the one
        // that branches does at its end: a race weighs this root by its
        // gap to the best cut, which a poor cut widens for the whole root
        // (reg3_300, one thread: 400 to 406 until the root was done, 0.9 s
        // of cycle work, while the semidefinite search took the turns).
        if (depth == 0 && everyNodeFree_ && !explored && control_->clock() - rootStart >= tuning::earlyExploreAfter) {
            explored = true;
            const long long moves = tuning::exploreMoves * static_cast<long long>(problem_.nodes);
            if (offer(w, w.rounding.explore(problem_, moves, problem_.scaled(query_->stopAt))))
                return Bounded::Stop;
        }
        if (prunes(value))
            return Bounded::Pruned;
        w.fresh.clear();
        const int perSource = depth == 0 && everyNodeFree_ ? tuning::rootCyclesPerSource : 1;
        int found = w.separator.separate(
            problem_, x, tuning::cutsPerRound(problem_.nodes), tuning::minViolation, w.fresh, perSource);
        // At the root of a search under ties, the cycles that earlier such
        // roots found and that this point breaks, beside the separator's: a
        // flag decision's root asks nearly what the one before it asked,
        // and its rounds found those cycles again a few a round (pa2_500,
        // one thread: the flag phase's LP solves 365 to about 150).
        if (depth == 0 && !everyNodeFree_) {
            const int separated = found;
            const int pooled = pool_.broken(x, tuning::minViolation, tuning::poolRowsPerRound, w.fresh);
            w.pooled = w.pooled || pooled > 0;
            found += pooled;
            for (int k = 0; k < separated; k++)
                pool_.add(w.fresh[k]);
        }
        // Below the root only: its rounds end with these rows met, and at
        // the roots the flag phase settles without branching they only
        // added rounds (sw4_500, three threads: the flag phase 2.1 to 3.0 s
        // with them there, 1.8 to 2.4 s without, as before the rows).
        if (depth > 0 && seeksMaxima())
            found += localRows(problem_, x, tuning::minViolation, w.fresh) +
                brokenRows(memberRows_, x, tuning::minViolation, w.fresh);
        // An integral point that violates no cycle inequality is a cut, and
        // the rounding has offered it.
        if (found == 0)
            return column < 0 ? Bounded::Pruned : Bounded::Branch;
        stalls = previous - value < tuning::stallGain ? stalls + 1 : 0;
        if (column >= 0 && stalls >= stallLimit)
            return Bounded::Branch;
        // Below the root of a search under ties, a node that has not
        // pruned branches at its tiedNodeRounds-th solve that lowered its
        // bound, the first solve counting as one.
        if (previous - value > 0)
            lowered++;
        if (depth > 0 && !everyNodeFree_ && column >= 0 && lowered >= tuning::tiedNodeRounds)
            return Bounded::Branch;
        w.lp.dropSlack(depth == 0 && everyNodeFree_ ? tuning::dropSlack : tuning::nodeDropSlack);
        w.lp.add(w.fresh);
    }
}

bool CycleEngine::branch(Worker& w, int depth)
{
    w.visited++;
    double value;
    int column = -1;
    double columnX = tuning::midpoint;
    const Bounded bounded = bound(w, depth, value, column, columnX);
    // Even a root that found the cut sought shows what every such cut has.
    if (depth == 0)
        keepLastRoot(w);
    if (bounded == Bounded::Stop) {
        if (depth == 0)
            sharpenFound(w);
        return true;
    }
    if (depth == 0) {
        lastRootBound_ = reachable(value);
        if (everyNodeFree_ && rootBound_ == noBound) {
            rootBound_ = lastRootBound_;
            keepRoot(w);
        }
        reportRoot(value);
    }
    // The node's own depth: depth only tells the root from the rest.
    const int level = w.level;
    if (bounded == Bounded::Pruned) {
        control_->closed(level);
        return false;
    }
    // A search that has to branch prunes by its incumbent: worth a longer
    // look for the optimum first.
    const long long moves = tuning::exploreMoves * static_cast<long long>(problem_.nodes);
    // With threads to share it, the root of the search with every node free
    // looks for the optimum beside its children, which take up what it
    // finds as they go: reg3_500's 0.4 s of walks and of the other child's
    // solve held up its whole tree, on three threads one of them idle
    // (three threads, medians of 3 in three runs: its size 6.0 to 6.4 s
    // against 4.9 to 5.6 s; sw4_500, reg3_300 and the 120- and 200-node
    // rows level or faster).
    if (depth == 0 && everyNodeFree_ && tree_->threads() > 1) {
        std::shared_ptr<LpRelaxation::State> root = w.lp.save();
        tree_->spawn([this, root, column, columnX, moves] {
            Worker& v = workers_.current();
            v.lp.restore(*root);
            v.rounding.round(problem_, v.lp.x());
            if (!offer(v, v.rounding.explore(problem_, moves, problem_.scaled(query_->stopAt))))
                lookAcross(v, column, columnX, moves);
        });
    } else {
        if (depth == 0 && offer(w, w.rounding.explore(problem_, moves, problem_.scaled(query_->stopAt))))
            return true;
        if (depth == 0 && everyNodeFree_ && lookAcross(w, column, columnX, moves))
            return true;
    }

    if (!everyNodeFree_ && level < tuning::strongLevels && w.lp.status() == LpRelaxation::Status::Optimal)
        column = strongColumn(w, column, columnX);
    const std::size_t fixedBefore = w.fixed.size();
    fixByReducedCost(w, column);
    return children(w, depth, value, column, columnX, fixedBefore);
}

void CycleEngine::sharpenFound(Worker& w)
{
    // Only a root of the flag phase that found the cut sought, and whose
    // reduced costs tell of every such cut: the next decisions are the
    // smaller for each edge its LP fixes, and a bound within one of the
    // incumbent fixes each edge whose reduced cost closes the gap.
    if (!sharpens_ || everyNodeFree_ || !seeksMaxima() || control_->stopped() ||
        incumbent_->value() < query_->stopAt || lastReduced_.empty() || !mergesKeep(query_->stopAt) ||
        lastUpper_ - incumbent_->value() >= tuning::sharpenWithin)
        return;
    // A root that took pooled rows counts a round that fixes fewer than
    // pooledSharpenEdges edges more as idle: the next root takes those rows
    // at once too, so that a trickle of edges is not worth its rounds.
    const int fewest = w.pooled ? tuning::pooledSharpenEdges : 1;
    double lowest = lastUpper_;
    int stalls = 0;
    int idle = 0;  // rounds in a row that showed fewer than fewest edges more
    while (w.lp.status() == LpRelaxation::Status::Optimal && lowest - incumbent_->value() > tuning::sharpenDone &&
        stalls < tuning::sharpenStalls && idle < tuning::sharpenIdle && !control_->stopped()) {
        w.fresh.clear();
        if (w.separator.separate(problem_, w.lp.x(), tuning::cutsPerRound(problem_.nodes), tuning::minViolation, w.fresh) == 0)
            return;
        w.lp.dropSlack(tuning::nodeDropSlack);
        w.lp.add(w.fresh);
        w.solves++;
        if (w.lp.solve() != LpRelaxation::Status::Optimal)
            return;
        w.upper = upperOf(w);
        stalls = lowest - w.upper < tuning::stallGain ? stalls + 1 : 0;
        lowest = std::min(lowest, w.upper);
        idle = showRoot(w) >= fewest ? 0 : idle + 1;
    }
}

int CycleEngine::showRoot(const Worker& w)
{
    // Each LP's bound holds with its own reduced costs, and what each pair
    // shows of every cut of value stopAt or more holds together: a later
    // LP's dual, however much lower its bound, may fix fewer edges.
    keepLastRoot(w);
    if (!mergesKeep(query_->stopAt))
        return 0;
    const std::vector<signed char> fixed = fixings(lastUpper_, lastReduced_, query_->stopAt);
    if (shown_.empty()) {
        shown_.assign(fixed.size(), -1);
        shownFor_ = query_->stopAt;
    }
    int more = 0;
    for (std::size_t e = 0; e < fixed.size(); e++)
        if (shown_[e] < 0 && fixed[e] >= 0) {
            shown_[e] = fixed[e];
            more++;
        }
    return more;
}

bool CycleEngine::lookAcross(Worker& w, int column, double columnX, long long moves)
{
    // The walks from the root's rounding stay in its valley, and the
    // first child searches that same side of the column: where the optimum
    // lies only on the other side, the first child's whole subtree is
    // searched against a cut one short of it (reg3_500, one thread: the
    // size's tree 226 nodes, the optimum found at its 221st, the second
    // child; from the second child's point explored at once, 26 nodes).
    const int other = columnX > tuning::midpoint ? 0 : 1;
    std::unique_ptr<LpRelaxation::State> root = w.lp.save();
    w.lp.bound(column, other, other);
    bool stop = false;
    if (w.lp.solve() == LpRelaxation::Status::Optimal) {
        w.rounding.round(problem_, w.lp.x());
        stop = offer(w, w.rounding.explore(problem_, moves, problem_.scaled(query_->stopAt)));
    }
    w.solves++;
    w.lp.restore(*root);
    return stop;
}

void CycleEngine::reportRoot(double value)
{
    if (everyNodeFree_)
        control_->rootBounded(lastRootBound_, true);
    if (control_->progress() && value != noBound)
        control_->progress()->bound(exactness::floorBound(lastRootBound_));
}

bool CycleEngine::children(Worker& w, int depth, double value, int column, double columnX, std::size_t fixedBefore)
{
    const int level = w.level;
    const double upper = w.upper;
    const int first = columnX > tuning::midpoint ? 1 : 0;
    bool shared = false;
    if (tree_->wantsWork()) {
        auto task = std::make_unique<Subproblem>();
        task->fixed = w.fixed;
        task->fixed.push_back({column, 1 - first});
        task->lp = w.lp.save();
        task->parentBound = value;
        task->level = level + 1;
        tree_->spawn([this, task = std::move(task)] { resume(*task); });
        shared = true;
    }
    // The second child starts from this node's LP, not from where the
    // first child's subtree left it: the rows and basis of a leaf deep in
    // the sibling's subtree are far from its optimum (sparse6_150, one
    // thread: its first solve 815 pivots on average so, 380 from the
    // parent's basis; 116000 pivots in all, 84000).
    std::unique_ptr<LpRelaxation::State> parent;
    if (!shared)
        parent = w.lp.save();
    // The fixings hold below this node only.
    auto unfix = [&] {
        for (std::size_t k = fixedBefore; k < w.fixed.size(); k++)
            w.lp.bound(w.fixed[k].first, 0, 1);
        w.fixed.resize(fixedBefore);
    };
    for (int s : {first, 1 - first}) {
        if (prunes(value)) {
            // The children not yet searched close with it.
            control_->closed(s == first ? level : level + 1);
            unfix();
            return false;
        }
        if (s != first)
            w.lp.restore(*parent);
        w.lp.bound(column, s, s);
        w.fixed.push_back({column, s});
        w.level = level + 1;
        const bool stop = branch(w, depth + 1);
        w.level = level;
        w.fixed.pop_back();
        w.lp.bound(column, 0, 1);
        // A root stopped from outside in its first child is kept as it
        // branched, for the search that asks the same again.
        if (stop && depth == 0 && s == first && parent && control_->stopped()) {
            auto held = std::make_unique<HeldRoot>();
            held->lp = std::move(parent);
            held->bounded = true;
            held->value = value;
            held->column = column;
            held->columnX = columnX;
            held->fixed = w.fixed;
            held->upper = upper;
            holdRoot(std::move(held));
        }
        if (stop || shared) {
            unfix();
            return stop;
        }
    }
    unfix();
    return false;
}

void CycleEngine::fixByReducedCost(Worker& w, int column)
{
    // The last LP's bound holds with every column's term at its better
    // end: forcing a column to the other end lowers it by the reduced
    // cost's magnitude, and where that prunes, no colouring below this
    // node that beats the incumbent has the column there. The incumbent
    // only rises, so the fixing holds for the whole subtree.
    const int m = static_cast<int>(problem_.edges.size());
    w.fixedColumn.assign(m, 0);
    for (const auto& f : w.fixed)
        w.fixedColumn[f.first] = 1;
    for (int j = 0; j < m; j++) {
        const double r = w.lp.reducedCost(j);
        if (j == column || w.fixedColumn[j] || r == 0 || !prunes(w.upper - std::fabs(r) / problem_.scale))
            continue;
        const int value = r > 0 ? 1 : 0;
        w.lp.bound(j, value, value);
        w.fixed.push_back({j, value});
    }
}

int CycleEngine::strongColumn(Worker& w, int column, double& columnX)
{
    const int m = static_cast<int>(problem_.edges.size());
    const double* x = w.lp.x();
    w.candidates.clear();
    for (int j = 0; j < m; j++)
        if (fractional(x[j]))
            w.candidates.push_back({branchScore(x[j], problem_, j), j, x[j]});
    const std::size_t k = std::min<std::size_t>(w.candidates.size(), tuning::strongCandidates);
    // The best scores first, ties to the lower column as branchColumn()
    // breaks them.
    std::partial_sort(w.candidates.begin(), w.candidates.begin() + k, w.candidates.end(),
        [](const Candidate& p, const Candidate& q) { return p.score > q.score || (p.score == q.score && p.column < q.column); });
    // A fall too small to tell from none counts as this much, so that the
    // other child's fall still ranks the column.
    const double least = 1e-6;
    w.probed.clear();
    for (std::size_t c = 0; c < k; c++)
        w.probed.push_back(w.candidates[c].column);
    w.lp.probe(w.probed, tuning::strongPivots, w.downFall, w.upFall);
    double best = -1;
    for (std::size_t c = 0; c < k; c++) {
        const double product = std::max(w.downFall[c], least) * std::max(w.upFall[c], least);
        if (product > best) {
            best = product;
            column = w.candidates[c].column;
            columnX = w.candidates[c].x;
        }
    }
    return column;
}
