// initPresolvedProblem: the presolved problem as a copy of the application
// problem at the start of every presolve.
#include <algorithm>

#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "output/message.h"
#include "presolve/problem/presolved_arrays.h"
#include "presolve/problem/presolved_setup.h"
#include "solve/problem_scaling.h"

using presolved::copyOf;
using presolved::fresh;
using presolved::regrow;

namespace {

// Type codes as stored in objType and app_cType. Their order matters where constraint types are
// compared by size, with the constant type lowest.
constexpr int32_t kObjQuadratic = 2, kObjLinear = 1, kObjNone = -1;
constexpr int32_t kConGeneral = 0, kConLinear = 1, kConQuadratic = 2, kConConstant = -1;

void countVarTypes(ZV_context *zc, const int32_t *types, int32_t j) {
  // Without a type array each variable counts as continuous, as does one with a code other than 1
  // or 2.
  const int32_t t = types != nullptr ? types[j] : 0;
  if (t == 1) {
    ++zc->pre_nInteger;
  } else if (t == 2) {
    ++zc->pre_nBinary;
  } else {
    ++zc->pre_nContinuous;
  }
}

void copyVariables(ZV_context *zc) {
  const int32_t n = zc->app_n;
  zc->pre_n = n;
  zc->pre_objType = zc->objType;
  zc->pre_objGoal = zc->objGoal;
  // A null application array releases the presolved one, so pre_x can be null after this.
  copyOf(zc, &zc->pre_x, zc->app_x, n, n);
  // Unlike the bounds, the types always get a block: with no application types it stays
  // zero-filled.
  fresh(zc, &zc->pre_xType, n);
  if (zc->app_xType != nullptr) std::copy(zc->app_xType, zc->app_xType + n, zc->pre_xType);
  zc->pre_nContinuous = zc->pre_nBinary = zc->pre_nInteger = 0;
  for (int32_t j = 0; j < n; ++j) countVarTypes(zc, zc->app_xType, j);
  copyOf(zc, &zc->pre_xLoBnds, zc->app_xLoBnds, n, n);
  copyOf(zc, &zc->pre_xUpBnds, zc->app_xUpBnds, n, n);
  fresh(zc, &zc->pre_objGrad, n);
}

void copyConstraints(ZV_context *zc) {
  const int32_t m = zc->app_m;
  zc->pre_mBase = m;
  for (int32_t i = 0; i < m; ++i) {
    // Bound kind 3 marks a constraint to be split into two rows, which isSplitConstraint tests
    // again later.
    zc->app_cSplit[i] = zc->app_cBoundKind != nullptr && zc->app_cBoundKind[i] == 3 ? 1 : 0;
  }
  // Room for one extra row per ranged constraint behind the application's own. With 4 constraints
  // of which 2 are ranged, pre_m is 6, and rows 4 and 5 start with type and bounds of 0.
  const int32_t preM = m + zc->nRangedCons;
  zc->pre_m = preM;
  fresh(zc, &zc->pre_c, preM);
  copyOf(zc, &zc->pre_cType, zc->app_cType, preM, m);
  copyOf(zc, &zc->pre_cLoBnds, zc->app_cLoBnds, preM, m);
  copyOf(zc, &zc->pre_cUpBnds, zc->app_cUpBnds, preM, m);
  // The value -1 means that no twin row has been assigned yet.
  fresh(zc, &zc->pre_cCompanionRow, preM, -1);
}

void copyJacobianPattern(ZV_context *zc) {
  const int64_t nnz = zc->app_nnzJ;
  zc->pre_nnzJBase = nnz;
  // Reserves space for the repeated entries of split rows. Only the first nnz entries receive
  // indices here; the others stay 0.
  zc->pre_nnzJ = nnz + zc->nnzJRanged;
  const int64_t preNnz = zc->pre_nnzJ;
  copyOf(zc, &zc->pre_jacIndexVars, zc->app_jacIndexVars, preNnz, nnz);
  copyOf(zc, &zc->pre_jacIndexCons, zc->app_jacIndexCons, preNnz, nnz);
  fresh(zc, &zc->pre_jac, preNnz);
  fresh(zc, &zc->pre_jacAppPos, preNnz, int64_t{-1});
}

// pre_l: the constraint multipliers, 0 for the extra rows, then the bound
// multipliers.
void copyMultipliers(ZV_context *zc) {
  const int32_t m = zc->app_m, n = zc->app_n, preM = zc->pre_m;
  fresh(zc, &zc->pre_hvVector, n);
  fresh(zc, &zc->pre_l, static_cast<int64_t>(preM) + n);
  // Without application multipliers the zero-filled block serves as the starting values.
  if (zc->app_l == nullptr) return;
  std::copy(zc->app_l, zc->app_l + m, zc->pre_l);
  // The bound part moves up by the number of extra rows: with m = 4 and preM = 6, app_l[4] goes to
  // pre_l[6].
  std::copy(zc->app_l + m, zc->app_l + m + n, zc->pre_l + preM);
}

void copyComplementarity(ZV_context *zc) {
  const int32_t ncc = zc->app_ncc;
  zc->pre_ncc = ncc;
  copyOf(zc, &zc->pre_ccIndexList1, zc->app_ccIndexList1, ncc, ncc);
  copyOf(zc, &zc->pre_ccIndexList2, zc->app_ccIndexList2, ncc, ncc);
  if (ncc > 0) {
    // This list has one entry per variable, not one per pair, and is kept only while pairs exist.
    copyOf(zc, &zc->pre_ccPartner, zc->app_ccPartner, zc->app_n, zc->app_n);
  } else {
    freeArray(&zc->pre_ccPartner);
  }
}

void copyScalingsAndTolerances(ZV_context *zc) {
  for (double **p : {&zc->scaleFactors, &zc->pre_cScaleFactors, &zc->pre_ccScaleFactors, &zc->pre_varScaleFactors,
                     &zc->pre_varScaleShifts}) {
    // Released in either case, so with scale off the pointers are null and no factors from an
    // earlier solve remain.
    freeArray(p);
  }
  // The factors are gone: the next scaling computes them again.
  zc->transformState &= ~TRANSFORM_FACTORS;
  const int32_t n = zc->app_n, m = zc->app_m, ncc = zc->app_ncc;
  if (zc->options.scale != 0) {
    // A factor of 1 leaves the extra rows unscaled, where the usual fill of 0 would wipe them out.
    // The shifts below use 0 for the same neutral effect.
    copyOf(zc, &zc->pre_cScaleFactors, zc->app_cScaleFactors, zc->pre_m, m, 1.0);
    copyOf(zc, &zc->pre_ccScaleFactors, zc->app_ccScaleFactors, ncc, ncc, 1.0);
    copyOf(zc, &zc->pre_varScaleFactors, zc->app_xScaleFactors, n, n, 1.0);
    copyOf(zc, &zc->pre_varScaleShifts, zc->app_xScaleCenters, n, n);
  }
  copyOf(zc, &zc->pre_cFeasTols, zc->app_cFeasTols, zc->pre_m, m);
  copyOf(zc, &zc->pre_ccFeasTols, zc->app_ccFeasTols, ncc, ncc);
  copyOf(zc, &zc->pre_xFeasTols, zc->app_xFeasTols, n, n);
}

// Visits the quadratic terms with a nonzero coefficient: (var1, var2, con),
// con < 0 for the objective.
template <typename Visit>
void forEachQuadraticTerm(const ZV_context *zc, Visit visit) {
  const QuadraticStore *q = zc->model != nullptr ? zc->model->quadratic : nullptr;
  if (q == nullptr || q->coefs == nullptr) return;
  for (int64_t k = 0; k < q->nTerms; ++k) {
    // A term with coefficient 0 has no effect on linearity, so its variables keep their marks.
    if (q->coefs[k] == 0.0) continue;
    // The first nObjTerms terms belong to the objective, and for them the constraint index is not
    // read.
    visit(q->vars1[k], q->vars2[k], k < q->nObjTerms ? -1 : q->cons[k]);
  }
}

// Declared linear marks (copied into pre_linearVar), withdrawn from the
// variables of quadratic terms with a warning.
void checkDeclaredLinearity(ZV_context *zc) {
  const int32_t n = zc->app_n;
  fresh(zc, &zc->pre_linearVar, n);
  int32_t *declared = zc->app_xLinear;
  if (declared == nullptr) return;
  std::copy(declared, declared + n, zc->pre_linearVar);
  int32_t cleared = 0;
  auto clear = [&](int32_t j) {
    // Once withdrawn, a mark is not counted again, so a square term or a variable in several terms
    // adds 1 to the warning's count.
    if (declared[j] == 1) {
      declared[j] = 0;
      ++cleared;
    }
  };
  forEachQuadraticTerm(zc, [&](int32_t u, int32_t v, int32_t) {
    clear(u);
    clear(v);
  });
  if (cleared > 0) {
    logMessage(zc, "Warning: %d variables are declared linear while they are involved in quadratic terms.\n",
               cleared);
  }
}

// A quadratic objective counts as linear except in a QP sub-solve and in a
// node clone of a MIP root solved with mip_method 3.
int32_t objectiveTypeForLinearity(const ZV_context *zc) {
  const int32_t f = zc->objType;
  if (f != kObjQuadratic) return f;
  const ZV_context *root = zc->rootContext;
  const bool mipMethod3Node = zc->isNodeSubproblem != 0 && root != nullptr && root->integerModel != 0 &&
                              root->options.mip_method == 3;
  return zc->isSqpQpSubproblem != 0 || mipMethod3Node ? f : kObjNone;
}

bool linearOrConstant(int32_t type) { return type == kConLinear || type == kConConstant; }

void computeLinearity(ZV_context *zc) {
  const int32_t n = zc->app_n;
  const int32_t f = objectiveTypeForLinearity(zc);
  const bool linearObjective = f == kObjNone || f == kObjLinear;
  // With a nonlinear objective all marks stay 0 and the constraints are not examined. Otherwise
  // each variable starts as linear and loses its mark on the first evidence against it.
  fresh(zc, &zc->app_xLinearComputed, n, linearObjective ? 1 : 0);
  if (linearObjective) {
    int32_t *marks = zc->app_xLinearComputed;
    forEachQuadraticTerm(zc, [&](int32_t u, int32_t v, int32_t) { marks[u] = marks[v] = 0; });
    for (int64_t k = 0; k < zc->app_nnzJ; ++k) {
      const int32_t type = zc->app_cType[zc->app_jacIndexCons[k]];
      // Quadratic constraints are left out because their stored terms were handled above: in x0 *
      // x1 + x2, only x0 and x1 lose the mark. A constraint of any other nonlinear type clears
      // every variable in its row.
      if (type != kConLinear && type != kConQuadratic && type != kConConstant) marks[zc->app_jacIndexVars[k]] = 0;
    }
  }
  // Uses the declared objective type, not the adjusted one above. The loop ends at the first
  // constraint that is neither linear nor constant.
  zc->quadraticObjLinearCons = zc->objType == kObjQuadratic ? 1 : 0;
  for (int32_t i = 0; i < zc->app_m && zc->quadraticObjLinearCons != 0; ++i) {
    if (!linearOrConstant(zc->app_cType[i])) zc->quadraticObjLinearCons = 0;
  }
}

// -1 when the variable is in no constraint, 0 in a general one, otherwise
// the largest type of its constraints.
void computeConsKinds(ZV_context *zc) {
  fresh(zc, &zc->app_xConsKind, zc->app_n, -1);
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) {
    const int32_t type = zc->app_cType[zc->app_jacIndexCons[k]];
    int32_t &kind = zc->app_xConsKind[zc->app_jacIndexVars[k]];
    kind = type == kConGeneral ? kConGeneral : std::max(kind, type);
  }
}

void copyHonourBounds(ZV_context *zc) {
  const int32_t n = zc->app_n, m = zc->app_m;
  // Both arrays exist after this even when the application gives none; the missing entries and the
  // extra rows are 0.
  fresh(zc, &zc->pre_xHonorBnds, n);
  if (zc->app_xHonorBnds != nullptr) std::copy(zc->app_xHonorBnds, zc->app_xHonorBnds + n, zc->pre_xHonorBnds);
  fresh(zc, &zc->pre_cHonorBnds, zc->pre_m);
  if (zc->app_cHonorBnds != nullptr) std::copy(zc->app_cHonorBnds, zc->app_cHonorBnds + m, zc->pre_cHonorBnds);
}

// The pair marks are made afresh: the structure set-up derives them from
// the removed variables.
void resetRemovalMarks(ZV_context *zc, int32_t addedCons, int32_t addedVars) {
  const int32_t n = zc->app_n, m = zc->app_m;
  fresh(zc, &zc->app_ccPresolveRemoved, zc->app_ncc);
  // Keeping the marks requires all four arrays; if one is missing, everything is reset as in a
  // cold start, so marks and types cannot disagree.
  const bool warm = zc->presolveWarmStart != 0 && zc->app_xPresolveRemoved != nullptr &&
                    zc->app_cPresolveRemoved != nullptr && zc->app_xPresolveType != nullptr &&
                    zc->app_cPresolveType != nullptr;
  if (!warm) {
    fresh(zc, &zc->app_xPresolveRemoved, n);
    fresh(zc, &zc->app_xPresolveType, n);
    fresh(zc, &zc->app_cPresolveRemoved, m);
    fresh(zc, &zc->app_cPresolveType, m);
    return;
  }
  // A warm start keeps the copied marks and clears those of the new items.
  if (addedCons > 0) {
    // Clears from the old size on: with lastSolveM = 5 and m = 7, rows 5 and 6 become unremoved
    // while rows 0 to 4 keep their marks.
    regrow(zc, &zc->app_cPresolveRemoved, m, zc->lastSolveM);
    regrow(zc, &zc->app_cPresolveType, m, zc->lastSolveM);
  }
  if (addedVars > 0) {
    regrow(zc, &zc->app_xPresolveRemoved, n, zc->lastSolveN);
    regrow(zc, &zc->app_xPresolveType, n, zc->lastSolveN);
  }
}

// Valid as long as nothing is removed, because the presolved arrays were copied in application
// order. Later set-up steps replace these entries, for example buildPresolvedJacobian overwrites
// app_jacMap.
void setIdentityMaps(ZV_context *zc) {
  fresh(zc, &zc->app_xPresolveMap, zc->app_n);
  fresh(zc, &zc->app_cPresolveIndex, zc->app_m);
  fresh(zc, &zc->app_jacMap, zc->app_nnzJ);
  for (int32_t j = 0; j < zc->app_n; ++j) zc->app_xPresolveMap[j] = j;
  for (int32_t i = 0; i < zc->app_m; ++i) zc->app_cPresolveIndex[i] = i;
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) zc->app_jacMap[k] = k;
}

}  // namespace

void initPresolvedProblem(ZV_context *zc, int32_t addedCons, int32_t addedVars) {
  copyVariables(zc);
  // Sets pre_m, which the copies of multipliers, scalings, tolerances and honour-bounds marks use
  // for their sizes, so it must run before them.
  copyConstraints(zc);
  copyJacobianPattern(zc);
  copyMultipliers(zc);
  copyComplementarity(zc);
  zc->pre_rsd_n = zc->rsd_n;
  copyScalingsAndTolerances(zc);
  checkDeclaredLinearity(zc);
  computeLinearity(zc);
  computeConsKinds(zc);
  copyHonourBounds(zc);
  resetRemovalMarks(zc, addedCons, addedVars);
  setIdentityMaps(zc);
  // The arrays were just filled with untransformed application values, so the bits that record a
  // transformed point, multipliers or bounds no longer hold.
  zc->transformState &= ~(TRANSFORM_POINT | TRANSFORM_MULTIPLIERS | TRANSFORM_VAR_BOUNDS | TRANSFORM_CON_BOUNDS);
}

bool isSplitConstraint(const ZV_context *zc, int32_t j) {
  return zc->app_cBoundKind != nullptr && zc->app_cBoundKind[j] == 3 && zc->app_cSplit[j] == 1;
}

int32_t addedConstraintsStart(const ZV_context *zc) {
  // Returning app_m makes the range of added constraints empty on a cold start.
  if (zc->presolveWarmStart == 0) return zc->app_m;
  // Clamped into 0..app_m: with 7 constraints now, a last size of 5 gives 5, so rows 5 and 6 are
  // new, while a last size of 9 gives 7 and no new rows.
  return std::min(std::max(zc->lastSolveM, 0), zc->app_m);
}
