#ifndef MAXBIP_LINEARALGEBRA_H
#define MAXBIP_LINEARALGEBRA_H

// The eigenvalue routines run on one thread: the problems are small, so
// threads would cost more than they give, and benchmarks stay comparable.
// Safe to call any number of times; does nothing with a single-threaded
// LAPACK.
void useOneLinearAlgebraThread();

#endif
