#ifndef MAXBIP_QUASINEWTON_H
#define MAXBIP_QUASINEWTON_H

#include <cstddef>
#include <vector>

// Limited-memory BFGS for a smooth function of x in R^dim whose entries
// from firstBounded on must stay nonnegative: the direction comes from the
// last SdpTuning::memory step pairs over the variables not held at their
// bound, and a backtracking search along the path projected onto the
// bounds takes the first trial with sufficient decrease.
//
// Every evaluation goes through the objective, which also decides when to
// stop; the workspace is sized once for the largest dim.
class QuasiNewton {
public:
    // The function minimised, and when to stop.
    class Objective {
    public:
        // The value at x; leaves the gradient in gradient.
        virtual double evaluate(const double* x, double* gradient) = 0;
        // Whether to start another iteration.
        virtual bool proceed() = 0;
        // Whether the budget is spent; asked before each trial point.
        virtual bool exhausted() = 0;

    protected:
        ~Objective() = default;
    };

    explicit QuasiNewton(std::size_t maxDim);

    // The point and its gradient: the caller lays out the start in them.
    double* point() { return x_.data(); }
    double* gradient() { return g_.data(); }

    // Expects point() and gradient() to hold the start and the gradient
    // there (dim entries each, those from firstBounded on nonnegative), and
    // value the function there. Runs at most maxIterations iterations while
    // objective.proceed(), and ends sooner at a stationary point, when no
    // trial decreases enough, or once iterations gain little (SdpTuning).
    // Returns the value at the last point taken, which point() and
    // gradient() then hold. The stored pairs start afresh on each call.
    double minimise(std::size_t dim, std::size_t firstBounded, double value, int maxIterations, Objective& objective);

private:
    std::vector<double> x_, g_;                 // the point and its gradient
    std::vector<double> xTrial_;                // trial point of the line search
    std::vector<double> gTrial_;                // and its gradient
    std::vector<double> direction_;             // search direction
    std::vector<double> alpha_;                 // two-loop recursion: by pair, its coefficient
    std::vector<std::vector<double>> steps_;    // last steps, a ring
    std::vector<std::vector<double>> changes_;  // their gradient changes
    std::vector<double> rho_;                   // by pair: 1 / (step . change)
    std::vector<double> free_;                  // by variable: 1 where not held at its bound, else 0
};

#endif
