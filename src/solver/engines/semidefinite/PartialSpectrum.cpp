#include "engines/semidefinite/PartialSpectrum.h"

#include "engines/semidefinite/SdpTuning.h"

#include "numeric/LinearAlgebra.h"

#include <algorithm>
#include <cstddef>

namespace {

// Doubles of LAPACK workspace for matrices of up to maxSize: the blocked
// routines' room, or divide and conquer's for every vector (1 + 4 N + N^2),
// whichever is more.
std::size_t lapackWork(int maxSize)
{
    const std::size_t n = static_cast<std::size_t>(std::max(maxSize, 1));
    return std::max(SdpTuning::lapackWorkPerNode * n, 1 + 4 * n + n * n);
}

}  // namespace

PartialSpectrum::PartialSpectrum(int maxSize)
    : values_(std::max(maxSize, 1)), vectors_(static_cast<std::size_t>(std::max(maxSize, 1)) * std::max(maxSize, 1)),
      diagonal_(std::max(maxSize, 1)), offDiagonal_(std::max(maxSize, 1)), tau_(std::max(maxSize, 1)),
      spectrum_(std::max(maxSize, 1)), scratch_(std::max(maxSize, 1)), block_(std::max(maxSize, 1)),
      failed_(std::max(maxSize, 1)), work_(lapackWork(maxSize)),
      iwork_(SdpTuning::lapackIntegerWorkPerNode * static_cast<std::size_t>(std::max(maxSize, 1)))
{
}

bool PartialSpectrum::decompose(int n, double* a, Side side, int expected)
{
    int lwork = static_cast<int>(work_.size()), info = 0;
    count_ = 0;
    dsytrd_("U", &n, a, &n, diagonal_.data(), offDiagonal_.data(), tau_.data(), work_.data(), &lwork, &info, 1);
    if (info != 0)
        return false;
    std::copy(diagonal_.begin(), diagonal_.begin() + n, spectrum_.begin());
    std::copy(offDiagonal_.begin(), offDiagonal_.begin() + n, scratch_.begin());
    // Many wanted: every vector of the tridiagonal form at once by divide
    // and conquer, with the eigenvalues; else the eigenvalues alone first.
    const bool many =
        side != Side::None && n >= SdpTuning::wideSpectrumFrom && expected > SdpTuning::wideSpectrumShare * n;
    if (many) {
        int liwork = static_cast<int>(iwork_.size());
        dstedc_("I", &n, spectrum_.data(), scratch_.data(), vectors_.data(), &n, work_.data(), &lwork, iwork_.data(),
            &liwork, &info, 1);
    } else {
        dsterf_(&n, spectrum_.data(), scratch_.data(), &info);
    }
    if (info != 0 || side == Side::None)
        return info == 0;
    // The wanted eigenvalues are a run at one end of the ascending spectrum.
    int first = 0, last = n;
    if (side == Side::Positive) {
        first = n;
        while (first > 0 && spectrum_[first - 1] > 0)
            first--;
    } else {
        last = 0;
        while (last < n && spectrum_[last] < 0)
            last++;
    }
    const int count = last - first;
    if (count == 0)
        return true;
    std::copy(spectrum_.begin() + first, spectrum_.begin() + last, values_.begin());
    if (many && first > 0) {
        std::copy(vectors_.begin() + static_cast<std::ptrdiff_t>(first) * n,
            vectors_.begin() + static_cast<std::ptrdiff_t>(last) * n, vectors_.begin());
    } else if (!many) {
        // One block: dstein then orthogonalises within clusters itself.
        std::fill(block_.begin(), block_.begin() + count, 1);
        int split = n;
        dstein_(&n, diagonal_.data(), offDiagonal_.data(), &count, values_.data(), block_.data(), &split,
            vectors_.data(), &n, work_.data(), iwork_.data(), failed_.data(), &info);
        if (info != 0)
            return false;
    }
    dormtr_("L", "U", "N", &n, &count, a, &n, tau_.data(), vectors_.data(), &n, work_.data(), &lwork, &info, 1, 1, 1);
    if (info != 0)
        return false;
    count_ = count;
    return true;
}
