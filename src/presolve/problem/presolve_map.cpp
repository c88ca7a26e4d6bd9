/*
 * Carries values between the application arrays and the smaller presolved arrays around each
 * evaluation. Before an evaluation, the elimination stack is replayed to fill removed variables
 * into the application point. Afterwards the function, gradient and Hessian maps copy kept entries
 * through the index maps, drop removed ones and repeat split rows in their twins. Eliminated
 * singleton variables need more: their value, and their share of objective and gradient, depend on
 * the row value just evaluated. The Hessian and residual scatters rely on visiting entries in the
 * same order as the code that built the presolved structures.
 */
#include "presolve/problem/presolve_map.h"

#include <algorithm>

#include "context/scratch_array.h"
#include "eval/max_sign.h"
#include "presolve/techniques/fixed_vars.h"
#include "presolve/techniques/forcing_cons.h"
#include "presolve/problem/presolved_setup.h"
#include "presolve/postsolve/singleton_var_records.h"
#include "presolve/postsolve/subst_records.h"
#include "solve/problem_scaling.h"
#include "zorvan.h"

namespace {

bool removedCon(const ZV_context *zc, int32_t i) { return zc->app_cPresolveRemoved[i] != 0; }

// The point, the bound multipliers and the constraint multipliers (a split
// constraint's twin row gets 0).
void mapPointAndMultipliers(ZV_context *zc, const EvalArrays &app, const EvalArrays &alg) {
  const int32_t preM = zc->pre_m, appM = zc->app_m;
  // Both lambda arrays hold the constraint multipliers first and the bound multipliers after them,
  // so the offsets differ. With appM = 4 and preM = 3, variable j = 5 kept as k = 2 moves from
  // app.lambda[9] to alg.lambda[5].
  forEachKeptVar(zc, [&](int32_t j, int32_t k) {
    alg.x[k] = app.x[j];
    alg.lambda[preM + k] = app.lambda[appM + j];
  });
  for (int32_t i = 0; i < appM; ++i) {
    if (removedCon(zc, i)) continue;
    const int32_t r = zc->app_cPresolveIndex[i];
    alg.lambda[r] = app.lambda[i];
    if (isSplitConstraint(zc, i)) alg.lambda[zc->pre_cCompanionRow[r]] = 0.0;
  }
  zc->transformState &= ~(TRANSFORM_POINT | TRANSFORM_MULTIPLIERS | SIGN_MULTIPLIERS);
}

void compress(const ZV_context *zc, const double *src, double *dst) {
  forEachKeptVar(zc, [&](int32_t j, int32_t k) { dst[k] = src[j]; });
}

// Hessian values into the presolved structure: in the groups of the exact
// (Gauss-Newton) structure, or at their places in the dense upper triangle
// of a quasi-Newton structure.
void scatterHessian(ZV_context *zc, const double *src, double *dst, bool dense) {
  const int32_t *v1 = zc->app_hessIndexVars1, *v2 = zc->app_hessIndexVars2;
  const int32_t *removed = zc->app_xPresolveRemoved;
  const int32_t *map = zc->app_xPresolveMap;
  // Next free place within each group. No position is stored per entry, so this loop must skip and
  // visit entries exactly as groupKeptEntries does, or values land on the wrong index pair.
  Scratch<int64_t> count(zc, zc->pre_n);
  for (int64_t e = 0; e < zc->app_nnzH; ++e) {
    if (removed[v1[e]] != 0 || removed[v2[e]] != 0) continue;
    const int32_t a = map[v1[e]], q = map[v2[e]];
    // The dense form needs a <= q. With three kept variables the rows start at 0, 3 and 5, so
    // entry (1, 2) goes to 3 + (2 - 1) = 4.
    const int64_t p = dense ? zc->pre_hessRowStart[a] + (q - a) : zc->pre_hessRowStart[q] + count[q]++;
    dst[p] = src[e];
  }
  zc->transformState &= ~(TRANSFORM_HESSIAN | SIGN_HESSIAN);
}

bool exactOrGaussNewton(const ZV_context *zc) {
  return zc->resolvedHessopt == ZV_HESSOPT_EXACT || zc->resolvedHessopt == HESSOPT_GAUSS_NEWTON;
}

void mapResidualJacobian(ZV_context *zc, const double *src) {
  if (!residualJacobianDue(zc) || src == nullptr || zc->pre_rsdJac == nullptr) return;
  // Entries are counted per residual in application order, the order in which
  // buildPresolvedResidualJacobian assigned the places.
  Scratch<int64_t> count(zc, zc->rsd_n);
  for (int64_t e = 0; e < zc->rsd_nnzJ; ++e) {
    if (zc->app_xPresolveRemoved[zc->rsd_jacIndexVars[e]] != 0) continue;
    const int64_t q = zc->rsd_jacIndexRsds[e];
    zc->pre_rsdJac[zc->pre_rsdJacRowStart[q] + count[q]++] = src[e];
  }
  zc->transformState &= ~TRANSFORM_RESIDUAL_JACOBIAN;
}

// The app_xPresolveType value a variable must carry for its singleton record to be applied;
// records of variables with another type are passed over.
constexpr int32_t kSingletonVar = 5;

bool holdsSingletonRecords(const PresolveData *pd) {
  return pd != nullptr && pd->records[RECORDS_SINGLETON_VAR].items != nullptr &&
         recordCount(pd, RECORDS_SINGLETON_VAR) > 0;
}

const SingletonVarRecord &singletonRecord(const PresolveData *pd, int32_t k) {
  return recordAt<SingletonVarRecord>(pd, RECORDS_SINGLETON_VAR, k);
}

}  // namespace

int fixSingletonVarFromRow(ZV_context * /*zc*/, const EvalArraySet &arrays, const SingletonVarRecord &rec,
                           int appOnly) {
  // Solves the row for x_s. With rhs = 10, a_s = 2, one other term 3 * x_k at x_k = 1 and a
  // nonlinear value of 1, x_s becomes (10 - 3 - 1) / 2 = 3. The coefficient a_s must be nonzero.
  const int32_t s = rec.xIndex, r = rec.cIndex;
  double *x = arrays.app.x;
  double sum = 0.0;
  for (int32_t k = 0; k < rec.row.count; ++k) {
    if (rec.row.indices[k] != s) sum += rec.row.values[k] * x[rec.row.indices[k]];
  }
  const double nonlinear = arrays.app.c[r];
  const double v = (rec.rhs - sum - nonlinear) / rec.xJacCoef;
  int changed = 0;
  // Written as a negated equality so that a NaN on either side counts as a change and is stored.
  if (!(x[s] == v)) {
    x[s] = v;
    changed = 1;
  }
  // Adds to the objective already copied into alg.obj, so that copy must come first. For the
  // numbers above and an objective coefficient of 4, the correction is -(1 / 2) * 4 = -2.
  if (appOnly == 0) *arrays.alg.obj += -(nonlinear / rec.xJacCoef) * rec.xObjCoef;
  return changed;
}

void subtractSingletonRowGradient(ZV_context *zc, PresolveData * /*pd*/, int32_t s, int32_t r, double *g, double cs,
                                  double as) {
  if (g == nullptr || zc->app_jacRowStarts == nullptr) return;
  // With cs = 4 and as = 2, t is 2, and a Jacobian entry of 3 lowers g[k] by 6. The entry of s
  // itself is skipped because s is eliminated.
  const double t = cs / as;
  for (int64_t p = zc->app_jacRowStarts[r]; p < zc->app_jacRowStarts[r + 1]; ++p) {
    const int32_t k = zc->app_jacIndexVars[p];
    if (k != s) g[k] -= t * zc->app_jac[p];
  }
}

int presolveExpandPoint(ZV_context *zc, PresolveData *pd, double *x) {
  if (zc->options.presolve == 0 || pd == nullptr || pd->opStack == nullptr || x == nullptr) return 0;
  // Newest first: a later elimination may have fixed what an earlier one
  // refers to.
  int changed = 0;
  // A negative top means an empty stack, and the loop does not run.
  for (int32_t k = pd->opStack->top; k >= 0; --k) {
    const PresolveOp &op = pd->opStack->entries[k];
    // An operation whose typeIndex lies beyond its record count fails these tests and falls
    // through to expandSubstitutionOp.
    if (op.type == PRESOLVE_OP_FIXED_VAR && op.typeIndex < recordCount(pd, RECORDS_FIXED_VAR)) {
      changed += expandFixedVar(recordAt<FixedVarRecord>(pd, RECORDS_FIXED_VAR, op.typeIndex), x);
    } else if (op.type == PRESOLVE_OP_FORCING_CON && op.typeIndex < recordCount(pd, RECORDS_FORCING)) {
      changed += expandForcingCon(zc, pd, recordAt<ForcingRecord>(pd, RECORDS_FORCING, op.typeIndex), x);
    } else {
      changed += expandSubstitutionOp(zc, pd, op, x);
    }
  }
  return changed;
}

int mapFCToPresolved(ZV_context *zc, const EvalArraySet &arrays, int appOnly, int expanded) {
  const EvalArrays &app = arrays.app, &alg = arrays.alg;
  if (appOnly == 0) {
    *alg.obj = *app.obj;
    zc->transformState &= ~(TRANSFORM_OBJECTIVE | SIGN_OBJECTIVE);
  }
  int corrected = 0;
  const PresolveData *pd = zc->presolveData;
  if (expanded != 0 && holdsSingletonRecords(pd)) {
    // Records are taken newest first, as in presolveExpandPoint, because one singleton's row may
    // use the value of another.
    for (int32_t k = recordCount(pd, RECORDS_SINGLETON_VAR) - 1; k >= 0; --k) {
      const SingletonVarRecord &rec = singletonRecord(pd, k);
      if (zc->app_xPresolveType[rec.xIndex] != kSingletonVar) continue;
      corrected += fixSingletonVarFromRow(zc, arrays, rec, appOnly);
    }
  }
  // In the appOnly case the algorithm arrays stay untouched; only app.x may have changed.
  if (appOnly != 0) return expanded != 0 ? corrected : 0;
  mapPointAndMultipliers(zc, app, alg);
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (removedCon(zc, i)) continue;
    const int32_t r = zc->app_cPresolveIndex[i];
    alg.c[r] = app.c[i];
    if (isSplitConstraint(zc, i)) alg.c[zc->pre_cCompanionRow[r]] = app.c[i];
  }
  zc->transformState &= ~TRANSFORM_CONSTRAINTS;
  return corrected;
}

void mapGAToPresolved(ZV_context *zc, const EvalArraySet &arrays) {
  const EvalArrays &app = arrays.app, &alg = arrays.alg;
  mapPointAndMultipliers(zc, app, alg);
  // Presolved slots that no application entry maps to keep this 0 instead of a value from the
  // previous evaluation.
  std::fill(alg.jac, alg.jac + zc->pre_nnzJ, 0.0);
  for (int64_t e = 0; e < zc->app_nnzJ; ++e) {
    const int32_t i = zc->app_jacIndexCons[e];
    const int64_t p = zc->app_jacMap[e];
    // A negative position marks an application entry that has no slot in the presolved Jacobian.
    if (removedCon(zc, i) || zc->app_xPresolveRemoved[zc->app_jacIndexVars[e]] != 0 || p < 0) continue;
    alg.jac[p] = app.jac[e];
    if (isSplitConstraint(zc, i)) alg.jac[zc->pre_jacTwinPos[p]] = app.jac[e];
  }
  PresolveData *pd = zc->presolveData;
  if (holdsSingletonRecords(pd)) {
    // The corrections go into a scratch copy over all application variables, so app.objGrad stays
    // as evaluated and the row entries can be indexed by application number before compression.
    Scratch<double> g(zc, zc->app_n);
    std::copy(app.objGrad, app.objGrad + zc->app_n, g.get());
    for (int32_t k = 0; k < recordCount(pd, RECORDS_SINGLETON_VAR); ++k) {
      const SingletonVarRecord &rec = singletonRecord(pd, k);
      const int32_t s = rec.xIndex;
      if (zc->app_xPresolveRemoved[s] == 0 || zc->app_xPresolveType[s] != kSingletonVar) continue;
      subtractSingletonRowGradient(zc, pd, s, rec.cIndex, g.get(), rec.xObjCoef, rec.xJacCoef);
    }
    compress(zc, g.get(), alg.objGrad);
  } else {
    compress(zc, app.objGrad, alg.objGrad);
  }
  zc->transformState &= ~(TRANSFORM_DERIVATIVES | SIGN_OBJ_GRADIENT);
  mapResidualJacobian(zc, zc->rsd_jac);
}

void mapHToPresolved(ZV_context *zc, const EvalArraySet &arrays) {
  const EvalArrays &app = arrays.app, &alg = arrays.alg;
  mapPointAndMultipliers(zc, app, alg);
  // The two requests are tested independently, so a pending product does not keep Hessian values
  // from being copied.
  if (productRequestPending(zc)) {
    compress(zc, app.hessVec, alg.hessVec);
    zc->transformState &= ~(TRANSFORM_HESSIAN_VECTOR | SIGN_HESSIAN_VECTOR);
  }
  if (hessianRequestPending(zc) && app.hess != nullptr && alg.hess != nullptr) {
    scatterHessian(zc, app.hess, alg.hess, false);
  }
}

void buildPresolvedHessian(ZV_context *zc) {
  const int32_t hessopt = zc->resolvedHessopt;
  // The quasi-Newton options select the dense positions, which must match the structure built by
  // buildPresolvedHessianStructure for the same option.
  const bool quasiNewton = hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_SR1;
  if (zc->app_hess == nullptr || zc->pre_hess == nullptr || !(exactOrGaussNewton(zc) || quasiNewton)) return;
  scatterHessian(zc, zc->app_hess, zc->pre_hess, quasiNewton);
}

void compressToPresolved(ZV_context *zc, const double *src, double *dst) {
  compress(zc, src, dst);
  if (zc->options.scale != 0) {
    // Scaling runs after the compression because its factors and shifts are indexed by presolved
    // variable.
    scaleVariables(zc, nullptr, zc->pre_n, zc->pre_varScaleFactors, zc->pre_varScaleShifts, dst);
  }
}
