#ifndef MAXBIP_TABUWALK_H
#define MAXBIP_TABUWALK_H

#include <random>
#include <vector>

// Improves a cut of a small dense problem (integer weights of either sign,
// m x m, node 0 fixed on its side) by a tabu walk: each step flips the node
// whose flip gains most, losses included, among those not flipped lately,
// or any whose flip beats the best cut so far. What rounding and single
// flips leave is a local optimum; the walk climbs out of it, so that the
// incumbent reaches the optimum early and the bound prunes the search
// nodes on its own.
// One instance per thread; workspace sized once.
class TabuWalk {
public:
    explicit TabuWalk(int maxSize);

    // x holds 0 or 1 by node, a cut of the given value (constant
    // included). Makes at most moves flips, stopping once the best cut
    // reaches target; leaves the best cut found in x and returns its value
    // (never below value).
    int walk(const int* weights, int m, int* x, int value, int moves, int target, std::mt19937& random);

private:
    std::vector<int> gain_;             // by node: what flipping it adds at the current cut
    std::vector<int> current_;          // the cut the walk is at
    std::vector<long long> tabuUntil_;  // by node: the step it stays put until
};

#endif
