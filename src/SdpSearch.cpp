#include "SdpSearch.h"

#include <algorithm>
#include <cmath>

namespace {

// Problems with this many free nodes or fewer are cheaper to enumerate than
// to bound.
const int enumerateUpTo = 10;
// Eigenvalue decompositions for the bound: more at the root, whose
// multipliers every later node inherits (2500 there took the 60-node
// benchmark graphs from 124 s to 94 s; 6000 gained nothing more).
const int rootEvaluations = 2500;
const int nodeEvaluations = 600;
// The first pass at the root, before any cut is known.
const int roughEvaluations = 60;
// Hyperplane roundings per search node.
const int rootRoundings = 20;
const int nodeRoundings = 2;

// Slack that makes a bound within rounding error of an integer count as the
// next one up, so that floating-point error never cuts off an optimum.
double tolerance(double value)
{
    return 1e-6 * (1.0 + std::fabs(value));
}

} // namespace

SdpSearch::SdpSearch(int n, const std::vector<char>& adjacency)
    : n_(n), adjacency_(adjacency), bound_(std::max(n, 1)), random_(20061)
{
    const std::size_t nn = static_cast<std::size_t>(n) * n;
    groupWeights_.assign(nn, 0);
    fixed_.assign(n, -1);
    position_.assign(n, -1);
    free_.reserve(n);
    weights_.assign(nn, 0);
    states_.resize(n + 1);
    x_.assign(n, 0);
    bestX_.assign(n, 0);
    flipGain_.assign(n, 0);
    projection_.assign(n, 0.0);
    mapTo_.assign(n, 0);
    mapSign_.assign(n, 1);
    lastGroup_.assign(n, 0);
    lastParity_.assign(n, 0);
}

int SdpSearch::search(const int* group, const int* parity, int groups, int beat, int stopAt, int* side)
{
    group_ = group;
    parity_ = parity;
    groups_ = groups;
    std::fill(groupWeights_.begin(), groupWeights_.begin() + static_cast<std::size_t>(groups) * groups, 0);
    groupConstant_ = 0;
    for (int u = 0; u < n_; u++)
        for (int v = u + 1; v < n_; v++) {
            if (!adjacency_[static_cast<std::size_t>(u) * n_ + v])
                continue;
            int a = group[u], b = group[v];
            int odd = parity[u] ^ parity[v];
            // An edge between members of unlike parity is cut exactly when
            // their groups share a side: a constant edge less a cut one.
            groupConstant_ += odd;
            if (a != b) {
                groupWeights_[static_cast<std::size_t>(a) * groups + b] += odd ? -1 : 1;
                groupWeights_[static_cast<std::size_t>(b) * groups + a] += odd ? -1 : 1;
            }
        }
    std::fill(fixed_.begin(), fixed_.begin() + groups, -1);
    fixed_[0] = 0;
    best_ = beat;
    stopAt_ = stopAt;
    side_ = side;
    // A search under more constraints than the last one starts from its
    // root multipliers; any other starts cold.
    warm_ = inheritRoot(group, parity, groups);
    if (!warm_)
        states_[0].regulariser = 0;
    rootBounded_ = false;
    branch(0);
    // Only a root that was bounded has multipliers to pass on.
    lastGroups_ = 0;
    if (rootBounded_) {
        rootState_ = states_[0];
        std::copy(group, group + n_, lastGroup_.begin());
        std::copy(parity, parity + n_, lastParity_.begin());
        lastGroups_ = groups;
    }
    return best_;
}

int SdpSearch::contract()
{
    const int g = groups_;
    free_.clear();
    for (int a = 1; a < g; a++)
        if (fixed_[a] < 0) {
            position_[a] = static_cast<int>(free_.size()) + 1;
            free_.push_back(a);
        }
    const int m = static_cast<int>(free_.size()) + 1;
    size_ = m;
    constant_ = groupConstant_;
    std::fill(weights_.begin(), weights_.begin() + m, 0);
    for (int a = 0; a < g; a++) {
        if (fixed_[a] < 0)
            continue;
        const int* row = &groupWeights_[static_cast<std::size_t>(a) * g];
        // Fixed groups among themselves: cut or not, for good.
        for (int b = a + 1; b < g; b++)
            if (fixed_[b] >= 0 && fixed_[b] != fixed_[a])
                constant_ += row[b];
        // A fixed group on the far side cuts its edges to a free group that
        // joins the terminal: they count now, and the free group's link to
        // the terminal loses them.
        for (int k = 1; k < m; k++) {
            int w = row[free_[k - 1]];
            if (fixed_[a] == 0) {
                weights_[k] += w;
            } else {
                weights_[k] -= w;
                constant_ += w;
            }
        }
    }
    for (int k = 1; k < m; k++) {
        weights_[static_cast<std::size_t>(k) * m] = weights_[k];
        const int* row = &groupWeights_[static_cast<std::size_t>(free_[k - 1]) * g];
        int* out = &weights_[static_cast<std::size_t>(k) * m];
        for (int l = 1; l < m; l++)
            out[l] = row[free_[l - 1]];
    }
    return m - 1;
}

bool SdpSearch::offer(const int* x, int value)
{
    if (value <= best_)
        return false;
    best_ = value;
    for (int v = 0; v < n_; v++) {
        int a = group_[v];
        int s = fixed_[a] >= 0 ? fixed_[a] : x[position_[a]] ^ x[0];
        side_[v] = s ^ parity_[v];
    }
    return best_ >= stopAt_;
}

bool SdpSearch::enumerate()
{
    const int m = size_;
    const int freeCount = m - 1;
    std::fill(x_.begin(), x_.begin() + m, 0);
    int value = constant_, bestValue = constant_;
    std::copy(x_.begin(), x_.begin() + m, bestX_.begin());
    // Gray code: each step flips one node, whose effect is its weight to
    // nodes on its side less its weight to the other side.
    for (unsigned long step = 1; step < (1UL << freeCount); step++) {
        int node = 1 + __builtin_ctzl(step);
        const int* row = &weights_[static_cast<std::size_t>(node) * m];
        int delta = 0;
        for (int j = 0; j < m; j++)
            delta += x_[j] == x_[node] ? row[j] : -row[j];
        x_[node] ^= 1;
        value += delta;
        if (value > bestValue) {
            bestValue = value;
            std::copy(x_.begin(), x_.begin() + m, bestX_.begin());
        }
    }
    return offer(bestX_.data(), bestValue);
}

int SdpSearch::improve(int* x)
{
    const int m = size_;
    int value = constant_;
    for (int i = 0; i < m; i++) {
        const int* row = &weights_[static_cast<std::size_t>(i) * m];
        int gain = 0;
        for (int j = 0; j < m; j++) {
            gain += x[i] == x[j] ? row[j] : -row[j];
            if (j > i && x[i] != x[j])
                value += row[j];
        }
        flipGain_[i] = gain;
    }
    // The terminal stays put: flipping it is flipping all the others.
    for (;;) {
        int pick = -1;
        for (int i = 1; i < m; i++)
            if (flipGain_[i] > 0 && (pick < 0 || flipGain_[i] > flipGain_[pick]))
                pick = i;
        if (pick < 0)
            return value;
        value += flipGain_[pick];
        x[pick] ^= 1;
        const int* row = &weights_[static_cast<std::size_t>(pick) * m];
        for (int j = 0; j < m; j++)
            flipGain_[j] += x[j] == x[pick] ? 2 * row[j] : -2 * row[j];
        flipGain_[pick] = -flipGain_[pick];
    }
}

bool SdpSearch::round(int tries)
{
    const int m = size_;
    const double* values = bound_.eigenvalues();
    const double* vectors = bound_.eigenvectors();
    const int rank = bound_.positiveCount();
    if (rank == 0)
        return false;  // X = 0: nothing to round
    std::normal_distribution<double> normal(0.0, 1.0);
    for (int t = 0; t < tries; t++) {
        std::fill(projection_.begin(), projection_.begin() + m, 0.0);
        for (int k = 0; k < rank; k++) {
            double r = normal(random_) * std::sqrt(values[k]);
            const double* q = &vectors[static_cast<std::size_t>(k) * m];
            for (int i = 0; i < m; i++)
                projection_[i] += r * q[i];
        }
        for (int i = 0; i < m; i++)
            x_[i] = (projection_[i] < 0) != (projection_[0] < 0);
        int value = improve(x_.data());
        if (offer(x_.data(), value))
            return true;
    }
    return false;
}

void SdpSearch::remap(const SemidefiniteBound::State& from, int fromSize, int toSize,
                      SemidefiniteBound::State& to)
{
    to.regulariser = from.regulariser;
    to.y.assign(toSize, 0.0);
    for (int i = 0; i < fromSize; i++)
        to.y[mapTo_[i]] += from.y[i];
    to.triangles.clear();
    to.z.clear();
    for (std::size_t t = 0; t < from.triangles.size(); t++) {
        const SemidefiniteBound::Triangle& a = from.triangles[t];
        const int node[3] = {mapTo_[a.i], mapTo_[a.j], mapTo_[a.k]};
        // A triangle two of whose nodes have merged has lost a side.
        if (node[0] == node[1] || node[0] == node[2] || node[1] == node[2])
            continue;
        const int flip[3] = {mapSign_[a.i], mapSign_[a.j], mapSign_[a.k]};
        // Pair signs by the pair's two positions, then the nodes sorted.
        int pairSign[3][3];
        pairSign[0][1] = pairSign[1][0] = a.s[0] * flip[0] * flip[1];
        pairSign[0][2] = pairSign[2][0] = a.s[1] * flip[0] * flip[2];
        pairSign[1][2] = pairSign[2][1] = a.s[2] * flip[1] * flip[2];
        int p[3] = {0, 1, 2};
        std::sort(p, p + 3, [&](int x, int y) { return node[x] < node[y]; });
        to.triangles.push_back({node[p[0]], node[p[1]], node[p[2]],
                                {static_cast<signed char>(pairSign[p[0]][p[1]]),
                                 static_cast<signed char>(pairSign[p[0]][p[2]]),
                                 static_cast<signed char>(pairSign[p[1]][p[2]])}});
        to.z.push_back(from.z[t]);
    }
}

bool SdpSearch::inheritRoot(const int* group, const int* parity, int groups)
{
    if (lastGroups_ == 0)
        return false;
    // Every earlier group must lie inside one new group at one parity.
    std::fill(mapTo_.begin(), mapTo_.begin() + lastGroups_, -1);
    for (int v = 0; v < n_; v++) {
        int a = lastGroup_[v];
        int sign = (lastParity_[v] ^ parity[v]) ? -1 : 1;
        if (mapTo_[a] < 0) {
            mapTo_[a] = group[v];
            mapSign_[a] = sign;
        } else if (mapTo_[a] != group[v] || mapSign_[a] != sign) {
            return false;
        }
    }
    remap(rootState_, lastGroups_, groups, states_[0]);
    return true;
}

bool SdpSearch::branch(int depth)
{
    visited_++;
    const int freeCount = contract();
    if (freeCount <= enumerateUpTo)
        return enumerate();
    const int m = size_;
    const int constant = constant_;
    double* w = bound_.weights();
    const int stride = bound_.stride();
    for (int i = 0; i < m; i++)
        for (int j = 0; j < m; j++)
            w[static_cast<std::size_t>(i) * stride + j] = weights_[static_cast<std::size_t>(i) * m + j];

    // The bound prunes once it shows no cut beats best_.
    auto prunes = [&](double value) { return constant + value + tolerance(constant + value) < best_ + 1; };
    auto goal = [&]() { return best_ + 1 - constant - tolerance(best_ + 1.0); };
    double value;
    rootBounded_ = rootBounded_ || depth == 0;
    if (depth == 0 && !warm_) {
        // A rough first pass gives the roundings a matrix to work from, so
        // that the rest of the bound aims at a real cut.
        value = bound_.bound(m, states_[0], -HUGE_VAL, roughEvaluations);
        if (round(rootRoundings))
            return true;
        value = std::min(value, bound_.bound(m, states_[0], goal(), rootEvaluations));
    } else {
        value = bound_.bound(m, states_[depth], goal(), nodeEvaluations);
        if (!prunes(value) && round(nodeRoundings))
            return true;
    }
    if (prunes(value))
        return false;

    // Branch on the free node the relaxation is surest of, its likelier
    // side first: on the 60-node benchmark graphs that needs fewer
    // evaluations than branching on the least sure one.
    const double* X = bound_.primal();
    int k = 1;
    for (int i = 2; i < m; i++)
        if (std::fabs(X[i]) > std::fabs(X[k]))
            k = i;
    const int a = free_[k - 1];
    const int first = X[k] >= 0 ? 0 : 1;
    for (int s : {first, 1 - first}) {
        if (prunes(value))
            return false;
        fixed_[a] = s;
        // The child's problem is this one with node k merged into the
        // terminal, the nodes after k moving up one.
        for (int i = 0; i < m; i++) {
            mapTo_[i] = i == k ? 0 : i < k ? i : i - 1;
            mapSign_[i] = i == k && s == 1 ? -1 : 1;
        }
        remap(states_[depth], m, m - 1, states_[depth + 1]);
        bool stop = branch(depth + 1);
        fixed_[a] = -1;
        if (stop)
            return true;
    }
    return false;
}
