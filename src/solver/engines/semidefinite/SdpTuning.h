#ifndef MAXBIP_SDPTUNING_H
#define MAXBIP_SDPTUNING_H

#include <cstddef>

// The semidefinite engine's tuning, in one table: each constant with its
// default, what it governs, and the run that chose it. Figures quoted are
// single-thread runs of maxbip-bench; where no run is quoted the value is a
// conventional one that no measurement has yet questioned.
namespace SdpTuning {

// ---- The search (SdpEngine) ----

// Problems with this many free nodes or fewer are cheaper to enumerate than
// to bound.
constexpr int enumerateUpTo = 10;
// Eigenvalue decompositions for the bound: more at the root, whose
// multipliers and cuts every later node inherits. The root takes them in
// rounds of rootEvaluations, up to
// rootMaxEvaluations, while each round lowers its bound by rootUsefulDrop
// or more: with pentagonal and heptagonal cuts the 60-node benchmark graphs
// keep gaining up to about 10000, and most then close at the root.
constexpr int rootEvaluations = 1500;
constexpr int rootMaxEvaluations = 10000;
// A drop of 0.5 instead saved g05_100.4 1471 of 13,485 evaluations and
// cost g05_100.2 1487 more of 35,939 (g05_80.0 7059 against 7251).
// With ADMM below the ADMM root (admmNodeEvaluations), that root's drop at
// 0.5, 1 and never enough (one round more) took the g05_80.* ten 59.6, 63.8
// and 59.9 s against 63.4 s at 0.2, the g05_60.* ten 5.61, 5.66 and 5.56 s
// against 5.67 s (whole runs, one thread, three at a time, one run each):
// no change beyond the noise. No round at all after the first budget took
// g05_80.0, .3, .5 and .9 31.3 s against 42.3 s, and the g05_60.* ten
// 5.16 s against 4.70 s, whose roots then branch rather than close.
constexpr double rootUsefulDrop = 0.2;
// A cold root of this many nodes or more is bounded by ADMM (Admm) in the
// same schedule, and the search below continues from its multipliers with
// the node solver (below). ADMM reaches the quasi-Newton root's bound in a
// fifth to a ninth of the time (maxbip-bound --solvers: g05_60.0 0.73 s
// against 3.8 s, g05_100.0 2.2 s against 18.8 s, sparse6_150 4.1 s against
// 30.5 s, G(150, 0.5) 5.3 s against 45.6 s). Size phase, one thread
// (maxbip-bench semidefinite), quasi-Newton root against ADMM root: gnp40
// 0.39 s and 0.15 s, gnp56 6.9 s and 2.9 s, G(60, 0.1) 1.43 s and 0.94 s,
// G(60, 0.3) 7.1 s and 2.2 s, reg3_80 3.1 s and 1.6 s, sparse6_150 99 s
// and 20 s; k30 alike (0.04 s). Below 40 nodes it loses (gnp30 0.03 s and
// 0.11 s). It also loses on grids and the smallest cubic graph, whose
// trees grow (trigrid9 0.14 s and 0.34 s, trigrid11 0.71 s and 1.15 s,
// reg3_60 0.30 s and 0.82 s), which the race gives to the cycle search;
// no rule on density told those from the sparse graphs that gain. Whole
// runs, flags included, one thread: g05_60.* ten 76 s before, 38 s after,
// with identical reports. A root that inherits its multipliers (a flag
// decision's) goes on by ADMM too where the every-node-free root was
// ADMM's, from that root's iterate, X included (each group's entries its
// first member's): ADMM from the inherited dual point alone, with X the
// identity, took the ten 39.9 s; with X, the flag phases of gnp52,
// g05_60.1 and g05_60.8 took 0.35, 0.30 and 0.32 s against 0.65, 0.59 and
// 0.91 s by the quasi-Newton method (one thread). That holds below
// admmRootFrom too, for the later decisions whose groups reduce to fewer
// nodes: the flag phases of the g05_60.* ten and gnp52 took 3909
// evaluations in all, against 5835 with those by the quasi-Newton method
// (g05_60.9's decision of 39 groups 36 against 247), 4333 from 20 nodes
// on and 4724 from 30; one thread, three runs side by side, the ten,
// gnp48, gnp52 and gnp56: 1.60 s against 1.81 s.
//
// From admmDenseRootBelow nodes on, only sparse roots (at most
// admmSparseDegree links a node, the race's own line) are bounded by ADMM:
// a dense root of 100 nodes is far above the optimum either way, and below
// the ADMM root the tree grew (g05_100.0, size phase: 305 nodes, 324 s
// with the quasi-Newton root, 532 nodes, 565 s with ADMM's; a short
// quasi-Newton pass after ADMM, to move its exact dual point towards the
// smoothed dual's minimiser, still took over 500 s), while sparse6_150
// gained (99 s against 20 s).
//
// Tried for the decisions' roots and not kept (one thread, the g05_60.*
// ten side by side, flag phases summed): starting X from the ADMM iterate
// of the saved root the decision inherits from, rather than the free
// root's, 2.37 s at the free root's penalty and 5.26 s at the saved one's,
// against 2.50 s (two runs each); going on at the size's root, once it
// prunes, for 100, 300 or 1000 more evaluations towards a sharper dual
// point for DualFixing and the decisions, 1.17, 0.98 and 1.08 s against
// 1.40 s, for 0.4, 2.9 and 8.4 s more in the size phases (one run each).
constexpr int admmRootFrom = 40;
constexpr int admmDenseRootBelow = 100;
constexpr double admmSparseDegree = 10;
// Below the root (size phase, one thread): 600 took g05_80.9 41 s and 137
// nodes, 1200 29 s and 29 nodes, 2500 37 s and 15 nodes; with the tabu
// walk, g05_100.2 took 31 nodes and 35,754 evaluations at 1200, 19 and
// 32,006 at 2000, 57 and 44,540 at 800, in about the same time. A node
// that also stops once the pace of its last three rounds at the least
// regulariser would not reach the aim within the budget branches sooner,
// and the trees grew (g05_100.0 117 nodes, 157 s without, 319 nodes,
// 212 s with), so every node spends its budget.
constexpr int nodeEvaluations = 1200;
// Below an ADMM root, ADMM bounds the nodes too, each from its parent's
// iterate with the branched node's row and column dropped, and as at a
// flag decision's root only whether the bound gets below the incumbent
// matters (the aim raise, admmAimRaise): the node solver, which starts
// from the multipliers alone, lowered the bound of g05_80.3's first flag
// decision from 926.5 at its root by about 0.6 a level (60 nodes, 53,000
// evaluations, 41 s); ADMM by 1.3 to 1.5 (15 nodes at this budget of
// 1200). Whole runs, one thread, three at a time: g05_80.3 82 s (39 s
// size, 43 s flags) before, 33 s after at 1200, 51 s without the aim
// raise; 25.6, 27.3, 31.2 and 52.3 s at 300, 600, 900 and 2500, and
// g05_80.0, .1, .3, .5 and .9 together 45.9, 47.8 and 53.4 s at 300, 600
// and 900.
constexpr int admmNodeEvaluations = 600;
// The same for the bundle method, in interior-point iterations: g05_60.4,
// g05_60.9 and g05_80.2's size phases took 18,010 of them in all at 250,
// 18,792 at 500, 21,799 at 800, 22,263 at 1200 and 25,550 at 2500; 250
// visited twice the nodes of 500.
constexpr int bundleNodeEvaluations = 500;
// The node solver (SdpEngine): the quasi-Newton method, whose smoothed dual
// continues ADMM's multipliers better than the bundle method does. Whole
// runs, flags included, one thread, two runs side by side (load about 12),
// reports identical: ADMM root with quasi-Newton nodes against ADMM root
// with bundle nodes, the bundle method alone (MAXBIP_SDP_ROOT=0) and the
// bundle method's earlier build: g05_60.* ten 36.3/36.7 s, 40.7/41.6 s,
// 47.4/50.0 s and 45.6/48.2 s; g05_80.0 19.0/20.5, 24.2/27.7, 19.5/21.4 and
// 21.4/22.3 s; g05_80.1 6.1/5.0, 6.5/5.4, 4.0/3.7 and 3.6/3.2 s; g05_80.2
// 10.4/9.9, 13.7/15.7, 16.7/17.5 and 14.5/15.7 s; gnp48 1.8/1.6 s against
// 4.7 to 5.3 s without ADMM; gnp56 4.7/4.8 s against 11.7 to 14.1 s;
// sparse6_150 12.6/11.7 s, 12.9/12.7 s, 12.0/12.6 s, 14.6/14.3 s;
// trigrid11 and reg3_80 about 0.1 s in all four. All eighteen graphs:
// 91.1/90.3 s, 105.0/109.8 s, 117.6/124.4 s and 116.3/123.0 s. It loses
// on g05_60.6 (10 s against 3.5 s) and g05_60.5 (3 s against 1.6 s),
// which ADMM's root leaves to a larger tree, but wins more on g05_60.4,
// .9 and gnp56.
// The rule between them: the bundle method on dense graphs (more than
// admmSparseDegree links a node) of bundleDenseFrom nodes or more, whose
// cold root is not ADMM's (admmDenseRootBelow); the quasi-Newton method
// elsewhere. Size phase, one thread, quasi-Newton against bundle:
// g05_100.0 138.7 s (123 nodes) against 89.5 s (157 nodes),
// g05_100.2 43.0 s (31 nodes) against 28.9 s (49 nodes), g05_100.4
// 21.3 s (5) against 14.6 s (19); below the ADMM root the quasi-Newton
// method keeps g05_80.0 7.4 s (5) against 10.5 s (13).
constexpr int bundleDenseFrom = admmDenseRootBelow;
// A flag decision inherits the root its last constraint was added to only
// while it has at least this share of that root's groups: further down,
// merged multipliers start worse than a cold start (g05_60.1 took 2.9 s in
// all with this share, 3.1 s with 0.8, and 3.5 s inheriting only the last).
constexpr double warmFraction = 0.9;
// Multipliers carried to a changed problem (a child, or a flag decision
// inheriting a root) restart at this many times their regulariser, which
// shrinks back round by round: the change moves the optimum far, and the
// smoother dual gets there in fewer evaluations. Size phase, one thread:
// g05_80.9 took 41 nodes and 32.6 s at 1, 23 and 25.1 s at 4, 17 and
// 22.1 s at 8, 25 and 25.9 s at 16; g05_60.8's flag phase took 6618
// evaluations at 1, 5208 at 4 and 5441 at 16.
constexpr double restartRaise = 8;
// The first pass at the root, before any cut is known.
constexpr int roughEvaluations = 60;
// Hyperplane roundings per search node.
constexpr int rootRoundings = 20;
constexpr int nodeRoundings = 2;
// After the roundings, a tabu walk (TabuWalk) from the best of them, of
// this many flips per problem node at the root and below it; each flipped
// node stays put for tabuTenureBase + m / tabuNodesPerTenure steps, plus up
// to tabuTenureNoise - 1 at random. The roundings alone left g05_60.1, .3,
// .5, .6 and .8 a point below the optimum at the root, whose bound then ran
// its whole budget aiming a point too low (or branched: g05_60.6 6 nodes);
// with the walk the ten size phases (maxbip-bench size, one thread) took
// 4.1 s against 13.9 s, g05_60.6 0.39 s against 5.3 s, and the ten whole
// runs with the engine forced 11.1 s against 21.0 s. At a root 400 flips
// a node: with 50, g05_60.3 on one thread took about 1.1 s in 7 runs of 20
// (0.26 to 0.29 s in the rest), where the short look's roundings had
// stopped at 536 and its root came down to 538.03 with no cut of 538 found
// until the race; with 400 in none of 20 (0.26 to 0.30 s). The g05_60 ten,
// three rounds each: 13.4 s against 15.2 s in all; gnp48, gnp52,
// sparse6_150, g05_80.0 and g05_80.7 level, les_miserables 0.051 s against
// 0.048 s, g05_80.1 0.77 to 1.23 s against 0.76 to 0.85 s.
constexpr int rootTabuMovesPerNode = 400;
constexpr int nodeTabuMovesPerNode = 10;
constexpr int tabuTenureBase = 5;
constexpr int tabuNodesPerTenure = 10;
constexpr int tabuTenureNoise = 5;
// Thread slot s rounds from seed roundingSeed + s, so that every run of one
// search draws the same hyperplanes; the counts quoted in this table were
// all measured with this seed.
constexpr unsigned roundingSeed = 20061;

// ---- The bound's schedule (SemidefiniteBound) ----

// First regulariser, and how far below it may go relative to 1/N^2.
// A floor of 2 / N^2 (an allowance of 1 in the bound) converges faster
// than 0.5 / N^2 within the evaluations a search node gets, and the
// Lagrangian bound, which has no allowance, is then the sharper one.
constexpr double firstRegulariser = 0.01;
constexpr double leastRegulariserTimesSquare = 2;
// Quasi-Newton iterations per round between separations, and the factor
// that lowers the regulariser from one round to the next.
constexpr int roundIterations = 200;
constexpr double shrink = 0.5;
// Most inequalities per node that a state holds, and that one round adds.
constexpr int cutsPerNode = 30;
constexpr int newCutsPerNode = 10;
// An inequality whose multiplier ends a round at or below this is dropped
// from the state: it no longer shapes the dual.
constexpr double keptMultiplier = 1e-9;
// A round that neither adds an inequality nor lowers the regulariser ends
// the bound once it lowers the dual by less than this.
constexpr double leastRoundGain = 1e-3;

// LAPACK workspace per node: doubles, room for the blocked tridiagonal
// reduction and back-transformation at their usual block size (inverse
// iteration needs 5 N; divide and conquer's N^2 more is added); integers,
// inverse iteration needs N, divide and conquer 5 N + 3.
constexpr std::size_t lapackWorkPerNode = 64;
constexpr std::size_t lapackIntegerWorkPerNode = 10;
// PartialSpectrum: where more than this share of the eigenvectors is
// expected, every vector of the tridiagonal form is found at once by
// divide and conquer, with the eigenvalues, instead of the eigenvalues
// alone and then the wanted vectors by inverse iteration, whose cost grows
// with their count (and their clusters). One decomposition of an ADMM
// iterate with 61 vectors wanted of 138 (sparse6_150's root): 1.23 ms
// against 1.51 ms, inverse iteration taking 0.70, 0.90 and 1.24 ms for 5,
// 20 and 40 of them; of 60 (g05_60.0's), 24 wanted, 0.25 ms against
// 0.27 ms. sparse6_150's root (maxbip-bench size, one thread): its
// projections 1.11 to 1.17 s against 1.23 s. Only from wideSpectrumFrom
// nodes: on g05_60.0's iterate the two took 0.30 and 0.47 ms against 0.30
// and 0.41 ms on a loaded machine, and on random matrices of 80 and 138
// nodes, whose eigenvalues lie apart, divide and conquer was the slower
// (0.56 to 0.75 ms against 0.51 to 0.74 ms at 80, 21 to 40 wanted).
constexpr double wideSpectrumShare = 0.3;
constexpr int wideSpectrumFrom = 100;

// ---- The alternating direction method (Admm) ----

// First penalty s, and how it follows the residuals: every
// admmPenaltyEvery iterations, a primal residual more than
// admmResidualRatio times the dual one (each relative to its scale) divides
// s by admmPenaltyFactor, and the reverse multiplies it.
constexpr double admmFirstPenalty = 1.0;
constexpr int admmPenaltyEvery = 10;
constexpr double admmResidualRatio = 5;
constexpr double admmPenaltyFactor = 1.5;
constexpr double admmLeastPenalty = 1e-4;
constexpr double admmMostPenalty = 1e4;
// Passes of coordinate descent over the inequalities' multipliers per
// iteration.
// One, two and five took the g05_60.* ten's flag phases 2.01, 2.02 and
// 2.55 s against 2.21 s (one thread, two runs each), their size phases
// 8.21, 8.36 and 8.53 s against 8.69 s: no change beyond the noise.
constexpr int admmSweeps = 3;
// Where only the aim matters (Admm::Aim::Only: the flag decisions' roots
// and the nodes below an ADMM root), one pass, and no exact correction
// every admmDecisiveEvery iterations: instead, at every iteration whose
// objective e.y + r.z is below the aim, a Cholesky factor of M + Diag(d),
// d >= 0 summing to admmCertifiedShare of the room left, shows the bound
// below the aim. A factor costs a small part of a decomposition, fails
// early where it fails, and is tried at every iteration instead of every
// fifth. Each node's share of d goes as its row of the dual residual
// M - Z (absolute values summed) to the power admmCertifiedPower: M's
// negative part is that residual's. The g05_60.* ten, the semidefinite
// search forced (deterministic), one thread, their flag phases'
// decisions: 2875 projections and 484 exact corrections before; with the
// factor of M + d I (d uniform), 2880 and 51, and with one pass too 2988
// and 57 (3045 evaluations in all); with d by the residual's rows, 2841
// evaluations at the power 1 (and a share of d spread evenly: 2955 with
// four fifths so, 2825 with a tenth, 2768 with none), 2899 at 0.5, 2691
// at 1.5 and 2732 at 2. A uniform factor tried after the weighted one
// failed answered none (2896 either way). Instructions in the ten flag
// phases (callgrind): 6347 M before, 6113 M with the uniform factor, 5831
// M with one pass alone, 5611 M with both. An exact correction every
// iteration instead (and no factor) took 2621 projections and 2066
// corrections. g05_80.0 to .4, both phases: 5796, 1213, 1719, 31,050 and
// 4192 evaluations before, 5725, 1104, 1614, 31,004 and 4077 after.
constexpr int admmAimSweeps = 1;
constexpr double admmCertifiedShare = 0.999;
constexpr double admmCertifiedPower = 1.5;
// Iterations between separations of violated inequalities, and between
// exact bounds (one more decomposition each) while none is due otherwise.
constexpr int admmSeparateEvery = 50;
constexpr int admmExactEvery = 25;
// While the exact bound could end the call (e.y + r.z is below the aim),
// it is taken every admmDecisiveEvery iterations instead.
// Every 3 or 2 iterations, or every 5 and once more at the first or the
// second, the g05_60.* ten's flag phases took 2.15, 2.08, 2.15 and 1.91 s
// against 2.06 s (one thread, two runs each): within the noise.
constexpr int admmDecisiveEvery = 5;
// A flag decision's root only has to show that no cut of the size meets
// its constraints. Its dual objective e.y + r.z gets below that aim long
// before the bound valid for it, which adds what M's negative part may be
// worth, and at the residuals' balance that part shrinks slowly (g05_60.4's
// first decision: the objective 2 below the aim from the 30th iteration
// on, the valid bound not below it until the 240th). So while the
// objective is below the aim and the valid bound is not, the penalty rises
// by admmAimRaise every admmAimRaiseEvery iterations instead of following
// the residuals, which weighs dual feasibility; once the objective climbs
// back over the aim the residuals' rule takes over again. That decision
// then took 127 evaluations against 288. Flag phases, one thread, three
// runs side by side (medians): g05_60.* ten 2.16 s before, 1.08 s after,
// gnp52 0.27 s and 0.15 s, reports identical; (factor, every) at (1.3, 2),
// (1.6, 5), (3, 5) and (2, 10) did no better on five of them, (1.4, 1)
// worse. On the every-node-free root, whose state the decisions start
// from, it slowed g05_60.4's size phase from 0.8 s to 2.6 s and the flag
// phases after it threefold.
constexpr double admmAimRaise = 2;
constexpr int admmAimRaiseEvery = 5;
// The every-node-free root of admmDenseRootBelow nodes or more (a sparse
// one: denser ones are not ADMM's) switches to that rule once its
// objective has stayed admmClearMargin or more below the aim for
// admmClearIterations iterations in a row, and hands on its state as it
// was then. sparse6_150's root has its objective 1.2 to 1.9 below the aim
// from the 300th iteration on, its valid bound not below the aim until
// the 795th (998 evaluations, maxbip-bench size, one thread); so 638,
// and its whole run 2.78 s (size 2.15 s, flags 0.58 s) against 3.65 s
// (3.10 s, 0.57 s; one thread, medians of 5, reports identical). Handing on the state the raise left instead, its objective lifted to the
// aim, took its flag phase 0.91 s against 0.55 s (its first decision's
// root 205 iterations against 80), the penalty alone put back 0.92 s. After
// 50 and 150 iterations the root took 664 and 676 evaluations; switching
// at once took the g05_60.* ten's flag phases 1.62 s against 1.11 s, and
// a raise on this rule that did not switch to the aim's rule for good
// toggled with the residuals' rule (733 evaluations). Below 100 nodes the
// roots it shortens leave the flag decisions more to do: g05_80.1's size
// root 444 evaluations against 590, its flag phase, the engine forced,
// 1262 against 623; g05_80.2's root 648 against 808; the g05_60.* ten
// 1.06 s against 1.02 s in their flag phases.
constexpr double admmClearMargin = 1;
constexpr int admmClearIterations = 100;
// Both residuals below this, relative to their scale, end a run at fixed
// inequalities.
constexpr double admmTolerance = 1e-5;

// ---- The quasi-Newton method (QuasiNewton) ----

// Memory: how many step pairs shape the direction.
constexpr int memory = 10;
// Halvings of the step tried along one direction before giving up.
constexpr int lineSearchTries = 20;
// Each failed trial multiplies the step by this.
constexpr double stepShrink = 0.5;
// Sufficient decrease: a trial is taken once it lowers the function by this
// share of the decrease the gradient predicts (Armijo's condition).
constexpr double sufficientDecrease = 1e-4;
// A steepest-descent direction with a squared norm below this means the
// point is stationary: the minimisation ends.
constexpr double leastSquaredGradient = 1e-18;
// A step pair whose curvature (step times gradient change) is not above
// this is not stored: it would make the direction unstable.
constexpr double leastCurvature = 1e-12;
// The minimisation ends once an iteration gains less than this relative to
// the function's size, any iteration but the first leastIterations.
constexpr double leastRelativeGain = 1e-7;
constexpr int leastIterations = 4;

// ---- The interior-point method (InteriorPoint) ----

// Each step goes this share of the way to the boundary of the cone.
constexpr double stepFraction = 0.95;
// Lanczos steps that place the boundary of the cone along a direction (the
// predictor's only set the centring, and need less), the
// relative margin left for the error of that estimate, and the relative
// size of a Lanczos residual that means the space is exhausted.
constexpr int lanczosSteps = 12;
constexpr int predictorLanczos = 6;
constexpr double lanczosMargin = 0.05;
constexpr double lanczosBreakdown = 1e-12;
// Retries of a step whose end point still fails its factorisation, each
// shorter by retryShrink.
constexpr int stepRetries = 20;
constexpr double retryShrink = 0.8;

// Each solve stops once its duality gap is this share of the value's size,
// or after this many iterations.
constexpr double interiorGap = 1e-6;
constexpr int interiorIterations = 50;

// ---- The bundle method (BundleBound) ----

// Evaluations between separations, and the triangles per node that the
// larger inequalities grow from (fewer than the quasi-Newton method's
// seedsPerNode: separating this often, g05_60.0's root reached 536.54 in
// 1000 interior-point iterations with 3 and 536.44 with 6, in 0.64 s and
// 0.88 s; every 10 evaluations it had reached 537.5).
constexpr int roundSteps = 3;
constexpr int bundleSeedsPerNode = 3;
// A solve may stop at a duality gap of this share of the decrease the
// model predicts: the step needs no sharper value. g05_60.0's root after
// 1500 interior-point iterations: 537.67 at 0.1, 537.10 at 0.3, 536.59
// at 1, 538.65 at 3.
constexpr double gapShare = 1;
// Most elements the bundle holds before it is aggregated.
constexpr int bundleCapacity = 20;
// The proximal weight u (the step is the aggregate subgradient over u):
// the first, its range, and its factors after a long serious step and
// after a null step.
constexpr double firstProximal = 1;
constexpr double leastProximal = 1e-4;
constexpr double mostProximal = 1e4;
constexpr double proximalDown = 0.5;
constexpr double proximalUp = 1.2;
constexpr double proximalEase = 0.8;
// Null steps in a row before the weight rises.
constexpr int patientNulls = 3;
// A trial becomes the centre once it achieves this share of the decrease
// the model predicts; the weight falls once it achieves longShare.
constexpr double seriousShare = 0.1;
constexpr double longShare = 0.5;
// A predicted decrease below this share of the value's size means the
// bundle has converged for its inequalities.
constexpr double leastPredicted = 1e-6;
// The step's simplex problem: iterations, and the change that ends them;
// passes between it and the set of multipliers clamped at 0.
constexpr int simplexIterations = 300;
constexpr double simplexTolerance = 1e-10;
constexpr int clampPasses = 10;
// An inequality without multiplier goes once the centre's X meets it with
// this much to spare.
constexpr double purgeSlack = 0;
// Multipliers at or below this count as none when inequalities are dropped.
constexpr double droppedMultiplier = 1e-4;
// Added to the centre's diagonal before its factor for rounding is taken.
constexpr double factorShift = 1e-10;

// ---- Separation of violated inequalities (HypermetricSeparation) ----

// Smallest violation worth a multiplier.
constexpr double minViolation = 1e-3;
// Triangles whose left-hand side lies this close to -1 or below seed the
// larger inequalities; at most seedsPerNode of them per node.
constexpr double seedSlack = 0.3;
constexpr int seedsPerNode = 6;
// Pentagonal candidates grown from each seed, each by another pair.
constexpr int pentagonsPerSeed = 3;
// Nodes tried in each extension: those most linked to the inequality.
constexpr std::size_t extensionNodes = 16;
// Exchange passes per grown inequality.
constexpr int improvePasses = 2;
// An exchange must lower the left-hand side by more than this to be made.
constexpr double leastExchangeGain = 1e-9;
// The room a separation is given is shared out as 1/triangleShare to
// triangles and 1/largerShare to pentagonal and to heptagonal inequalities
// each; what a kind leaves goes to the others.
constexpr std::size_t triangleShare = 2;
constexpr std::size_t largerShare = 4;

}  // namespace SdpTuning

#endif
