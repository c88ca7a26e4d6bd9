// The platform's sparse direct solver for real symmetric indefinite matrices
// (matrix type -2), in our own implementation: the ordering is computed here
// (iparm[1] 0 approximate minimum degree, 2 or 3 nested dissection) and MUMPS
// factorises and solves with it.
//
// Calling contract (iparm counted from 0):
//  - pt: 64 handle words, zeroed by the caller before the first call; the
//    solver state hangs off pt[0] until phase -1 releases it.
//  - phases: 11 analysis (again on a live handle: a new analysis), 22
//    numerical factorisation, 33 solve, 23 factorisation then solve, -1
//    release of everything (a no-op on a released handle).
//  - the matrix: upper triangle in compressed rows, n rows, ia (n + 1 row
//    starts) and ja (columns) counted from 1, or from 0 with iparm[34] = 1.
//  - iparm[0] = 0 takes the defaults for every setting (nested dissection,
//    perturbation 1e-8, no scaling, no matching, 1-based input, in core);
//    with iparm[0] = 1 the settings read are [1] ordering, [4] (must be 0: no
//    user permutation), [5] solution into b (1) or x (0), [7] refinement
//    steps (0: two when pivots were perturbed), [9] pivot perturbation: a
//    pivot below 10^-iparm[9] ||A|| (A scaled with scaling) is taken as
//    null and fixed, so that its unknown comes out 0, [10] scaling, [12]
//    matching: with the values given to phase 11, each row with a zero or
//    tiny diagonal is paired with its largest neighbour and the pair is
//    ordered as one node, [18] < 0 asks for the Mflop count, [34] index
//    base, [59] 2 out of core. iparm[3] and [23] are accepted and have no
//    effect: phase 23 always refactorises.
//  - reported: [6] refinement steps made, [13] perturbed pivots, [18]
//    forecast Mflops of the factorisation (after phase 11, when asked),
//    [19] 0, [22] negative pivots, [29] 0 (zero pivots are perturbed).
//  - error: 0 success, -1 inconsistent input or call order, -2 not enough
//    memory, -3 ordering failure, -4 zero pivot the perturbation could not
//    repair, -11 any other failure of the factorisation code.
#pragma once

#include <cstdint>

constexpr int64_t PARDISO_PHASE_ANALYSIS = 11;
constexpr int64_t PARDISO_PHASE_FACTOR = 22;
constexpr int64_t PARDISO_PHASE_FACTOR_SOLVE = 23;
constexpr int64_t PARDISO_PHASE_SOLVE = 33;
constexpr int64_t PARDISO_PHASE_RELEASE = -1;

constexpr int64_t PARDISO_MTYPE_REAL_SYM_INDEF = -2;

constexpr int64_t PARDISO_ERROR_INPUT = -1;
constexpr int64_t PARDISO_ERROR_MEMORY = -2;
constexpr int64_t PARDISO_ERROR_ORDERING = -3;
constexpr int64_t PARDISO_ERROR_ZERO_PIVOT = -4;
constexpr int64_t PARDISO_ERROR_OTHER = -11;

constexpr int PARDISO_HANDLE_WORDS = 64;
constexpr int PARDISO_IPARM_SIZE = 64;

void pardiso_64(void **pt, const int64_t *maxfct, const int64_t *mnum, const int64_t *mtype,
                const int64_t *phase, const int64_t *n, const double *a, const int64_t *ia,
                const int64_t *ja, int64_t *perm, const int64_t *nrhs, int64_t *iparm,
                const int64_t *msglvl, double *b, double *x, int64_t *error);
