#include "engines/cycle/SignedGraph.h"

#include <algorithm>
#include <climits>

void SignedGraph::build(const CutGraph& graph, const Query& query, bool merge, bool cubic)
{
    contraction.build(graph, query);
    reduction.reduce(contraction, merge, cubic);
    nodes = reduction.nodes();
    scale = reduction.scale();
    constant = scale * contraction.constant + reduction.constant();
    groupOf = reduction.original();
    const std::vector<Reduction::Edge>& reduced = reduction.edges();
    edges.resize(reduced.size());
    for (std::size_t k = 0; k < reduced.size(); k++)
        edges[k] = {reduced[k].a, reduced[k].b, reduced[k].weight};
    link(graph, query);
}

void SignedGraph::addColumns(const CutGraph& graph, const Query& query, const std::vector<std::pair<int, int>>& pairs)
{
    const std::size_t before = edges.size();
    for (auto [a, b] : pairs)
        if (find(a, b) < 0)
            edges.push_back({a, b, 0});
    if (edges.size() == before)
        return;
    auto order = [](const Edge& x, const Edge& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; };
    std::sort(edges.begin(), edges.end(), order);
    edges.erase(
        std::unique(edges.begin(), edges.end(), [](const Edge& x, const Edge& y) { return x.a == y.a && x.b == y.b; }),
        edges.end());
    link(graph, query);
}

void SignedGraph::link(const CutGraph& graph, const Query& query)
{
    start.assign(nodes + 1, 0);
    for (const Edge& e : edges) {
        start[e.a + 1]++;
        start[e.b + 1]++;
    }
    for (int g = 0; g < nodes; g++)
        start[g + 1] += start[g];
    neighbour.resize(start[nodes]);
    edgeAt.resize(start[nodes]);
    std::vector<int> fill(start.begin(), start.end() - 1);
    // Edges come sorted by (a, b), so each node meets its smaller
    // neighbours first (as b, in order of a), then its larger ones (as a,
    // in order of b): every list comes out ascending.
    for (int k = 0; k < static_cast<int>(edges.size()); k++) {
        const Edge& e = edges[k];
        neighbour[fill[e.a]] = e.b;
        edgeAt[fill[e.a]++] = k;
        neighbour[fill[e.b]] = e.a;
        edgeAt[fill[e.b]++] = k;
    }

    const int m = static_cast<int>(graph.edges.size());
    columnOf.resize(m);
    flipOf.resize(m);
    for (int e = 0; e < m; e++) {
        const Place p = place(query, graph.edges[e].u, graph.edges[e].v);
        columnOf[e] = p.column;
        flipOf[e] = static_cast<char>(p.flip);
    }
}

int SignedGraph::find(int a, int b) const
{
    auto first = neighbour.begin() + start[a], last = neighbour.begin() + start[a + 1];
    auto it = std::lower_bound(first, last, b);
    return it != last && *it == b ? edgeAt[it - neighbour.begin()] : -1;
}

SignedGraph::Place SignedGraph::place(const Query& query, int u, int v) const
{
    const int gu = query.group[u], gv = query.group[v];
    const int a = reduction.nodeOf()[gu], b = reduction.nodeOf()[gv];
    const int flip = query.parity[u] ^ query.parity[v] ^ reduction.parityOf()[gu] ^ reduction.parityOf()[gv];
    if (a < 0 || b < 0)
        return {noColumn, 0};
    if (a == b)
        return {inside, flip};
    const int column = find(a, b);
    return {column >= 0 ? column : noColumn, flip};
}

void SignedGraph::mapRow(const Query& query, std::vector<PairTerm>& terms, int& rhs) const
{
    // Each graph node becomes its node here at its parity, or its group
    // (numbered from nodes on) when the reduction eliminated that. Whether
    // a pair is cut is then that of its ends, or one less it when their
    // parities differ.
    auto end = [&](int u, int& parity) {
        const int g = query.group[u], r = reduction.nodeOf()[g];
        parity ^= query.parity[u] ^ (r >= 0 ? reduction.parityOf()[g] : 0);
        return r >= 0 ? r : nodes + g;
    };
    for (PairTerm& t : terms) {
        int flip = 0;
        t.a = end(t.a, flip);
        t.b = end(t.b, flip);
        if (flip) {
            rhs -= t.coefficient;
            t.coefficient = -t.coefficient;
        }
    }
    // The inequality holds for every cut, so also for those where an
    // eliminated node x follows the other end y of one of its terms, at the
    // parity that makes that term's share its most: x goes, and on an odd
    // cycle the inequality becomes that of the cycle that skips x.
    auto same = [](const PairTerm& t) { return t.a == t.b; };
    terms.erase(std::remove_if(terms.begin(), terms.end(), same), terms.end());
    for (;;) {
        auto gone =
            std::find_if(terms.begin(), terms.end(), [&](const PairTerm& t) { return t.a >= nodes || t.b >= nodes; });
        if (gone == terms.end())
            break;
        const int x = gone->a >= nodes ? gone->a : gone->b, y = gone->a + gone->b - x;
        const int parity = gone->coefficient > 0 ? 1 : 0;
        for (PairTerm& t : terms) {
            if (t.a != x && t.b != x)
                continue;
            (t.a == x ? t.a : t.b) = y;
            if (parity) {
                rhs -= t.coefficient;
                t.coefficient = -t.coefficient;
            }
        }
        terms.erase(std::remove_if(terms.begin(), terms.end(), same), terms.end());
    }
    for (PairTerm& t : terms)
        if (t.a > t.b)
            std::swap(t.a, t.b);
}

int SignedGraph::scaled(int value) const
{
    return value > INT_MAX / scale ? INT_MAX : value * scale;
}

int SignedGraph::valueParity() const
{
    if (scale > 1) {
        const int half = reduction.halfParity();
        return half < 0 ? -1 : (half + contraction.constant) & 1;
    }
    std::vector<char> odd(nodes, 0);
    for (const Edge& e : edges) {
        odd[e.a] ^= e.weight & 1;
        odd[e.b] ^= e.weight & 1;
    }
    if (std::find(odd.begin(), odd.end(), 1) != odd.end())
        return -1;
    return constant & 1;
}

bool SignedGraph::mapCut(const std::vector<PairTerm>& row, int rhs,
    std::vector<std::pair<int, int>>& terms, LinearCut& mapped) const
{
    terms.clear();
    for (const PairTerm& t : row)
        terms.push_back({find(t.a, t.b), t.coefficient});
    std::sort(terms.begin(), terms.end());
    for (std::size_t k = 0; k < terms.size(); k++) {
        if (!mapped.column.empty() && mapped.column.back() == terms[k].first)
            mapped.coefficient.back() += terms[k].second;
        else {
            mapped.column.push_back(terms[k].first);
            mapped.coefficient.push_back(terms[k].second);
        }
        if (mapped.coefficient.back() == 0) {
            mapped.column.pop_back();
            mapped.coefficient.pop_back();
        }
    }
    mapped.rhs = rhs;
    return !mapped.column.empty();
}
