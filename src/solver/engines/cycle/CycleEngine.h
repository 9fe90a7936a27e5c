#ifndef MAXBIP_CYCLEENGINE_H
#define MAXBIP_CYCLEENGINE_H

#include "core/CutGraph.h"
#include "engines/Engine.h"
#include "engines/cycle/CutPool.h"
#include "engines/cycle/CutRounding.h"
#include "engines/cycle/LinearCut.h"
#include "engines/cycle/LpRelaxation.h"
#include "engines/cycle/OddCycleSeparator.h"
#include "engines/cycle/SignedGraph.h"
#include "parallel/SearchEnd.h"
#include "parallel/TaskTree.h"
#include "parallel/WorkerPool.h"

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

// Branch and cut for the largest cut of a sparse graph, bounded by the
// cycle relaxation: one LP variable per edge in [0, 1], 1 for a cut edge,
// under the odd-cycle inequalities, which the LP's points are searched for
// violations of round after round.
//
// A query's groups contract into a signed graph (SignedGraph). Each search
// node separates and re-solves until no violated cycle is left or the
// bound stalls, rounds every LP point into a cut (improved by local search,
// and at a root that has to branch by a tabu search), then branches on a
// fractional edge variable, the one whose distance from the nearer integer
// times its ends' degrees is largest (near the top of a search under ties,
// among the few largest the one whose children's LP bounds, estimated by a
// few dual pivots, fall the most): fixing it to 0 or 1 is a parity
// constraint between its ends. Before it branches, a node also fixes each
// column whose reduced cost shows that its other value cannot beat the
// incumbent, for its whole subtree. Children inherit their parent's LP as
// it stood (rows, bounds, basis): the second child the parent's LP as it
// was, not where the first child's subtree left it. The first search
// with every node free keeps its root cuts, and the later searches (the
// flag phase's, which only add parity constraints) start from them, mapped
// onto their own groups. Those searches, once the size is known, seek
// largest cuts of the graph alone, and below their roots also separate
// the rows that only such cuts keep (LocalRows: no node gains by changing
// side).
//
// Memory grows with the edges and the cuts, never with n squared. Each
// thread has its own LP, separator and rounding.
class CycleEngine : public Engine {
public:
    explicit CycleEngine(const CutGraph& graph);
    ~CycleEngine() override;

    Outcome search(const Query& query, Incumbent& best, SearchControl& control) override;
    long long visited() const override;
    long long evaluations() const override;
    const char* name() const override { return "cycle"; }
    // Whether its searches' problems take the degree-3 rule
    // (cycleTuning::cubicColumns).
    bool cubic() const { return cubic_; }
    double rootBound() const override { return rootBound_; }
    // Carries the first free root's rows, point and reduced costs.
    std::unique_ptr<Engine> twin() const override;
    // The root bound of the last search, noBound when it made none.
    double lastRootBound() const { return lastRootBound_; }
    // What the first every-node-free root's LP shows of every cut of value
    // best or more: by graph edge, 1 when each such cut cuts it, 0 when
    // none does, -1 when the LP cannot tell (reduced-cost fixing: forcing
    // the edge the other way takes the bound below best) or the edge has no
    // column of its own (an end reduced away). Empty when no such root was
    // bounded. Once the maximum is known (knowMaximum()) and best is at
    // least it, also the edges at nodes that the reduction took away whose
    // best sides the relations so shown decide (Reduction::implied()).
    std::vector<signed char> fixedEdges(int best) const;
    // The same from the last search's root LP, under that search's groups:
    // by graph edge, what every cut of value best or more meeting them
    // gives it (1 cut, 0 not), -1 when the LP cannot tell, an edge inside
    // a group included. Where the search's problem merged nodes, its LP
    // tells only for best at least the maximum given knowMaximum(), and
    // only of edges between groups that no merge took. Empty when that
    // search bounded no root.
    std::vector<signed char> lastFixedEdges(int best) const;
    // Tells the engine the graph's largest cut value, proved. A search
    // that then seeks only cuts of that value (its incumbent one short of
    // it or more) seeks maxima of the whole graph, none of which gains by
    // moving one node of its problem to the other side: below its root it
    // separates those rows too (LocalRows.h).
    void knowMaximum(int value) { maximum_ = value; }
    // Tells the engine whether its flag roots that find the cut sought go
    // on with rounds that fix more edges (sharpenFound()): worth it where
    // the flag phase reads the fixings and decides on one thread. Where
    // twins search the later decisions ahead of their turn, the rounds on
    // the calling thread hold up the answer those searches wait for, and
    // the decisions they would spare run beside it anyway (reg3_300, three
    // threads: its flags 1.1 s to 1.5 s with them); the twins go on.
    void sharpenRoots(bool on) { sharpens_ = on; }

private:
    struct Worker;
    // A fractional column that strongColumn() may branch on.
    struct Candidate {
        double score;  // its branchScore
        int column;    // the column
        double x;      // its value at the LP point
    };
    // A search node handed to another thread: its fixings and its
    // parent's LP.
    struct Subproblem {
        std::vector<std::pair<int, int>> fixed;   // (column, value) pairs, the node's own branching last
        std::unique_ptr<LpRelaxation::State> lp;  // the parent's LP as it branched
        double parentBound;                       // the parent's bound, its constant included
        int level;                                // branchings above it
    };

    // A root that a search stopped from outside left behind, which the
    // next search, when it asks the same question of the same incumbent,
    // takes up where it stood: a flag decision that moves from the calling
    // thread to every thread, the race's search after the opening's look.
    struct HeldRoot {
        std::vector<int> group, parity;           // the query's
        int groups, stopAt;                       // the query's
        int incumbent;                            // the incumbent's value then: the fixings hold from it up
        std::unique_ptr<LpRelaxation::State> lp;  // the root's LP, as it was being bounded or as it branched
        bool bounded;                             // its bounding was over: it branches at once
        double value;                             // for bounded: its bound
        int column;                               // for bounded: the column it branches on
        double columnX;                           // for bounded: that column's value
        std::vector<std::pair<int, int>> fixed;   // for bounded: its reduced-cost fixings
        double upper;                             // for bounded: its last LP's bound
        double rootBound, lastUpper;              // for bounded: lastRootBound_, lastUpper_
        std::vector<double> lastReduced;          // for bounded: lastReduced_
        std::vector<double> lastColumnReduced;    // for bounded: lastColumnReduced_
    };

    enum class Bounded { Stop, Pruned, Branch };
    // w's last LP bound in the graph's units, the problem's constant
    // included.
    double upperOf(const Worker& w) const;
    // Where every cut of value at least the maximum has the relations that
    // columns (by column, as fixings() gives them) shows between the
    // groups of pairs (by column), sets in fixed (by graph edge, under group
    // and parity by node) each edge still -1 whose ends' groups reduction
    // relates so (Reduction::implied()), merged groups aside.
    void implyEliminated(std::vector<signed char>& fixed, const Reduction& reduction,
        const std::vector<signed char>& columns, const std::vector<std::pair<int, int>>& pairs,
        const std::vector<int>& group, const std::vector<int>& parity) const;
    // Separates and re-solves w's LP until no violated cycle is left or the
    // bound stalls, rounding each point into a cut. Leaves the bound in
    // value and, for Branch, the variable to branch on and its x.
    Bounded bound(Worker& w, int depth, double& value, int& column, double& columnX);
    // At a root, w's LP as bound() left it when it stopped. A flag-phase
    // root whose rounding found the cut sought, bounded within
    // sharpenWithin of it, goes on with rounds of cycles (CycleTuning.h),
    // each LP shown by showRoot(), while they show more edges. Any other
    // root, and every root after sharpenRoots(false), is left as it is.
    void sharpenFound(Worker& w);
    // At a flag-phase root, after each solve of w's LP: keepLastRoot(),
    // and what that LP shows of every cut of value stopAt or more added to
    // shown_. Returns how many edges it showed that shown_ had not.
    int showRoot(const Worker& w);
    // Bounds w's LP as it stands and branches below it; returns true when
    // the search may stop.
    bool branch(Worker& w, int depth);
    // Searches both children of a node bounded at value that branches on
    // column (of value columnX in its LP), w as branch() leaves it after
    // fixByReducedCost(), with fixedBefore of w.fixed the node's own; true
    // when the search may stop.
    bool children(Worker& w, int depth, double value, int column, double columnX, std::size_t fixedBefore);
    // At the root of a search with every node free, before it branches on
    // column (of value columnX): the other child's LP point, rounded and
    // explored for moves moves, offered. Leaves w's LP as it was; true when
    // the search may stop.
    bool lookAcross(Worker& w, int column, double columnX, long long moves);
    // The root's report to the control and the status line, once it is
    // bounded.
    void reportRoot(double value);
    // Keeps held, its LP and (bounded) its branching filled in, as held_
    // for the next search, with the current query, the incumbent's value
    // and the root's bound and reduced costs.
    void holdRoot(std::unique_ptr<HeldRoot> held);
    // held_, taken out, when it is of query and the incumbent has not fallen
    // below its value then; else null. Leaves held_ empty.
    std::unique_ptr<HeldRoot> takeHeld(const Query& query);
    // Fixes, in w's LP and w.fixed, each free column other than column
    // whose other value would take w's last LP bound (w.upper, with the
    // LP's reduced costs) low enough to prune.
    void fixByReducedCost(Worker& w, int column);
    // The column to branch on among the strongCandidates best-scored
    // fractional ones at w's last LP point, optimal: the one whose
    // children's LP values, each estimated by a few dual pivots
    // (LpRelaxation::probe), fall the most, as the product of the two
    // falls. Takes column and columnX as bound() gave them and returns the
    // choice, its value in columnX. Leaves w's LP as it was.
    int strongColumn(Worker& w, int column, double& columnX);
    void resume(Subproblem& task);
    // Offers w's rounding, of the given value; true when the search may stop.
    bool offer(Worker& w, int value);
    // Moves a colouring toward the flag line the flag phase seeks: for each
    // edge between groups in number order that it leaves uncut, the group
    // of one end changes side where that loses nothing and uncuts no
    // earlier edge. Each edge the largest cut in hand keeps spares the flag
    // phase a search. Returns what the cut gained.
    int towardFlagLine(std::vector<int>& side) const;
    // The root cuts of the every-node-free search, onto the current
    // problem, which gains a column of weight 0 for each pair of its nodes
    // that they need and that has none; from receives the index in
    // rootCuts_ of each.
    void inheritedCuts(std::vector<LinearCut>& out, std::vector<int>& from);
    // Starts root's LP, loaded with the inherited cuts (from as
    // inheritedCuts() gave it), near the first free root's last point.
    void startNearRoot(Worker& root, const std::vector<int>& from);
    // Keeps the root's rows, over pairs of graph nodes, for the searches to
    // come, and its bound and reduced costs for fixedEdges().
    void keepRoot(const Worker& w);
    // Keeps the bound and reduced costs of w's last LP, a root's, in graph
    // edges for lastFixedEdges(): 0 for an edge whose end's group merged
    // into another.
    void keepLastRoot(const Worker& w);
    // Whether the last search's reduced costs, as keepLastRoot() keeps
    // them, tell of every cut of value best or more: with no merges, or for
    // largest cuts only.
    bool mergesKeep(int best) const;
    bool ending();
    // Whether every colouring the current search seeks is a largest cut of
    // the graph: the maximum is known and the incumbent is at most one
    // short of it.
    bool seeksMaxima() const;
    // Whether a computed bound of a search node shows that no colouring of
    // the problem under its fixings beats the incumbent: no value above the
    // incumbent up to the bound is left, counting only values of the
    // problem's parity where it has one.
    bool prunes(double bound) const;
    // The least value that would beat the incumbent and that a colouring
    // of the problem can have.
    long long beat() const;
    // A computed bound, its constant included, below this prunes (see
    // prunes()), the allowance for its error made.
    double pruneBelow() const;
    // The most a colouring of the problem can be worth under a computed
    // bound: the bound itself, or with a parity the largest value of it
    // that the bound leaves possible. What the root reports.
    double reachable(double bound) const;

    const CutGraph& graph_;
    SignedGraph problem_;  // the current query's, shared read only
    const Query* query_ = nullptr;
    Incumbent* incumbent_ = nullptr;
    SearchControl* control_ = nullptr;
    TaskTree* tree_ = nullptr;
    SearchEnd end_;               // stopAt reached or stopped from outside
    bool everyNodeFree_ = false;  // the current query ties no nodes
    int valueParity_ = -1;        // the parity of every colouring's value in problem_, -1 for none
    int maximum_ = noMaximum;     // the graph's largest cut value, noMaximum until knowMaximum()
    bool cubic_ = false;          // every search's problem takes the degree-3 rule (cycleTuning::cubicColumns)
    static constexpr int noMaximum = -1;

    std::vector<LinearCut> rootCuts_;             // over rootPairs_: the first free search's root rows
    std::vector<unsigned char> rootRowStatus_;    // by row of rootCuts_: its basis status at that root's last solve
    std::vector<double> rootX_;                   // by graph edge: whether that root's last point cuts it, -1 for none
    std::vector<double> rootColumnX_;             // by column of that root: its last point
    std::vector<std::pair<int, int>> rootPairs_;  // by column of that root: the graph nodes it separates
    double rootBound_;                            // see rootBound()
    double rootUpper_ = 0;                        // the first free root's last LP bound, its constant included
    std::vector<double> rootReduced_;  // by graph edge: its column's reduced cost there, for x of the edge (0 for none)
    std::vector<double> rootColumnReduced_;  // by column of that root: its reduced cost
    Reduction rootReduction_;                // that root's reduction, for the nodes it took away
    double lastRootBound_;             // see lastRootBound()
    double lastUpper_ = noBound;       // the last search's root: its last LP bound, its constant included
    std::vector<double> lastReduced_;  // by graph edge: the reduced cost of its x there (0 inside a group or at a merged one)
    std::vector<double> lastColumnReduced_;  // by column of the last search's root: its reduced cost
    std::vector<int> lastGroup_, lastParity_;  // by node: the last query's group and parity
    std::vector<signed char> shown_;   // by graph edge: what the last search's root LPs showed (showRoot()), or empty
    int shownFor_ = 0;                 // the cut value shown_ holds from
    bool sharpens_ = true;               // its flag roots go on past the cut sought (sharpenFound())
    std::vector<signed char> tiedEdge_;  // by graph edge: 1 or 0 when one of the last query's groups holds both ends, else -1

    CutPool pool_;                       // the odd cycles that the roots of searches under ties found
    std::vector<LinearCut> memberRows_;  // the current query's memberRows() once the maximum is known, else empty
    std::vector<int> memberStart_;    // CSR offsets into member_ by group of the current query
    std::vector<int> member_;         // the nodes of each group
    std::vector<int> incidentStart_;  // CSR offsets into incident_ by node, n + 1 entries
    std::vector<int> incident_;       // the graph edges at each node, self-loops left out
    WorkerPool<Worker> workers_;      // one workspace per thread
    std::unique_ptr<HeldRoot> held_;  // the root the last search left when stopped from outside, or null
};

#endif
