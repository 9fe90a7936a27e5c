#ifndef MAXBIP_LINEARALGEBRA_H
#define MAXBIP_LINEARALGEBRA_H

#include <cstddef>

// The LAPACK and BLAS routines the bounds call, with the hidden lengths of
// their character arguments (gfortran's convention) at the end.
extern "C" {
void dsyevr_(const char* jobz, const char* range, const char* uplo, const int* n, double* a, const int* lda,
    const double* vl, const double* vu, const int* il, const int* iu, const double* abstol, int* m, double* w,
    double* z, const int* ldz, int* isuppz, double* work, const int* lwork, int* iwork, const int* liwork, int* info,
    std::size_t, std::size_t, std::size_t);
void dsytrd_(const char* uplo, const int* n, double* a, const int* lda, double* d, double* e, double* tau, double* work,
    const int* lwork, int* info, std::size_t);
void dsterf_(const int* n, double* d, double* e, int* info);
void dstedc_(const char* compz, const int* n, double* d, double* e, double* z, const int* ldz, double* work,
    const int* lwork, int* iwork, const int* liwork, int* info, std::size_t);
void dstein_(const int* n, const double* d, const double* e, const int* m, const double* w, const int* iblock,
    const int* isplit, double* z, const int* ldz, double* work, int* iwork, int* ifail, int* info);
void dormtr_(const char* side, const char* uplo, const char* trans, const int* m, const int* n, const double* a,
    const int* lda, const double* tau, double* c, const int* ldc, double* work, const int* lwork, int* info,
    std::size_t, std::size_t, std::size_t);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda, double* b,
    const int* ldb, int* info, std::size_t);
void dtrsm_(const char* side, const char* uplo, const char* transa, const char* diag, const int* m, const int* n,
    const double* alpha, const double* a, const int* lda, double* b, const int* ldb, std::size_t, std::size_t,
    std::size_t, std::size_t);
void dsymv_(const char* uplo, const int* n, const double* alpha, const double* a, const int* lda, const double* x,
    const int* incx, const double* beta, double* y, const int* incy, std::size_t);
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
    const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c, const int* ldc,
    std::size_t, std::size_t);
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
void dsyrk_(const char* uplo, const char* trans, const int* n, const int* k, const double* alpha, const double* a,
    const int* lda, const double* beta, double* c, const int* ldc, std::size_t, std::size_t);
}

// The matrix whose largest eigenvalue gives the eigenvalue bound of a cut
// problem: L / 4 - Diag(shift), L the Laplacian of the weights (n x n, row
// i at weights + i * stride, symmetric, zero diagonal). Writes it into out
// (n x n, columns packed) and returns the sum of shift, which the bound
// adds to n times that eigenvalue.
double shiftedLaplacian(int n, const double* weights, int stride, const double* shift, double* out);

// The eigenvalue routines run on the calling thread alone: the problems are
// small, and the engines already keep every core busy with threads of their
// own. OpenBLAS's OpenMP build takes its thread count from the calling
// thread's OpenMP setting, so every thread that calls LAPACK must call this
// first; it costs a thread-local test after the first time. Does nothing
// with a LAPACK that is not OpenBLAS.
void useOneLinearAlgebraThread();

#endif
