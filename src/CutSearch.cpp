#include "CutSearch.h"

#include <algorithm>
#include <climits>

namespace {

// Larger graphs skip the eigenvalue bound: its workspace grows with the
// square of the node count and its cost with the cube.
const int maxSpectralNodes = 400;
// On sparse graphs the eigenvalue bound is far above the optimum.
const double minSpectralDensity = 0.3;
// Density from which the colouring order starts from the densest part;
// below it, from the core left after peeling low-degree nodes.
const double denseOrderFrom = 0.25;
// Where the semidefinite search beats the colouring search, measured on
// random graphs of 28 to 80 nodes (README): from an average degree of 26 at
// any size, and from 19 once there are 60 nodes or more, at densities of a
// fifth and above. Sparser graphs stay with the colouring search.
const double semidefiniteFromDegree = 26;
const int semidefiniteLargeFrom = 60;
const double semidefiniteLargeFromDegree = 19;
const double semidefiniteFromDensity = 0.2;

} // namespace

CutSearch::CutSearch(const Graph& graph) : n_(graph.getNodesCount())
{
    edges_.resize(graph.getEdgesCount());
    for (int i = 0; i < n_; i++)
        for (int j = i; j < n_; j++)
            if (int e = graph.getCell(i, j))
                edges_[e - 1] = {i, j};

    side_.assign(n_, -1);
    counts_.assign(n_, NodeCounts{{0, 0}, -1});
    bestSide_.assign(n_, 0);
    suffixBest_.assign(n_ + 1, 0);
    parent_.resize(n_);
    parity_.resize(n_);
    memberStart_.assign(n_ + 1, 0);
    memberList_.resize(n_);
    relative_.assign(n_, 0);
    leaderOf_.assign(n_, -1);
    leaderParity_.assign(n_, 0);
    cursor_.assign(n_, 0);
    chooseOrder();
    groupOf_.assign(n_, 0);
    groupParity_.assign(n_, 0);

    // The eigenvalue bound costs a cubic amount of work per search node and
    // pays off only on larger, denser graphs.
    const double density = 2.0 * static_cast<double>(edges_.size()) / (static_cast<double>(n_) * (n_ - 1));
    const double degree = density * (n_ - 1);
    semidefinite_ = n_ <= maxSpectralNodes && density >= semidefiniteFromDensity
                    && (degree >= semidefiniteFromDegree
                        || (n_ >= semidefiniteLargeFrom && degree >= semidefiniteLargeFromDegree));
    if (n_ >= 16 && n_ <= maxSpectralNodes && density >= minSpectralDensity) {
        spectralFrom_ = 12;
        spectral_ = std::make_unique<SpectralBound>(n_ + 1);
        buildAdjacency();
        shifts_.assign(static_cast<std::size_t>(n_ + 1) * (n_ + 1), 0.0);
        shiftsValid_.assign(n_ + 1, 0);
    }
}

bool CutSearch::spectralPrunes(int depth)
{
    const int free = n_ - depth;
    const int size = free + 1;
    double* w = spectral_->weights();
    const int stride = spectral_->stride();
    // Node 0 stands for the coloured nodes, node k for order_[depth + k - 1].
    double base = cut_;
    w[0] = 0;
    for (int k = 1; k < size; k++) {
        int x = order_[depth + k - 1];
        double weight = counts_[x].to[0] - counts_[x].to[1];
        w[k] = weight;
        w[static_cast<std::size_t>(k) * stride] = weight;
        base += counts_[x].to[1];
        const char* row = &adjacency_[static_cast<std::size_t>(x) * n_];
        double* out = &w[static_cast<std::size_t>(k) * stride];
        for (int l = 1; l < size; l++)
            out[l] = row[order_[depth + l - 1]];
    }
    // Start from the parent's point: its node at depth-1 has joined node 0.
    double* v = &shifts_[static_cast<std::size_t>(depth) * (n_ + 1)];
    if (depth > first_ && shiftsValid_[depth - 1]) {
        const double* parent = &shifts_[static_cast<std::size_t>(depth - 1) * (n_ + 1)];
        v[0] = parent[0] + parent[1];
        for (int k = 1; k < size; k++)
            v[k] = parent[k + 1];
    } else {
        for (int k = 0; k < size; k++) {
            double s = 0;
            for (int l = 0; l < size; l++)
                s += w[static_cast<std::size_t>(k) * stride + l];
            v[k] = 0.25 * s;
        }
    }
    shiftsValid_[depth] = 1;
    // A bound within rounding error of an integer counts as that integer
    // plus one, so an optimum is never cut off by floating-point error.
    const double tolerance = 1e-6 * (1.0 + base + free * free);
    double goal = best_ + 1 - tolerance - base;
    double bound = spectral_->minimise(size, v, goal, 12);
    bool prunes = bound < goal;
    // Where the combinatorial bound is as strong, the eigenvalue bound only
    // costs time: it is given up once it has pruned too rarely.
    spectralTries_++;
    spectralPrunes_ += prunes;
    if (spectralAdaptive_ && spectralTries_ >= 256 && spectralPrunes_ * 10 < spectralTries_)
        spectralFrom_ = 0;
    return prunes;
}

void CutSearch::chooseOrder()
{
    std::vector<std::vector<int>> adjacent(n_);
    for (const Edge& e : edges_)
        if (e.u != e.v) {
            adjacent[e.u].push_back(e.v);
            adjacent[e.v].push_back(e.u);
        }
    order_.assign(n_, 0);
    std::vector<bool> placed(n_, false);
    const double density = n_ > 1 ? 2.0 * static_cast<double>(edges_.size()) / (static_cast<double>(n_) * (n_ - 1)) : 0;
    if (density < denseOrderFrom) {
        // Sparse graphs: peel off a node of least remaining degree and put
        // it last, again and again. The solved suffixes are then the loosely
        // joined fringe, and the dense core is coloured first.
        std::vector<int> degree(n_);
        for (int v = 0; v < n_; v++)
            degree[v] = static_cast<int>(adjacent[v].size());
        for (int k = n_ - 1; k >= 0; k--) {
            int pick = -1;
            for (int v = 0; v < n_; v++)
                if (!placed[v] && (pick < 0 || degree[v] < degree[pick]))
                    pick = v;
            placed[pick] = true;
            order_[k] = pick;
            for (int w : adjacent[pick])
                degree[w]--;
        }
    } else {
        // Dense graphs: most edges into the nodes already ordered first, then
        // higher degree, so the coloured part decides many edges early.
        std::vector<int> links(n_, 0);
        for (int k = 0; k < n_; k++) {
            int pick = -1;
            for (int v = 0; v < n_; v++) {
                if (placed[v])
                    continue;
                if (pick < 0 || links[v] > links[pick]
                    || (links[v] == links[pick] && adjacent[v].size() > adjacent[pick].size()))
                    pick = v;
            }
            placed[pick] = true;
            order_[k] = pick;
            for (int w : adjacent[pick])
                links[w]++;
        }
    }
    std::vector<int> position(n_);
    for (int k = 0; k < n_; k++)
        position[order_[k]] = k;
    laterStart_.assign(n_ + 1, 0);
    laterList_.clear();
    for (int v = 0; v < n_; v++) {
        laterStart_[v] = static_cast<int>(laterList_.size());
        for (int w : adjacent[v])
            if (position[w] > position[v])
                laterList_.push_back(w);
    }
    laterStart_[n_] = static_cast<int>(laterList_.size());
}

int CutSearch::gain(int node) const
{
    const NodeCounts& c = counts_[node];
    // Placed on side s, a node cuts its edges to the other side.
    if (c.forced >= 0)
        return c.to[1 - c.forced];
    return std::max(c.to[0], c.to[1]);
}

void CutSearch::assign(int node, int side)
{
    freeGain_ -= gain(node);
    cut_ += counts_[node].to[1 - side];
    side_[node] = side;
    const int* later = laterList_.data();
    if (!constrained_) {
        // The larger count grows exactly when it is the one on this side.
        for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++) {
            NodeCounts& c = counts_[later[k]];
            freeGain_ += c.to[side] >= c.to[1 - side];
            c.to[side]++;
        }
        return;
    }
    for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++) {
        int w = later[k];
        int before = gain(w);
        counts_[w].to[side]++;
        freeGain_ += gain(w) - before;
    }
    for (int k = memberStart_[node]; k < memberStart_[node + 1]; k++) {
        int w = memberList_[k];
        int before = gain(w);
        counts_[w].forced = side ^ relative_[w];
        freeGain_ += gain(w) - before;
    }
}

void CutSearch::unassign(int node, int side)
{
    const int* later = laterList_.data();
    if (!constrained_) {
        for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++) {
            NodeCounts& c = counts_[later[k]];
            c.to[side]--;
            freeGain_ -= c.to[side] >= c.to[1 - side];
        }
    } else {
        for (int k = memberStart_[node]; k < memberStart_[node + 1]; k++) {
            int w = memberList_[k];
            int before = gain(w);
            counts_[w].forced = -1;
            freeGain_ += gain(w) - before;
        }
        for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++) {
            int w = later[k];
            int before = gain(w);
            counts_[w].to[side]--;
            freeGain_ += gain(w) - before;
        }
    }
    side_[node] = -1;
    cut_ -= counts_[node].to[1 - side];
    freeGain_ += gain(node);
}

bool CutSearch::branch(int depth)
{
    visited_++;
    if (depth == n_) {
        if (cut_ <= best_)
            return false;
        best_ = cut_;
        for (int k = first_; k < n_; k++)
            bestSide_[order_[k]] = side_[order_[k]];
        return best_ >= stopAt_;
    }
    if (spectralFrom_ > 0 && n_ - depth >= spectralFrom_ && spectral_) {
        if (spectralPrunes(depth))
            return false;
    } else if (spectral_) {
        shiftsValid_[depth] = 0;
    }
    int node = order_[depth];
    int sides[2];
    int count = 0;
    if (counts_[node].forced >= 0) {
        sides[count++] = counts_[node].forced;
    } else if (depth == first_) {
        // Swapping the two classes changes nothing: the first node takes side 0.
        sides[count++] = 0;
    } else {
        // The side that cuts more edges now first: good cuts come early,
        // and every later bound test is sharper for it.
        const NodeCounts& c = counts_[node];
        int preferred = c.to[1] >= c.to[0] ? 0 : 1;
        sides[count++] = preferred;
        sides[count++] = 1 - preferred;
    }
    for (int k = 0; k < count; k++) {
        assign(node, sides[k]);
        bool stop = false;
        if (cut_ + freeGain_ + suffixBest_[depth + 1] > best_)
            stop = branch(depth + 1);
        unassign(node, sides[k]);
        if (stop)
            return true;
    }
    return false;
}

void CutSearch::solveSuffixes()
{
    suffixBest_[n_] = 0;
    for (int d = n_ - 1; d >= 0; d--) {
        int node = order_[d];
        // The best colouring of the shorter suffix, with this node added on
        // its better side, is where the search starts from.
        int toZero = 0, toOne = 0, degree = laterStart_[node + 1] - laterStart_[node];
        for (int k = laterStart_[node]; k < laterStart_[node + 1]; k++)
            (bestSide_[laterList_[k]] == 0 ? toZero : toOne)++;
        bestSide_[node] = toZero >= toOne ? 1 : 0;
        best_ = suffixBest_[d + 1] + std::max(toZero, toOne);
        stopAt_ = suffixBest_[d + 1] + degree;
        if (best_ < stopAt_) {
            first_ = d;
            assign(node, 0);
            if (freeGain_ + suffixBest_[d + 1] > best_)
                branch(d + 1);
            unassign(node, 0);
        }
        suffixBest_[d] = best_;
    }
}

int CutSearch::findRoot(int node, int& parity) const
{
    parity = 0;
    while (parent_[node] != node) {
        parity ^= parity_[node];
        node = parent_[node];
    }
    return node;
}

int CutSearch::unite(int a, int b, int parity)
{
    int pa, pb;
    int ra = findRoot(a, pa), rb = findRoot(b, pb);
    parent_[ra] = rb;
    parity_[ra] = pa ^ pb ^ parity;
    return ra;
}

void CutSearch::buildAdjacency()
{
    adjacency_.assign(static_cast<std::size_t>(n_) * n_, 0);
    for (const Edge& e : edges_)
        if (e.u != e.v) {
            adjacency_[static_cast<std::size_t>(e.u) * n_ + e.v] = 1;
            adjacency_[static_cast<std::size_t>(e.v) * n_ + e.u] = 1;
        }
}

int CutSearch::semidefiniteSearch(int beat, int stopAt)
{
    if (!sdp_) {
        // Graphs too sparse for the eigenvalue bound have no adjacency yet.
        if (adjacency_.empty())
            buildAdjacency();
        sdp_ = std::make_unique<SdpSearch>(n_, adjacency_);
    }
    // Groups numbered by their first node, so node 0's group is group 0.
    std::fill(leaderOf_.begin(), leaderOf_.end(), -1);
    int groups = 0;
    for (int v = 0; v < n_; v++) {
        int root = findRoot(v, groupParity_[v]);
        if (leaderOf_[root] < 0)
            leaderOf_[root] = groups++;
        groupOf_[v] = leaderOf_[root];
    }
    return sdp_->search(groupOf_.data(), groupParity_.data(), groups, beat, stopAt, bestSide_.data());
}

bool CutSearch::findWithConstraints(int target)
{
    if (semidefinite_)
        return semidefiniteSearch(target - 1, target) >= target;
    // The leader of a constrained group is the member coloured first; the
    // others follow it at a fixed parity, which assign() imposes.
    std::fill(leaderOf_.begin(), leaderOf_.end(), -1);
    for (int k = 0; k < n_; k++) {
        int p;
        int root = findRoot(order_[k], p);
        if (leaderOf_[root] < 0) {
            leaderOf_[root] = order_[k];
            leaderParity_[root] = p;
        }
    }
    std::fill(memberStart_.begin(), memberStart_.end(), 0);
    for (int v = 0; v < n_; v++) {
        int p;
        int leader = leaderOf_[findRoot(v, p)];
        if (leader != v)
            memberStart_[leader + 1]++;
    }
    for (int v = 0; v < n_; v++)
        memberStart_[v + 1] += memberStart_[v];
    for (int v = 0; v < n_; v++)
        cursor_[v] = memberStart_[v];
    for (int v = 0; v < n_; v++) {
        int p;
        int root = findRoot(v, p);
        int leader = leaderOf_[root];
        if (leader == v)
            continue;
        relative_[v] = p ^ leaderParity_[root];
        memberList_[cursor_[leader]++] = v;
    }

    constrained_ = memberStart_[n_] > 0;
    first_ = 0;
    best_ = target - 1;
    stopAt_ = target;
    bool found = false;
    if (suffixBest_[0] >= target) {
        assign(order_[0], 0);
        if (cut_ + freeGain_ + suffixBest_[1] > best_)
            found = branch(1);
        unassign(order_[0], 0);
    }
    constrained_ = false;
    return found;
}

int CutSearch::run(bool* flags)
{
    const int m = static_cast<int>(edges_.size());
    for (int e = 0; e < m; e++)
        flags[e] = false;
    if (n_ == 0)
        return 0;
    for (int v = 0; v < n_; v++) {
        parent_[v] = v;
        parity_[v] = 0;
    }
    int best;
    if (semidefinite_) {
        best = semidefiniteSearch(-1, INT_MAX);
    } else {
        solveSuffixes();
        best = suffixBest_[0];
    }
    if (best == 0)
        return 0;
    // bestSide_ always holds a largest cut that meets every choice so far
    // (a search that finds nothing leaves it alone), so an edge it already
    // cuts can be kept without a search.
    for (int e = 0; e < m; e++) {
        int u = edges_[e].u, v = edges_[e].v;
        int pu, pv;
        // Self-loops are never kept, and an edge inside a constrained group
        // is decided by the choices already made.
        if (u == v || findRoot(u, pu) == findRoot(v, pv))
            continue;
        int linked = unite(u, v, 1);
        if (bestSide_[u] != bestSide_[v] || findWithConstraints(best))
            continue;
        // No largest cut keeps this edge: link its ends to the same side.
        parent_[linked] = linked;
        parity_[linked] = 0;
        unite(u, v, 0);
    }
    for (int e = 0; e < m; e++) {
        int u = edges_[e].u, v = edges_[e].v;
        flags[e] = u != v && bestSide_[u] != bestSide_[v];
    }
    return best;
}
