#ifndef MAXBIP_CYCLETUNING_H
#define MAXBIP_CYCLETUNING_H

// The cycle search's tuning, in one place: each constant with its default,
// what it governs and what chose it. None of them decides correctness: the
// bound stays exact whatever they are, they only move the work between LP
// solves, separation and branching. "Set by hand" marks a value for which
// no run is on record; change one only with a side-by-side benchmark
// (maxbip-bench cycle FILE) before and after.
namespace cycleTuning {

// --- Rounds of separation at one search node (CycleEngine::bound) ---

// Violations smaller than this are not worth a row: such a cut barely
// moves the bound and costs a row in every later solve. Set by hand.
constexpr double minViolation = 1e-4;
// A cut whose slack exceeds this at the last solution is dropped before the
// next round. Rows slack by less come back into play as the point moves,
// and dropping them makes the separator find them again round after round
// (sparse6_150, one thread: 59 s and 450 root rounds at 1e-3, 20 s and 80
// root rounds at 0.15; 0.03 and 0.08 lay between, 0.3 no better, 1 slower).
constexpr double dropSlack = 0.15;
// The same below the root of the search with every node free, and at the
// flag phase's roots, which start from its rows: a node's few rounds rarely
// bring a dropped row back, and every row costs in the LU factors of the
// dual simplex's pivots, most of a node's time (reg3_500, one thread: the
// size's tree of 245 nodes took 140 s at 0.15, 1150 rows a solve, 0.16 s;
// 80 s at 0.05, 770 rows, 0.08 s; the flag phase's hardest decision 83 s,
// 58 s; 0.02 and 0.01 no better; the flag phase's roots at 0.05 too, 76 s
// for the phase, 67 s). At 0.1 the whole program took reg3_500 in 97.9 and
// 99.5 s against 129 to 138 s at 0.05 (size 20 s against 70 s), pa2_500's
// cycle search 25.5 s against 30.7 s, sw4_500 8.5 s against 11.7 s, with
// sparse6_150 (7.8 s against 7.6 s) and reg3_300 (9.0 s against 8.5 s)
// level within noise. Dropping the rows slack by 0.1 or 0.02 once more as
// a node branches, so that its children start with fewer, took reg3_500's
// cycle search from 199 nodes to 339 and 321.
// With the pricing's weights kept between solves (LpRelaxation::
// useSteepest()), 0.05 and 0.2 against 0.1, one thread, the whole program:
// reg3_500 40.5 s and 45.1 s against 39.0 s, pa2_500 22.4 s and 19.6 s
// against 21.0 s, sw4_500 7.3 s and 7.2 s against 6.6 s, reg3_300 7.0 s
// and 6.9 s against 8.7 s, sparse6_150 level.
constexpr double nodeDropSlack = 0.1;
// (The flag decisions' nodes at 0.05 with one round, reg3_500's first
// decision: 127 nodes, 483 solves, 52.7 s, against 113 nodes, 402 solves,
// 60 s; no gain on the other bench graphs beyond that of the one round.)
// The root's rows kept for the flag phase's searches are those slack by at
// most this at the root's last point: each of those searches loads them
// into its own LP, where slack ones only cost pivots (sw4_200 under
// Dantzig's rule: 0.22 s keeping every row, 0.11 s keeping the tight ones).
constexpr double keepSlack = 1e-3;
// Rounds in a row that improve the bound by less than stallGain before a
// node branches; the root tries longer, as every other node inherits its
// cuts. Set by hand. Below the root most nodes end with no violated cycle
// left, before they stall: one stall instead of 3 took reg3_500's cycle
// search (maxbip-bench cycle, one thread) from 199 nodes to 420, two and a
// stallGain of 0.01 left pa2_500 and reg3_500 level. pa2_500's root gains
// some hundredths a round for its last hundred rounds, and they pay: a
// root stalling after 5 rounds of less than 0.03 ended at 851.0 instead of
// 844.0 and the search took 1615 solves instead of 851.
// One round in the flag decisions' searches (one
// thread): reg3_500's first decision 117 nodes in 54.7 s against 113 in
// 60 to 64 s, but the flag phases of sw4_500 4.3 s against 3.7 s and of
// reg3_300 3.3 s against 2.9 s; at 6, reg3_500's trees as at 3.
constexpr int rootStalls = 20;
constexpr int nodeStalls = 3;
constexpr double stallGain = 1e-3;
// Below the root of a search under ties (a flag decision's proof, whose
// bound has to fall some tenths), a node that has not pruned branches at
// its tiedNodeRounds-th solve that lowered its bound. One thread,
// maxbip-bench phases, the flag phase: reg3_500 23.9 s against 33.7 s
// rounds until the stall, pa2_500 5.6 s against 6.6 s, sw4_500 2.6 s
// against 2.8 s, sparse6_150 1.59 s against 1.52 s, reg3_300 1.60 s
// against 1.55 s, the 120- and 200-node rows level within noise. Going on
// instead while the last two rounds' gains, continued as a geometric
// series, would bring the bound down by at least half of what pruning
// needs: reg3_500 35.0 s against 29.2 s, the others level. In the search
// with every node free, whose incumbent may be far from the optimum, such
// a rule took pa2_500's size from 12 s to 112 s; there only where the
// bound lies within 1 (or 3) of pruning, pa2_500's size 13.7 s (14.0 s)
// against 12.2 s, reg3_500's 8.1 s (8.9 s) against 10.5 s, sw4_500's and
// reg3_300's up and down within noise.
// At 3 and 4, with strong branching to 10 levels, reg3_500's first decision
// took 107 and 93 nodes instead of 125, but 235 and 248 solves instead of
// 212; as the probes stand, its flag phase 29.4 to 31.1 s against 25.5 to
// 25.9 s, the other bench graphs level. Dropping the rows slack by 0.03,
// 0.01 or 0.3 at the nodes of a search under ties instead of nodeDropSlack
// took that decision to 349 nodes (605 solves of 606 rows, 27.5 s), 555
// (971 of 555, 38 s) and 119 (202 of 1264, 28 s), against 131 (230 of 845,
// 19 s): cheaper solves, more of them. Adding the last round's violated
// rows to the LP as a node branches, so that its children start with them,
// took the children's first solves from 52000 pivots to 122000, the
// decision from 131 nodes in 19 s to 149 in 37 s. Cutting off the dual
// simplex at the roots of those searches too (the roots that settle a "no"
// in one solve spend it all in that solve) left reg3_500 level and took
// pa2_500's flag phase from 5.6 s to 6.4 to 6.8 s. Going on past
// tiedNodeRounds while the bound lies within 0.1 (0.3) of pruning:
// reg3_500's flag phase 29.6 and 33.1 s (32.2 and 34.5 s) against 29.4 and
// 29.8 s, the others level within noise.
// A node branching at its first solve where that left its bound more than
// 1 (0.5) above pruning, at its second elsewhere: reg3_500's flag phase
// 28.1 s (48.0 s) against 25.9 s, one thread.
constexpr int tiedNodeRounds = 2;
// From this many rounds on, the root of a search with every node free
// reports its bound so far (SearchControl::rootBounded) after each round,
// so that a race can weigh an engine whose root takes long; the first
// round's bound says nothing, every edge being cut until cycles are added.
// On the dense library graphs the second is hundreds of edges above the
// answer, on sparse random graphs tens, on tori one. Set by hand.
constexpr int reportRootFrom = 2;
// Cuts added per round: a base, and one more for every nodesPerExtraCut
// nodes of the signed graph, so that a large graph's rounds reach defects
// all over it. Set by hand. Below the root the separator rarely finds as
// many (reg3_500: the same 755 solves at 50 plus one per 8 nodes); at the
// root 400, 50 plus one per 8 nodes, or 200 plus one per 2 nodes left
// pa2_500 level (791 to 859 solves, 32 to 34 s).
constexpr int baseCutsPerRound = 100;
constexpr int nodesPerExtraCut = 4;

// Cuts added per round on a signed graph of this many nodes.
inline int cutsPerRound(int nodes)
{
    return baseCutsPerRound + nodes / nodesPerExtraCut;
}

// Cycles kept per node's walks at the root of the search with every node
// free: the cheapest violated walk through each node, and with it the
// others under the cutoff that its shortest-path search meets on the way,
// the cheapest first, that cut down to other cycles. That root's tail is
// rounds of a few cycles each that gain tenths (pa2_500: 149 rounds,
// 23600 pivots, 2.5 s; with 3, 41 rounds, 14900 pivots, 1.7 s, to the
// same bound). Whole program under the cycle search (maxbip-bench cycle,
// one thread), solves at 1 against 3: pa2_500 796 against 660, sw4_500
// 414 against 206, reg3_300 242 against 132 (75 nodes against 50),
// sparse6_150 527 against 493, reg4_120_1 119 against 51, torus31 11
// against 9 (0.065 s against 0.037 s). Searching on to the cutoff for
// more walks took torus31's size to 0.12 s, its separation dearer than
// its solves. Below the root, where the separator rarely fills a round,
// 3 took pa2_500's tree from 7.6 s to 9.0 s at fewer pivots, its rows
// denser; at the flag phase's roots it slowed sw4_500's flags (4.7 s
// against 3.7 s) and the small rows'. With the walks met on the way alone,
// 2 below the root cut the solves (pa2_500 656 to 589, reg3_500 463 to
// 400, sparse6_150 493 to 395, reg3_300 132 to 126) but left the times
// of maxbip-bench phases level within noise (pa2_500's size 12.6 s and
// 11.1 s against 12.6 s and 12.5 s, sw4_500's 2.1 to 4.1 s against 2.5
// to 4.8 s).
constexpr int rootCyclesPerSource = 3;

// A flag-phase root whose rounding finds the cut sought stops there, and
// its LP's reduced costs fix edges for the decisions after it
// (CycleEngine::lastFixedEdges). Where its bound is within sharpenWithin
// of that cut's value, it goes on separating cycles, one per node's walks,
// until the bound is within sharpenDone of it or sharpenStalls rounds in a
// row gain less than stallGain: the more rows at the first free root
// (rootCyclesPerSource 3) left such a root stopped at 323.46 on sw4_200,
// fixing 37 edges where 1 had reached 323.00 and 98 (15 decisions against
// 11). Gone on, it reaches 323.00, where its last dual fixes 74 (13
// decisions; its flags, one thread, medians of 5, 0.064 s to 0.056 s),
// and every round's dual together more (12 decisions, 0.047 s); reg3_200
// 13 decisions to 11, 0.042 s to 0.024 s; pa2_200, reg4_120_1..3 level.
// With 3 stalls it stopped at 323.36 (16 decisions); 20 gained nothing
// over 10. From a gap
// of 1 or more (reg4_120_1: 207.7 over 206) the rounds, 22 to 25 of them
// per decision, took its flags from 0.076 s to 0.32 s and fixed 7 edges.
// At three threads they cost reg3_300's flags 1.12 s against 1.31 s
// (medians of 5, the same 4 decisions searched, 26 ahead of their turn),
// on twins as much as without them there: the calling thread's rounds
// alone cost it (rounds there only 1.58 s, on twins only 1.16 s, on
// neither 1.18 s, medians of 5 and 7, the idle rule below), so twins go on
// where the calling thread's engine does not (CycleEngine::sharpenRoots).
// The rounds also end after sharpenIdle in a row that fix no edge more:
// with the roots under merges fixing too, sw4_200's first decision went on
// for 25 rounds from 323.57, 11 of them for 5 edges, as long as the next
// decision took to fix 142 (flags, one thread, medians of 5: 0.048 s to
// 0.062 s; sharpenIdle 2 0.051 s, 3 0.040 s, 5 0.056 s). Which decisions
// come next turns on where a root stops, so the figure jumps with the
// rule (sharpenIdle 4: 15 decisions); on reg3_200, pa2_200, reg4_120_1..3
// and a sparse crossover graph (m150_d3) every idle rule came out level.
constexpr double sharpenWithin = 1;
constexpr double sharpenDone = 1e-6;
constexpr int sharpenStalls = 10;
constexpr int sharpenIdle = 3;
// For a root that took pooled rows, a round that fixes fewer edges than
// this counts as idle. With the pool, reg4_120_1's third decision's root
// got within 0.53 of its cut and went on for 12 rounds to 206.00, fixing 0
// to 4 edges a round (18 in all) and saving no decision: its flags, one
// thread, medians of 15, 0.146 s against 0.110 s before the pool. Without
// those rounds at all pa2_500's lost most of the pool's gain (5.7 s
// against 4.3 s, medians of 3): its one such root fixed 72 edges in 4.
// At 5: reg4_120_1 0.127 s against 0.116 s before the pool and 0.158 s
// (medians of 11), pa2_500 5.0 s as with every round (medians of 3),
// reg4_120_2/3, sw4_200, reg3_200, pa2_200 level or faster.
constexpr int pooledSharpenEdges = 5;

// Rows the pool of the roots' odd cycles keeps (CutPool), over pairs of
// graph nodes; past it the oldest half goes. Each search that maps it pays
// for every row, once its root has to separate. Set by hand: pa2_500's
// flag phase pools about 2000.
constexpr int poolRows = 4096;
// Pooled rows a round of a flag decision's root takes at most, the most
// broken first, beside the separator's. One thread, maxbip-bench phases,
// the flag phase, a busy machine: with every broken row up to the round's
// cutsPerRound(), pa2_500 6.1 to 8.6 s before the pool, 5.0 to 6.6 s,
// but reg4_120_1 0.17 s against 0.12 s, reg3_300 1.9 s against 1.5 to
// 1.9 s; at 20, reg4_120_1 0.12 s, reg3_300 1.5 s, pa2_500 as at the
// round's limit; at as many as the separator found, reg4_120_1 0.13 to
// 0.15 s. Cycles found in the same root came back too, at first, once
// dropped as slack: pa2_500 level, but a decision's LP then depended on
// what its own rounds had dropped, and reg3_300's flag phase took another
// path in 4 runs of 9 (29 decisions, 1.9 to 2.6 s, against 27 and 1.0 s).
constexpr int poolRowsPerRound = 20;

// --- Choosing the branching variable (CycleEngine::branch) ---

// In a search under ties (the flag phase's decisions), the nodes at fewer
// than strongLevels branchings, its root included, choose among the
// strongCandidates best-scored columns by the product of their children's
// bound falls, each estimated by at most strongPivots dual pivots. Those
// searches are mostly proofs whose bound falls a few tenths per branching,
// ten levels deep on reg3_500, where the degree score's choice often leaves
// one child almost where its parent was; the estimate finds columns whose
// both children fall (reg3_500, one thread: the flag phase 89 to 96 s
// before, 67 to 74 s with 4 candidates of 20 pivots to 6 levels; at every
// level 77 s, with 50 pivots 81 s, with 10 83 s, with 2 candidates 99 s,
// with 8 of 100 pivots 100 s, which took the first decision's tree from
// 155 nodes to 103; to 3 levels 78 s). At every level the probes slowed
// the small graphs' flag phases (sparse6_150 2.4 s against 1.9 s,
// reg4_120_2 0.79 s against 0.56 s); to 6 levels they stay level. The
// search with every node free keeps the degree score: while its incumbent
// is short of the optimum, its dives are what finds the optimum, and the
// estimate's choices led them astray (reg3_500's size tree of 36 nodes
// grew to 143, the optimum found at its 138th node instead of its 15th).
// Neither did the estimate, or even its full solve, shrink the trees where
// the incumbent was optimal from the root (maxbip-bench cycle: sparse6_150
// 72 nodes, 74 with 30 candidates solved in full; pa2_500 94, 90 with 8).
// With the pricing's weights kept between solves, probes of 10 and 40
// pivots left reg3_500's flag phase level (26.8 s, 26.4 s, against 26.4 s
// at 20), and pa2_500's, sw4_500's and sparse6_150's within noise.
constexpr int strongLevels = 6;
constexpr int strongCandidates = 4;
// Where reg3_500's flag phase goes (one thread, about 26 s): two "no"
// decisions in a row take 19 s and 4 s, the rest 0.05 to 0.4 s each, most
// of them one root solve. The first, whose maximum is 690, has a root at
// 691.76 with no violated odd cycle left, and a tree of 131 nodes (65 that
// branch, 10 levels), the greatest bound of a level falling from 691.76
// by 0.24, 0.19, 0.27, 0.27, 0.09, 0.14, 0.09, 0.08 and 0.19; 230 solves
// of 845 rows and 65 to 90 ms each (330 pivots for a child's first solve,
// 275 for a later one), the LP 97% of its time (the probes 12%, the
// separation 6%). More probing narrows the tree little: to 10 levels or
// every level 125 nodes, 10 candidates 123 (probes 8.2 s against 2.3 s),
// 200 pivots 133, 10 candidates of 200 pivots 119 (65 s). To 10 levels the
// flag phases of reg3_500 26.7 s against 28.9 s and reg3_300 1.8 s against
// 2.6 s, but pa2_500 7.8 s against 6.3 s and sw4_500 3.1 s against 2.8 s.
// Branching on nodes instead, each against one node of the largest group
// through a column of weight 0 from it to every other node (which the
// degree score then prefers), did not end reg3_300's first decision in
// 60 s, against 0.9 s (not looked into further).
// The probes factorise the node's basis once for all the candidates
// (LpRelaxation::probe, through CLP's strong branching), where each used to
// run the dual simplex from its start: reg3_500's 456 probes in its flag
// phase 1.7 s against 3.1 s (one thread), the trees as they were, the
// phase 34.0, 38.4 and 34.9 s against 35.0, 40.3 and 35.7 s run beside the
// old on a busy machine.
constexpr int strongPivots = 20;

// --- Rows tried for the flag decisions and not kept ---

// Searches that seek largest cuts alone may add any row that every largest
// cut keeps. At reg3_500's hardest decision none of these cut the points
// its LP reached: a connected set of 2 to 6 of the problem's nodes, or of 2
// to 6 or 10 graph nodes through a group of several, changing side as one
// (the cut edges leaving it weigh at least half of those leaving it,
// rounded up; sets grown greedily from each node by the neighbour leaving
// the least slack), below the root and at a root out of odd cycles: 1 and
// 2 rows found in the whole decision, its tree of 131 nodes and 230 solves
// unchanged, and the other graphs (reg4_120_1 to 3, torus31, torus51,
// sparse6_150) level. The uncut edges at a largest cut make a b-matching
// (at most half of each node's weight, rounded down, uncut), whose odd-set
// rows (the uncut weight inside a set of odd b at most (b - 1) / 2) the
// points broke 137 times, but the tree stayed as it was: the objective
// already keeps the uncut weight low.

// --- Primal heuristics (CutRounding, LocalSearch) ---

// Moves of the tabu search at a root that has to branch, per node of its
// signed graph: about 15 ms on 500 nodes, where walks of that length reached
// the best cuts known of the sparse bench graphs from random starts.
constexpr int exploreMoves = 100;
// A root of a search with every node free that has taken this many
// working seconds explores so at once, before it is done, for the race
// that weighs it by its gap to the best cut (reg3_300 one thread, size and
// flags: 7.8 s to 4.4 s with the semidefinite root's forecast; 0.05 s and
// 0.1 s alike, and 0.05 s cost reg3_200, whose root ends at about that,
// 10 ms more).
constexpr double earlyExploreAfter = 0.1;
// The tabu search shares its moves among this many walks, the first from
// the rounding and the rest from random cuts: from a rounding of the LP a
// walk can stay in its valley however long it runs (sparse6_150: 334 for
// 15000 moves, where each of six random starts reached the optimum 336).
constexpr int tabuWalks = 4;
// A moved node stays tabu for tabuBase + nodes / nodesPerTabu moves, plus
// up to tabuNoise - 1 drawn at random. With ties drawn at random, tenures
// of 5 to 20 reached the optima of reg3_300, sparse6_150 and reg3_500
// within 100 moves per node from random starts; 40 and more fell short.
constexpr int tabuBase = 5;
constexpr int nodesPerTabu = 30;
constexpr int tabuNoise = 8;
// A Fiduccia-Mattheyses pass gives up after this many moves plus one for
// every nodesPerPatience nodes past its best prefix. Set by hand.
constexpr int patienceBase = 20;
constexpr int nodesPerPatience = 8;

// --- Reading an LP point ---

// An edge variable above this value reads as a cut edge (rounding, the
// separator's forest sides, the first child of a branching). The middle of
// [0, 1].
constexpr double midpoint = 0.5;
// A variable within this of 0 or 1 counts as integral for branching and
// for LpRelaxation::integral(). Set by hand.
constexpr double branchIntegrality = 1e-6;
// A variable within this of 0 or 1 counts as integral in the separator's
// forest of integral edges, inside whose trees moving costs nothing.
// Set by hand.
constexpr double forestIntegrality = 1e-9;
// Weight of an edge's |weight| in the rounding's order of certainty: it
// only breaks ties between equally certain edges, in favour of the heavier
// one. Set by hand.
constexpr double roundingTieBreak = 1e-6;

// --- Odd-cycle separation (OddCycleSeparator) ---

// Forests of integral edges, from evenly spread starting points, searched
// for conflicts per round; the search stops early at a forest without
// conflicts. Set by hand.
constexpr int forestPasses = 8;

// --- COIN-OR CLP (LpRelaxation) ---

// CLP prints nothing.
constexpr int clpLogLevel = 0;
// CLP's scaling mode 0, off: the rows are 0/+-1 and short, so scaling only
// costs time. Set by hand.
constexpr int clpScalingOff = 0;
// Other settings of CLP tried on the sparse 500-node rows, none kept:
// full steepest edge after the switch below (fewer pivots, a tree of 424
// nodes instead of 199 on reg3_500), refactorising every 50 or 500 pivots
// instead of 200, perturbation off, keeping the factorisation between
// solves (dual()'s start and finish options 1, 3 and 7), the dense and
// sparse thresholds of the factorisation, and the other factorisations
// (dense: several times slower; the OSL one: a pivot 6 to 15% cheaper,
// but reg3_500's tree grew to 234 nodes and the search was no faster).
// Putting the LP back as the node's last solve left it after the
// strong-branching probes (their estimates from the node's basis either
// way, but the solver's factors, weights and point the last probe's) left
// the children's first solves as they were: reg3_500, one thread, 44.5 s
// against 44.2 s, their pivots 56400 against 56600, with the pricing's
// weights kept between solves (LpRelaxation::useSteepest()), and 65 s
// against 69 s before it.
// The pricing's weights started at 1 at the root of the search with every
// node free, as CLP's own rule does, and carried only below it: torus31's
// size 0.024 s against 0.061 s (its root 7 solves of 217 pivots against
// 10 of 561), but reg3_500's 61 s against 10.6 s, its tree far larger,
// pa2_500's 14.7 s against 13.0 s, sw4_500's 5.1 s against 3.5 s; started
// at 1 for the root's first 10 rounds, torus31 0.024 s, pa2_500 13.5 s
// against 12.3 s, sw4_500 2.6 s against 3.6 s, reg3_300 6.4 s against
// 6.2 s (one thread, maxbip-bench phases, a busy machine).
// The weights of the variables new to the basis (a new row's slack, mostly)
// computed exactly at a solve's start, by a transposed solve each, instead
// of 1: sw4_500 4.7 s against 6.4 s and 6.2 s against 7.8 s, pa2_500 16.5 s
// against 18.4 s, torus31 0.034 s against 0.066 s, but reg3_300 9.4 s
// against 7.4 s and 12.3 s against 8.8 s, sparse6_150 6.7 s against 5.4 s,
// reg3_500 level (45.0 s, 46.1 s); not kept.
// Where a node's time goes, reg3_500's first flag decision (one thread,
// 161 nodes, 265 solves of 840 rows on average, 85000 pivots): the dual
// simplex 93% of it, a solve about 4 ms and 0.17 ms a pivot, a quarter of
// that in the factorisations. CLP refactorises every 55 to 90 pivots, by
// its own weighing of a factorisation against the growing updates (a
// frequency of 100 or 400 instead of 200 changes neither pivots nor time),
// each some 2 ms for a basis of about 560 edge columns, whose factors hold
// a dense core of about 100 rows. Each of 150 of those solves run a second
// time from the same state under another setting: the OSL factorisation
// 9.1 s against 8.1 s, CLP's small one 10.5 s against 8.3 s, the dense
// core's threshold at 0, 200 or 500 9.5 s against 8.2 s; pivot tolerances
// of 0.01 and 0.5, perturbation forced on or off, primal tolerances of
// 1e-6 and 1e-5, a dual tolerance of 1e-6: within 1.5%, the pivots within
// 1% too; larger areas for the factors left the refactorisations where
// they were.
// CLP's optimisation direction for maximising.
constexpr double clpMaximise = -1;
// The dual simplex uses Dantzig's rule for the leaving row until a re-solve
// needs more than this many pivots, then steepest edge: see
// LpRelaxation::solve() for the runs that chose it.
constexpr int dantzigPivots = 50;

// --- The reduced problem (SignedGraph, Reduction) ---

// The degree-3 rule applies to every search of a graph whose free
// problem it leaves with at most this share of the columns it would have
// without it: where it joins neighbours that are joined already. Where it
// only trades nodes for the same columns, as on triangle-free graphs of
// degree 3, the flag phase's proofs grow, likely for the rows that only
// largest cuts keep (LocalRows), which the nodes it takes away no longer
// have (one thread: reg3_500 750 of 750 columns, 308 nodes for 500, its
// size 12.2 s to 11.0 s, its flag phase 32.6 s to 47.0 s; reg3_200 294 of
// 300, its flag phase 0.038 s to 0.082 s). A search that only some of
// them take mixes rows and points of two problems (the flag phase without
// it after a size with it: reg3_500 62 s, sw4_500 8.0 s against 1.8 s).
// Taken, one thread, the whole program: pa2_500 696 of 720 columns, 169
// nodes for 247, 17.0 s to 14.1 s (size 12.0 s to 9.7 s); sw4_500 805 of
// 926, 6.4 s to 4.1 s; sw4_200 0.092 s to 0.064 s; pa2_200 245 of 265,
// level. Left out: reg3_300 at 443 of 450, where the rule took 4.7 s to
// 4.3 s, its size 2.9 s to 2.3 s and its flag phase 1.8 s to 2.1 s.
constexpr double cubicColumns = 0.97;

}  // namespace cycleTuning

#endif
