// Back-end solves of the barrier systems: MA27CD, MA57CD (JOB 1) or task 3
// of the host linear-solver callback, with the caller's work arrays and a
// local information record, so that solves on one factorisation may run
// from several threads.
#include "linsys/linsys_backend_solve.h"

#include <algorithm>
#include <cmath>

#include "eval/linsolver_invoker.h"
#include "interior/state/barrier_state.h"
#include "ldlt/ma27_solve.h"
#include "ldlt/ma57_solve.h"
#include "ldlt/ma57_controls.h"
#include "linsys/linsys_backend_calls.h"
#include "linsys/linsys_failure.h"
#include "linsys/ma86_calls.h"
#include "linsys/ma97_calls.h"
#include "linsys/pardiso_calls.h"
#include "zorvan.h"

// Applies the existing factors of one system to a vector and measures how well the result
// satisfies the stored matrix. The factorisation must come first: it sets the back end's factor
// data and the maxfrt that sizes MA27's real work array. The lengths are then queried, the solve
// overwrites its right-hand side, and the residual needs a separate copy of that side. Lengths are
// at least 1 for MA27 and MA57, even at order 0, and 0 for back ends that take no work arrays from
// the caller.
void backEndSolveLengths(const ZV_context *zc, LinsysId id, int64_t *reals, int64_t *ints) {
  const LinsysData *sys = &zc->linsysData[id];
  *reals = *ints = 0;
  if (sys->backEnd == ZV_LINSOLVER_MA27) {
    *reals = std::max<int64_t>(sys->maxfrt, 1);
    *ints = std::max<int64_t>(sys->nsteps, 1);
  } else if (sys->backEnd == ZV_LINSOLVER_MA57) {
    *reals = *ints = std::max<int64_t>(sys->dim, 1);
  }
}

void backEndSolve(ZV_context *zc, LinsysId id, int32_t linsysID, const BackEndSolveWork &work, double *v,
                  bool augLine) {
  LinsysData *sys = &zc->linsysData[id];
  const int64_t n = sys->dim;
  if (sys->backEnd == ZV_LINSOLVER_MA27) {
    // Kept apart from the barrier state's maInfo, which still holds the factorisation status that
    // classifyOutcome reads.
    int64_t info[20] = {0};
    MA27CD(&n, zc->ma27A[id], &zc->ma27LA[id], zc->ma27IW[id], &zc->ma27LIW[id], work.reals, &sys->maxfrt, v,
           work.ints, &sys->nsteps, sys->icntl, info);
  } else if (sys->backEnd == ZV_LINSOLVER_MA57) {
    int64_t info[MA57_NINFO] = {0};
    // JOB 1 solves with the whole factorisation; v is one column with leading dimension n.
    const int64_t job = 1, nrhs = 1;
    MA57CD(&job, &n, sys->factorReals, &sys->factorRealsLen, sys->factorInts, &sys->factorIntsLen, &nrhs, v, &n,
           work.reals, &work.realsLen, work.ints, sys->icntl, info, zc);
    if (info[0] != 0) {
      debugLine(zc, augLine ? "MA57CDb: AUG INFO[0]=%lld" : "MA57CD: KKT INFO[0]=%lld", static_cast<long long>(info[0]));
    }
  } else if (sys->backEnd == ZV_LINSOLVER_MKLPARDISO) {
    solvePardiso(zc, id, v);
  } else if (sys->backEnd == ZV_LINSOLVER_MA97) {
    solveMa97(zc, sys, v);
  } else if (sys->backEnd == ZV_LINSOLVER_MA86) {
    solveMa86(zc, sys, v);
  } else if (sys->backEnd == kLinsysCallback) {
    const int rc = invokeLinsolverCallback(zc, linsysID, LINSOLVER_TASK_SOLVE, sys->dim, zc->barrierState->numVars,
                                           sys->colIndex, sys->rowStart, sys->values, v, nullptr, v);
    if (rc < 0) linsolverCallbackFatal(zc, linsysID, rc);
  }
  // Runs after every back end, so callers cannot recognise a failed solve by NaN or infinity in v.
  for (int64_t i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) v[i] = 0.0;
  }
}

// r must not overlap x, which is still read while r is updated.
void systemResidual(const LinsysData *sys, const double *b, const double *x, double *r) {
  std::copy(b, b + sys->dim, r);
  for (int32_t i = 0; i < sys->dim; ++i) {
    for (int64_t p = sys->rowStart[i] - 1; p < sys->rowStart[i + 1] - 1; ++p) {
      // MKL PARDISO systems hold their columns in colIndex64, the others in colIndex.
      const int64_t j = (sys->colIndex64 != nullptr ? sys->colIndex64[p] : sys->colIndex[p]) - 1;
      r[i] -= sys->values[p] * x[j];
      // An off-diagonal entry also stands for its mirror; the diagonal must count once. With rows
      // (2 1), (1 3), x = (1, 1) and b = (3, 4), row 0 leaves r = (0, 3) and row 1 gives (0, 0).
      if (j != i) r[j] -= sys->values[p] * x[i];
    }
  }
}
