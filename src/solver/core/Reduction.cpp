#include "core/Reduction.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

void Reduction::reduce(int nodes, const std::vector<Edge>& edges, bool merge, bool cubic)
{
    reduceWithin(nodes, edges, merge, cubic, 0);
}

void Reduction::reduceWithin(int nodes, const std::vector<Edge>& edges, bool merge, bool cubic, long long reserve)
{
    constant_ = 0;
    scale_ = 1;
    halfParity_ = -1;
    absolute_ = 0;
    // Every cut value and bound of the doubled problem, the caller's
    // constant included, stays an int.
    room_ = INT_MAX - 2 * reserve;
    to_.clear();
    next_.clear();
    prev_.clear();
    weight_.clear();
    rank_.clear();
    spare_.clear();
    steps_.clear();
    merges_ = 0;
    head_.assign(nodes, -1);
    degree_.assign(nodes, 0);
    alive_.assign(nodes, 1);
    queued_.assign(nodes, 0);
    work_.clear();
    for (const Edge& e : edges)
        add(e.a, e.b, e.weight, e.rank);
    // Popped from the back: node 0 is tried first.
    for (int x = nodes - 1; x >= 0; x--)
        touch(x);
    // The degree-3 rule comes last, on what the others leave.
    for (;;) {
        drain(merge);
        if (merge && mergeTwins() > 0)
            continue;
        if (!cubic || scale_ > 1 || !doubleScale())
            break;
    }

    // The live nodes keep their order.
    nodeOf_.assign(nodes, -1);
    parityOf_.assign(nodes, 0);
    original_.clear();
    for (int x = 0; x < nodes; x++)
        if (alive_[x]) {
            nodeOf_[x] = static_cast<int>(original_.size());
            original_.push_back(x);
        }
    // A merged node follows the node it joined, which outlived it.
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
        if (step->kind == Kind::Merge) {
            nodeOf_[step->x] = nodeOf_[step->u];
            parityOf_[step->x] = parityOf_[step->u] ^ step->a;
        }
    out_.clear();
    for (int e = 0; e < static_cast<int>(weight_.size()); e++) {
        if (to_[2 * e] < 0)
            continue;
        const int a = nodeOf_[to_[2 * e + 1]], b = nodeOf_[to_[2 * e]];
        out_.push_back({std::min(a, b), std::max(a, b), weight_[e], rank_[e]});
    }
    std::sort(
        out_.begin(), out_.end(), [](const Edge& x, const Edge& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
}

void Reduction::reduce(Contraction& contraction, bool merge, bool cubic)
{
    std::vector<Contraction::Link>& links = contraction.links;
    std::sort(links.begin(), links.end(),
        [](const Contraction::Link& x, const Contraction::Link& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
    joined_.clear();
    for (std::size_t k = 0; k < links.size(); k++) {
        const Contraction::Link& l = links[k];
        if (k == 0 || l.a != links[k - 1].a || l.b != links[k - 1].b)
            joined_.push_back({l.a, l.b, 0, noRank});
        joined_.back().weight += l.weight;
        joined_.back().rank = std::min(joined_.back().rank, 2 * l.edge + contraction.odd[l.edge]);
    }
    reduceWithin(contraction.groups, joined_, merge, cubic, std::abs(static_cast<long long>(contraction.constant)));
}

void Reduction::lift(const int* side, int* out) const
{
    for (int r = 0; r < nodes(); r++)
        out[original_[r]] = side[r];
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
        const Step& s = *step;
        switch (s.kind) {
        case Kind::Free:
            out[s.x] = 0;
            break;
        case Kind::Pendant:
            out[s.x] = out[s.u] ^ (s.a > 0 ? 1 : 0);
            break;
        case Kind::Series:
            if (out[s.u] == out[s.v])
                out[s.x] = out[s.u] ^ (s.b & 1);
            else
                out[s.x] = ((s.a & 1) ? out[s.u] : out[s.v]) ^ 1;
            break;
        case Kind::Cubic: {
            const int pattern = (out[s.u] ^ out[s.v]) | (out[s.u] ^ out[s.a]) << 1;
            out[s.x] = out[s.u] ^ ((s.b >> pattern) & 1);
            break;
        }
        case Kind::Merge:
            out[s.x] = out[s.u] ^ s.a;
            break;
        }
    }
}

void Reduction::implied(ParityGroups& known) const
{
    // The relation between two nodes, or -1 while none is known.
    auto relation = [&](int p, int q) {
        int pp, pq;
        return known.find(p, pp) == known.find(q, pq) ? pp ^ pq : -1;
    };
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step) {
        const Step& s = *step;
        int across = -1;  // x's side relative to u, where strict
        if (s.kind == Kind::Pendant) {
            across = s.a > 0 ? 1 : 0;
        } else if (s.kind == Kind::Series) {
            const int uv = relation(s.u, s.v);
            if (uv == 0 && (s.b & 2))
                across = s.b & 1;
            else if (uv == 1 && (s.a & 2))
                across = s.a & 1;
        } else if (s.kind == Kind::Cubic) {
            const int uv = relation(s.u, s.v), uc = relation(s.u, s.a);
            const int pattern = uv >= 0 && uc >= 0 ? uv | uc << 1 : -1;
            if (pattern >= 0 && ((s.b >> (pattern + 4)) & 1))
                across = (s.b >> pattern) & 1;
        }
        if (across >= 0 && relation(s.x, s.u) < 0)
            known.unite(s.x, s.u, across);
    }
}

int Reduction::slotOf(int x, int y) const
{
    // The shorter of the two lists.
    if (degree_[x] <= degree_[y]) {
        for (int s = head_[x]; s >= 0; s = next_[s])
            if (to_[s] == y)
                return s;
    } else {
        for (int s = head_[y]; s >= 0; s = next_[s])
            if (to_[s] == x)
                return s ^ 1;
    }
    return -1;
}

void Reduction::touch(int x)
{
    if (!queued_[x]) {
        queued_[x] = 1;
        work_.push_back(x);
    }
}

void Reduction::add(int u, int v, int weight, int rank)
{
    if (weight == 0)
        return;
    const int s = slotOf(u, v);
    if (s >= 0) {
        rank_[s >> 1] = std::min(rank_[s >> 1], rank);
        absolute_ -= std::abs(weight_[s >> 1]);
        weight_[s >> 1] += weight;
        absolute_ += std::abs(weight_[s >> 1]);
        if (weight_[s >> 1] == 0)
            unlink(s >> 1);
        touch(u);
        touch(v);
        return;
    }
    absolute_ += std::abs(weight);
    int e;
    if (!spare_.empty()) {
        e = spare_.back();
        spare_.pop_back();
        weight_[e] = weight;
        rank_[e] = rank;
    } else {
        e = static_cast<int>(weight_.size());
        weight_.push_back(weight);
        rank_.push_back(rank);
        to_.resize(2 * e + 2);
        next_.resize(2 * e + 2);
        prev_.resize(2 * e + 2);
    }
    // Slot 2e lies at u and leads to v, slot 2e + 1 the other way.
    to_[2 * e] = v;
    to_[2 * e + 1] = u;
    for (int slot : {2 * e, 2 * e + 1}) {
        const int owner = to_[slot ^ 1];
        prev_[slot] = -1;
        next_[slot] = head_[owner];
        if (head_[owner] >= 0)
            prev_[head_[owner]] = slot;
        head_[owner] = slot;
        degree_[owner]++;
        touch(owner);
    }
}

void Reduction::unlink(int edge)
{
    absolute_ -= std::abs(weight_[edge]);
    for (int slot : {2 * edge, 2 * edge + 1}) {
        const int owner = to_[slot ^ 1];
        if (prev_[slot] >= 0)
            next_[prev_[slot]] = next_[slot];
        else
            head_[owner] = next_[slot];
        if (next_[slot] >= 0)
            prev_[next_[slot]] = prev_[slot];
        degree_[owner]--;
        touch(owner);
    }
    to_[2 * edge] = to_[2 * edge + 1] = -1;
    spare_.push_back(edge);
}

void Reduction::drain(bool merge)
{
    while (!work_.empty()) {
        const int x = work_.back();
        work_.pop_back();
        queued_[x] = 0;
        if (!alive_[x])
            continue;
        const int degree = degree_[x];
        if (degree == 0) {
            steps_.push_back({Kind::Free, x, -1, -1, 0, 0});
            alive_[x] = 0;
        } else if (degree == 1) {
            const int s = head_[x], u = to_[s], a = weight_[s >> 1];
            unlink(s >> 1);
            constant_ += std::max(a, 0);
            steps_.push_back({Kind::Pendant, x, u, -1, a, 0});
            alive_[x] = 0;
        } else if (degree == 2) {
            const int s = head_[x], t = next_[s];
            const int u = to_[s], v = to_[t], a = weight_[s >> 1], b = weight_[t >> 1];
            // Across the heavier edge when u and v differ, across from both
            // when they do not and that pays; a tie goes to the edge of
            // least rank.
            const int ru = rank_[s >> 1], rv = rank_[t >> 1];
            const bool rankU = ru <= rv, separate = (std::min(ru, rv) & 1) == 0 && std::min(ru, rv) != noRank;
            const bool acrossU = a != b ? a > b : rankU == separate;
            const bool across = a + b != 0 ? a + b > 0 : separate;
            unlink(s >> 1);
            unlink(t >> 1);
            const int together = std::max(0, a + b);
            constant_ += together;
            add(u, v, std::max(a, b) - together, noRank);
            steps_.push_back({Kind::Series, x, u, v, (acrossU ? 1 : 0) | (a != b ? 2 : 0), (across ? 1 : 0) | (a + b != 0 ? 2 : 0)});
            alive_[x] = 0;
        } else if (degree == 3 && scale_ > 1 && eliminateCubic(x)) {
            // Gone into its neighbours' triangle.
        } else if (merge) {
            long long total = 0;
            int heaviest = head_[x];
            for (int s = head_[x]; s >= 0; s = next_[s]) {
                total += std::abs(weight_[s >> 1]);
                if (std::abs(weight_[s >> 1]) > std::abs(weight_[heaviest >> 1]))
                    heaviest = s;
            }
            const int w = weight_[heaviest >> 1];
            // The heaviest edge outweighs the rest whatever their sides:
            // cutting it (w > 0) or not (w < 0) loses nothing.
            if (2LL * std::abs(w) >= total)
                mergeInto(x, to_[heaviest], w > 0 ? 1 : 0);
        }
    }
}

bool Reduction::eliminateCubic(int x)
{
    int node[3], weight[3], rank[3];
    int k = 0;
    for (int s = head_[x]; s >= 0; s = next_[s], k++) {
        node[k] = to_[s];
        weight[k] = weight_[s >> 1];
        rank[k] = rank_[s >> 1];
    }
    // What x adds at its best side: together when its three neighbours
    // share a side (across from them or beside them), apart[k] when
    // neighbour k stands apart from the other two (across from k, or from
    // those two).
    const long long total = static_cast<long long>(weight[0]) + weight[1] + weight[2];
    const long long together = std::max(0LL, total);
    long long apart[3], share[3];
    for (k = 0; k < 3; k++)
        apart[k] = std::max(static_cast<long long>(weight[k]), total - weight[k]);
    // share[k]: the weight the pair without node k gains.
    for (k = 0; k < 3; k++) {
        const long long twice = apart[(k + 1) % 3] + apart[(k + 2) % 3] - apart[k] - together;
        if (twice % 2 != 0)
            return false;
        share[k] = twice / 2;
    }
    long long after = absolute_ - std::abs(weight[0]) - std::abs(weight[1]) - std::abs(weight[2]);
    for (k = 0; k < 3; k++) {
        const int i = node[(k + 1) % 3], j = node[(k + 2) % 3], s = slotOf(i, j);
        const long long before = s >= 0 ? weight_[s >> 1] : 0;
        after += std::abs(before + share[k]) - std::abs(before);
    }
    if (after + std::abs(constant_ + together) > room_)
        return false;
    // By pattern (bit 0: v's side differs from u's, bit 1: the third's),
    // whether x goes across from u; a tie to the side that the edge of
    // least rank prefers, or beside u.
    const int least = static_cast<int>(std::min_element(rank, rank + 3) - rank);
    int across = 0;
    for (int pattern = 0; pattern < 4; pattern++) {
        const int side[3] = {0, pattern & 1, pattern >> 1};
        long long gain = 0;  // what x gains across from u rather than beside it
        for (k = 0; k < 3; k++)
            gain += side[k] == 0 ? weight[k] : -weight[k];
        const bool separate = (rank[least] & 1) == 0 && rank[least] != noRank;
        const int tie = rank[least] == noRank ? 0 : side[least] ^ (separate ? 1 : 0);
        if (gain > 0 || (gain == 0 && tie))
            across |= 1 << pattern;
        if (gain != 0)
            across |= 1 << (pattern + 4);
    }
    for (int s = head_[x]; s >= 0;) {
        const int following = next_[s];
        unlink(s >> 1);
        s = following;
    }
    constant_ += static_cast<int>(together);
    for (k = 0; k < 3; k++)
        add(node[(k + 1) % 3], node[(k + 2) % 3], static_cast<int>(share[k]), noRank);
    steps_.push_back({Kind::Cubic, x, node[0], node[1], node[2], across});
    alive_[x] = 0;
    return true;
}

bool Reduction::doubleScale()
{
    const int n = static_cast<int>(head_.size());
    bool any = false;
    for (int x = 0; x < n && !any; x++)
        any = alive_[x] && degree_[x] == 3;
    if (!any || 2 * (absolute_ + std::abs(static_cast<long long>(constant_))) > room_)
        return false;
    // The parity of every value, while the units are still the original's.
    bool even = true;
    for (int x = 0; x < n && even; x++) {
        int sum = 0;
        for (int s = head_[x]; s >= 0; s = next_[s])
            sum ^= weight_[s >> 1] & 1;
        even = sum == 0;
    }
    halfParity_ = even ? constant_ & 1 : -1;
    for (int e = 0; e < static_cast<int>(weight_.size()); e++)
        if (to_[2 * e] >= 0)
            weight_[e] *= 2;
    absolute_ *= 2;
    constant_ *= 2;
    scale_ = 2;
    for (int x = n - 1; x >= 0; x--)
        if (alive_[x] && degree_[x] == 3)
            touch(x);
    return true;
}

void Reduction::mergeInto(int x, int u, int parity)
{
    for (int s = head_[x]; s >= 0;) {
        const int after = next_[s], t = to_[s], w = weight_[s >> 1], rank = rank_[s >> 1];
        unlink(s >> 1);
        // Across from u, an edge to t is cut exactly when u and t share a
        // side: w for good, less w for separating them.
        if (parity)
            constant_ += w;
        if (t != u)
            add(u, t, parity ? -w : w, rank == noRank ? noRank : rank ^ parity);
        s = after;
    }
    steps_.push_back({Kind::Merge, x, u, -1, parity, 0});
    merges_++;
    alive_[x] = 0;
    touch(u);
}

int Reduction::mergeTwins()
{
    const int n = static_cast<int>(head_.size());
    key_.assign(n, 0);
    listStart_.assign(n, 0);
    listSize_.assign(n, 0);
    sign_.assign(n, 0);
    list_.clear();
    order_.clear();
    for (int x = 0; x < n; x++) {
        if (!alive_[x] || degree_[x] == 0)
            continue;
        const int start = static_cast<int>(list_.size());
        for (int s = head_[x]; s >= 0; s = next_[s])
            list_.push_back({to_[s], weight_[s >> 1]});
        std::sort(list_.begin() + start, list_.end());
        // Opposite twins have opposite weights: compare lists up to sign.
        sign_[x] = list_[start].second < 0;
        unsigned long long key = static_cast<unsigned long long>(degree_[x]);
        for (auto it = list_.begin() + start; it != list_.end(); ++it) {
            if (sign_[x])
                it->second = -it->second;
            key = (key * 0x9E3779B97F4A7C15ULL) ^ (static_cast<unsigned long long>(it->first) << 32) ^
                static_cast<unsigned>(it->second);
        }
        key_[x] = key;
        listStart_[x] = start;
        listSize_[x] = degree_[x];
        order_.push_back(x);
    }
    std::sort(
        order_.begin(), order_.end(), [&](int x, int y) { return key_[x] != key_[y] ? key_[x] < key_[y] : x < y; });
    auto same = [&](int x, int y) {
        return listSize_[x] == listSize_[y] &&
            std::equal(list_.begin() + listStart_[x], list_.begin() + listStart_[x] + listSize_[x],
                list_.begin() + listStart_[y]);
    };
    // Twins are never adjacent: each would be in its own list. Merging a
    // pair changes the lists of their neighbours alike, so the pairs found
    // before stay twins.
    int merged = 0;
    for (std::size_t i = 0; i < order_.size();) {
        std::size_t j = i;
        while (j < order_.size() && key_[order_[j]] == key_[order_[i]])
            j++;
        for (std::size_t p = i; p < j; p++)
            for (std::size_t q = p + 1; q < j && alive_[order_[p]]; q++) {
                const int x = order_[p], y = order_[q];
                if (alive_[y] && same(x, y)) {
                    mergeInto(y, x, sign_[x] ^ sign_[y]);
                    merged++;
                }
            }
        i = j;
    }
    return merged;
}
