// Controls, information arrays and the KEEP layout of the multifrontal
// LDL^T solver MA57.
//
// Conventions of every MA57 routine: all integers are signed 64-bit except the
// 32-bit entry index arrays; arguments are passed by address; positions count
// from 1; the outcome is in INFO(1) (0 success, > 0 warning, < 0 error). The
// routines print nothing and allocate nothing.
#pragma once

#include <cstdint>

constexpr int MA57_NCNTL = 5;
constexpr int MA57_NICNTL = 20;
constexpr int MA57_NINFO = 40;
constexpr int MA57_NRINFO = 20;
// Entries of KEEP between the positions and the row lengths: NSTEPS, EXPNE
// and the 40 words of the saved factorisation state.
constexpr int64_t MA57_KEEP_HEADER = 42;

// The control pair, filled by ma57Defaults and then adjusted by a caller.
struct Ma57Controls {
  double cntl[MA57_NCNTL];
  int64_t icntl[MA57_NICNTL];
};

// The information pair.
struct Ma57Info {
  int64_t info[MA57_NINFO];
  double rinfo[MA57_NRINFO];
};

// Stores the default controls; returns 0.
int ma57Defaults(double *CNTL, int64_t *ICNTL);

// Smallest LKEEP that MA57AD and MA57BD accept.
inline int64_t ma57MinKeep(int64_t n, int64_t ne) {
  return 5 * n + ne + (n > ne ? n : ne) + MA57_KEEP_HEADER;
}

// The checks of N, NE and LKEEP shared by the analysis and the
// factorisation: false after setting INFO(1) and INFO(2) for the first
// failing one (-1, -2, -15).
bool ma57CheckSizes(int64_t n, int64_t ne, int64_t lkeep, int64_t *INFO);

// Analysis of the pattern: pivot order, assembly tree, expanded structure and
// forecasts in KEEP (layout in ma57_keep.h); returns 0.
int MA57AD(const int64_t *N, const int64_t *NE, int32_t *IRN, int32_t *JCN,
           const int64_t *LKEEP, int64_t *KEEP, int64_t *IWORK, const int64_t *ICNTL,
           int64_t *INFO, double *RINFO);
