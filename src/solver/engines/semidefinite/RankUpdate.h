#ifndef MAXBIP_RANKUPDATE_H
#define MAXBIP_RANKUPDATE_H

#include "numeric/LinearAlgebra.h"

#include <algorithm>
#include <cstddef>

// out = alpha V V^T, n x n, row-major and filled on both sides of the
// diagonal, for the k vectors of V (n entries each, one after the other):
// one symmetric rank-k update, whose column-major upper half is the
// row-major lower one, then mirrored. k = 0 gives the zero matrix.
inline void rankUpdate(int n, int k, double alpha, const double* vectors, double* out)
{
    if (k <= 0) {
        std::fill(out, out + static_cast<std::size_t>(n) * n, 0.0);
        return;
    }
    const double zero = 0;
    dsyrk_("U", "N", &n, &k, &alpha, vectors, &n, &zero, out, &n, 1, 1);
    for (int j = 0; j < n; j++)
        for (int i = 0; i < j; i++)
            out[static_cast<std::size_t>(i) * n + j] = out[static_cast<std::size_t>(j) * n + i];
}

#endif
