#include "engines/semidefinite/DualFixing.h"

#include "core/Exactness.h"
#include "numeric/LinearAlgebra.h"

#include <algorithm>
#include <cmath>

namespace {

// Sizes the LAPACK workspaces of dsyevr for an n x n problem.
void sizeWorkspace(int n, std::vector<double>& work, std::vector<int>& iwork, std::vector<int>& support)
{
    int found = 0, info = 0, lwork = -1, liwork = -1, iquery = 0;
    double vl = 0, vu = 0, abstol = 0, query = 0, a = 0, w = 0, z = 0;
    dsyevr_("V", "A", "U", &n, &a, &n, &vl, &vu, &n, &n, &abstol, &found, &w, &z, &n, nullptr, &query, &lwork, &iquery,
        &liwork, &info, 1, 1, 1);
    work.resize(std::max<std::size_t>(static_cast<std::size_t>(query), 26 * static_cast<std::size_t>(n)));
    iwork.resize(std::max<std::size_t>(static_cast<std::size_t>(iquery), 10 * static_cast<std::size_t>(n)));
    support.resize(2 * static_cast<std::size_t>(n));
}

}  // namespace

void DualFixing::keep(int n, const std::vector<int>& original, const std::vector<int>& weights, int constant,
    const NodeBound::State& state)
{
    useOneLinearAlgebraThread();
    n_ = 0;
    const int r = static_cast<int>(original.size());
    if (r <= 0 || static_cast<int>(state.y.size()) < r)
        return;
    sizeWorkspace(r, work_, iwork_, support_);
    // M = L/4 - Diag(y) + sum z_t T_t, and the constant the multipliers add.
    std::vector<double> matrix(static_cast<std::size_t>(r) * r);
    double sum = constant;
    for (int i = 0; i < r; i++) {
        double degree = 0;
        for (int j = 0; j < r; j++) {
            const double w = weights[static_cast<std::size_t>(i) * r + j];
            matrix[static_cast<std::size_t>(i) * r + j] = -0.25 * w;
            degree += w;
        }
        matrix[static_cast<std::size_t>(i) * r + i] = 0.25 * degree - state.y[i];
        sum += state.y[i];
    }
    for (std::size_t t = 0; t < state.cuts.size(); t++) {
        sum -= state.z[t] * state.cuts[t].rhs();
        state.cuts[t].addTo(matrix.data(), r, state.z[t]);
    }
    const std::vector<double> m = matrix;
    // The largest eigenvalue alone.
    int found = 0, info = 0, lwork = static_cast<int>(work_.size()), liwork = static_cast<int>(iwork_.size());
    double vl = 0, vu = 0, abstol = 0, lambda = 0;
    std::vector<double> column(r);
    dsyevr_("N", "I", "U", &r, matrix.data(), &r, &vl, &vu, &r, &r, &abstol, &found, &lambda, column.data(), &r,
        support_.data(), work_.data(), &lwork, iwork_.data(), &liwork, &info, 1, 1, 1);
    if (info != 0 || found != 1)
        return;
    // S = lambda I - M on the reduced nodes, 0 on the eliminated ones.
    slack_.assign(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < r; i++)
        for (int j = 0; j < r; j++)
            slack_[static_cast<std::size_t>(original[i]) * n + original[j]] =
                (i == j ? lambda : 0.0) - m[static_cast<std::size_t>(i) * r + j];
    bound_ = sum + r * lambda;
    n_ = n;
}

std::vector<signed char> DualFixing::fixedEdges(const CutGraph& graph, const Query& query, int best, int from)
{
    std::vector<signed char> fixed;
    if (!kept() || graph.n != n_)
        return fixed;
    useOneLinearAlgebraThread();
    const int n = n_, g = query.groups;
    fixed.assign(graph.edges.size(), -1);
    // S' = P^T S P: first S P (n x g), then the groups' rows summed.
    std::vector<double> right(static_cast<std::size_t>(n) * g, 0.0);
    for (int u = 0; u < n; u++) {
        const double* row = &slack_[static_cast<std::size_t>(u) * n];
        double* out = &right[static_cast<std::size_t>(u) * g];
        for (int v = 0; v < n; v++)
            out[query.group[v]] += query.parity[v] ? -row[v] : row[v];
    }
    std::vector<double> reduced(static_cast<std::size_t>(g) * g, 0.0);
    for (int u = 0; u < n; u++) {
        const double* in = &right[static_cast<std::size_t>(u) * g];
        double* out = &reduced[static_cast<std::size_t>(query.group[u]) * g];
        const double s = query.parity[u] ? -1.0 : 1.0;
        for (int h = 0; h < g; h++)
            out[h] += s * in[h];
    }
    sizeWorkspace(g, work_, iwork_, support_);
    values_.resize(g);
    reduced_.resize(static_cast<std::size_t>(g) * g);
    int found = 0, info = 0, lwork = static_cast<int>(work_.size()), liwork = static_cast<int>(iwork_.size());
    double vl = 0, vu = 0, abstol = 0;
    int one = 1;
    dsyevr_("V", "A", "U", &g, reduced.data(), &g, &vl, &vu, &one, &g, &abstol, &found, values_.data(), reduced_.data(),
        &g, support_.data(), work_.data(), &lwork, iwork_.data(), &liwork, &info, 1, 1, 1);
    if (info != 0 || found != g)
        return fixed;
    std::vector<double> share(g), suffix(g + 1);
    const double root = std::sqrt(static_cast<double>(g));
    // S' - s I is positive semidefinite for s up to S''s least eigenvalue,
    // and x'^T s I x' = s g: that much holds for every cut meeting the
    // groups, and the rest of S' still bounds by direction.
    const double shifts[] = {0.0, std::max(0.0, values_[0])};
    // By shift: the first eigenvalue above it, and 1 / (value - shift) for
    // those; and each group's entries in every eigenvector side by side.
    // Every edge reads them, twice.
    int firsts[2];
    inverse_.resize(2 * static_cast<std::size_t>(g));
    for (int h = 0; h < 2; h++) {
        int first = 0;
        while (first < g && values_[first] - shifts[h] <= 0)
            first++;
        firsts[h] = first;
        for (int i = first; i < g; i++)
            inverse_[static_cast<std::size_t>(h) * g + i] = 1 / (values_[i] - shifts[h]);
    }
    byGroup_.resize(static_cast<std::size_t>(g) * g);
    for (int i = 0; i < g; i++)
        for (int a = 0; a < g; a++)
            byGroup_[static_cast<std::size_t>(a) * g + i] = reduced_[static_cast<std::size_t>(i) * g + a];
    // The largest s g + c^2 / (d_K^T (S' - s I)_K^+ d_K) over the levels
    // and shifts, for d = e_a + t e_b.
    auto penalty = [&](int a, int b, double t) {
        const double* qa = &byGroup_[static_cast<std::size_t>(a) * g];
        const double* qb = &byGroup_[static_cast<std::size_t>(b) * g];
        for (int i = 0; i < g; i++) {
            const double c = qa[i] + t * qb[i];
            share[i] = c * c;
        }
        double most = 0;
        for (int h = 0; h < 2; h++) {
            const double shift = shifts[h];
            const int first = firsts[h];
            const double* inverse = &inverse_[static_cast<std::size_t>(h) * g];
            suffix[g] = 0;
            for (int i = g - 1; i >= first; i--)
                suffix[i] = suffix[i + 1] + share[i] * inverse[i];
            double outside = 0;
            for (int i = 0; i < first; i++)
                outside += share[i];
            most = std::max(most, shift * g);
            // c only falls as k grows: the levels end where it reaches 0.
            for (int k = first; k < g; k++) {
                const double c = 2 - std::sqrt(outside) * root;
                if (c <= 0)
                    break;
                if (suffix[k] > 0)
                    most = std::max(most, shift * g + c * c / suffix[k]);
                outside += share[k];
            }
        }
        return most;
    };
    for (std::size_t f = static_cast<std::size_t>(std::max(from, 0)); f < graph.edges.size(); f++) {
        const int u = graph.edges[f].u, v = graph.edges[f].v;
        const int a = query.group[u], b = query.group[v];
        if (u == v || a == b)
            continue;
        // Cut exactly when x'_a x'_b is minus the product of the parities' signs.
        const double like = (query.parity[u] ^ query.parity[v]) ? -1.0 : 1.0;
        const bool neverCut = exactness::prunes(bound_ - penalty(a, b, -like), best - 1);
        const bool alwaysCut = exactness::prunes(bound_ - penalty(a, b, like), best - 1);
        // Both would leave no cut of value best at all: say nothing.
        if (neverCut != alwaysCut)
            fixed[f] = alwaysCut ? 1 : 0;
    }
    return fixed;
}
