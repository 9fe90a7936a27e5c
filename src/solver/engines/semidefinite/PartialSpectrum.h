#ifndef MAXBIP_PARTIALSPECTRUM_H
#define MAXBIP_PARTIALSPECTRUM_H

#include <vector>

// Every eigenvalue of a symmetric matrix, and eigenvectors for one side of
// zero only: what a projection onto the semidefinite cone needs when that
// side holds few of them. Put together by hand (the tridiagonal form, all
// its eigenvalues by the root-free QR method, inverse iteration for the
// wanted ones, and only those carried back to the full matrix), because
// LAPACK's one-call drivers either carry every vector back or find a range
// by slow bisection. The tridiagonal form's own relatively robust
// representations (dstemr) did no better in place of the root-free QR
// method and inverse iteration: g05_60.0, .4 and .9's size phases (one
// thread) took 0.64, 2.09 and 1.43 s for the wanted range, whose
// eigenvalues it finds by bisection, and 0.64, 1.67 and 1.44 s for the
// whole spectrum, against 0.56, 1.61 and 1.20 s. Where many vectors are
// wanted, divide and conquer finds every vector of the tridiagonal form at
// once, in less time than inverse iteration takes for that many
// (SdpTuning::wideSpectrumShare).
// Workspace is sized once for the largest matrix.
class PartialSpectrum {
public:
    enum class Side { None, Negative, Positive };

    explicit PartialSpectrum(int maxSize);

    // Decomposes a (n x n, symmetric; destroyed). Returns false if LAPACK
    // fails. Then spectrum() holds all n eigenvalues ascending, and for the
    // side asked count() eigenvalues (ascending, below or above zero) with
    // their unit eigenvectors, n entries each. expected is the caller's
    // guess at that count (the last one, say), which picks the method.
    bool decompose(int n, double* a, Side side, int expected = 0);

    const double* spectrum() const { return spectrum_.data(); }
    int count() const { return count_; }
    const double* values() const { return values_.data(); }
    double* vectors() { return vectors_.data(); }
    const double* vectors() const { return vectors_.data(); }

private:
    std::vector<double> values_;       // the wanted eigenvalues, ascending
    std::vector<double> vectors_;      // their eigenvectors
    std::vector<double> diagonal_;     // tridiagonal form: diagonal
    std::vector<double> offDiagonal_;  // and off-diagonal
    std::vector<double> tau_;          // its Householder reflectors' scales
    std::vector<double> spectrum_;     // all eigenvalues, ascending
    std::vector<double> scratch_;      // off-diagonal copy the eigenvalue routine destroys
    std::vector<int> block_;           // LAPACK: block of each wanted eigenvalue
    std::vector<int> failed_;          // LAPACK: vectors that did not converge
    std::vector<double> work_;         // LAPACK workspace
    std::vector<int> iwork_;           // LAPACK integer workspace
    int count_ = 0;                    // how many eigenpairs are wanted
};

#endif
