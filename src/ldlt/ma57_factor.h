// MA57BD: numerical factorisation of a pattern analysed by MA57AD, and the
// symmetric scaling it applies with ICNTL(15) = 1.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "ldlt/one_based.h"

// INFO(1) of a factorisation stopped early because more negative pivots than
// the context's negPivotLimit were met (see MA57BD).
constexpr int64_t MA57_NEGATIVE_PIVOT_STOP = -20;

// Factorises the NE values A (in the order given to MA57AD) into FACT and
// IFACT; resumes an interrupted factorisation when HOLD(1) >= 1. Returns 0,
// the outcome is in INFO(1).
//
// The factorisation stops early once more negative pivots than the
// context's negPivotLimit have been met: INFO(1) is then
// MA57_NEGATIVE_PIVOT_STOP (-20) and INFO(24) the count so far. This is not
// a failed factorisation but the answer "more negative eigenvalues than the
// limit" (a wrong inertia); the factors are incomplete and must not be used.
// Every caller sets negPivotLimit itself before each call: a new context
// holds 0, which stops at the first negative pivot; INT32_MAX switches the
// test off.
int MA57BD(const int64_t *N, const int64_t *NE, const double *A, double *FACT,
           const int64_t *LFACT, int64_t *IFACT, const int64_t *LIFACT, const int64_t *LKEEP,
           int64_t *KEEP, int64_t *IWORK, const int64_t *ICNTL, const double *CNTL,
           int64_t *INFO, double *RINFO, ZV_context *context);

// Length of the reserved tail of FACT.
int64_t ma57FactTail(int64_t n, const int64_t *ICNTL);

// Scale factors s(v) (into scale(1..N)) of the expanded structure held at the
// top of FACT and IFACT, computed from a maximum-product weighted matching.
// FACT(1 .. la - expne), IFACT(1 .. lifact - expne) and KEEP(1..N) are work
// space; KEEP(1..N) must hold the pivot positions on entry.
void ma57ComputeScaling(int64_t n, int64_t expne, OneBased<double> fact, int64_t la,
                        OneBased<int64_t> ifact, int64_t lifact, OneBased<int64_t> lrow,
                        OneBased<int64_t> perm, OneBased<int64_t> pos, OneBased<double> scale);
