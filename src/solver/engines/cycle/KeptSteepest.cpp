#include "engines/cycle/KeptSteepest.h"

#include <ClpSimplex.hpp>

#include <cstddef>

ClpDualRowPivot* KeptSteepest::clone(bool copyData) const
{
    return copyData ? new KeptSteepest(*this) : new KeptSteepest();
}

int KeptSteepest::pivotRow()
{
    const int row = ClpDualRowSteepest::pivotRow();
    if (row < 0 && weights_ != nullptr) {
        const int rows = model_->numberRows();
        const int* pivotVariable = model_->pivotVariable();
        kept_.assign(static_cast<std::size_t>(rows + model_->numberColumns()), 0.0);
        for (int i = 0; i < rows; i++)
            kept_[pivotVariable[i]] = weights_[i];
    }
    return row;
}

void KeptSteepest::saveWeights(ClpSimplex* model, int mode)
{
    // CLP's modes 2 and 4 restore the weights after a factorisation, and
    // start them over at 1 when there are none yet for this solve; the
    // kept ones go in instead, and at every start while startEachFromKept().
    const bool fresh = (mode == 2 || mode == 4) && (weights_ == nullptr || state_ == -1 || startEachFromKept_);
    ClpDualRowSteepest::saveWeights(model, mode);
    const int rows = model_->numberRows();
    if (!fresh || kept_.size() != static_cast<std::size_t>(rows + model_->numberColumns()))
        return;
    const int* pivotVariable = model_->pivotVariable();
    double* saved = savedWeights_->denseVector();
    for (int i = 0; i < rows; i++) {
        const double w = kept_[pivotVariable[i]];
        if (w > 0) {
            weights_[i] = w;
            saved[i] = w;
        }
    }
}

void KeptSteepest::rowsDeleted(const std::vector<int>& rows, int columns)
{
    if (kept_.empty())
        return;
    std::size_t to = static_cast<std::size_t>(columns), next = 0;
    for (std::size_t from = static_cast<std::size_t>(columns); from < kept_.size(); from++) {
        if (next < rows.size() && from == static_cast<std::size_t>(columns + rows[next])) {
            next++;
            continue;
        }
        kept_[to++] = kept_[from];
    }
    kept_.resize(to);
}

void KeptSteepest::rowsAdded(int count)
{
    if (!kept_.empty())
        kept_.resize(kept_.size() + static_cast<std::size_t>(count), 0.0);
}
