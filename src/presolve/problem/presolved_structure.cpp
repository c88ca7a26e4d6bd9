// setPresolvedStructure: the presolved problem compacted to what presolve
// kept, with split range rows, and its Jacobian taken from the application
// Jacobian.
//
// Rows and Jacobian entries come in groups: without a warm start one group
// of all constraints; with a warm start the constraints of the last solve,
// then those added since. Inside a group the kept rows (entries) come first
// and the twin rows (twin entries) of its split constraints after them.
#include <algorithm>
#include <cfloat>

#include "linalg/timers.h"
#include "output/message.h"
#include "presolve/techniques/implied_comp.h"
#include "presolve/presolve_data.h"
#include "presolve/problem/presolved_arrays.h"
#include "presolve/problem/presolved_setup.h"
#include "solve/problem_scaling.h"
#include "solve/var_predicates.h"

namespace {

constexpr int kTimerSlotStructure = 61;
constexpr int32_t kReSolveMode = 2;

bool removedCon(const ZV_context *zc, int32_t j) { return zc->app_cPresolveRemoved[j] != 0; }
bool removedVar(const ZV_context *zc, int32_t j) { return zc->app_xPresolveRemoved[j] != 0; }

void copyRowAttributes(ZV_context *zc, int32_t from, int32_t to) {
  zc->pre_cType[to] = zc->pre_cType[from];
  if (zc->pre_cScaleFactors != nullptr) zc->pre_cScaleFactors[to] = zc->pre_cScaleFactors[from];
  if (zc->pre_cFeasTols != nullptr) zc->pre_cFeasTols[to] = zc->pre_cFeasTols[from];
  if (zc->pre_cHonorBnds != nullptr) zc->pre_cHonorBnds[to] = zc->pre_cHonorBnds[from];
}

void placeRow(ZV_context *zc, int32_t j, int32_t i, const double *lo, const double *up) {
  zc->app_cPresolveIndex[j] = i;
  zc->pre_cLoBnds[i] = lo[j];
  zc->pre_cUpBnds[i] = up[j];
  zc->pre_cType[i] = zc->app_cType[j];
  if (zc->pre_cScaleFactors != nullptr && zc->app_cScaleFactors != nullptr) {
    zc->pre_cScaleFactors[i] = zc->app_cScaleFactors[j];
  }
  if (zc->pre_cFeasTols != nullptr && zc->app_cFeasTols != nullptr) zc->pre_cFeasTols[i] = zc->app_cFeasTols[j];
  if (zc->pre_cHonorBnds != nullptr && zc->app_cHonorBnds != nullptr) zc->pre_cHonorBnds[i] = zc->app_cHonorBnds[j];
  zc->pre_l[i] = zc->app_l != nullptr ? zc->app_l[j] : 0.0;
  zc->pre_cCompanionRow[i] = -1;
}

// A range constraint is split only when both sides are finite and differ.
bool splitQualifies(const ZV_context *zc, int32_t j, const double *lo, const double *up) {
  const double range = zc->options.bndrange;
  return lo[j] > -range && up[j] < range && lo[j] != up[j];
}

// Row i keeps the lower side, twin t takes the upper side.
void placeTwin(ZV_context *zc, int32_t i, int32_t t) {
  zc->pre_cLoBnds[t] = -DBL_MAX;
  zc->pre_cUpBnds[t] = zc->pre_cUpBnds[i];
  zc->pre_cUpBnds[i] = DBL_MAX;
  copyRowAttributes(zc, i, t);
  zc->pre_l[t] = 0.0;
  zc->pre_cCompanionRow[i] = t;
  zc->pre_cCompanionRow[t] = i;
}

int32_t numberConstraints(ZV_context *zc, const double *lo, const double *up) {
  int32_t next = 0;
  forEachConstraintGroup(zc, [&](ConstraintGroup g) {
    for (int32_t j = g.first; j < g.end; ++j) {
      if (removedCon(zc, j)) {
        zc->app_cPresolveIndex[j] = -1;
      } else {
        placeRow(zc, j, next++, lo, up);
      }
    }
    for (int32_t j = g.first; j < g.end; ++j) {
      if (removedCon(zc, j) || zc->app_cSplit[j] != 1) continue;
      if (isSplitConstraint(zc, j) && splitQualifies(zc, j, lo, up)) {
        placeTwin(zc, zc->app_cPresolveIndex[j], next++);
      } else {
        zc->app_cSplit[j] = 0;
      }
    }
  });
  return next;
}

void countTightBoundVars(ZV_context *zc) {
  zc->nTightBoundVars = 0;
  if (zc->app_xLoTight == nullptr || zc->app_xUpTight == nullptr) return;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (zc->app_xLoTight[j] > zc->app_xLoBnds[j] || zc->app_xUpTight[j] < zc->app_xUpBnds[j]) ++zc->nTightBoundVars;
  }
}

// A re-solve of a mixed-integer sub-problem whose structure is unchanged
// (only bounds, start point and basis).
bool reSolve(const ZV_context *zc) { return zc->subproblemMode == kReSolveMode; }

bool usesPresolveBounds(const ZV_context *zc) {
  if (zc->app_xLoPresolve == nullptr || zc->app_xUpPresolve == nullptr) return false;
  return zc->options.presolve != 0 || (zc->app_ncc > 0 && zc->nLinearCons > 0);
}

bool savedIntegral(const ZV_context *zc, int32_t j) {
  return zc->app_xTypeSaved != nullptr && (zc->app_xTypeSaved[j] == 1 || zc->app_xTypeSaved[j] == 2);
}

// The presolved bounds of a re-solve stay inside its node's bounds (the
// application bounds of the sub-problem), and so do those of an integer
// variable made continuous.
bool keepsApplicationBounds(const ZV_context *zc, int32_t j) { return reSolve(zc) || savedIntegral(zc, j); }

// Application variable j becomes presolved variable i.
void placeVariable(ZV_context *zc, int32_t j, int32_t i, bool presolveBounds) {
  zc->app_xPresolveMap[j] = i;
  zc->pre_x[i] = zc->app_x[j];
  zc->pre_xType[i] = zc->app_xType != nullptr ? zc->app_xType[j] : 0;
  double lo = presolveBounds ? zc->app_xLoPresolve[j] : zc->app_xLoBnds[j];
  double up = presolveBounds ? zc->app_xUpPresolve[j] : zc->app_xUpBnds[j];
  if (keepsApplicationBounds(zc, j)) {
    lo = std::max(lo, zc->app_xLoBnds[j]);
    up = std::min(up, zc->app_xUpBnds[j]);
  }
  zc->pre_xLoBnds[i] = lo;
  zc->pre_xUpBnds[i] = up;
  zc->pre_xHonorBnds[i] = zc->app_xHonorBnds != nullptr ? zc->app_xHonorBnds[j] : 0;
  if (zc->pre_linearVar != nullptr) zc->pre_linearVar[i] = isLinearVar(zc, j);
  if (zc->pre_varScaleFactors != nullptr) zc->pre_varScaleFactors[i] = zc->app_xScaleFactors[j];
  if (zc->pre_varScaleShifts != nullptr) zc->pre_varScaleShifts[i] = zc->app_xScaleCenters[j];
  if (zc->pre_xFeasTols != nullptr) zc->pre_xFeasTols[i] = zc->app_xFeasTols[j];
  zc->pre_l[zc->pre_m + i] = zc->app_l != nullptr ? zc->app_l[zc->app_m + j] : 0.0;
}

void tallyType(ZV_context *zc, int32_t i) {
  const int32_t t = zc->pre_xType != nullptr ? zc->pre_xType[i] : 0;
  ++(t == 1 ? zc->pre_nInteger : t == 2 ? zc->pre_nBinary : zc->pre_nContinuous);
}

// The problem is never empty: with every variable removed, the first one is
// kept as presolved variable 0.
void keepOneVariable(ZV_context *zc, bool presolveBounds) {
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (!removedVar(zc, j)) continue;
    zc->app_xPresolveRemoved[j] = 0;
    placeVariable(zc, j, 0, presolveBounds);
    tallyType(zc, 0);
    zc->pre_n = 1;
    return;
  }
}

// Implied complementarities of the presolve, in record order.
int32_t impliedPairCount(const ZV_context *zc) {
  const PresolveData *pd = zc->presolveData;
  return pd != nullptr && pd->records[RECORDS_IMPLIED_COMP].items != nullptr ? recordCount(pd, RECORDS_IMPLIED_COMP)
                                                                             : 0;
}

// The pair arrays (and the per-pair scale factors and tolerances when they
// exist) sized for the model's pairs and the implied ones.
void sizePairArrays(ZV_context *zc, int32_t implied) {
  const int64_t total = static_cast<int64_t>(zc->app_ncc) + implied;
  for (int32_t **p : {&zc->pre_ccIndexList1, &zc->pre_ccIndexList2}) {
    presolved::regrow(zc, p, total, *p != nullptr ? zc->app_ncc : 0, int32_t{-1});
  }
  if (zc->pre_ccScaleFactors != nullptr) presolved::regrow(zc, &zc->pre_ccScaleFactors, total, zc->app_ncc, 1.0);
  if (zc->pre_ccFeasTols != nullptr) presolved::regrow(zc, &zc->pre_ccFeasTols, total, zc->app_ncc, 0.0);
}

void appendImpliedPairs(ZV_context *zc, int32_t implied) {
  const PresolveData *pd = zc->presolveData;
  for (int32_t k = 0; k < implied; ++k) {
    const auto &rec = recordAt<ImpliedCompRecord>(pd, RECORDS_IMPLIED_COMP, k);
    const int32_t a = zc->app_xPresolveMap[rec.firstVar], b = zc->app_xPresolveMap[rec.secondVar];
    if (a < 0 || b < 0) continue;
    zc->pre_ccIndexList1[zc->pre_ncc] = a;
    zc->pre_ccIndexList2[zc->pre_ncc] = b;
    ++zc->pre_ncc;
  }
}

void renumberComplementarity(ZV_context *zc) {
  const int32_t implied = impliedPairCount(zc);
  if (implied > 0) sizePairArrays(zc, implied);
  int32_t kept = 0;
  for (int32_t k = 0; k < zc->app_ncc; ++k) {
    const int32_t a = zc->app_ccIndexList1[k], b = zc->app_ccIndexList2[k];
    if (removedVar(zc, a) || removedVar(zc, b)) {
      zc->app_ccPresolveRemoved[k] = 1;
      continue;
    }
    zc->pre_ccIndexList1[kept] = zc->app_xPresolveMap[a];
    zc->pre_ccIndexList2[kept] = zc->app_xPresolveMap[b];
    ++kept;
  }
  zc->pre_ncc = kept;
  appendImpliedPairs(zc, implied);
  if (zc->app_ncc == 0 && implied == 0) return;
  presolved::fresh(zc, &zc->pre_ccPartner, zc->pre_n, -1);
  for (int32_t k = 0; k < zc->pre_ncc; ++k) {
    zc->pre_ccPartner[zc->pre_ccIndexList1[k]] = zc->pre_ccIndexList2[k];
    zc->pre_ccPartner[zc->pre_ccIndexList2[k]] = zc->pre_ccIndexList1[k];
  }
}

}  // namespace

int32_t compactPresolvedVars(ZV_context *zc) {
  zc->pre_nContinuous = zc->pre_nBinary = zc->pre_nInteger = 0;
  countTightBoundVars(zc);
  const bool presolveBounds = usesPresolveBounds(zc);
  int32_t next = 0;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (removedVar(zc, j)) {
      zc->app_xPresolveMap[j] = -1;
      continue;
    }
    placeVariable(zc, j, next, presolveBounds);
    tallyType(zc, next);
    ++next;
  }
  zc->transformState &= ~(TRANSFORM_POINT | TRANSFORM_MULTIPLIERS);
  return next;
}

void compactPresolvedJacobian(ZV_context *zc) {
  const int32_t *cons = zc->app_jacIndexCons;
  const int32_t *vars = zc->app_jacIndexVars;
  if (zc->nRangedCons > 0) {
    presolved::fresh(zc, &zc->pre_jacTwinPos, zc->pre_nnzJBase + zc->nnzJRanged, int64_t{-1});
  } else {
    freeArray(&zc->pre_jacTwinPos);
  }
  int64_t next = 0, kept = 0;
  // The entries of a group are contiguous: the application Jacobian is
  // ordered by constraint.
  int64_t e = 0;
  forEachConstraintGroup(zc, [&](ConstraintGroup g) {
    const int64_t first = e;
    while (e < zc->app_nnzJ && cons[e] < g.end) ++e;
    for (int64_t k = first; k < e; ++k) {
      if (removedCon(zc, cons[k]) || removedVar(zc, vars[k])) {
        zc->app_jacMap[k] = -1;
        continue;
      }
      zc->pre_jac[next] = zc->app_jac != nullptr ? zc->app_jac[k] : 0.0;
      zc->pre_jacIndexVars[next] = zc->app_xPresolveMap[vars[k]];
      zc->pre_jacIndexCons[next] = zc->app_cPresolveIndex[cons[k]];
      zc->app_jacMap[k] = next;
      zc->pre_jacAppPos[next] = k;
      ++next;
      ++kept;
    }
    for (int64_t k = first; k < e; ++k) {
      const int64_t p = zc->app_jacMap[k];
      if (p < 0 || zc->app_cSplit[cons[k]] != 1) continue;
      zc->pre_jac[next] = zc->pre_jac[p];
      zc->pre_jacIndexVars[next] = zc->pre_jacIndexVars[p];
      zc->pre_jacIndexCons[next] = zc->pre_cCompanionRow[zc->pre_jacIndexCons[p]];
      zc->pre_jacAppPos[next] = k;
      zc->pre_jacTwinPos[p] = next;
      ++next;
    }
  });
  zc->pre_nnzJBase = kept;
  zc->pre_nnzJ = next;
}

void setPresolvedStructure(ZV_context *zc, const double *lo, const double *up) {
  timerStart(zc->timers, kTimerSlotStructure);
  zc->pre_mBase = 0;
  const int32_t split = addedConstraintsStart(zc);
  for (int32_t j = 0; j < split; ++j) zc->pre_mBase += removedCon(zc, j) ? 0 : 1;
  zc->pre_m = numberConstraints(zc, lo, up);
  zc->transformState &= ~TRANSFORM_CON_BOUNDS;
  zc->pre_n = compactPresolvedVars(zc);
  if (zc->pre_n == 0 && zc->app_n > 0) keepOneVariable(zc, usesPresolveBounds(zc));
  zc->transformState &= ~TRANSFORM_VAR_BOUNDS;
  if (zc->presolveData != nullptr && zc->presolveData->rowMatrix != nullptr) {
    buildPresolvedJacobian(zc);
    fillPresolveLinearTerms(zc);
  } else {
    compactPresolvedJacobian(zc);
  }
  renumberComplementarity(zc);
  const float seconds = timerAccumulate(zc->timers, kTimerSlotStructure);
  if (zc->options.presolve_dbg >= 1) logMessage(zc, "  Set structure: %.2fs\n", static_cast<double>(seconds));
}
