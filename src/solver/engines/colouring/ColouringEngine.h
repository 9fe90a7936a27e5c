#ifndef MAXBIP_COLOURINGENGINE_H
#define MAXBIP_COLOURINGENGINE_H

#include "core/CutGraph.h"
#include "engines/Engine.h"
#include "engines/colouring/SpectralBound.h"
#include "parallel/SearchEnd.h"
#include "parallel/TaskTree.h"
#include "parallel/WorkerPool.h"

#include <atomic>
#include <memory>
#include <vector>

// Branch and bound over node colourings in one fixed order, for small and
// sparse graphs:
//
//  - For every suffix of the order the largest cut of the subgraph it
//    induces is solved first, from the shortest suffix up ("Russian doll"),
//    and bounds the uncoloured part of every later search.
//  - Bound of a partial colouring: its own cut, plus for each uncoloured
//    node the larger of its edge weights to the two classes, plus the
//    solved value of the uncoloured suffix. Each term is the exact largest
//    value of its own part of the cut (edges among coloured nodes, edges of
//    one uncoloured node to them, edges among uncoloured nodes), so the sum
//    bounds every completion whatever the weights' signs; only the most a
//    suffix can add, which ends its search early, counts positive weights
//    alone.
//  - On dense graphs, where that bound is weak (many uncoloured nodes), the
//    eigenvalue bound of the remaining problem is tried as well: the
//    coloured nodes contract into one node joined to each uncoloured node by
//    the difference of its edge weights to the two classes.
//  - Under parity groups, the first member of a group in the order leads
//    it; the others take their side from it when it is coloured.
//
// The suffixes are solved once, at the first query, and serve every later
// one. Each thread has its own workspace, sized once; no search node
// allocates.
class ColouringEngine : public Engine {
public:
    explicit ColouringEngine(const CutGraph& graph);

    Outcome search(const Query& query, Incumbent& best, SearchControl& control) override;
    long long visited() const override;
    long long evaluations() const override;
    const char* name() const override { return "combinatorial"; }
    // Carries the solved suffixes and the eigenvalue bound's setting.
    std::unique_ptr<Engine> twin() const override;

    // Uncoloured nodes from which on the eigenvalue bound is tried, on
    // every graph it is set up for (at least 16 nodes, dense), and never
    // given up; 0 turns it off. For tests and benchmarks: the default
    // suits the graph.
    void setSpectralFrom(int count);

private:
    // What the bound needs of one node, kept together for the cache.
    struct NodeCounts {
        int to[2];   // edge weight to coloured nodes of side 0 and side 1
        int forced;  // side a constraint imposes, -1 for none
    };
    // The state of one thread's part of a search.
    struct Worker {
        std::vector<int> side;                    // colour 0 or 1, -1 while uncoloured
        std::vector<NodeCounts> counts;           // by node
        int cut = 0;                              // edges cut among coloured nodes
        int freeGain = 0;                         // sum of gain() over uncoloured nodes
        long long visited = 0;                    // search nodes visited
        long long work = 0;                       // work since the last checkpoint, in search nodes
        std::unique_ptr<SpectralBound> spectral;  // eigenvalue bound workspace, dense graphs only
        std::vector<double> shifts;               // by depth: the bound's last point, n + 1 entries each
        std::vector<char> shiftsValid;            // by depth: shifts holds a point for it
    };

    // Sets order_ by the graph's density, then laterStart_ and laterList_.
    void chooseOrder();
    // order_ for sparse graphs: least remaining degree peeled off last.
    void peelingOrder();
    // order_ for dense graphs: most edges into the nodes ordered so far first.
    void densestFirstOrder();
    // laterStart_ and laterList_ from order_.
    void listLaterNeighbours();
    // Lays out in startSide_ the colouring a search of suffix d starts from,
    // and returns its cut.
    int startSuffix(int d);
    // How long the suffixes still to search should take, from how the last
    // ones grew, suffix d's search taking seconds (solved, or so far); NaN
    // where they tell too little.
    double foreseen(int d, double seconds) const;
    // Solves the suffixes that are not solved yet, down to order_[1..];
    // returns false when stopped first.
    bool solveSuffixes(SearchControl& control);
    // Searches the colourings of order_[first..] with order_[first] on
    // side 0, against incumbent, until it reaches stopAt. Returns false
    // when stopped from outside.
    bool explore(int first, Incumbent& incumbent, int stopAt, SearchControl& control);
    // Sets up the leaders and followers of the query's groups.
    void constrain(const Query& query);
    // Colours order_[depth..]; returns true when the search may stop.
    bool branch(Worker& w, int depth);
    // Hands to another thread the branch of w's colouring above depth with
    // order_[depth] on side.
    void share(const Worker& w, int depth, int side);
    // Runs the branch whose colours of order_[first_..] are prefix, on the
    // calling thread's worker.
    void resume(const std::vector<signed char>& prefix);
    bool bounded(const Worker& w, int depth) const
    {
        return w.cut + w.freeGain + suffixBest_[depth] > incumbent_->value();
    }
    void assign(Worker& w, int node, int side);
    void unassign(Worker& w, int node, int side);
    int gain(const Worker& w, int node) const;
    // True when the eigenvalue bound of w's partial colouring at depth
    // cannot beat the incumbent.
    bool spectralPrunes(Worker& w, int depth);
    // Writes into w's eigenvalue bound the weights of the uncoloured part
    // at depth, the coloured nodes contracted into node 0; returns the cut
    // that the contraction leaves out of the bound.
    double contractColoured(Worker& w, int depth) const;
    // Lays out in w.shifts the start point of the bound at depth, from the
    // parent's point when that is valid, and returns it.
    double* startPoint(Worker& w, int depth) const;
    // Whether the search should end: stopAt reached, or a stop from outside.
    bool ending(Worker& w);

    const CutGraph& graph_;
    int n_;                         // node count
    std::vector<int> adjacency_;    // n x n weights, made only for the eigenvalue bound
    bool unit_;                     // every weight is 1: the counts' fast path
    int heaviest_;                  // the largest absolute weight, which scales the eigenvalue bound's error
    std::vector<int> order_;        // colouring order
    std::vector<int> laterStart_;   // CSR offsets into laterList_, by node
    std::vector<int> laterList_;    // neighbours that come later in the order
    std::vector<int> laterWeight_;  // the weight of each edge in laterList_
    std::vector<int> laterGain_;    // by node: the positive weight of its edges to later nodes
    std::vector<int> suffixBest_;   // largest cut induced by order_[d..], valid from solvedFrom_
    int solvedFrom_;                // least depth whose suffix is solved (n: none)
    std::vector<double> suffixSeconds_;  // by depth d: the working seconds suffix d's search took, once solved
    Incumbent suffixColouring_;     // best cut of the suffix being solved
    std::vector<int> solvedSide_;   // best colouring of suffix solvedFrom_
    std::vector<int> startSide_;    // colouring a suffix search starts from

    bool constrained_ = false;      // some node has a leader to follow
    std::vector<int> memberStart_;  // CSR offsets: followers of a leader
    std::vector<int> memberList_;   // the followers themselves
    std::vector<int> relative_;     // a follower's side relative to its leader
    std::vector<int> leaderOf_;     // by group: the member coloured first
    std::vector<int> cursor_;       // fill position while memberList_ is built
    std::vector<int> leadersFrom_;  // by depth d: the leaders among order_[d..], the branchings left below d

    // The search under way, shared by its threads.
    int first_ = 0;                   // first depth of the search
    int stopAt_ = 0;                  // the search ends once it reaches this
    Incumbent* incumbent_ = nullptr;  // best cut of the search
    SearchControl* control_ = nullptr;
    TaskTree* tree_ = nullptr;  // shares the search out among threads
    SearchEnd end_;             // stopAt reached or stopped from outside
    int suffixUnderWay_ = 0;    // the suffix solveSuffixes is searching, 0 outside it
    double suffixStarted_ = 0;  // control_->clock() when that search began

    WorkerPool<Worker> workers_;                 // one workspace per thread
    std::atomic<int> spectralFrom_ {0};          // least uncoloured count that tries the eigenvalue bound
    bool spectralAdaptive_ = true;               // give the bound up where it rarely prunes
    std::atomic<long long> spectralTries_ {0};   // eigenvalue bounds computed, by all threads
    std::atomic<long long> spectralPrunes_ {0};  // of which pruned
    bool spectralUsed_ = false;                  // the graph is dense enough for the eigenvalue bound
};

#endif
