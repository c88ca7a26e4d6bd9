// The low-rank (Woodbury) correction that turns solves with a KKT matrix A0
// factored with theta I as its Hessian block into solves with the L-BFGS
// Hessian B = theta I - W K^-1 W^T in that block.
#pragma once

#include <cstdint>
#include <functional>

#include "activeset/quasinewton/quasi_newton_memory.h"
#include "context/context.h"

// Solves A0 u = rhs in place (nK entries) with the factorisation in force
// and without the correction; thread is the 0-based index of the calling
// thread in a parallel preparation (0 when serial), naming its private work.
using LmKktSolve = std::function<void(double *rhs, int thread)>;

struct LmKktSystem {
  LmKktSolve solve;
  // Threads of the preparation loop (lmKktThreadCount); 1 runs it serially.
  int32_t threads = 1;
  // No constraints and no bounds: there is no KKT matrix, A0 = theta I.
  bool noKktMatrix = false;
};

// Threads for the preparation: the solve's thread count when the KKT
// system's back end allows concurrent solves (MA27, MA57 or MA97), else 1
// (the host's routine among them).
int32_t lmKktThreadCount(const ZV_context *zc, int32_t backEnd);

// After each factorisation: U = A0^-1 V column by column, V = [W; 0] and
// the LU factors of M = I - K^-1 V^T U, for the n variables among the nK
// rows. Nothing without stored pairs.
void lmKKTupdate(ZV_context *zc, LbfgsMemory &mem, int32_t n, const LmKktSystem &sys);

// x = A0^-1 b on entry (nK entries); on return the solution with B in the
// Hessian block: x + U (K - V^T U)^-1 V^T x.
void lmKKTcorrect(ZV_context *zc, LbfgsMemory &mem, int32_t n, double *x);
