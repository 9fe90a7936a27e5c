#ifndef MAXBIP_SDPENGINE_H
#define MAXBIP_SDPENGINE_H

#include "core/Contraction.h"
#include "core/CutGraph.h"
#include "core/Reduction.h"
#include "engines/Engine.h"
#include "engines/semidefinite/Admm.h"
#include "engines/semidefinite/DualFixing.h"
#include "engines/semidefinite/SdpTuning.h"
#include "engines/semidefinite/SemidefiniteBound.h"
#include "engines/semidefinite/TabuWalk.h"
#include "parallel/SearchEnd.h"
#include "parallel/TaskTree.h"
#include "parallel/WorkerPool.h"

#include <atomic>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

// Branch and bound for the largest cut of a dense graph, bounded by the
// semidefinite relaxation with hypermetric inequalities.
//
// A query's groups act as nodes, reduced exactly (Reduction: leaves and
// chains go, and in the flag phase's queries twins and dominated nodes
// merge), so that each bound's cubic cost is paid on the nodes that
// outlive the reduction; every cut found is lifted back to the groups.
// Node 0 of the reduced problem is the terminal: the search fixes nodes
// one at a time, each on the terminal's side or the other, and every
// fixed node merges into the terminal. What remains is a weighted cut
// problem (weights of either sign) on the terminal and the free nodes,
// plus a constant: exactly what the relaxation bounds. A child starts its
// bound from its parent's multipliers, remapped to its nodes; below an
// ADMM root it goes on by ADMM from its parent's iterate.
//
// Each search node also rounds the relaxation's matrix along random
// hyperplanes and improves the result by single flips, for good cuts early.
//
// Each thread has its own workspace, sized once for the graph; the bound's
// multiplier lists keep their capacity from one search node to the next.
class SdpEngine : public Engine {
public:
    // The node solver: the quasi-Newton method (SemidefiniteBound), the
    // bundle method (BundleBound), or the one SdpTuning's rule picks for
    // the graph.
    enum class NodeSolver { ByRule, QuasiNewton, Bundle };

    explicit SdpEngine(const CutGraph& graph, NodeSolver solver = NodeSolver::ByRule);
    ~SdpEngine() override;

    // Whether the engine takes a graph this large: its workspace grows with
    // the square of the node count, its cost with the cube.
    static bool fits(const CutGraph& graph) { return graph.n <= maxNodes; }

    Outcome search(const Query& query, Incumbent& best, SearchControl& control) override;
    long long visited() const override;
    long long evaluations() const override;
    const char* name() const override { return "semidefinite"; }
    double rootBound() const override { return rootBound_; }
    // Carries the saved roots and the free root's ADMM iterate, with the
    // same node solver.
    std::unique_ptr<Engine> twin() const override;
    // Evaluations (eigenvalue decompositions) the last search's root took,
    // its roundings' included.
    long long rootDecompositions() const { return rootDecompositions_; }
    // What the last every-node-free root's multipliers show of every cut
    // of value best or more meeting query's groups, by graph edge from
    // from on (see DualFixing); empty before such a root was bounded.
    std::vector<signed char> fixedEdges(const Query& query, int best, int from = 0)
    {
        return dualFixing_.fixedEdges(graph_, query, best, from);
    }
    // The next search that leaves every node free goes on from the ADMM
    // iterate of the last such root, stopped from outside before it was
    // done, rather than from its multipliers: the node solver takes those
    // further far more slowly than ADMM goes on. Nothing changes when no
    // such root was stopped.
    void resumeRoot() { resumeRoot_ = rootStopped_; }

private:
    static const int maxNodes = 400;  // see fits()
    struct Worker;
    struct SavedRoot;
    // A search node handed to another thread: the fixings below which it
    // lies, and the multipliers its bound starts from.
    struct Subproblem {
        std::vector<signed char> fixed;  // by reduced node: side, -1 while free
        SemidefiniteBound::State state;  // the parent's, remapped
        Admm::State admm;                // the parent's ADMM iterate, remapped; penalty 0 for none
        int depth;                       // fixed nodes, the terminal's aside
        double parentBound;              // the parent's bound, its constant included
    };

    // Lays out the problem of w's fixings in w.weights (w.size x w.size,
    // node 0 the terminal, node k the reduced node w.free[k - 1]) and
    // w.constant. Returns the free count.
    int contract(Worker& w);
    // Searches below w's fixings; returns true when the search may stop.
    bool branch(Worker& w, int depth);
    // Copies w's problem (w.size x w.size) into a solver's weights (rows stride apart).
    static void load(const Worker& w, double* weights, int stride);
    // The current problem's links per node (nonzero weights off the diagonal).
    static double averageDegree(const Worker& w);
    // Where a bounded, unpruned node branches.
    struct Branching {
        int node;   // the problem node fixed in the children
        int group;  // its reduced node
        int first;  // the side tried first, relative to the terminal
    };
    // The free node of the current problem to branch on, from the primal
    // matrix X (w.size x w.size) its bound left.
    static Branching chooseBranching(const Worker& w, const double* X);
    // The multipliers of the problem at depth carried into to, for its
    // child with b's node fixed at side s (w.mapTo and w.mapSign are left
    // as the child's map), and where ADMM bounded that problem its iterate
    // into admmTo (else admmTo's penalty is 0).
    static void carryToChild(
        Worker& w, int depth, const Branching& b, int s, SemidefiniteBound::State& to, Admm::State& admmTo);
    // Hands the child at side s to another thread, with the parent's bound
    // (constant included) to check before it starts.
    void shareChild(Worker& w, int depth, const Branching& b, int s, double parentBound);
    // Searches the child at side s on this thread; returns true when the
    // search may stop. w's fixings are as before on return.
    bool runChild(Worker& w, int depth, const Branching& b, int s);
    // More rounds of the root's bound while each lowers it usefully and
    // none prunes; returns the least bound, value included.
    // round() and bound() are the root solver's: a rounding pass that
    // returns true when the search may stop, and one more budget of its
    // bound.
    template <class Prunes, class Round, class Bound>
    double tightenRoot(double value, const Prunes& prunes, const Round& round, const Bound& bound);
    // Runs a subproblem on the calling thread's worker.
    void resume(Subproblem& task);
    // Best cut of a small problem by trying every colouring of its free nodes.
    bool enumerate(Worker& w);
    // Hyperplane roundings of the relaxation at the current node, each
    // improved by single flips, the best of them then by a tabu walk of
    // walkPerNode flips per problem node; returns true when the search may
    // stop.
    bool round(Worker& w, int tries, int walkPerNode);
    // The same from ADMM's matrix at the root, and from any factor X =
    // sum values[k] q_k q_k^T of rank vectors q_k (w.size entries each).
    bool roundAdmm(Worker& w, const Admm::State& state, int tries, int walkPerNode);
    bool round(Worker& w, int tries, int walkPerNode, const double* values, const double* vectors, int rank);
    // x (by problem node, 0 or 1, x[0] the terminal's side) as a cut;
    // offers it to the incumbent. Returns true when the search may stop.
    bool offer(Worker& w, const int* x, int value);
    // Improves x by single flips; returns its cut value.
    int improve(Worker& w, int* x);
    // Multipliers carried to a problem whose node w.mapTo[i] takes node i
    // of the old one, at sign w.mapSign[i] (-1 for the other side). Merged
    // nodes add up their multipliers; inequalities that lose a node go.
    static void remap(
        const Worker& w, const SemidefiniteBound::State& from, int fromSize, int toSize, SemidefiniteBound::State& to);
    // Maps saved's nodes onto the current problem's in w.mapTo and
    // w.mapSign, each where its first graph node that the current problem
    // keeps lies (-1, dropped, when it keeps none); returns whether every
    // graph node of each lies there at the same sign, so that the current
    // problem only merges saved's nodes.
    bool mapRoot(Worker& w, const SavedRoot& saved);
    // Starts w's root state from a saved root whose nodes the new ones
    // only merge, else from the last root, mapped as well as it goes;
    // returns false (nothing done) when no root is saved.
    bool inheritRoot(Worker& w);
    // w's ADMM iterate for the root of the current query (m reduced
    // nodes, none fixed): the multipliers it inherited in w.states[0], and
    // freeRoot_'s X and penalty, each node's entries those of its first
    // graph node that the free root kept (none: 0 off the diagonal).
    void startFromFreeRoot(Worker& w, int m);
    // Lays out the reduced problem of the current query: nodes_, node_,
    // sign_, groupWeights_ and groupConstant_.
    void reduce(const Query& query);
    // w's evaluations so far, both solvers'.
    static long long spent(const Worker& w);
    // Whether the search should end: stopAt reached, or a stop from outside.
    bool ending();

    const CutGraph& graph_;    // read only
    int n_;                    // node count
    bool quasiNewton_;         // the node solver is the quasi-Newton method, else the bundle method
    Contraction contraction_;  // the current query's links between groups
    Reduction reduction_;      // the contracted problem, reduced

    // The search under way, shared by its threads.
    const Query* query_ = nullptr;
    int nodes_ = 0;                  // the reduced problem's node count
    std::vector<int> node_;          // by graph node: its reduced node, -1 once eliminated
    std::vector<int> sign_;          // by graph node: its side relative to its reduced node
    std::vector<int> groupWeights_;  // nodes_ x nodes_, the reduced problem's weights
    int groupConstant_ = 0;          // cut value every colouring has: inside groups and the reduction's
    Incumbent* incumbent_ = nullptr;
    SearchControl* control_ = nullptr;
    TaskTree* tree_ = nullptr;
    SearchEnd end_;                     // stopAt reached or stopped from outside
    bool warm_ = false;                 // the search inherited its root
    bool rootBounded_ = false;          // the search bounded its root
    bool everyNodeFree_ = false;        // the search ties no nodes
    double rootBound_ = noBound;        // see rootBound()
    long long rootDecompositions_ = 0;  // see rootDecompositions()
    DualFixing dualFixing_;             // the last every-node-free root's dual point, for fixedEdges()
    Admm::State stoppedRoot_;           // the ADMM iterate of the last every-node-free root stopped from outside
    bool rootStopped_ = false;          // stoppedRoot_ holds the last such root's iterate
    double rootPace_ = std::nan("");    // seconds of work an evaluation of the size's root took, NaN before any
    bool resumeRoot_ = false;           // the next every-node-free root goes on from stoppedRoot_
    // The last every-node-free ADMM root's iterate, for the flag
    // decisions' roots, with its reduced problem's nodes.
    struct FreeRoot {
        Admm::State state;      // X empty before such a root
        std::vector<int> node;  // by graph node: its reduced node, -1 once eliminated
        std::vector<int> sign;  // by graph node: its side relative to that node
    } freeRoot_;

    // A bounded root, with the reduced problem it bounded.
    struct SavedRoot {
        SemidefiniteBound::State state;  // its multipliers and cuts
        std::vector<int> node;           // by graph node: its reduced node, -1 once eliminated
        std::vector<int> sign;           // by graph node: its side relative to that node
        int nodes = 0;                   // reduced node count, 0 when none is saved
    };
    // The last search's root, and the root that one inherited from: a flag
    // decision answered no drops its last constraint, so the next query
    // merges only the groups of the one before.
    SavedRoot saved_[2];
    int inheritedFrom_ = -1;  // the slot this search inherited from, -1 when cold

    WorkerPool<Worker> workers_;  // one workspace per thread
};

#endif
