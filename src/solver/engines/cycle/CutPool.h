#ifndef MAXBIP_CUTPOOL_H
#define MAXBIP_CUTPOOL_H

#include "core/Query.h"
#include "engines/cycle/CycleTuning.h"
#include "engines/cycle/LinearCut.h"
#include "engines/cycle/SignedGraph.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Odd-cycle rows kept from one search to the next. An odd-cycle row over
// pairs of nodes holds at every colouring of those nodes, so once written
// over pairs of graph nodes (each problem node stands for one graph node of
// its group, a pair's parity folded into its term) it holds for every cut
// of the graph, and mapped onto any later query's problem (SignedGraph::
// mapRow) for every colouring of that. The flag phase's searches ask
// nearly the same question one after another, and each root's rounds find
// again, a few rows a round, the cycles that the roots before it found: the
// pool hands them back at once. One instance per engine, used by one
// thread at a time (the searches' roots).
class CutPool {
public:
    // Keeps at most capacity rows: past it the oldest half goes.
    explicit CutPool(int capacity = cycleTuning::poolRows) : capacity_(capacity) {}

    // Takes up the current search's problem, of query over the graph's n
    // nodes, which must outlive the search: rows added from here on are
    // over its columns, and the rows kept so far are mapped onto it when
    // broken() first asks for them. The search gets back only what the
    // searches before it found, so that it runs as it would without the
    // pool until it meets their cycles.
    void start(const SignedGraph& problem, const Query& query, int n);
    // Keeps row, an odd-cycle inequality over the current problem's
    // columns, unless a term's column joins no pair of graph nodes that the
    // problem places on it, or the pool holds it already.
    void add(const LinearCut& row);
    // Appends to out at most limit of the rows kept before start(), mapped
    // onto the current problem (those whose every pair is one of its
    // columns), that x breaks by more than minViolation and that out does
    // not hold already, the most broken first; returns how many it
    // appended.
    int broken(const double* x, double minViolation, int limit, std::vector<LinearCut>& out);
    // The rows kept.
    std::size_t size() const { return rows_.size(); }

private:
    // A hash of a row over the current problem's columns, whatever the
    // order of its terms.
    static std::uint64_t rowKey(const LinearCut& row);
    // Maps every kept row onto the current problem into mapped_.
    void map();
    // The index of the pair (u, v), u < v, in pairs_, added when new.
    int pairIndex(int u, int v);
    // Drops the oldest half of the rows once the pool is full, and the
    // pairs that only they used.
    void compact();

    int capacity_;                                      // the most rows kept
    const SignedGraph* problem_ = nullptr;              // the current search's problem
    const Query* query_ = nullptr;                      // its query
    int n_ = 0;                                         // graph nodes
    std::vector<int> representative_;                   // by group of the query: one graph node of it
    std::vector<std::pair<int, int>> pairs_;            // by pool column: the graph nodes it separates
    std::unordered_map<std::uint64_t, int> pairIndex_;  // by u * n + v: the pool column of (u, v)
    std::vector<LinearCut> rows_;                       // over pool columns, oldest first
    std::unordered_set<std::uint64_t> seen_;            // the rows kept, by hash
    std::vector<LinearCut> mapped_;                     // rows_ onto the current problem, once map() ran
    bool isMapped_ = false;                             // map() ran for the current problem
    std::size_t earlier_ = 0;                           // the oldest rows of rows_, kept before start()
    std::vector<std::pair<double, int>> violated_;      // workspace of broken(): (minus violation, mapped row)
    std::unordered_set<std::uint64_t> given_;           // workspace of broken(): the rows out held, by rowKey()
    std::vector<SignedGraph::PairTerm> terms_;          // workspace of map()
    std::vector<std::pair<int, int>> columns_;          // workspace of map() and add()
};

#endif
