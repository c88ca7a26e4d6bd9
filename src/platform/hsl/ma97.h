// Sparse symmetric indefinite solver with the calling contract of the
// published MA97 interface (double precision), in our own implementation over
// our MA57: analyse, factor, solve and release, with the control and
// information members that this program sets and reads.
//
// The matrix is the lower triangle in compressed columns: ptr (n + 1 column
// starts) and row, counted from 1 when control.f_arrays = 1, else from 0.
// akeep and fkeep are opaque handles, null before the first call and after
// release. Orderings: 0 the caller's order (order[i] = position of variable
// i), 1 approximate minimum degree, 3 nested dissection, 5 nested
// dissection, 6 MA57's own minimum degree; the analysis returns the order it
// used in order. A solve may run on several threads at once on one
// factorisation.
#pragma once

#include <cstdint>

struct ma97_control_d {
  int f_arrays;       // 1: indices counted from 1
  int print_level;    // < 0: nothing printed (nothing is ever printed)
  int nemin;          // node amalgamation
  int ordering;
  int scaling;        // > 0: symmetric scaling
  int solve_blas3;    // accepted, no effect
  double u;           // pivot threshold
  double small;       // pivots below this count as zero
};

struct ma97_info_d {
  int flag;           // 0 success, > 0 warning, < 0 error (MA97_* below)
  int matrix_rank;
  int num_neg;
  int num_delay;
  int num_two;
  int maxfront;
  int num_perturbed;
  int64_t num_factor;
  int64_t num_flops;  // forecast of the analysis
  int stat;
};

constexpr int MA97_MATRIX_REAL_SYM_INDEF = 4;

constexpr int MA97_SUCCESS = 0;
constexpr int MA97_WARNING_OUT_OF_RANGE = 1;   // entries out of range ignored
constexpr int MA97_WARNING_DUPLICATES = 2;     // repeated entries summed
constexpr int MA97_WARNING_SINGULAR = 7;       // zero pivots: matrix_rank < n
constexpr int MA97_ERROR_CALL_ORDER = -1;      // no analysis or factorisation to use
constexpr int MA97_ERROR_N = -2;               // n < 1 or a broken ptr
constexpr int MA97_ERROR_ORDER = -3;           // order is not a permutation
constexpr int MA97_ERROR_CONTROL = -4;         // unknown ordering, matrix type or job
constexpr int MA97_ERROR_INTERNAL = -5;        // failure inside the analysis or factorisation
constexpr int MA97_ERROR_ALLOCATION = -16;

void ma97_default_control_d(ma97_control_d *control);
void ma97_analyse_d(int check, int n, const int *ptr, const int *row, const double *val,
                    void **akeep, const ma97_control_d *control, ma97_info_d *info, int *order);
void ma97_factor_d(int matrix_type, const int *ptr, const int *row, const double *val,
                   void **akeep, void **fkeep, const ma97_control_d *control, ma97_info_d *info,
                   double *scale);
void ma97_solve_d(int job, int nrhs, double *x, int ldx, void **akeep, void **fkeep,
                  const ma97_control_d *control, ma97_info_d *info);
void ma97_free_akeep_d(void **akeep);
void ma97_free_fkeep_d(void **fkeep);
void ma97_finalise_d(void **akeep, void **fkeep);
