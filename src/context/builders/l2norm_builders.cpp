// L2-norm terms ||A x + b||_2 of constraints: at most one per constraint,
// beside linear structure only, before the first solve.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "context/builders/item_shapes.h"
#include "context/l2norm_structure.h"
#include "context/model_instance.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

int undefinedL2Constant(const ApiCall &call, int k) {
  return call.error(-507, "ERROR: L2 norm value constants[%d] is undefined.\n", k);
}

// ||b||_2 of constants that are all finite; the scaled form avoids an
// overflow of the plain sum of squares.
double constantNorm(const double *b, int n) {
  double sum = 0.0;
  double scale = 0.0;
  for (int k = 0; k < n; ++k) {
    sum += b[k] * b[k];
    scale = std::max(scale, std::fabs(b[k]));
  }
  // Overflow needs a large entry, so the division by scale below is never by zero; all-zero
  // constants return 0 here.
  if (std::isfinite(sum)) return std::sqrt(sum);
  double scaled = 0.0;
  // For 3e200 and 4e200 the plain sum is infinite. With scale 4e200 the ratios give 0.5625 + 1 =
  // 1.5625, whose root 1.25 times the scale is 5e200.
  for (int k = 0; k < n; ++k) scaled += (b[k] / scale) * (b[k] / scale);
  return scale * std::sqrt(scaled);
}

// A norm without matrix is a constant of the constraint.
int addConstantNorm(const ApiCall &call, int indexCon, int nCoords, const double *constants) {
  // With no coordinates or no constants the norm is zero, so there is nothing to add and indexCon
  // is not looked at.
  if (nCoords < 1 || constants == nullptr) return 0;
  logMessage(call.zc, "WARNING: The matrix passed to %s() is empty.  Adding constant structure.\n", call.fn);
  // constantNorm relies on finite input, so the constants are tested before it is called.
  for (int k = 0; k < nCoords; ++k) {
    if (!std::isfinite(constants[k])) return undefinedL2Constant(call, k);
  }
  // Constants 3 and 4, for example, add the constant 5 to the constraint.
  return ZV_add_con_constant(call.zc, indexCon, constantNorm(constants, nCoords));
}

// The pointers borrow the caller's arrays for the length of the call. constants may be null; the
// other three have been tested before this is filled.
struct L2Arguments {
  int indexCon;
  int nCoords;
  int64_t nnz;
  const int *indexCoords;
  const int *indexVars;
  const double *coefs;
  const double *constants;
};

// Every value and index, in the order constants, then each nonzero.
int checkEntries(const ApiCall &call, const L2Arguments &a) {
  const ZV_context *zc = call.zc;
  if (a.constants != nullptr) {
    for (int k = 0; k < a.nCoords; ++k) {
      if (!std::isfinite(a.constants[k])) return undefinedL2Constant(call, k);
    }
  }
  for (int64_t k = 0; k < a.nnz; ++k) {
    const auto pos = static_cast<long long>(k);
    // Each nonzero is tested for coordinate, variable and coefficient in that order, and the first
    // failure decides the code: -510, -528 or -507. With nCoords 3 the valid coordinates are 0 to
    // 2.
    if (a.indexCoords[k] < 0 || a.indexCoords[k] >= a.nCoords) {
      const int rc = call.error(-510, "ERROR: L2 norm matrix row/coordinate index %d in indexCoords[%lld] outside of range.\n",
                                a.indexCoords[k], pos);
      logMessage(call.zc, "       The index should be less than %d and non-negative.\n", a.nCoords);
      return rc;
    }
    if (a.indexVars[k] < 0 || a.indexVars[k] >= zc->app_n) {
      const int rc = call.error(-528, "ERROR: L2 norm matrix column/variable index %d in indexVars[%lld] outside of range.\n",
                                a.indexVars[k], pos);
      logMessage(call.zc, "       The index should be less than %d and non-negative.\n", zc->app_n);
      return rc;
    }
    if (!std::isfinite(a.coefs[k])) {
      const int rc = call.error(-507, "ERROR: L2 norm matrix coefficient %lld corresponding to\n", pos);
      logMessage(call.zc, "       coordinate index=%d, variable index=%d, is undefined.\n", a.indexCoords[k], a.indexVars[k]);
      return rc;
    }
  }
  return 0;
}

// Checked before anything is stored, so a failing call leaves no partial term.
int addL2Norm(const ApiCall &call, const L2Arguments &a) {
  if (int rc = checkEntries(call, a)) return rc;
  ZV_context *zc = call.zc;
  ModelInstance *model = zc->model;
  // Both allocations are made before the model is touched, so a failure of either one only has to
  // release these two.
  L2NormStructure *term = newL2NormStructure(zc, model, a.nCoords, a.nnz);
  // The list grows by exactly one slot per term, so its length always equals the new nL2Norms.
  auto **list = static_cast<L2NormStructure **>(
      allocModelRecord(sizeof(L2NormStructure *) * (static_cast<size_t>(model->nL2Norms) + 1)));
  if (term == nullptr || list == nullptr) {
    freeL2NormStructure(term);
    std::free(list);
    // Nothing was stored: the code is kept as an out-of-memory failure's,
    // and the context stays usable.
    logMessage(zc, "ERROR: Unable to allocate memory to hold L2 norm structure in %s().\n", call.fn);
    zc->returnCode = -503;
    zc->solveState = SOLVE_STATE_DONE;
    return -503;
  }
  // Only the pointers move; the existing terms stay where they are. The copy must come before the
  // old list is freed.
  std::copy(model->l2Norms, model->l2Norms + model->nL2Norms, list);
  std::free(model->l2Norms);
  model->l2Norms = list;
  // From here the model holds the term, and nothing below can fail and leave it half filled.
  list[model->nL2Norms++] = term;

  if (a.constants != nullptr) std::copy(a.constants, a.constants + a.nCoords, term->constants);
  std::copy(a.indexCoords, a.indexCoords + a.nnz, term->rowIndex);
  std::copy(a.indexVars, a.indexVars + a.nnz, term->varIndex);
  std::copy(a.coefs, a.coefs + a.nnz, term->coefs);
  term->dim = a.nCoords;
  term->nnz = a.nnz;
  term->con = a.indexCon;
  // This type makes the entry function refuse a second norm on the same constraint, since it
  // accepts only -1 and 1.
  zc->app_cType[a.indexCon] = 3;
  return 0;
}

}  // namespace

extern "C" {

ZV_API int ZV_add_con_L2norm(ZV_context_ptr zc, const int indexCon, const int nCoords, const int64_t nnz,
                             const int *indexCoords, const int *indexVars, const double *coefs,
                             const double *constants) {
  const ApiCall call{zc, "ZV_add_con_L2norm"};
  if (int rc = call.notInRowRoutine()) return rc;
  if (int rc = enterBuilder(call, NEED_VARS | NEED_CONS, SolveGuard::NotAfterSolve)) return rc;
  // The empty matrix is handled before the tests of nCoords and indexCon, so those do not apply to
  // it.
  if (nnz == 0) return addConstantNorm(call, indexCon, nCoords, constants);
  if (int rc = call.countNonNegative(nnz, Items::Nonzeros)) return rc;
  if (nCoords < 1) {
    return call.error(-526, "ERROR: The number of coordinates nCoords passed to %s() must be positive.\n", call.fn);
  }
  if (indexCon < 0 || indexCon >= zc->app_m) {
    const int rc = call.error(-510, "ERROR: Constraint index %d passed to %s() outside of range.\n", indexCon, call.fn);
    logMessage(zc, "       The index should be less than %d and non-negative.\n", zc->app_m);
    return rc;
  }
  // constants is left out of the null tests because a norm without constants is allowed.
  if (int rc = call.notNull(indexCoords, "indexCoords")) return rc;
  if (int rc = call.notNull(indexVars, "indexVars")) return rc;
  if (int rc = call.notNull(coefs, "coefs")) return rc;
  const int type = zc->app_cType[indexCon];
  if (type != -1 && type != 1) {
    const int rc = call.error(-507, "ERROR: Currently L2 norm structure may only be added to constraints\n");
    logMessage(zc, "       with linear or constant structure.\n");
    return rc;
  }
  // The constraint index and the pointers are settled by now; the array contents are checked later
  // by addL2Norm, inside lockedGrowth.
  const L2Arguments args{indexCon, nCoords, nnz, indexCoords, indexVars, coefs, constants};
  return call.lockedGrowth([&] { return addL2Norm(call, args); });
}

}  // extern "C"
