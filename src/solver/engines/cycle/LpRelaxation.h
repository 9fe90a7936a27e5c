#ifndef MAXBIP_LPRELAXATION_H
#define MAXBIP_LPRELAXATION_H

#include "engines/cycle/LinearCut.h"
#include "engines/cycle/SignedGraph.h"

#include <limits>
#include <memory>
#include <vector>

class ClpSimplex;
class KeptSteepest;

// The cycle relaxation's linear program over one signed graph, on COIN-OR
// CLP: maximise the weights times x, x in [0, 1] by edge, under the cuts
// added so far. Every change (cuts, bounds) is re-optimised by the dual
// simplex from the last basis. One instance per thread.
class LpRelaxation {
public:
    // Cutoff: the dual simplex stopped once its value fell below the
    // cutoff that solve() was given, short of an optimum; upperBound()
    // holds, x() is no solution of the LP.
    enum class Status { Optimal, Infeasible, Cutoff, Failed };

    // weighted: the graph's weights are not all 1, which wants steepest-edge
    // pricing from the start.
    explicit LpRelaxation(bool weighted = false);
    ~LpRelaxation();

    // Starts over on graph's columns, with no cuts and every bound [0, 1].
    void load(const SignedGraph& graph);
    void add(const std::vector<LinearCut>& cuts);
    // Drops the cuts whose slack at the last solution exceeds slack.
    void dropSlack(double slack);
    // Bounds column to [lower, upper].
    void bound(int column, double lower, double upper);
    // Re-optimises; with a finite cutoff the dual simplex may stop as soon
    // as its value (the constant left out) falls below it, a node that will
    // prune needing no optimum. A cutoff that the exact bound does not
    // confirm (see upperBound()) is the caller's to lift by solving again.
    Status solve(double cutoff = -std::numeric_limits<double>::infinity());
    // The last solution, by column.
    const double* x() const;
    // An upper bound on the LP's value (the graph's constant left out) that
    // does not rely on the solver's tolerances: any nonnegative multipliers
    // of the cuts bound it, so the solver's duals, clipped at zero, do.
    double upperBound() const;
    // Column j's objective less the cuts' share, as the last upperBound()
    // left it: forcing the column to 0 lowers that bound by its positive
    // part, forcing it to 1 by its negative part.
    double reducedCost(int column) const { return reduced_[column]; }
    // The basis of the last solve, one status by column then one by row.
    std::vector<unsigned char> basis() const;
    // The LP as it stands, solver state and all: see save().
    struct State {
        ~State();
        std::unique_ptr<ClpSimplex> model;  // a copy of the solver's model
        std::vector<LinearCut> cuts;        // its rows
        std::vector<double> objective;      // by column: weight
        std::vector<double> lower, upper;   // by column: bounds
        Status status;                      // of its last solve
        bool solved;                        // solved since load()
        bool steepest;                      // steepest-edge pricing
    };
    // A copy of the LP as it stands (columns, bounds, cuts, and the solver's
    // model with its basis and solution), which restore() makes current
    // again, on this LP or another thread's: a search node keeps one for its
    // second child and hands one over with a subtree it shares, a stopped
    // root one for the next search. The next solve() goes on from the last
    // one as an LP rebuilt from the rows and the basis would, pivot for
    // pivot (reg3_300, one thread: 4588 pivots in the first solves of its
    // 11 second children, 4601 rebuilt, in 0.40 to 0.44 s either way).
    std::unique_ptr<State> save() const;
    // Makes the LP the one state was saved of, using state up.
    void restore(State& state);
    // Takes basis, one status by column then one by row of the LP as it
    // stands, as the start of the next solve(): a guess that need not be a
    // basis, which the solver completes or repairs. A mismatched basis
    // leaves the start as it was.
    void startFrom(const std::vector<unsigned char>& basis);
    // Starts the next solve() near a point of another LP: each column with
    // a value in columnX at 0 or 1 at that bound and between them basic (a
    // negative value tells of none: at 0), each row in the status that
    // basis() gave its cut there.
    void startNear(const std::vector<double>& columnX, const std::vector<unsigned char>& rowStatus);
    // Estimates of how far the LP's value falls with each of columns
    // bounded to [0, 0] (into down) and to [1, 1] (into up): the dual
    // simplex's after at most pivots pivots from the last solve's basis
    // (fewer where the solver would refactorise first), which only grows
    // as the pivots go on; infinity where the bound leaves the LP
    // infeasible. The basis is factorised once for all the columns.
    // Expects the last solve() optimal. For choosing a branching, never a
    // bound. Leaves the bounds, the basis and x() as they were, so that the
    // next solve() starts where the last one ended.
    void probe(const std::vector<int>& columns, int pivots, std::vector<double>& down, std::vector<double>& up);
    // The dual simplex's objective at the last solve, the constant left
    // out.
    double objective() const;
    // Whether the last solution is 0 or 1 at every column.
    bool integral() const;
    const std::vector<LinearCut>& cuts() const { return cuts_; }
    // How the last solve() ended.
    Status status() const { return status_; }
    // The cuts whose slack at the last solution is at most slack (every
    // cut when that solution is no optimum).
    std::vector<LinearCut> tightCuts(double slack) const;
    // The rows of those cuts, in order.
    std::vector<int> tightRows(double slack) const;

private:
    // Steepest edge for the leaving row from the next solve on, its
    // weights kept from solve to solve.
    void useSteepest();
    // The pricing that keeps its weights, or null under another rule.
    KeptSteepest* keptSteepest();

    std::unique_ptr<ClpSimplex> model_;    // the LP, rows parallel to cuts_
    std::vector<LinearCut> cuts_;          // the rows
    std::vector<double> objective_;        // by column: weight
    std::vector<double> lower_, upper_;    // by column: bounds
    mutable std::vector<double> reduced_;  // upperBound(): objective less the cuts' share
    Status status_ = Status::Failed;       // of the last solve
    bool solved_ = false;                  // solved since load()
    bool steepest_ = false;                // steepest-edge pricing since a dear re-solve
    bool weighted_;                        // steepest edge from the start
    std::vector<double> probeX_;           // probe(): each side's point, one after the other
    std::vector<double*> probeRows_;       // probe(): where each side's point starts in probeX_
    std::vector<int> probeStatus_;         // probe(): CLP's status of each side's try
    std::vector<int> probeIterations_;     // probe(): the pivots of each side's try
};

#endif
