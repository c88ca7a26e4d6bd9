/*
 * Carries values between the space the algorithm works in, which is scaled and in minimising sign,
 * and the application's own space. setupScaling scales first and then flips signs for a
 * maximisation; unscaleSolution undoes both on pre_x and pre_l, then spreads the result over app_x
 * and app_l. The bits in transformState, shared by both directions, tell which arrays are already
 * transformed, so repeated passes can skip those. Entries that presolve removed have no presolved
 * counterpart and are filled from bounds, zeros or the presolve records. Start values and sign
 * bounds for special variables are handled at the end.
 */
#include "presolve/problem/scaling_bracket.h"

#include <algorithm>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "eval/max_sign.h"
#include "presolve/problem/presolved_setup.h"
#include "presolve/postsolve/singleton_var_records.h"
#include "presolve/postsolve/subst_records.h"
#include "solve/problem_scaling.h"
#include "zorvan.h"

namespace {

constexpr int32_t kConConic = 3;
// app_cPresolveType of rows whose multipliers come from elsewhere: absorbed
// by a singleton variable, rows of the substitutions.
constexpr int32_t kRowOfSingleton = 6, kRowOfSimpleSubst = 11, kRowOfSubst = 12;
// app_xPresolveType of variables whose values come from elsewhere.
constexpr int32_t kSingletonVar = 5, kSimpleSubstVar = 10, kSubstVar = 11;

// app_xPresolveType of a singleton variable that stays in the problem and merely gets a start
// value from its record.
constexpr int32_t kCompSingletonVar = 7;

// The singleton records from the last to the first.
template <typename F>
void forEachSingletonRecordBackwards(const PresolveData *pd, F f) {
  if (pd == nullptr || pd->records[RECORDS_SINGLETON_VAR].items == nullptr) return;
  for (int32_t k = recordCount(pd, RECORDS_SINGLETON_VAR) - 1; k >= 0; --k) {
    f(recordAt<SingletonVarRecord>(pd, RECORDS_SINGLETON_VAR, k));
  }
}

// Both tests are needed because a singleton record may also belong to a variable that was kept.
bool eliminatedSingleton(const ZV_context *zc, int32_t s) {
  return zc->app_xPresolveRemoved[s] != 0 && zc->app_xPresolveType[s] == kSingletonVar;
}

bool scalingOn(const ZV_context *zc) { return zc->options.scale != ZV_SCALE_NEVER; }
bool maximising(const ZV_context *zc) { return zc->objGoal == 1; }

// Bounds come first: scaleProblemBounds reads the Jacobian and gradient before scaleDerivatives
// changes them, and a nonzero result forces function values and derivatives to be scaled again
// even if their bits are set.
void scaleBracketArrays(ZV_context *zc, const EvalArrays &alg) {
  int32_t *state = &zc->transformState;
  const int fresh = scaleProblemBounds(zc, state, zc->scaleFactors, zc->pre_m, zc->pre_n, zc->pre_cLoBnds,
                                       zc->pre_cUpBnds, zc->pre_nnzJ, alg.jac, zc->pre_jacIndexCons, alg.objGrad);
  // True when all the given bits are set, so one unscaled part is enough to trigger the call.
  auto has = [&](int32_t bits) { return (*state & bits) == bits; };
  const double *d = zc->pre_varScaleFactors, *t = zc->pre_varScaleShifts;
  if (fresh != 0 || !has(TRANSFORM_OBJECTIVE | TRANSFORM_CONSTRAINTS)) {
    scaleFunctionValues(zc, state, zc->scaleFactors, zc->pre_m, alg.obj, alg.c);
  }
  if (fresh != 0 || !has(TRANSFORM_DERIVATIVES)) {
    scaleDerivatives(zc, state, d, t, zc->scaleFactors, zc->pre_nnzJ, alg.jac, zc->pre_jacIndexVars,
                     zc->pre_jacIndexCons, zc->pre_n, alg.objGrad, zc->pre_m);
  }
  if ((fresh != 0 || !has(TRANSFORM_RESIDUAL_JACOBIAN)) && residualJacobianDue(zc)) {
    scaleResiduals(zc, state, d, zc->pre_rsd_nnzJ, zc->pre_rsdJacIndexVars, zc->pre_rsdJac);
  }
  scaleMultipliers(zc, state, zc->scaleFactors, d, zc->pre_m, zc->pre_n, alg.lambda);
  scaleVariables(zc, state, zc->pre_n, d, t, alg.x);
}

// The direction of a pending Hessian-vector product in application space
// (D v of the scaled direction v).
void copyProductDirection(ZV_context *zc, int32_t j, int32_t k) {
  // A direction is multiplied by the factor but not shifted, unlike a point: with d = 4, a
  // component 0.5 becomes 2.
  const double *d = scalingOn(zc) ? zc->pre_varScaleFactors : nullptr;
  zc->app_hessVec[j] = zc->pre_hvVector[k] * (d != nullptr ? d[k] : 1.0);
}

void copyVariables(ZV_context *zc) {
  const int32_t appM = zc->app_m, preM = zc->pre_m;
  const bool product = productRequestPending(zc);
  forEachKeptVar(zc, [&](int32_t j, int32_t k) {
    zc->app_x[j] = zc->pre_x[k];
    // Variable multipliers follow the row multipliers, and the offsets differ because pre_m counts
    // kept rows and twins while app_m counts application rows.
    zc->app_l[appM + j] = zc->pre_l[preM + k];
    if (product) copyProductDirection(zc, j, k);
  });
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (zc->app_xPresolveRemoved[j] == 0) continue;
    const int32_t kind = zc->app_xPresolveType[j];
    // These kinds are left alone so that values supplied by the singleton and substitution steps
    // are not overwritten.
    if (kind == kSingletonVar || kind == kSimpleSubstVar || kind == kSubstVar) continue;
    if (zc->app_xLoPresolve != nullptr) zc->app_x[j] = zc->app_xLoPresolve[j];
    zc->app_l[appM + j] = 0.0;
    if (product) zc->app_hessVec[j] = 0.0;
  }
}

void copyConstraintMultipliers(ZV_context *zc) {
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0) {
      const int32_t kind = zc->app_cPresolveType[i];
      // Zeroing these rows would erase multipliers set elsewhere, such as those
      // setSingletonVarMultipliers wrote earlier in unscaleSolution.
      if (kind != kRowOfSingleton && kind != kRowOfSimpleSubst && kind != kRowOfSubst) zc->app_l[i] = 0.0;
      continue;
    }
    const int32_t r = zc->app_cPresolveIndex[i];
    zc->app_l[i] = zc->pre_l[r];
    // The row holds the lower side and its twin the upper one, so multipliers 0.5 and -2 give
    // -1.5.
    if (isSplitConstraint(zc, i)) zc->app_l[i] += zc->pre_l[zc->pre_cCompanionRow[r]];
  }
}

}  // namespace

void setupScaling(ZV_context *zc, const EvalArrays &alg) {
  if (scalingOn(zc)) scaleBracketArrays(zc, alg);
  if (!maximising(zc)) return;
  // No state bit guards this flip, so a second call on the same multipliers would undo it;
  // objective and gradient have their own bits.
  negateMultipliers(zc, zc->pre_n, zc->pre_m, alg.lambda);
  if ((zc->transformState & SIGN_OBJECTIVE) == 0) negateObjective(zc, alg.obj);
  if ((zc->transformState & SIGN_OBJ_GRADIENT) == 0) negateObjGradient(zc, zc->pre_n, alg.objGrad);
}

void unscaleSolution(ZV_context *zc, PresolveData *pd) {
  if (scalingOn(zc)) unscaleIterate(zc, &zc->transformState, zc->scaleFactors, zc->pre_m, zc->pre_n, zc->pre_x, zc->pre_l);
  if (maximising(zc)) restoreMultiplierSign(zc, zc->pre_m, zc->pre_n, zc->pre_l);
  // Order matters from here on: the singleton multipliers are written straight into app_l, and
  // copyVariables fills the kept entries of app_x before replaySubstitutions is given that array.
  setSingletonVarMultipliers(zc, pd, zc->solveState, zc->app_l);
  if (productRequestPending(zc) && zc->app_hessVec != nullptr) {
    forEachSingletonRecordBackwards(pd, [&](const SingletonVarRecord &rec) {
      if (eliminatedSingleton(zc, rec.xIndex)) zc->app_hessVec[rec.xIndex] = 0.0;
    });
  }
  copyVariables(zc);
  replaySubstitutions(zc, pd, zc->app_x);
  copyConstraintMultipliers(zc);
}

double unscaleObjective(ZV_context *zc, double v) {
  // The objective's factor sits behind the pre_m row factors. When maximising with factor 0.5, -3
  // becomes -6 and then 6; scaleObjective takes 6 back to -3.
  if (scalingOn(zc) && zc->scaleFactors != nullptr) v /= zc->scaleFactors[zc->pre_m];
  return maximising(zc) ? -v : v;
}

double scaleObjective(ZV_context *zc, double v) {
  if (maximising(zc)) v = -v;
  if (scalingOn(zc) && zc->scaleFactors != nullptr) v *= zc->scaleFactors[zc->pre_m];
  return v;
}

double unscaleVariable(ZV_context *zc, int32_t j, double v) {
  if ((zc->transformState & TRANSFORM_VAR_BOUNDS) == 0) return v;
  // Factor before shift: with factor 3 and shift 1, the scaled value 2 becomes 7.
  if (zc->pre_varScaleFactors != nullptr) v *= zc->pre_varScaleFactors[j];
  if (zc->pre_varScaleShifts != nullptr) v += zc->pre_varScaleShifts[j];
  return v;
}

void setSingletonVarMultipliers(ZV_context *zc, PresolveData *pd, int evalType, double *lambda) {
  const int32_t hessopt = zc->resolvedHessopt;
  const bool exact = hessopt == ZV_HESSOPT_EXACT || hessopt == HESSOPT_GAUSS_NEWTON;
  const bool withoutObjective =
      (exact && evalType == EVALH_NO_F) || (hessopt == ZV_HESSOPT_PRODUCT && evalType == EVALHV_NO_F);
  forEachSingletonRecordBackwards(pd, [&](const SingletonVarRecord &rec) {
    if (!eliminatedSingleton(zc, rec.xIndex)) return;
    lambda[zc->app_m + rec.xIndex] = 0.0;
    // With a zero bound multiplier, stationarity in the singleton requires xObjCoef + xJacCoef *
    // lambda = 0; coefficients 6 and 2 give -3. Without the objective term the same condition
    // gives 0.
    lambda[rec.cIndex] = withoutObjective ? 0.0 : -(rec.xObjCoef / rec.xJacCoef);
  });
}

int initSingletonVarValues(ZV_context *zc, PresolveData *pd, int mode, int clamp, double margin, double *x) {
  const bool applies = zc->options.presolve != 0 || (zc->app_ncc > 0 && zc->nLinearCons > 0);
  if (!applies || pd == nullptr || x == nullptr) return 0;
  const double range = zc->options.bndrange;
  int changed = 0;
  forEachSingletonRecordBackwards(pd, [&](const SingletonVarRecord &rec) {
    const int32_t s = rec.xIndex, r = rec.cIndex;
    const bool aux = zc->app_xMpecAux != nullptr && zc->app_xMpecAux[s] == 1;
    if (mode != 1 || zc->app_xPresolveRemoved[s] != 0 || zc->app_xPresolveType[s] != kCompSingletonVar || !aux) return;
    double v = zc->app_cLoBnds[r];
    for (int64_t p = zc->app_jacRowStarts[r]; p < zc->app_jacRowStarts[r + 1]; ++p) {
      if (zc->app_jacIndexVars[p] != s) v -= x[zc->app_jacIndexVars[p]];
    }
    v /= rec.xJacCoef;
    // An unchanged value is neither counted nor clamped.
    if (x[s] == v) return;
    x[s] = v;
    ++changed;
    if (clamp == 0) return;
    const double lo = zc->app_xLoBnds[s], up = zc->app_xUpBnds[s];
    // A finite interval no wider than margin has no room for the margin, so its midpoint is taken:
    // bounds 0 and 0.5 with margin 1 give 0.25. Otherwise, bounds 0 and 10 with margin 1 turn 12
    // into 9.
    if (up < range && lo > -range && up - lo <= margin) {
      x[s] = 0.5 * (lo + up);
    } else {
      x[s] = std::min(std::max(x[s], lo + margin), up - margin);
    }
  });
  return changed;
}

void fixConeVarBoundSigns(ZV_context *zc) {
  const LinearStore *lin = zc->model != nullptr ? zc->model->linear : nullptr;
  if (lin == nullptr || lin->conRows == nullptr || zc->app_xLoTight == nullptr || zc->app_xUpTight == nullptr) return;
  for (int64_t k = 0; k < lin->nConTerms; ++k) {
    if (zc->app_cType[lin->conRows[k]] != kConConic) continue;
    const int32_t j = lin->conCols[k];
    const double a = lin->conCoefs[k];
    // Bounds are tightened, never loosened, until the term a * x cannot be positive: a = -1 lifts
    // a lower bound of -5 to 0, and a = 2 cuts an upper bound of 3 to 0 but leaves -1 as it is. A
    // zero coefficient changes nothing.
    if (a < 0.0 && zc->app_xLoTight[j] < 0.0) zc->app_xLoTight[j] = 0.0;
    if (a > 0.0) zc->app_xUpTight[j] = std::min(0.0, zc->app_xUpTight[j]);
  }
}
