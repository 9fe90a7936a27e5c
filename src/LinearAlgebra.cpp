#include "LinearAlgebra.h"

// Present only when OpenBLAS is linked; weak, so that any other LAPACK
// links as well.
extern "C" void openblas_set_num_threads(int) __attribute__((weak));

void useOneLinearAlgebraThread()
{
    static const bool done = [] {
        if (openblas_set_num_threads)
            openblas_set_num_threads(1);
        return true;
    }();
    (void)done;
}
