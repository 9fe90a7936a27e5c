#include "engines/cycle/LocalRows.h"

#include <algorithm>
#include <utility>

namespace {

// The least integer of at least weight / 2.
long long halfUp(long long weight)
{
    return weight >= 0 ? (weight + 1) / 2 : -((-weight) / 2);
}

}  // namespace

int localRows(const SignedGraph& problem, const double* x, double minViolation, std::vector<LinearCut>& out)
{
    int found = 0;
    for (int a = 0; a < problem.nodes; a++) {
        // Moving a changes the value by the weights of its cut edges less
        // those of its uncut ones.
        long long weight = 0;
        double cut = 0;
        for (int i = problem.start[a]; i < problem.start[a + 1]; i++) {
            const int j = problem.edgeAt[i];
            weight += problem.edges[j].weight;
            cut += problem.edges[j].weight * x[j];
        }
        const long long least = halfUp(weight);
        if (cut > least - minViolation)
            continue;
        LinearCut row;
        for (int i = problem.start[a]; i < problem.start[a + 1]; i++) {
            const int j = problem.edgeAt[i];
            if (problem.edges[j].weight == 0)
                continue;
            row.column.push_back(j);
            row.coefficient.push_back(-problem.edges[j].weight);
        }
        row.rhs = static_cast<int>(-least);
        out.push_back(std::move(row));
        found++;
    }
    return found;
}

void memberRows(const CutGraph& graph, const Query& query, const SignedGraph& problem, std::vector<LinearCut>& out)
{
    out.clear();
    std::vector<int> members(query.groups, 0);
    for (int v = 0; v < graph.n; v++)
        members[query.group[v]]++;
    const std::vector<int>& nodeOf = problem.reduction.nodeOf();
    std::vector<SignedGraph::PairTerm> terms;
    std::vector<std::pair<int, int>> columns;
    for (int v = 0; v < graph.n; v++) {
        if (members[query.group[v]] < 2 || nodeOf[query.group[v]] < 0)
            continue;
        terms.clear();
        long long weight = 0;
        bool mapped = true;
        for (int i = graph.adjacentStart[v]; i < graph.adjacentStart[v + 1]; i++) {
            const int u = graph.adjacent[i];
            mapped = mapped && nodeOf[query.group[u]] >= 0;
            weight += graph.adjacentWeight[i];
            terms.push_back({v, u, -graph.adjacentWeight[i]});
        }
        if (!mapped)
            continue;
        int rhs = static_cast<int>(-halfUp(weight));
        problem.mapRow(query, terms, rhs);
        for (const SignedGraph::PairTerm& t : terms)
            mapped = mapped && problem.find(t.a, t.b) >= 0;
        if (!mapped)
            continue;
        // A row of no column holds at every colouring or at none; none
        // means no largest cut meets the query, which the search shows
        // anyway.
        LinearCut row;
        if (problem.mapCut(terms, rhs, columns, row))
            out.push_back(std::move(row));
    }
}

int brokenRows(const std::vector<LinearCut>& rows, const double* x, double minViolation, std::vector<LinearCut>& out)
{
    int found = 0;
    for (const LinearCut& row : rows) {
        double lhs = 0;
        for (std::size_t k = 0; k < row.column.size(); k++)
            lhs += row.coefficient[k] * x[row.column[k]];
        if (lhs > row.rhs + minViolation) {
            out.push_back(row);
            found++;
        }
    }
    return found;
}
