#include "engines/cycle/LpRelaxation.h"

#include "engines/cycle/CycleTuning.h"
#include "engines/cycle/KeptSteepest.h"
#include "numeric/LinearAlgebra.h"

#include <ClpDualRowDantzig.hpp>
#include <ClpDualRowSteepest.hpp>
#include <ClpSimplex.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// CLP's secondary status of a dual simplex stopped at its objective limit.
const int dualLimitReached = 1;

}  // namespace

LpRelaxation::LpRelaxation(bool weighted) : model_(std::make_unique<ClpSimplex>()), weighted_(weighted)
{
    model_->setLogLevel(cycleTuning::clpLogLevel);
}

LpRelaxation::~LpRelaxation() = default;

void LpRelaxation::load(const SignedGraph& graph)
{
    const int m = static_cast<int>(graph.edges.size());
    objective_.resize(m);
    for (int e = 0; e < m; e++)
        objective_[e] = graph.edges[e].weight;
    lower_.assign(m, 0.0);
    upper_.assign(m, 1.0);
    cuts_.clear();
    // No rows yet: each column is empty.
    std::vector<CoinBigIndex> start(m + 1, 0);
    model_ = std::make_unique<ClpSimplex>();
    model_->setLogLevel(cycleTuning::clpLogLevel);
    model_->loadProblem(
        m, 0, start.data(), nullptr, nullptr, lower_.data(), upper_.data(), objective_.data(), nullptr, nullptr);
    model_->setOptimizationDirection(cycleTuning::clpMaximise);
    // The rows are 0/+-1 and short; scaling only costs time.
    model_->scaling(cycleTuning::clpScalingOff);
    // Dantzig's rule for the leaving row: the flag phase's many LPs of the
    // whole graph, solved from the slack basis, are mostly degenerate
    // pivots, which steepest edge makes dear (31 x 31 torus: 5.3 s with it,
    // 2.1 s without). solve() changes to steepest edge once a re-solve
    // needs many pivots.
    // Weights of both signs make the LP degenerate the other way: full
    // steepest edge from the first solve takes the 30 x 30 spin glass's size
    // from 44 s to 1.3 s (the partial rule, 14 s).
    solved_ = false;
    steepest_ = weighted_;
    if (weighted_) {
        ClpDualRowSteepest steepest(1);
        model_->setDualRowPivotAlgorithm(steepest);
    } else {
        ClpDualRowDantzig dantzig;
        model_->setDualRowPivotAlgorithm(dantzig);
    }
    status_ = Status::Failed;
}

void LpRelaxation::add(const std::vector<LinearCut>& cuts)
{
    if (cuts.empty())
        return;
    std::vector<double> rowLower(cuts.size(), -COIN_DBL_MAX), rowUpper(cuts.size());
    std::vector<CoinBigIndex> start(cuts.size() + 1, 0);
    std::vector<int> column;
    std::vector<double> element;
    for (std::size_t r = 0; r < cuts.size(); r++) {
        rowUpper[r] = cuts[r].rhs;
        for (std::size_t k = 0; k < cuts[r].column.size(); k++) {
            column.push_back(cuts[r].column[k]);
            element.push_back(cuts[r].coefficient[k]);
        }
        start[r + 1] = static_cast<CoinBigIndex>(column.size());
        cuts_.push_back(cuts[r]);
    }
    model_->addRows(
        static_cast<int>(cuts.size()), rowLower.data(), rowUpper.data(), start.data(), column.data(), element.data());
    if (KeptSteepest* kept = keptSteepest())
        kept->rowsAdded(static_cast<int>(cuts.size()));
}

void LpRelaxation::dropSlack(double slack)
{
    if (status_ != Status::Optimal)
        return;
    const double* activity = model_->primalRowSolution();
    std::vector<int> drop;
    std::size_t kept = 0;
    for (std::size_t r = 0; r < cuts_.size(); r++) {
        if (cuts_[r].rhs - activity[r] > slack) {
            drop.push_back(static_cast<int>(r));
        } else {
            if (kept != r)
                cuts_[kept] = std::move(cuts_[r]);
            kept++;
        }
    }
    if (drop.empty())
        return;
    cuts_.resize(kept);
    model_->deleteRows(static_cast<int>(drop.size()), drop.data());
    if (KeptSteepest* kept = keptSteepest())
        kept->rowsDeleted(drop, model_->numberColumns());
}

std::vector<LinearCut> LpRelaxation::tightCuts(double slack) const
{
    std::vector<LinearCut> tight;
    for (int r : tightRows(slack))
        tight.push_back(cuts_[r]);
    return tight;
}

std::vector<int> LpRelaxation::tightRows(double slack) const
{
    std::vector<int> rows;
    const double* activity = status_ == Status::Optimal ? model_->primalRowSolution() : nullptr;
    for (std::size_t r = 0; r < cuts_.size(); r++)
        if (activity == nullptr || cuts_[r].rhs - activity[r] <= slack)
            rows.push_back(static_cast<int>(r));
    return rows;
}

void LpRelaxation::bound(int column, double lower, double upper)
{
    lower_[column] = lower;
    upper_[column] = upper;
    model_->setColumnBounds(column, lower, upper);
}

LpRelaxation::Status LpRelaxation::solve(double cutoff)
{
    // CLP's limit is on the objective it minimises, the negated value.
    model_->setDualObjectiveLimit(std::isfinite(cutoff) ? -cutoff : COIN_DBL_MAX);
    // CLP's factorisation calls BLAS on its dense part.
    useOneLinearAlgebraThread();
    model_->dual();
    // Past the first solve, a re-solve that needs many of Dantzig's pivots
    // marks an LP that keeps changing under cuts and branchings; there
    // steepest edge needs far fewer (torus31 10 s with Dantzig's rule
    // throughout, 0.37 s with steepest edge after the first solve, 0.64 s
    // switching after 30 pivots, 1.7 s after 300; sw4_200 0.19 s, 0.08 s
    // and 0.12 s; reg3_300 12.6 s, 8.3 s after 50).
    if (solved_ && !steepest_ && model_->numberIterations() > cycleTuning::dantzigPivots)
        useSteepest();
    solved_ = true;
    model_->setDualObjectiveLimit(COIN_DBL_MAX);
    // The limit reached reads as primal infeasible, with a secondary
    // status of its own.
    if (model_->isProvenOptimal())
        status_ = Status::Optimal;
    else if (model_->isProvenPrimalInfeasible() && model_->secondaryStatus() == dualLimitReached)
        status_ = Status::Cutoff;
    else if (model_->isProvenPrimalInfeasible())
        status_ = Status::Infeasible;
    else
        status_ = Status::Failed;
    return status_;
}

void LpRelaxation::useSteepest()
{
    // The weights carried from solve to solve: CLP's own start over at 1
    // at every solve, and a node's re-solves, a few rows or a bound away
    // from the last optimum, paid for it in pivots (maxbip-bench phases,
    // one thread, against CLP's rule: reg3_500 42.5 s against 65 s, its
    // rounds' re-solves 92000 pivots against 156000 and its children's
    // first solves 56000 against 103000; pa2_500 17.1 s against 26.5 s, its
    // rounds' re-solves 112000 pivots in 12.0 s against 178000 in 22.3 s).
    // CLP's full steepest edge, which computes the weights afresh at every
    // solve's start, took pa2_500's rounds to 126000 pivots in 18.8 s, and
    // reg3_500's size tree from 18 s to 77 s. What the kept weights cost:
    // reg3_300's size tree grew from 52 nodes to 75 (maxbip-bench cycle,
    // 3.5 s against 3.8 s), torus31's root took 10 solves of 561 pivots
    // instead of 7 of 217 (0.025 s against 0.06 s).
    KeptSteepest steepest;
    model_->setDualRowPivotAlgorithm(steepest);
    steepest_ = true;
}

KeptSteepest* LpRelaxation::keptSteepest()
{
    return dynamic_cast<KeptSteepest*>(model_->dualRowPivot());
}

std::vector<unsigned char> LpRelaxation::basis() const
{
    const unsigned char* status = model_->statusArray();
    if (status == nullptr)
        return {};
    return std::vector<unsigned char>(status, status + model_->numberColumns() + model_->numberRows());
}

LpRelaxation::State::~State() = default;

std::unique_ptr<LpRelaxation::State> LpRelaxation::save() const
{
    // ClpSimplex's copy takes the factors and the pricing's weights along.
    return std::unique_ptr<State>(new State {std::make_unique<ClpSimplex>(*model_), cuts_, objective_, lower_, upper_,
        status_, solved_, steepest_});
}

void LpRelaxation::restore(State& state)
{
    model_ = std::move(state.model);
    cuts_ = std::move(state.cuts);
    objective_ = std::move(state.objective);
    lower_ = std::move(state.lower);
    upper_ = std::move(state.upper);
    status_ = state.status;
    solved_ = state.solved;
    steepest_ = state.steepest;
}

void LpRelaxation::startFrom(const std::vector<unsigned char>& basis)
{
    if (basis.size() != static_cast<std::size_t>(model_->numberColumns() + model_->numberRows()))
        return;
    model_->createStatus();
    std::copy(basis.begin(), basis.end(), model_->statusArray());
    // A basis from an LP under cuts and branchings: its re-solves are the
    // ones that solve() gives steepest edge.
    if (!steepest_)
        useSteepest();
    solved_ = true;
}

void LpRelaxation::startNear(const std::vector<double>& columnX, const std::vector<unsigned char>& rowStatus)
{
    const int m = model_->numberColumns();
    if (columnX.size() != static_cast<std::size_t>(m) || rowStatus.size() != static_cast<std::size_t>(model_->numberRows()))
        return;
    std::vector<unsigned char> basis(m);
    for (int j = 0; j < m; j++) {
        const double v = columnX[j];
        const ClpSimplex::Status status = v < cycleTuning::forestIntegrality ? ClpSimplex::atLowerBound
            : v > 1 - cycleTuning::forestIntegrality                       ? ClpSimplex::atUpperBound
                                                                           : ClpSimplex::basic;
        basis[j] = static_cast<unsigned char>(status);
    }
    basis.insert(basis.end(), rowStatus.begin(), rowStatus.end());
    startFrom(basis);
}

const double* LpRelaxation::x() const
{
    return model_->primalColumnSolution();
}

double LpRelaxation::upperBound() const
{
    const int m = static_cast<int>(objective_.size());
    reduced_.assign(objective_.begin(), objective_.end());
    double value = 0;
    // Any nonnegative multipliers bound the LP: a solve's stopped at its
    // cutoff as well as an optimum's.
    if (status_ == Status::Optimal || status_ == Status::Cutoff) {
        const double* dual = model_->dualRowSolution();
        for (std::size_t r = 0; r < cuts_.size(); r++) {
            // Clp signs duals by its own conventions; the magnitude is the
            // multiplier, and a multiplier of either sign of noise is harmless.
            const double y = std::fabs(dual[r]);
            if (y == 0)
                continue;
            value += y * cuts_[r].rhs;
            for (std::size_t k = 0; k < cuts_[r].column.size(); k++)
                reduced_[cuts_[r].column[k]] -= y * cuts_[r].coefficient[k];
        }
    }
    for (int j = 0; j < m; j++)
        value += std::max(reduced_[j] * lower_[j], reduced_[j] * upper_[j]);
    return value;
}

void LpRelaxation::probe(const std::vector<int>& columns, int pivots, std::vector<double>& down, std::vector<double>& up)
{
    const int n = static_cast<int>(columns.size());
    const int m = static_cast<int>(objective_.size());
    // CLP's strong branching factorises the basis once and runs the dual
    // simplex from it for each side in turn, putting the basis, its factors
    // and the point back in between. It takes the bound to try for each
    // side (an upper bound of 0, a lower bound of 1) and gives back in its
    // place 1e100 for a side it found infeasible, with each side's point
    // after its pivots.
    down.assign(n, 0.0);
    up.assign(n, 1.0);
    probeX_.resize(static_cast<std::size_t>(2 * n) * m);
    probeRows_.resize(2 * n);
    for (int k = 0; k < 2 * n; k++)
        probeRows_[k] = probeX_.data() + static_cast<std::size_t>(k) * m;
    probeStatus_.resize(2 * n);
    probeIterations_.resize(2 * n);
    const int limit = model_->maximumIterations();
    const int special = model_->specialOptions();
    model_->setMaximumIterations(pivots);
    useOneLinearAlgebraThread();
    // A column with both sides infeasible ends the tries: it leaves the
    // node no child, and it alone counts.
    KeptSteepest* kept = keptSteepest();
    if (kept)
        kept->startEachFromKept(true);
    const int last = model_->strongBranching(
        n, columns.data(), up.data(), down.data(), probeRows_.data(), probeStatus_.data(), probeIterations_.data(), false,
        false, 0);
    if (kept)
        kept->startEachFromKept(false);
    model_->setSpecialOptions(special);
    model_->setMaximumIterations(limit);
    // A basis it could not factorise ranks no column.
    if (last < -1) {
        down.assign(n, 0.0);
        up.assign(n, 0.0);
        return;
    }
    const double infeasible = 1e100;
    const double parent = objective();
    for (int i = 0; i < n; i++) {
        const bool dead = down[i] >= infeasible && up[i] >= infeasible;
        for (int side = 0; side < 2; side++) {
            double& fall = side == 0 ? down[i] : up[i];
            if (last < 0 && !dead) {
                fall = 0;
            } else if (fall >= infeasible) {
                fall = std::numeric_limits<double>::infinity();
            } else {
                // The objective at the dual simplex's basis where it stopped,
                // its point's value.
                const double* x = probeRows_[2 * i + side];
                double value = 0;
                for (int j = 0; j < m; j++)
                    value += objective_[j] * x[j];
                fall = parent - value;
            }
        }
    }
}

double LpRelaxation::objective() const
{
    return model_->objectiveValue();
}

bool LpRelaxation::integral() const
{
    const double* x = this->x();
    for (std::size_t j = 0; j < objective_.size(); j++)
        if (x[j] > cycleTuning::branchIntegrality && x[j] < 1 - cycleTuning::branchIntegrality)
            return false;
    return true;
}
