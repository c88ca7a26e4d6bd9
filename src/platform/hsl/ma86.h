// Sparse symmetric indefinite solver with the calling contract of the
// published MA86 interface (double precision), in our own implementation over
// our MA57: analyse with the caller's order (from MC68), factor, solve,
// finalise, with the control and information members this program uses.
//
// The matrix is the lower triangle in compressed columns (ptr, row), counted
// from 1 when control.f_arrays = 1, else from 0; order[i] is the elimination
// position of variable i in the same base. keep is an opaque handle, null
// before the analysis and after ma86_finalise_d. With control.static_ > 0 a
// pivot that threshold pivoting would have to delay is replaced by static_
// when smaller than it (counted in num_perturbed).
#pragma once

#include <cstdint>

struct ma86_control_d {
  int f_arrays;           // 1: indices counted from 1
  int diagnostics_level;  // < 0: nothing printed (nothing is ever printed)
  int nemin;              // node amalgamation
  int scaling;            // > 0: symmetric scaling
  double u;               // pivot threshold
  double small;           // pivots below this count as zero
  double static_;         // > 0: static pivoting level
};

struct ma86_info_d {
  int flag;  // 0 success, > 0 warning, < 0 error (MA86_* below)
  int matrix_rank;
  int num_neg;
  int num_delay;
  int num_two;
  int num_perturbed;
  int64_t num_factor;
  int64_t num_flops;  // forecast of the analysis
  int stat;
};

constexpr int MA86_SUCCESS = 0;
constexpr int MA86_WARNING_INPUT = 1;      // entries out of range ignored or repeats summed
constexpr int MA86_WARNING_SINGULAR = 2;   // zero pivots: matrix_rank < n
constexpr int MA86_WARNING_PERTURBED = 3;  // pivots replaced by static pivoting
constexpr int MA86_ERROR_ALLOCATION = -1;
constexpr int MA86_ERROR_N = -2;           // n < 1 or a broken ptr
constexpr int MA86_ERROR_ORDER = -3;       // order is not a permutation
constexpr int MA86_ERROR_CALL_ORDER = -4;  // no analysis or factorisation to use
constexpr int MA86_ERROR_INTERNAL = -5;    // failure inside the factorisation code
constexpr int MA86_ERROR_JOB = -6;         // unknown solve job

void ma86_default_control_d(ma86_control_d *control);
void ma86_analyse_d(int n, const int *ptr, const int *row, int *order, void **keep,
                    const ma86_control_d *control, ma86_info_d *info);
void ma86_factor_d(int n, const int *ptr, const int *row, const double *val, const int *order,
                   void **keep, const ma86_control_d *control, ma86_info_d *info,
                   const double *scale);
void ma86_solve_d(int job, int nrhs, int ldx, double *x, const int *order, void **keep,
                  const ma86_control_d *control, ma86_info_d *info);
void ma86_finalise_d(void **keep, const ma86_control_d *control);
