#ifndef MAXBIP_KEPTSTEEPEST_H
#define MAXBIP_KEPTSTEEPEST_H

#include <ClpDualRowSteepest.hpp>

#include <vector>

// CLP's steepest-edge rule for the dual simplex's leaving row, with the
// weights carried from one solve to the next. CLP starts every solve from
// weights of 1, which a search node's re-solves (a bound changed, a few
// rows added or dropped) pay for in pivots until the weights are learnt
// again. This keeps each basic variable's weight at the last optimum and
// gives it back to the variable at the next solve's start: a row added
// with its slack basic leaves the other rows' weights as they were, and so
// does a row dropped with its slack basic, so that those weights stay exact;
// a variable new to the basis starts at 1, as in CLP.
class KeptSteepest : public ClpDualRowSteepest {
public:
    KeptSteepest() = default;
    KeptSteepest(const KeptSteepest&) = default;
    KeptSteepest& operator=(const KeptSteepest&) = default;
    ~KeptSteepest() override = default;

    ClpDualRowPivot* clone(bool copyData = true) const override;
    // CLP's choice; at the optimum (no row left) keeps the weights.
    int pivotRow() override;
    // CLP's; where it starts the weights over, those kept are put back.
    void saveWeights(ClpSimplex* model, int mode) override;
    // The rows deleted, in increasing order, from an LP of columns columns:
    // the kept weights follow the rows that stay.
    void rowsDeleted(const std::vector<int>& rows, int columns);
    // Rows appended: no weight of theirs is known.
    void rowsAdded(int count);
    // While on, every run of the dual simplex starts from the weights kept
    // at the last optimum, as a solve does: the probes of a branching each
    // start from the same basis, and each from the same weights.
    void startEachFromKept(bool on) { startEachFromKept_ = on; }

private:
    std::vector<double> kept_;       // by variable, columns then rows: its weight at the last optimum, 0 for none
    bool startEachFromKept_ = false;  // see startEachFromKept()
};

#endif
