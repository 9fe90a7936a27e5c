#include "engines/cycle/OddCycleSeparator.h"

#include "engines/cycle/CycleTuning.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// FNV-1a, over a cut's (column, sign) terms, for the deduplication of a call.
const std::uint64_t hashStart = 1469598103934665603ULL;
const std::uint64_t hashPrime = 1099511628211ULL;
// forestParent_ of a group not yet in the forest; a root's is -1.
const int outsideForest = -2;

}  // namespace

int OddCycleSeparator::separate(const SignedGraph& graph, const double* x, int limit, double minViolation,
    std::vector<LinearCut>& out, int perSource)
{
    const int n = graph.nodes;
    distance_.assign(2 * n, HUGE_VAL);
    reachedBy_.assign(2 * n, -1);
    previous_.assign(2 * n, -1);
    position_.assign(n, -1);
    seen_.clear();
    touched_.clear();
    if (n == 0)
        return 0;
    // Integral edges alone can already form a cycle that is not a cut: those
    // are violated by a whole unit and read off the forest of integral edges.
    int found = integralConflicts(graph, x, limit, minViolation, out);
    // Every other violated cycle has a fractional edge. Inside a tree of
    // the forest, moving costs nothing, so the shortest paths run between
    // trees, over the fractional edges and the conflicting integral ones:
    // a graph far smaller than the whole once the LP is nearly integral.
    linkTrees(graph, x);
    if (nextSource_ >= n)
        nextSource_ = 0;
    for (int k = 0; k < n && found < limit; k++) {
        const int source = (nextSource_ + k) % n;
        if (linkStart_[source] == linkStart_[source + 1])
            continue;
        found += fromSource(graph, x, source, minViolation, std::min(perSource, limit - found), out);
        if (found >= limit)
            nextSource_ = source + 1;
    }
    return found;
}

void OddCycleSeparator::linkTrees(const SignedGraph& graph, const double* x)
{
    const int n = graph.nodes;
    linkStart_.assign(n + 1, 0);
    auto countLink = [&](int e) {
        linkStart_[forestRoot_[graph.edges[e].a] + 1]++;
        linkStart_[forestRoot_[graph.edges[e].b] + 1]++;
    };
    const int m = static_cast<int>(graph.edges.size());
    for (int e = 0; e < m; e++)
        if (between(x, e))
            countLink(e);
    for (int v = 0; v < n; v++)
        linkStart_[v + 1] += linkStart_[v];
    links_.resize(linkStart_[n]);
    std::vector<int>& fill = forestQueue_;
    fill.assign(linkStart_.begin(), linkStart_.end() - 1);
    for (int e = 0; e < m; e++)
        if (between(x, e)) {
            const int a = graph.edges[e].a, b = graph.edges[e].b;
            links_[fill[forestRoot_[a]]++] = {e, a, b};
            links_[fill[forestRoot_[b]]++] = {e, b, a};
        }
}

int OddCycleSeparator::integralConflicts(
    const SignedGraph& graph, const double* x, int limit, double minViolation, std::vector<LinearCut>& out)
{
    const int n = graph.nodes;
    forestParent_.assign(n, outsideForest);
    forestEdge_.assign(n, -1);
    forestDepth_.assign(n, 0);
    forestSide_.assign(n, 0);
    forestRoot_.assign(n, 0);
    conflict_.assign(graph.edges.size(), 0);
    int found = 0;
    // Forests from several starting points give different conflicting
    // edges and paths, so that one round cuts off defects all over the
    // graph. The last forest is kept for the shortest paths.
    for (int pass = 0; pass < cycleTuning::forestPasses; pass++) {
        if (pass > 0) {
            forestParent_.assign(n, outsideForest);
            std::fill(conflict_.begin(), conflict_.end(), 0);
        }
        found = growForest(graph, x, pass, limit, minViolation, found, out);
        // A forest without conflicts shows that the integral edges agree
        // with a colouring: other forests would find nothing either.
        if (found == 0)
            break;
    }
    return found;
}

int OddCycleSeparator::growForest(const SignedGraph& graph, const double* x, int pass, int limit, double minViolation,
    int found, std::vector<LinearCut>& out)
{
    const int n = graph.nodes;
    std::vector<int>& queue = forestQueue_;
    for (int r = 0; r < n; r++) {
        const int root = (r + static_cast<int>(static_cast<long long>(pass) * n / cycleTuning::forestPasses)) % n;
        if (forestParent_[root] != outsideForest)
            continue;
        forestParent_[root] = -1;
        forestRoot_[root] = root;
        queue.assign(1, root);
        for (std::size_t head = 0; head < queue.size(); head++) {
            const int u = queue[head];
            for (int s = graph.start[u]; s < graph.start[u + 1]; s++) {
                const int e = graph.edgeAt[s], v = graph.neighbour[s];
                if (!integral(x, e))
                    continue;
                const int side = forestSide_[u] ^ crosses(x, e);
                if (forestParent_[v] == outsideForest) {
                    forestParent_[v] = u;
                    forestEdge_[v] = e;
                    forestDepth_[v] = forestDepth_[u] + 1;
                    forestSide_[v] = side;
                    forestRoot_[v] = root;
                    queue.push_back(v);
                } else if (forestSide_[v] != side && u < v) {
                    conflict_[e] = 1;
                    if (found < limit && closeConflict(graph, x, u, v, e, minViolation, out))
                        found++;
                }
            }
        }
    }
    return found;
}

bool OddCycleSeparator::closeConflict(
    const SignedGraph& graph, const double* x, int u, int v, int e, double minViolation, std::vector<LinearCut>& out)
{
    // The tree paths to the common ancestor and this edge close a cycle
    // that is not a cut.
    steps_.clear();
    steps_.push_back({u, -1, forestSide_[u]});
    treePath(u, v, 0);
    steps_.push_back({u, e, forestSide_[u] ^ 1});
    return emit(graph, x, minViolation, out);
}

void OddCycleSeparator::treePath(int a, int b, int flip)
{
    // a climbs to the common ancestor, then the path descends to b; each
    // node's side is its side in the forest, flipped as the walk is.
    pathUp_.clear();
    pathDown_.clear();
    while (forestDepth_[a] > forestDepth_[b]) {
        pathUp_.push_back(a);
        a = forestParent_[a];
    }
    while (forestDepth_[b] > forestDepth_[a]) {
        pathDown_.push_back(b);
        b = forestParent_[b];
    }
    while (a != b) {
        pathUp_.push_back(a);
        pathDown_.push_back(b);
        a = forestParent_[a];
        b = forestParent_[b];
    }
    for (int node : pathUp_) {
        const int parent = forestParent_[node];
        steps_.push_back({parent, forestEdge_[node], forestSide_[parent] ^ flip});
    }
    for (std::size_t k = pathDown_.size(); k-- > 0;) {
        const int node = pathDown_[k];
        steps_.push_back({node, forestEdge_[node], forestSide_[node] ^ flip});
    }
}

int OddCycleSeparator::fromSource(const SignedGraph& graph, const double* x, int source, double minViolation,
    int most, std::vector<LinearCut>& out)
{
    if (!cheapestOddWalk(x, source, minViolation, most > 1))
        return 0;
    if (most == 1) {
        walkThroughTrees(source);
        return emit(graph, x, minViolation, out) ? 1 : 0;
    }
    // The cheapest walks first; walks that cut down to one cycle count once.
    std::sort(meets_.begin(), meets_.end(), [](const Meet& p, const Meet& q) { return p.cost < q.cost; });
    int found = 0;
    for (std::size_t k = 0; k < meets_.size() && found < most; k++) {
        meetAt_ = meets_[k].at;
        meetLink_ = meets_[k].link;
        meetNext_ = meets_[k].next;
        walkThroughTrees(source);
        if (emit(graph, x, minViolation, out))
            found++;
    }
    return found;
}

bool OddCycleSeparator::cheapestOddWalk(const double* x, int source, double minViolation, bool every)
{
    // Doubled nodes are trees (by root) on either side: 2 * root + flip,
    // flip telling whether the walk has its tree's sides swapped. The
    // doubled graph is symmetric under swapping the sides of every node,
    // so the distance from the source's first copy to any node is the
    // distance from its second copy to that node's mirror: an odd walk of
    // cost c crosses its middle on a link from a node u to a node v, both
    // u and the mirror of v no farther than c / 2 from the first copy.
    // The search thus goes only half as far, and every link it follows
    // to a node whose mirror has a distance closes a walk of the two.
    for (int d : touched_) {
        distance_[d] = HUGE_VAL;
        reachedBy_[d] = -1;
        previous_[d] = -1;
    }
    touched_.clear();
    heap_.clear();
    const int from = 2 * source;
    const double cutoff = 1.0 - minViolation;
    double best = cutoff;  // the cheapest walk so far, or the cutoff
    meetAt_ = -1;
    meets_.clear();
    distance_[from] = 0;
    touched_.push_back(from);
    heap_.push_back({0.0, from});
    auto later = std::greater<std::pair<double, int>>();
    while (!heap_.empty()) {
        std::pop_heap(heap_.begin(), heap_.end(), later);
        auto [d, node] = heap_.back();
        heap_.pop_back();
        if (d > distance_[node])
            continue;
        // Every walk cheaper than best has both halves within best / 2.
        if (2 * d >= best)
            break;
        const int tree = node >> 1, flip = node & 1;
        for (int k = linkStart_[tree]; k < linkStart_[tree + 1]; k++) {
            const Link& link = links_[k];
            const double value = std::min(1.0, std::max(0.0, x[link.edge]));
            // Staying on one's side costs x; crossing (the edge in F) 1 - x.
            for (int cross = 0; cross < 2; cross++) {
                const double nd = d + (cross ? 1.0 - value : value);
                const int nextFlip = flip ^ forestSide_[link.from] ^ cross ^ forestSide_[link.to];
                const int next = 2 * forestRoot_[link.to] + nextFlip;
                const double closed = nd + distance_[next ^ 1];
                // Every walk under the cutoff that the search meets on its
                // way to the cheapest, which alone ends it.
                if (every && closed < cutoff)
                    meets_.push_back({closed, node, k, next});
                if (closed < best) {
                    best = closed;
                    meetAt_ = node;
                    meetLink_ = k;
                    meetNext_ = next;
                }
                if (2 * nd < best && nd < distance_[next]) {
                    if (distance_[next] == HUGE_VAL)
                        touched_.push_back(next);
                    distance_[next] = nd;
                    reachedBy_[next] = k;
                    previous_[next] = node;
                    heap_.push_back({nd, next});
                    std::push_heap(heap_.begin(), heap_.end(), later);
                }
            }
        }
    }
    return meetAt_ >= 0;
}

void OddCycleSeparator::walkThroughTrees(int source)
{
    const int from = 2 * source;
    // The links from source's first copy to the middle, the middle link,
    // then the path to the mirror of its far end mirrored and walked
    // backwards, which ends at source's second copy.
    pathLinks_.clear();
    for (int node = meetAt_; node != from; node = previous_[node])
        pathLinks_.push_back({links_[reachedBy_[node]], node});
    std::reverse(pathLinks_.begin(), pathLinks_.end());
    pathLinks_.push_back({links_[meetLink_], meetNext_});
    for (int node = meetNext_ ^ 1; node != from; node = previous_[node]) {
        const Link& link = links_[reachedBy_[node]];
        pathLinks_.push_back({{link.edge, link.to, link.from}, previous_[node] ^ 1});
    }
    steps_.clear();
    const int first = pathLinks_[0].link.from;
    steps_.push_back({first, -1, forestSide_[first]});
    int at = first, flip = 0;
    for (const WalkLink& step : pathLinks_) {
        treePath(at, step.link.from, flip);
        flip = step.node & 1;
        steps_.push_back({step.link.to, step.link.edge, forestSide_[step.link.to] ^ flip});
        at = step.link.to;
    }
    treePath(at, first, flip);
}

bool OddCycleSeparator::emit(
    const SignedGraph& graph, const double* x, double minViolation, std::vector<LinearCut>& out)
{
    if (!simpleCycle())
        return false;
    dropChords(graph, x);
    return append(x, minViolation, out);
}

bool OddCycleSeparator::simpleCycle()
{
    // A node met twice on like sides closes an even loop, which only adds
    // cost: it is cut out. On unlike sides it closes an odd loop that is
    // simple and no dearer than the whole walk: that is the cycle.
    stack_.clear();
    int begin = -1;
    int closing = -1;
    for (const Step& step : steps_) {
        const int p = position_[step.node];
        if (p >= 0 && stack_[p].side == step.side) {
            for (std::size_t k = p + 1; k < stack_.size(); k++)
                position_[stack_[k].node] = -1;
            stack_.resize(p + 1);
            continue;
        }
        if (p >= 0) {
            begin = p;
            closing = step.edge;
            break;
        }
        position_[step.node] = static_cast<int>(stack_.size());
        stack_.push_back(step);
    }
    for (const Step& s : stack_)
        position_[s.node] = -1;
    if (begin < 0)
        return false;
    cycleNode_.clear();
    cycleEdge_.clear();
    cycleInF_.clear();
    for (std::size_t k = begin; k < stack_.size(); k++) {
        cycleNode_.push_back(stack_[k].node);
        if (k + 1 < stack_.size()) {
            cycleEdge_.push_back(stack_[k + 1].edge);
            cycleInF_.push_back(static_cast<char>(stack_[k].side != stack_[k + 1].side));
        }
    }
    cycleEdge_.push_back(closing);
    cycleInF_.push_back(static_cast<char>(stack_.back().side == stack_[begin].side));
    return cycleNode_.size() >= 3;
}

void OddCycleSeparator::dropChords(const SignedGraph& graph, const double* x)
{
    // A chord splits the cycle into two, each closed by the chord; one of
    // them is odd with the chord in F, the other with it outside, and their
    // costs add up to the cycle's plus one, so one of them stays violated.
    // Repeat until no chord is left.
    while (splitAtChord(graph, x)) {
    }
}

bool OddCycleSeparator::splitAtChord(const SignedGraph& graph, const double* x)
{
    const int length = static_cast<int>(cycleNode_.size());
    for (int k = 0; k < length; k++)
        position_[cycleNode_[k]] = k;
    for (int i = 0; i < length; i++) {
        const int u = cycleNode_[i];
        for (int s = graph.start[u]; s < graph.start[u + 1]; s++) {
            const int j = position_[graph.neighbour[s]];
            if (j < 0 || j <= i + 1 || (i == 0 && j == length - 1))
                continue;
            for (int k = 0; k < length; k++)
                position_[cycleNode_[k]] = -1;
            keepCheaperPart(x, i, j, graph.edgeAt[s]);
            return true;
        }
    }
    for (int k = 0; k < length; k++)
        position_[cycleNode_[k]] = -1;
    return false;
}

void OddCycleSeparator::keepCheaperPart(const double* x, int i, int j, int chord)
{
    const int length = static_cast<int>(cycleNode_.size());
    // Part one: edges i .. j-1 (node i to node j); part two the rest.
    double cost1 = 0, cost2 = 0;
    int odd1 = 0, odd2 = 0;
    for (int k = 0; k < length; k++) {
        const double c = cost(x, cycleEdge_[k], cycleInF_[k]);
        if (k >= i && k < j) {
            cost1 += c;
            odd1 ^= cycleInF_[k];
        } else {
            cost2 += c;
            odd2 ^= cycleInF_[k];
        }
    }
    const bool chordIn1 = !odd1, chordIn2 = !odd2;
    cost1 += cost(x, chord, chordIn1);
    cost2 += cost(x, chord, chordIn2);
    // Keep the cheaper side: the arc from one end of the chord to the
    // other, closed by the chord.
    const bool first = cost1 <= cost2;
    const int from = first ? i : j, to = first ? j : i;
    shortNode_.clear();
    shortEdge_.clear();
    shortInF_.clear();
    for (int k = from; k != to; k = (k + 1) % length) {
        shortNode_.push_back(cycleNode_[k]);
        shortEdge_.push_back(cycleEdge_[k]);
        shortInF_.push_back(cycleInF_[k]);
    }
    shortNode_.push_back(cycleNode_[to]);
    shortEdge_.push_back(chord);
    shortInF_.push_back(static_cast<char>(first ? chordIn1 : chordIn2));
    cycleNode_.swap(shortNode_);
    cycleEdge_.swap(shortEdge_);
    cycleInF_.swap(shortInF_);
}

bool OddCycleSeparator::append(const double* x, double minViolation, std::vector<LinearCut>& out)
{
    const int length = static_cast<int>(cycleNode_.size());
    double total = 0;
    int odd = 0;
    for (int k = 0; k < length; k++) {
        total += cost(x, cycleEdge_[k], cycleInF_[k]);
        odd += cycleInF_[k];
    }
    if (1.0 - total <= minViolation)
        return false;
    LinearCut cut;
    std::vector<std::pair<int, int>> terms;
    for (int k = 0; k < length; k++)
        terms.push_back({cycleEdge_[k], cycleInF_[k] ? 1 : -1});
    std::sort(terms.begin(), terms.end());
    std::uint64_t hash = hashStart;
    for (auto [c, sign] : terms) {
        cut.column.push_back(c);
        cut.coefficient.push_back(sign);
        hash = (hash ^ static_cast<std::uint64_t>(2 * c + (sign > 0))) * hashPrime;
    }
    cut.rhs = odd - 1;
    if (!seen_.insert(hash).second)
        return false;
    out.push_back(std::move(cut));
    return true;
}

bool OddCycleSeparator::integral(const double* x, int edge)
{
    return x[edge] <= cycleTuning::forestIntegrality || x[edge] >= 1 - cycleTuning::forestIntegrality;
}

int OddCycleSeparator::crosses(const double* x, int edge)
{
    return x[edge] > cycleTuning::midpoint;
}

bool OddCycleSeparator::between(const double* x, int edge) const
{
    return !integral(x, edge) || conflict_[edge];
}
