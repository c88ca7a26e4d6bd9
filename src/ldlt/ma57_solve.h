// MA57CD: solves with the factors of MA57BD.
#pragma once

#include <cstdint>

#include "context/context.h"

// JOB 1: X = A^-1 B; 2: the L part; 3: the D part; 4: the L^T part (scaling
// included as each part needs it). RHS holds NRHS columns of leading
// dimension LRHS. Returns 0, the outcome is in INFO(1).
int MA57CD(const int64_t *JOB, const int64_t *N, const double *FACT, const int64_t *LFACT,
           const int64_t *IFACT, const int64_t *LIFACT, const int64_t *NRHS, double *RHS,
           const int64_t *LRHS, double *WORK, const int64_t *LWORK, int64_t *IWORK,
           const int64_t *ICNTL, int64_t *INFO, ZV_context *context);
