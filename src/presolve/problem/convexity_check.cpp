// Convexity of quadratic parts: a part is convex (in its sense) when its
// shifted Hessian has no negative eigenvalue. Diagonal parts of the right
// sign are accepted at once; the others are factorised. The check of a
// model walks the objective and the quadratic constraints and records the
// answers in objConvexity and conConvexity.
#include "presolve/problem/convexity_check.h"

#include <algorithm>

#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "eval/app_evaluations.h"
#include "linalg/work_array.h"
#include "presolve/problem/convexity_ma57.h"
#include "presolve/problem/convexity_pardiso.h"
#include "presolve/problem/presolve_map.h"
#include "presolve/problem/scaling_bracket.h"
#include "zorvan.h"

namespace {

constexpr double kDiagonalShift = 1e-8;
constexpr int32_t kObjGeneral = 0, kObjLinear = 1, kObjQuadratic = 2, kObjNone = -1;
constexpr int32_t kConQuadratic = 2;

bool diagonalOfRightSign(int concave, int64_t nnz, const double *coef, const int32_t *rows, const int32_t *cols) {
  for (int64_t k = 0; k < nnz; ++k) {
    if (rows[k] != cols[k]) return false;
    if (concave != 0 ? coef[k] > 0.0 : coef[k] < 0.0) return false;
  }
  return true;
}

// Renumbers the variables that occur in the terms as 0 .. N-1 (in their
// order) into newRows and newCols; returns N.
int32_t compressIndices(int32_t n, int64_t nnz, const int32_t *rows, const int32_t *cols, int32_t *mark,
                        int32_t *unusedCount, int32_t *newRows, int32_t *newCols) {
  std::fill(mark, mark + n, 0);
  std::fill(unusedCount, unusedCount + n, 0);
  for (int64_t k = 0; k < nnz; ++k) mark[rows[k]] = mark[cols[k]] = 1;
  int32_t unused = 0;
  for (int32_t v = 0; v < n; ++v) {
    if (mark[v] == 0) ++unused;
    unusedCount[v] = unused;
  }
  for (int64_t k = 0; k < nnz; ++k) {
    newRows[k] = rows[k] - unusedCount[rows[k]];
    newCols[k] = cols[k] - unusedCount[cols[k]];
  }
  return n - unused;
}

const QuadraticStore *quadraticStoreOf(const ZV_context *zc) {
  const QuadraticStore *q = zc->model != nullptr ? zc->model->quadratic : nullptr;
  return q != nullptr && q->coefs != nullptr ? q : nullptr;
}

// detectConvexity on the store's terms begin .. end - 1 over the
// application variables.
int storedPartConvexity(ZV_context *zc, const QuadraticStore *q, int64_t begin, int64_t end, int concave,
                        int32_t *mark, int32_t *unusedCount) {
  return detectConvexity(zc, concave, zc->app_n, end - begin, q->coefs + begin, nullptr, q->vars1 + begin,
                         q->vars2 + begin, mark, unusedCount);
}

// A QP with an exact Hessian: the Hessian of its quadratic parts mapped to
// the presolved problem is tested as one part. Nothing is recorded per part.
int exactHessianConvexity(ZV_context *zc, int32_t *mark, int32_t *unusedCount) {
  if (zc->model == nullptr || zc->app_hess == nullptr) return 0;
  setSingletonVarMultipliers(zc, zc->presolveData, EVALH, zc->app_l);
  std::fill(zc->app_hess, zc->app_hess + zc->app_nnzH, 0.0);
  if (zc->cloneKind == CLONE_SQP_QP) {
    if (callbackForH(zc, EVALH, zc->app_x, zc->app_l, zc->app_hess, nullptr) == 0) return 0;
  } else {
    evalQuadraticH(zc->model->quadratic, EVALH, zc->app_l, nullptr, zc->app_hess, nullptr);
  }
  buildPresolvedHessian(zc);
  return detectConvexity(zc, zc->objGoal == 1 ? 1 : 0, zc->pre_n, zc->pre_nnzH, zc->pre_hess, zc->pre_hessRowStart,
                         zc->pre_hessIndexVars1, zc->pre_hessIndexVars2, mark, unusedCount) == 1
             ? 1
             : 0;
}

// The objective's answer: 1 convex in its sense or nothing to test, 0 not.
int objectiveConvexity(ZV_context *zc, const QuadraticStore *q, int32_t *mark, int32_t *unusedCount) {
  switch (zc->objType) {
    case kObjLinear:
    case kObjNone: return 1;
    case kObjQuadratic:
      if (q == nullptr || q->objRange[1] <= q->objRange[0]) return 1;
      zc->objConvexity =
          storedPartConvexity(zc, q, q->objRange[0], q->objRange[1], zc->objGoal == 1 ? 1 : 0, mark, unusedCount);
      return zc->objConvexity == 1 ? 1 : 0;
    case kObjGeneral:
    default: return 0;
  }
}

// The constraint pass: 1 when no quadratic constraint spoils convexity.
int constraintsConvexity(ZV_context *zc, const QuadraticStore *q, int32_t *mark, int32_t *unusedCount) {
  const int32_t m = zc->app_m;
  if (zc->conConvexity == nullptr) allocInts(zc, &zc->conConvexity, static_cast<uint64_t>(m) + 1);
  std::fill(zc->conConvexity, zc->conConvexity + m, -1);
  const double range = zc->options.bndrange;
  for (int32_t i = 0; i < m; ++i) {
    if (zc->app_cType[i] != kConQuadratic) continue;
    const bool finiteLo = zc->app_cLoBnds[i] > -range, finiteUp = zc->app_cUpBnds[i] < range;
    if (!finiteLo && !finiteUp) continue;
    if (zc->app_cPresolveRemoved != nullptr && zc->app_cPresolveRemoved[i] != 0) return 0;
    // A two-sided quadratic constraint bounds a function from both sides:
    // convex only when it is linear, so it spoils convexity.
    if (finiteLo && finiteUp) return 0;
    if (q == nullptr || q->conStarts[i + 1] <= q->conStarts[i]) continue;
    zc->conConvexity[i] =
        storedPartConvexity(zc, q, q->conStarts[i], q->conStarts[i + 1], finiteLo ? 1 : 0, mark, unusedCount);
    if (zc->conConvexity[i] != 1) return 0;
  }
  return 1;
}

}  // namespace

int detectConvexity(ZV_context *zc, int concave, int32_t n, int64_t nnz, const double *coef,
                    const int64_t *rowStarts, const int32_t *rows, const int32_t *cols, int32_t *mark,
                    int32_t *unusedCount) {
  if (diagonalOfRightSign(concave, nnz, coef, rows, cols)) return 1;
  WorkArray<double> values(zc, nnz);
  for (int64_t k = 0; k < nnz; ++k) {
    values[k] = (concave != 0 ? -coef[k] : coef[k]) + (rows[k] == cols[k] ? kDiagonalShift : 0.0);
  }
  if (zc->pre_isQuadratic != 0) {
    if (rowStarts != nullptr && zc->resolvedLinsolver > ZV_LINSOLVER_MA57) {
      return pardisoHasNoNegativeEigenvalue(zc, n, nnz, values.data(), rows, cols);
    }
    return ma57HasNoNegativePivot(zc, n, nnz, values.data(), rows, cols);
  }
  WorkArray<int32_t> newRows(zc, nnz), newCols(zc, nnz);
  const int32_t used = compressIndices(n, nnz, rows, cols, mark, unusedCount, newRows.data(), newCols.data());
  return ma57HasNoNegativePivot(zc, used, nnz, values.data(), newRows.data(), newCols.data());
}

int checkConvexity(ZV_context *zc, int /*mode*/, int32_t *convexConstraints) {
  *convexConstraints = 1;
  WorkArray<int32_t> mark(zc, zc->app_n), unusedCount(zc, zc->app_n);
  if (zc->pre_isQuadratic != 0 && zc->resolvedHessopt == ZV_HESSOPT_EXACT) {
    return exactHessianConvexity(zc, mark.data(), unusedCount.data());
  }
  const QuadraticStore *q = quadraticStoreOf(zc);
  if (objectiveConvexity(zc, q, mark.data(), unusedCount.data()) == 0 ||
      constraintsConvexity(zc, q, mark.data(), unusedCount.data()) == 0) {
    *convexConstraints = 0;
    return 0;
  }
  return 1;
}
