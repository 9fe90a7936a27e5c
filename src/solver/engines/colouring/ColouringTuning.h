#ifndef MAXBIP_COLOURINGTUNING_H
#define MAXBIP_COLOURINGTUNING_H

// The colouring search's tuning, in one place: each constant with its
// default, what it governs and what chose it. None of them decides
// correctness: every bound stays valid whatever they are, they only move
// work between bounding, branching and sharing. "Set by hand" marks a value
// for which no run is on record; change one only with a side-by-side
// benchmark (maxbip-bench combinatorial FILE) before and after.
namespace colouringTuning {

// --- Colouring order (ColouringEngine::chooseOrder) ---

// Density from which the colouring order starts from the densest part;
// below it, from the core left after peeling low-degree nodes. Set by hand.
constexpr double denseOrderFrom = 0.25;

// --- Which graphs get the eigenvalue bound ---

// Larger graphs skip the eigenvalue bound: its workspace grows with the
// square of the node count and its cost with the cube. Set by hand.
constexpr int maxSpectralNodes = 400;
// Smaller graphs skip it: the combinatorial bound alone is quick there.
// Set by hand.
constexpr int minSpectralNodes = 16;
// On sparse graphs the eigenvalue bound is far above the optimum. Set by
// hand.
constexpr double minSpectralDensity = 0.3;
// Uncoloured nodes from which on the eigenvalue bound is tried, unless a
// test or benchmark sets another count. Set by hand.
constexpr int spectralFromDefault = 12;

// --- One eigenvalue bound (ColouringEngine::spectralPrunes) ---

// Evaluations (eigenvalue decompositions) one bound may spend lowering phi.
// Set by hand.
constexpr int spectralSteps = 12;
// What one eigenvalue bound counts towards checkEvery, in search nodes: a
// dozen eigenvalue decompositions weigh as much as many search nodes. Set
// by hand.
constexpr long long spectralWork = 256;

// --- Giving the eigenvalue bound up where it rarely prunes ---

// Pruning one try in earlyShare is the least it must do once it has been
// tried earlyTries times; once tried lateTries times, where threads share a
// search and meet it in another order, one in lateShare. Counted over all
// threads. Set by hand.
constexpr long long earlyTries = 256;
constexpr long long earlyShare = 10;
constexpr long long lateTries = 1024;
constexpr long long lateShare = 4;

// --- Threads ---

// Visits between two looks at the outside world and at the other threads.
// Set by hand.
constexpr long long checkEvery = 1024;
// A branch with fewer uncoloured nodes than this is cheaper to search than
// to hand to another thread. Set by hand.
constexpr int leastSharedSubtree = 12;

// --- Subgradient steps on phi (SpectralBound::minimise) ---

// The Polyak level starts gapShare of |phi| plus gapFloor below the best
// value so far. Set by hand.
constexpr double gapShare = 0.02;
constexpr double gapFloor = 1.0;
// The level is never set lower than this below stopBelow, so that a step
// aims at a value just out of the caller's reach. Set by hand.
constexpr double levelBelowGoal = 0.5;
// A subgradient with a squared norm below this shows phi at its least.
constexpr double flatGradient = 1e-12;
// A step must lower phi by more than this to count as an improvement.
constexpr double leastImprovement = 1e-9;
// Steps in a row without improvement before the gap shrinks, by
// gapShrink, and the steps restart from the best point; they end when the
// gap falls below leastGap. Set by hand.
constexpr int stalledSteps = 2;
constexpr double gapShrink = 0.5;
constexpr double leastGap = 1e-3;

// The forecast of the suffixes still to search (see forecast()): from the
// growth over this many suffixes, once all so far have taken this many
// seconds (shorter ones are mostly noise), the exponent capped here. On
// reg4_120_3 (one thread) the forecast came 1.2 s into the race at 3e9 s,
// and the race's referee stopped the search, which had taken a tenth of
// the thread: size phase 3.7 -> 3.4 s; sparse6_150 5.5 -> 4.8 s, where
// it had taken an eighth. Where the colouring search wins (m40_d10,
// m40_d20, core80_20, core120_24) it mostly ends before any forecast.
constexpr int forecastSpan = 8;
constexpr double forecastFrom = 2e-3;
constexpr double forecastExponent = 200;

}  // namespace colouringTuning

#endif
