// The augmented system [[I, A^T], [A, -d I]] of the active-set method:
// assembly, factorisation with one regularised rebuild on a singular
// report (at most three repairs a run), and the solve with refinement.
#include <algorithm>
#include <vector>

#include "activeset/systems/active_set_backend.h"
#include "activeset/systems/active_set_systems.h"
#include "context/alloc.h"
#include "output/active_set_debug_files.h"
#include "zorvan_params.h"

namespace {

constexpr int32_t kMaxRepairs = 2;
constexpr double kTinyPivotTol = 1e-15;
const char kAug[] = "AUG";

ActiveSetState *state(ZV_context *zc) { return zc->activeSetState; }

// The reduced mode of the MISQP method: the continuous variables' 1-based
// positions among themselves (0 for integer and binary variables), empty
// when the build is a full one.
std::vector<int32_t> reducedColumns(const ZV_context *zc, int mode) {
  // Variables of type continuous, integer, continuous give {1, 0, 2}. Without any integer variable
  // the result is empty as well, and assembleAug then builds the full system.
  const ActiveSetState *as = zc->activeSetState;
  if (mode != kAugReduced || as->misqpMode == 0 || zc->pre_xType == nullptr) return {};
  std::vector<int32_t> column(static_cast<size_t>(zc->pre_n), 0);
  int32_t next = 0;
  bool anyInteger = false;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    if (integerVariableType(zc->pre_xType[j])) {
      anyInteger = true;
    } else {
      column[j] = ++next;
    }
  }
  if (!anyInteger) return {};
  return column;
}

void assembleAug(ZV_context *zc, ActiveSetState *as, int32_t nv, int32_t nc, int mode) {
  ActiveSetSystem &s = as->aug;
  const std::vector<int32_t> column = reducedColumns(zc, mode);
  // The largest position is the number of continuous variables, so the identity block shrinks to
  // them; it is 0 when all variables are integer.
  if (!column.empty()) nv = *std::max_element(column.begin(), column.end());
  // The regularisation is asked for during a repair (augSingular) and, once regularizeAug has
  // reached 3, in every later build.
  as->regDelta = activeSetRegValue(zc, as, as->regularizeAug > 2 || as->augSingular != 0, kAug);
  // An upper bound on the entries: in the reduced mode, Jacobian entries of integer columns are
  // skipped below and nnz ends up smaller.
  reserveActiveSetSystem(zc, s, nv + as->wsJacNnz + nc, nv + nc);
  int64_t k = 0;
  const auto put = [&](int32_t i, int32_t j, double v) {
    s.irn[k] = i;
    s.jcn[k] = j;
    s.values[k++] = v;
  };
  // Only the lower triangle is stored, with 1-based indices. With nv = 3, a Jacobian entry in row
  // 1 and column 2 lands at (4, 2).
  for (int32_t i = 1; i <= nv; ++i) put(i, i, 1.0);
  for (int64_t e = 0; e < as->wsJacNnz; ++e) {
    const int32_t col = column.empty() ? as->wsJacCol[e] : column[as->wsJacCol[e] - 1];
    if (col > 0) put(nv + as->wsJacRow[e], col, as->wsJacValues[e]);
  }
  // The diagonal of the second block is stored even when regDelta is 0, so the sparsity pattern is
  // the same with and without regularisation.
  for (int32_t j = 1; j <= nc; ++j) put(nv + j, nv + j, -as->regDelta);
  s.nnz = k;
  as->asAugDim = nv + nc;
  as->asWorkRows = nc;
  if (as->asBackEnd == ZV_LINSOLVER_MKLPARDISO) compressActiveSetSystem(zc, s, 0);
}

}  // namespace

void buildAugSystem(ZV_context *zc, int mode, int32_t nv, int32_t nc, int64_t nnzJ, const double *jacValues,
                    const int32_t *jacRow, const int32_t *jacCol) {
  ActiveSetState *as = state(zc);
  // A caller may pass the state's own arrays; they are then used as they are, since reallocating
  // them would destroy the source of the copy. The test looks at the values pointer alone, so the
  // three arrays must come from the same place.
  if (as->wsJacValues != jacValues) {
    allocDoubles(zc, &as->wsJacValues, static_cast<uint64_t>(std::max<int64_t>(nnzJ, 1)));
    allocInts(zc, &as->wsJacRow, static_cast<uint64_t>(std::max<int64_t>(nnzJ, 1)));
    allocInts(zc, &as->wsJacCol, static_cast<uint64_t>(std::max<int64_t>(nnzJ, 1)));
    std::copy(jacValues, jacValues + nnzJ, as->wsJacValues);
    std::copy(jacRow, jacRow + nnzJ, as->wsJacRow);
    std::copy(jacCol, jacCol + nnzJ, as->wsJacCol);
  }
  as->wsJacNnz = nnzJ;
  as->nActive = nc;
  // The dense QR works on the active Jacobian in factorAugSystem, so only the dimensions are
  // recorded and no triplets are assembled.
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
    as->asAugDim = nv + nc;
    as->asWorkRows = nc;
    return;
  }
  assembleAug(zc, as, nv, nc, mode);
}

void factorAugSystem(ZV_context *zc, int mode) {
  ActiveSetState *as = state(zc);
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
    factorActiveJacobianQr(zc);
    return;
  }
  // One call factorises at most twice. The count in regularizeAug survives between calls, so after
  // three repairs a singular report is simply accepted.
  bool repaired = false;
  for (;;) {
    int64_t negEig = 0;
    if (zc->options.debug == ZV_DEBUG_PROBLEM) as->augAnalyses += 1, as->augFactorizations += 1;
    const bool singular = factorActiveSetSystem(zc, as, as->aug, kAug, &negEig);
    if (!singular || repaired || as->regularizeAug > kMaxRepairs) return;
    repaired = true;
    as->regularizeAug += 1;
    // The flag is up only for the rebuild below, where it makes assembleAug request a
    // regularisation value.
    as->augSingular = 1;
    // The raised pivot tolerance is not reset here, so it also applies to later factorisations.
    if (as->asPivotTol <= 0.0) as->asPivotTol = kTinyPivotTol;
    if (zc->options.debug == ZV_DEBUG_PROBLEM && zc->options.outlev > 0) {
      writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "*** Singular AUG matrix: pivot = %e, regularize_aug = %d\n",
                          as->asPivotTol, as->regularizeAug);
    }
    // The full variable count goes in because assembleAug reduces it itself; mode therefore has to
    // be the one the system was built with.
    assembleAug(zc, as, zc->pre_n, as->asWorkRows, mode);
    as->augSingular = 0;
  }
}

void solveAugSystem(ZV_context *zc, double *v, int refineSteps) {
  ActiveSetState *as = state(zc);
  refineActiveSetSolve(zc, as, as->aug, kAug, v, refineSteps);
}

namespace {

void cgAugSolve(void *user, const double *e, const double *f, double *s, double *y) {
  ZV_context *zc = static_cast<ZV_context *>(user);
  ActiveSetState *as = state(zc);
  // The first block's size is derived from the assembled dimension, so it is right for reduced
  // systems too: dimension 12 with 4 rows leaves 8 variables. The vectors e and s must have that
  // length.
  const int32_t nv = as->asAugDim - as->asWorkRows, nc = as->asWorkRows;
  // Right-hand side and solution share multiplierWork, so whatever it held before the solve is
  // lost.
  double *v = as->multiplierWork;
  std::copy(e, e + nv, v);
  std::copy(f, f + nc, v + nv);
  solveAugSystem(zc, v, 0);
  std::copy(v, v + nv, s);
  std::copy(v + nv, v + nv + nc, y);
}

}  // namespace

CgAugSolve activeSetCgAugSolve(ZV_context *zc) { return CgAugSolve{cgAugSolve, zc}; }
