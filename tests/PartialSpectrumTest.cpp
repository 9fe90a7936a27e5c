#include "engines/semidefinite/PartialSpectrum.h"
#include "numeric/LinearAlgebra.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A random symmetric n x n matrix with entries in [-1, 1] and a diagonal
// shifted by shift, which moves the share of negative eigenvalues.
std::vector<double> randomSymmetric(int n, double shift, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> entry(-1.0, 1.0);
    std::vector<double> a(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j <= i; j++)
            a[i * n + j] = a[j * n + i] = entry(random) + (i == j ? shift : 0.0);
    return a;
}

}  // namespace

// Whichever method the expected count picks (inverse iteration for few,
// divide and conquer for many), each side's eigenpairs are those of the
// matrix: the spectrum ascending, the side's values in it with the right
// sign, and each vector of unit length with A q = lambda q. Matrices with
// few and with many eigenvalues on the side asked; divide and conquer
// serves only from SdpTuning::wideSpectrumFrom nodes.
TEST(PartialSpectrum, EitherMethodGivesTheSidesEigenpairs)
{
    struct Case {
        int n;
        double shift;
        PartialSpectrum::Side side;
    };
    const Case cases[] = {
        {12, 0.0, PartialSpectrum::Side::Negative},
        {40, 2.5, PartialSpectrum::Side::Negative},
        {110, 0.0, PartialSpectrum::Side::Positive},
        {110, 4.0, PartialSpectrum::Side::Negative},
        {120, -3.0, PartialSpectrum::Side::Negative},
        {120, 5.0, PartialSpectrum::Side::Positive},
    };
    useOneLinearAlgebraThread();
    PartialSpectrum spectrum(120);
    for (const Case& c : cases)
        for (int expected : {0, c.n}) {
            SCOPED_TRACE(testing::Message() << "n " << c.n << " shift " << c.shift << " expected " << expected);
            const std::vector<double> a = randomSymmetric(c.n, c.shift, 7 + c.n);
            std::vector<double> work = a;
            ASSERT_TRUE(spectrum.decompose(c.n, work.data(), c.side, expected));
            const int n = c.n, count = spectrum.count();
            int onSide = 0;
            for (int k = 0; k < n; k++) {
                if (k > 0) {
                    EXPECT_LE(spectrum.spectrum()[k - 1], spectrum.spectrum()[k]);
                }
                const double v = spectrum.spectrum()[k];
                onSide += c.side == PartialSpectrum::Side::Negative ? v < 0 : v > 0;
            }
            ASSERT_EQ(count, onSide);
            ASSERT_GT(count, 0);
            for (int k = 0; k < count; k++) {
                const double lambda = spectrum.values()[k];
                EXPECT_TRUE(c.side == PartialSpectrum::Side::Negative ? lambda < 0 : lambda > 0);
                if (k > 0) {
                    EXPECT_LE(spectrum.values()[k - 1], lambda);
                }
                const double* q = spectrum.vectors() + static_cast<std::size_t>(k) * n;
                double length = 0, residual = 0;
                for (int i = 0; i < n; i++) {
                    double product = 0;
                    for (int j = 0; j < n; j++)
                        product += a[i * n + j] * q[j];
                    residual += (product - lambda * q[i]) * (product - lambda * q[i]);
                    length += q[i] * q[i];
                }
                EXPECT_NEAR(length, 1.0, 1e-10);
                EXPECT_LT(std::sqrt(residual), 1e-9);
            }
        }
}
