#include "engines/cycle/CutPool.h"

#include <algorithm>

namespace {

// One term's share of a row's hash, by the graph nodes of its pair: the
// shares add up, so that the hash does not depend on the pool's numbering.
std::uint64_t termHash(int u, int v, int coefficient)
{
    std::uint64_t h = static_cast<std::uint64_t>(static_cast<unsigned>(u)) * 0x9E3779B97F4A7C15ULL;
    h ^= static_cast<std::uint64_t>(static_cast<unsigned>(v)) + 0xC2B2AE3D27D4EB4FULL + (h << 6) + (h >> 2);
    h ^= static_cast<std::uint64_t>(static_cast<unsigned>(coefficient)) * 0x165667B19E3779F9ULL;
    return h * 0xFF51AFD7ED558CCDULL;
}

}  // namespace

void CutPool::start(const SignedGraph& problem, const Query& query, int n)
{
    problem_ = &problem;
    query_ = &query;
    n_ = n;
    representative_.assign(query.groups, -1);
    for (int v = n - 1; v >= 0; v--)
        representative_[query.group[v]] = v;
    mapped_.clear();
    isMapped_ = false;
    earlier_ = rows_.size();
}

int CutPool::pairIndex(int u, int v)
{
    const std::uint64_t key = static_cast<std::uint64_t>(u) * static_cast<std::uint64_t>(n_) + static_cast<std::uint64_t>(v);
    auto [it, added] = pairIndex_.try_emplace(key, static_cast<int>(pairs_.size()));
    if (added)
        pairs_.push_back({u, v});
    return it->second;
}

void CutPool::add(const LinearCut& row)
{
    // Each column as the pair of its nodes' representatives: the column
    // separates them exactly when it is 1, or when it is 0 where their
    // parities differ (the term then becomes minus it, plus a constant).
    LinearCut pooled;
    pooled.rhs = row.rhs;
    std::uint64_t hash = 0;
    for (std::size_t k = 0; k < row.column.size(); k++) {
        const SignedGraph::Edge& e = problem_->edges[row.column[k]];
        int u = representative_[problem_->groupOf[e.a]], v = representative_[problem_->groupOf[e.b]];
        if (u > v)
            std::swap(u, v);
        const SignedGraph::Place place = problem_->place(*query_, u, v);
        if (place.column != row.column[k])
            return;
        int coefficient = row.coefficient[k];
        if (place.flip) {
            pooled.rhs -= coefficient;
            coefficient = -coefficient;
        }
        hash += termHash(u, v, coefficient);
        pooled.column.push_back(pairIndex(u, v));
        pooled.coefficient.push_back(coefficient);
    }
    hash += termHash(pooled.rhs, -1, 0);
    if (!seen_.insert(hash).second)
        return;
    rows_.push_back(std::move(pooled));
    if (rows_.size() > static_cast<std::size_t>(capacity_))
        compact();
}

void CutPool::compact()
{
    const std::size_t dropped = rows_.size() / 2;
    rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(dropped));
    earlier_ -= std::min(earlier_, dropped);
    const std::vector<std::pair<int, int>> old = std::move(pairs_);
    pairs_.clear();
    pairIndex_.clear();
    seen_.clear();
    for (LinearCut& row : rows_) {
        std::uint64_t hash = 0;
        for (std::size_t k = 0; k < row.column.size(); k++) {
            const auto [u, v] = old[row.column[k]];
            hash += termHash(u, v, row.coefficient[k]);
            row.column[k] = pairIndex(u, v);
        }
        seen_.insert(hash + termHash(row.rhs, -1, 0));
    }
    // The rows over the current problem follow on the next broken().
    mapped_.clear();
    isMapped_ = false;
}

void CutPool::map()
{
    mapped_.clear();
    for (std::size_t r = 0; r < earlier_; r++) {
        const LinearCut& row = rows_[r];
        terms_.clear();
        for (std::size_t k = 0; k < row.column.size(); k++)
            terms_.push_back({pairs_[row.column[k]].first, pairs_[row.column[k]].second, row.coefficient[k]});
        int rhs = row.rhs;
        problem_->mapRow(*query_, terms_, rhs);
        // A pair that is no column would need one: the row is left out.
        const bool columns = std::all_of(terms_.begin(), terms_.end(),
            [&](const SignedGraph::PairTerm& t) { return problem_->find(t.a, t.b) >= 0; });
        LinearCut mapped;
        if (columns && problem_->mapCut(terms_, rhs, columns_, mapped))
            mapped_.push_back(std::move(mapped));
    }
    isMapped_ = true;
}

int CutPool::broken(const double* x, double minViolation, int limit, std::vector<LinearCut>& out)
{
    if (rows_.empty() || limit <= 0)
        return 0;
    if (!isMapped_)
        map();
    violated_.clear();
    for (std::size_t r = 0; r < mapped_.size(); r++) {
        const LinearCut& row = mapped_[r];
        double lhs = 0;
        for (std::size_t k = 0; k < row.column.size(); k++)
            lhs += row.coefficient[k] * x[row.column[k]];
        if (lhs > row.rhs + minViolation)
            violated_.push_back({row.rhs - lhs, static_cast<int>(r)});
    }
    if (violated_.empty())
        return 0;
    // The rows out holds already (the separator's of this round) are not
    // given twice.
    given_.clear();
    for (const LinearCut& row : out)
        given_.insert(rowKey(row));
    std::sort(violated_.begin(), violated_.end());
    int count = 0;
    for (std::size_t k = 0; k < violated_.size() && count < limit; k++) {
        const LinearCut& row = mapped_[violated_[k].second];
        if (given_.count(rowKey(row)) == 0) {
            out.push_back(row);
            count++;
        }
    }
    return count;
}

std::uint64_t CutPool::rowKey(const LinearCut& row)
{
    std::uint64_t key = termHash(row.rhs, -1, 0);
    for (std::size_t k = 0; k < row.column.size(); k++)
        key += termHash(row.column[k], -2, row.coefficient[k]);
    return key;
}
