#include "engines/semidefinite/HypermetricSeparation.h"

#include "engines/semidefinite/SdpTuning.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

using namespace SdpTuning;

namespace {

// Pentagonal candidates grown from each seed: as many as extend() returns.
const int ways = HypermetricSeparation::maxWays;

// The four sign choices of a triangle, its first node's sign +1.
const signed char signs[4][3] = {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}};

Hypermetric triangle(int i, int j, int k, const signed char* s)
{
    Hypermetric t;
    t.size = 3;
    t.node[0] = i;
    t.node[1] = j;
    t.node[2] = k;
    t.sign[0] = s[0];
    t.sign[1] = s[1];
    t.sign[2] = s[2];
    return t;
}

// The largest of n >= 0 values, at least 0: in four independent lanes,
// which the compiler may run side by side (a maximum is the same in any
// order).
double largest(const double* v, int n)
{
    double m[4] = {0, 0, 0, 0};
    int l = 0;
    for (; l + 4 <= n; l += 4)
        for (int k = 0; k < 4; k++)
            m[k] = std::max(m[k], v[l + k]);
    for (; l < n; l++)
        m[0] = std::max(m[0], v[l]);
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

bool moreViolated(const std::pair<double, Hypermetric>& a, const std::pair<double, Hypermetric>& b)
{
    return a.first > b.first;
}

}  // namespace

HypermetricSeparation::HypermetricSeparation(int maxSize)
    : contribution_(maxSize), exchange_(maxSize), outside_(maxSize, 1.0), inside_(maxSize, 0), tightest_(maxSize)
{
}

void HypermetricSeparation::link(int n, const double* X, const Hypermetric& cut)
{
    // X is symmetric: row by row.
    std::fill(contribution_.begin(), contribution_.begin() + n, 0.0);
    for (int p = 0; p < cut.size; p++) {
        const double* row = X + static_cast<std::size_t>(cut.node[p]) * n;
        const double b = cut.sign[p];
        for (int l = 0; l < n; l++)
            contribution_[l] += b * row[l];
    }
}

int HypermetricSeparation::extend(
    int n, const double* X, const Hypermetric& cut, double value, int ways, Extension* out)
{
    for (int p = 0; p < cut.size; p++)
        inside_[cut.node[p]] = 1;
    link(n, X, cut);
    for (int l = 0; l < n; l++)
        exchange_[l] = std::fabs(contribution_[l]);
    // The ways lowest pairs, ascending, as (change, l, m, sign choice).
    struct Pair {
        double change;
        int l, m, s;
    };
    Pair best[maxWays];
    int found = 0;
    // Only the nodes most linked to the inequality: a pair's change is at
    // least -|c_l| - |c_m| - 1, so the others rarely win.
    order_.clear();
    for (int l = 0; l < n; l++)
        if (!inside_[l])
            order_.push_back(l);
    const std::size_t take = std::min<std::size_t>(order_.size(), extensionNodes);
    // Which of them comes first matters only to ties.
    if (take < order_.size())
        std::nth_element(order_.begin(), order_.begin() + take, order_.end(),
            [&](int a, int b) { return exchange_[a] > exchange_[b]; });
    for (std::size_t a = 0; a < take; a++) {
        const int l = order_[a];
        const double cl = contribution_[l];
        const double* row = X + static_cast<std::size_t>(l) * n;
        for (std::size_t b = a + 1; b < take; b++) {
            const int m = order_[b];
            const double cm = contribution_[m], x = row[m];
            // The four sign choices of the two new nodes: the best of them.
            const double v[4] = {cl + cm + x, cl - cm - x, -cl + cm - x, -cl - cm + x};
            int s = 0;
            for (int t = 1; t < 4; t++)
                if (v[t] < v[s])
                    s = t;
            if (found == ways && v[s] >= best[found - 1].change)
                continue;
            int at = found < ways ? found++ : found - 1;
            while (at > 0 && best[at - 1].change > v[s]) {
                best[at] = best[at - 1];
                at--;
            }
            best[at] = {v[s], std::min(l, m), std::max(l, m), l < m ? s : (s == 1 ? 2 : s == 2 ? 1 : s)};
        }
    }
    for (int p = 0; p < cut.size; p++)
        inside_[cut.node[p]] = 0;
    for (int k = 0; k < found; k++) {
        Hypermetric& h = out[k].cut;
        h = cut;
        h.node[h.size] = best[k].l;
        h.sign[h.size++] = static_cast<signed char>(best[k].s < 2 ? 1 : -1);
        h.node[h.size] = best[k].m;
        h.sign[h.size++] = static_cast<signed char>(best[k].s % 2 == 0 ? 1 : -1);
        out[k].value = value + best[k].change;
    }
    return found;
}

double HypermetricSeparation::improve(int n, const double* X, Hypermetric& cut, double value)
{
    for (int pass = 0; pass < improvePasses; pass++) {
        for (int p = 0; p < cut.size; p++) {
            inside_[cut.node[p]] = 1;
            outside_[cut.node[p]] = 0;
        }
        // Every node's link to the whole inequality; leaving node p out
        // takes its own term off.
        link(n, X, cut);
        double bestGain = -leastExchangeGain;
        int bestP = -1, bestL = -1, bestSign = 1;
        for (int p = 0; p < cut.size; p++) {
            const std::size_t row = static_cast<std::size_t>(cut.node[p]) * n;
            // Node p's part of the left-hand side, which leaves with it
            // (its diagonal term aside).
            const double own = cut.sign[p] * (contribution_[cut.node[p]] - cut.sign[p] * X[row + cut.node[p]]);
            // The newcomer takes whichever sign lowers the sum, by |c|: the
            // largest |c| outside first, in one pass without branches
            // (nodes inside count 0, never more than a node outside).
            const double b = cut.sign[p];
            const double* x = X + row;
            for (int l = 0; l < n; l++)
                exchange_[l] = outside_[l] * std::fabs(contribution_[l] - b * x[l]);
            const double most = largest(exchange_.data(), n);
            const double change = -most - own;
            if (!(change < bestGain))
                continue;
            int l = 0;
            while (l < n && (inside_[l] || exchange_[l] != most))
                l++;
            if (l == n)
                continue;  // no node outside
            bestGain = change;
            bestP = p;
            bestL = l;
            bestSign = contribution_[l] - cut.sign[p] * X[row + l] > 0 ? -1 : 1;
        }
        for (int p = 0; p < cut.size; p++) {
            inside_[cut.node[p]] = 0;
            outside_[cut.node[p]] = 1;
        }
        if (bestP < 0)
            break;
        cut.node[bestP] = bestL;
        cut.sign[bestP] = static_cast<signed char>(bestSign);
        value += bestGain;
    }
    return value;
}

const std::vector<Hypermetric>& HypermetricSeparation::separate(
    int n, const double* X, const std::vector<Hypermetric>& held, int room, int seedsPerNode)
{
    found_.clear();
    for (auto& kind : kinds_)
        kind.clear();
    seeds_.clear();
    violated_.clear();
    if (room <= 0 || n < 3)
        return found_;
    held_ = held;
    std::sort(held_.begin(), held_.end());

    const auto higher = [](const Triangle& a, const Triangle& b) { return a.score > b.score; };
    // Seeds: the seedCount tightest triangles whose left-hand side is below
    // seedBar, which starts at -1 + seedSlack and falls to the loosest seed
    // kept once there are seedCount of them.
    const std::size_t seedCount = static_cast<std::size_t>(std::max(seedsPerNode, 0)) * n;
    double seedBar = -1 + seedSlack;
    for (int i = 0; i < n; i++)
        for (int j = i + 1; j < n; j++) {
            const double xij = X[static_cast<std::size_t>(i) * n + j];
            const double* rowI = X + static_cast<std::size_t>(i) * n;
            const double* rowJ = X + static_cast<std::size_t>(j) * n;
            // First the least of the four left-hand sides for every k, a
            // loop without branches over two rows; only the few triangles
            // close to -1 are then looked at sign by sign.
            for (int k = j + 1; k < n; k++) {
                const double xik = rowI[k], xjk = rowJ[k];
                tightest_[k] =
                    std::min(std::min(xij + xik + xjk, xij - xik - xjk), std::min(-xij + xik - xjk, -xij - xik + xjk));
            }
            for (int k = j + 1; k < n; k++) {
                // A triangle matters if it is violated, or is tighter than
                // the loosest seed kept so far.
                if (tightest_[k] > -1 - minViolation && tightest_[k] >= seedBar)
                    continue;
                const double xik = rowI[k], xjk = rowJ[k];
                for (int p = 0; p < 4; p++) {
                    const signed char* s = signs[p];
                    double value = s[1] * xij + s[2] * xik + s[1] * s[2] * xjk;
                    if (value < -1 - minViolation)
                        violated_.push_back({-1 - value, i, j, k, p});
                    if (value >= seedBar || seedCount == 0)
                        continue;
                    // seeds_ is a heap of the seedCount tightest, the
                    // loosest of them on top.
                    if (seeds_.size() == seedCount) {
                        std::pop_heap(seeds_.begin(), seeds_.end(), higher);
                        seeds_.pop_back();
                    }
                    seeds_.push_back({-value, i, j, k, p});
                    std::push_heap(seeds_.begin(), seeds_.end(), higher);
                    if (seeds_.size() == seedCount)
                        seedBar = -seeds_.front().score;
                }
            }
        }
    // Only the most violated triangles can be taken (below), however many
    // of them are held: those alone are made inequalities.
    const std::size_t keep = static_cast<std::size_t>(room) + held_.size();
    if (violated_.size() > keep) {
        std::nth_element(violated_.begin(), violated_.begin() + keep, violated_.end(), higher);
        violated_.resize(keep);
    }
    for (const Triangle& t : violated_)
        kinds_[0].push_back({t.score, triangle(t.i, t.j, t.k, signs[t.pattern])});
    // Grow from the tightest triangles.
    if (n >= 5)
        for (std::size_t s = 0; s < seeds_.size(); s++) {
            Extension fives[maxWays];
            const Triangle& seed = seeds_[s];
            const int count =
                extend(n, X, triangle(seed.i, seed.j, seed.k, signs[seed.pattern]), -seed.score, ways, fives);
            for (int k = 0; k < count; k++) {
                Hypermetric& five = fives[k].cut;
                double value5 = improve(n, X, five, fives[k].value);
                if (value5 < five.rhs() - minViolation) {
                    Hypermetric kept = five;
                    kept.normalise();
                    kinds_[1].push_back({five.rhs() - value5, kept});
                }
                if (n < 7)
                    continue;
                Extension seven;
                if (extend(n, X, five, value5, 1, &seven) == 0)
                    continue;
                double value7 = improve(n, X, seven.cut, seven.value);
                if (value7 < seven.cut.rhs() - minViolation) {
                    seven.cut.normalise();
                    kinds_[2].push_back({seven.cut.rhs() - value7, seven.cut});
                }
            }
        }
    // Each kind in order of violation, once each, none already held. Only
    // the most violated can be taken, however many of them are held.
    for (auto& kind : kinds_) {
        if (kind.size() > keep) {
            std::nth_element(kind.begin(), kind.begin() + keep, kind.end(), moreViolated);
            kind.resize(keep);
        }
        std::sort(kind.begin(), kind.end(), [](const Candidate& a, const Candidate& b) {
            return a.second < b.second || (a.second == b.second && a.first > b.first);
        });
        kind.erase(std::unique(kind.begin(), kind.end(),
                       [](const Candidate& a, const Candidate& b) { return a.second == b.second; }),
            kind.end());
        kind.erase(std::remove_if(kind.begin(), kind.end(),
                       [&](const Candidate& c) { return std::binary_search(held_.begin(), held_.end(), c.second); }),
            kind.end());
        std::sort(kind.begin(), kind.end(), moreViolated);
    }
    // Half the room for triangles, a quarter for each larger kind; what a
    // kind leaves goes to the others.
    const std::size_t share[3] = {static_cast<std::size_t>(room) / triangleShare,
        static_cast<std::size_t>(room) / largerShare, static_cast<std::size_t>(room) / largerShare};
    std::size_t taken[3] = {0, 0, 0};
    for (int k = 0; k < 3; k++)
        taken[k] = std::min(share[k], kinds_[k].size());
    std::size_t left = static_cast<std::size_t>(room) - taken[0] - taken[1] - taken[2];
    for (int k = 0; k < 3 && left > 0; k++) {
        std::size_t more = std::min(left, kinds_[k].size() - taken[k]);
        taken[k] += more;
        left -= more;
    }
    for (int k = 0; k < 3; k++)
        for (std::size_t c = 0; c < taken[k]; c++)
            found_.push_back(kinds_[k][c].second);
    return found_;
}
