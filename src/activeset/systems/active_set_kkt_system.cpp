// The KKT system [[H + sigma I, A^T], [A, -d I]] of the active-set EQP step
// (or the shifted Hessian alone): assembly from the presolved Hessian,
// factorisation with one regularised rebuild on a singular report, the
// negative eigenvalue count, and the solve. The qr back end builds and
// factors nothing: factorKktSystem then reports that no factors exist.
#include <algorithm>

#include "activeset/systems/active_set_backend.h"
#include "activeset/active_set_derivatives.h"
#include "activeset/systems/active_set_systems.h"
#include "output/active_set_debug_files.h"
#include "zorvan_params.h"

namespace {

// Once regularizeKkt reaches 3, factorKktSystem stops repairing, and the matching test in
// assembleKkt regularises each build from the start.
constexpr int32_t kMaxRepairs = 2;
constexpr int32_t kGaussNewton = 7;
constexpr double kTinyPivotTol = 1e-15;
const char kKkt[] = "KKT";

void assembleKkt(ZV_context *zc, ActiveSetState *as, int hessianOnly, int zeroBased, double shift) {
  ActiveSetSystem &s = as->kkt;
  const int32_t n = zc->pre_n, rows = hessianOnly != 0 ? 0 : as->asWorkRows;
  const int32_t base = zeroBased != 0 ? 0 : 1;
  as->regDelta = activeSetRegValue(zc, as, as->regularizeKkt > 2 || as->kktSingular != 0, kKkt);
  const StoredHessian h = presolvedHessian(zc);
  // Worst-case count: each Hessian entry, a diagonal for each variable, the Jacobian entries and
  // one -d per working row. put does no bounds check, so a new kind of entry must be added here
  // too.
  reserveActiveSetSystem(zc, s, h.nnz + n + as->wsJacNnz + rows, n + rows);
  int64_t k = 0;
  const auto put = [&](int32_t i, int32_t j, double v) {
    s.irn[k] = i + base;
    s.jcn[k] = j + base;
    s.values[k++] = v;
  };
  for (int64_t e = 0; e < h.nnz; ++e) {
    const int32_t i = h.first[e], j = h.second[e];
    // min and max move an entry of either triangle into the upper one.
    put(std::min(i, j), std::max(i, j), h.values[e] + (i == j ? shift : 0.0));
  }
  const int32_t hessopt = zc->resolvedHessopt;
  if (hessopt == ZV_HESSOPT_EXACT || hessopt == kGaussNewton) {
    for (int32_t j = 0; j < n; ++j) {
      // The loop above can shift only diagonals that are stored; a flagged variable gets its shift
      // as an entry of its own.
      if (as->asMissingDiag[j] != 0) put(j, j, shift);
    }
  }
  s.hessNnz = k;
  if (hessianOnly == 0) {
    for (int64_t e = 0; e < as->wsJacNnz; ++e) {
      // wsJacCol and wsJacRow are 1-based, and put adds the base back. With n = 5, column 2 and
      // row 1 give (1, 5), stored as (2, 6) when base is 1.
      put(as->wsJacCol[e] - 1, n + as->wsJacRow[e] - 1, as->wsJacValues[e]);
    }
    // Stored even when d is 0, so the entry count does not depend on the regularisation.
    for (int32_t r = 0; r < rows; ++r) put(n + r, n + r, -as->regDelta);
  }
  s.nnz = k;
  if (as->asBackEnd == ZV_LINSOLVER_MKLPARDISO) compressActiveSetSystem(zc, s, zeroBased);
}

}  // namespace

void buildKktSystem(ZV_context *zc, int hessianOnly, int zeroBased, double shift) {
  ActiveSetState *as = zc->activeSetState;
  as->kkt.hessNnz = 0;
  as->asKktShift = shift;
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
    as->kkt.nnz = 0;
    return;
  }
  assembleKkt(zc, as, hessianOnly, zeroBased, shift);
}

bool factorKktSystem(ZV_context *zc) {
  ActiveSetState *as = zc->activeSetState;
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) return false;  // nothing was built to factor
  bool repaired = false;
  // At most two rounds: the second factorisation is kept even if it is again reported singular,
  // and asNegEig comes from the last one.
  for (;;) {
    int64_t negEig = 0;
    if (zc->options.debug == ZV_DEBUG_PROBLEM) as->kktAnalyses += 1, as->kktFactorizations += 1;
    const bool singular = factorActiveSetSystem(zc, as, as->kkt, kKkt, &negEig);
    if (!singular || repaired || as->regularizeKkt > kMaxRepairs) {
      as->asNegEig = negEig;
      return true;
    }
    repaired = true;
    as->regularizeKkt += 1;
    // Makes assembleKkt ask for a nonzero d in this rebuild; cleared right after, so later builds
    // depend on regularizeKkt alone.
    as->kktSingular = 1;
    if (as->asPivotTol <= 0.0) as->asPivotTol = kTinyPivotTol;
    if (zc->options.debug == ZV_DEBUG_PROBLEM && zc->options.outlev > 0) {
      writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "*** Singular KKT matrix: pivot = %e, regularize_kkt = %d\n",
                          as->asPivotTol, as->regularizeKkt);
    }
    assembleKkt(zc, as, 0, 0, as->asKktShift);
    as->kktSingular = 0;
  }
}

void solveKktSystem(ZV_context *zc, double *v, int refineSteps) {
  ActiveSetState *as = zc->activeSetState;
  refineActiveSetSolve(zc, as, as->kkt, kKkt, v, refineSteps);
}
