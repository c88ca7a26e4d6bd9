/*
 * Settles which bounds are honoured, sizes the quasi-Newton memory and puts the start point where
 * the chosen algorithm can begin. resolveHonourBounds has to run before moveStartPointIntoBounds,
 * which reads its result. Active-set methods clip the start onto the bounds; the others may move
 * it inwards through InteriorShift, which can evaluate the moved point and take it back. A changed
 * point sets pointEvalStage to 0, which marks the old evaluations as stale, and an accepted
 * evaluated shift sets it to 1.
 */
#include "solve/option_consistency_steps.h"

#include <algorithm>
#include <vector>

#include "activeset/quasinewton/quasi_newton_memory.h"
#include "context/alloc.h"
#include "eval/app_evaluations.h"
#include "output/message.h"
#include "solve/feasibility.h"
#include "solve/iterates.h"
#include "solve/start_point.h"
#include "solve/start_point_eval.h"
#include "zorvan_params.h"

namespace {

void fillInts(int32_t *p, int32_t n, int32_t value) {
  if (p != nullptr) std::fill(p, p + n, value);
}

void compressVarValues(ZV_context *zc) {
  if (zc->pre_xHonorBnds == nullptr || zc->app_xHonorBnds == nullptr) return;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    // Without a map the two numberings agree. An index out of range means no presolved
    // counterpart: with the map 0, -1, 1 variable 2 fills slot 1 and variable 1 is skipped.
    const int32_t p = zc->app_xPresolveMap != nullptr ? zc->app_xPresolveMap[j] : j;
    if (p >= 0 && p < zc->pre_n) zc->pre_xHonorBnds[p] = zc->app_xHonorBnds[j];
  }
  // Done after the copy, because both members of a complementarity pair get 1 whatever was asked
  // for the variable.
  for (int32_t k = 0; k < zc->pre_ncc; ++k) {
    zc->pre_xHonorBnds[zc->pre_ccIndexList1[k]] = zc->pre_xHonorBnds[zc->pre_ccIndexList2[k]] = 1;
  }
}

void compressConValues(ZV_context *zc) {
  if (zc->conHonorBndsSet == 0 || zc->app_cHonorBnds == nullptr || zc->pre_cHonorBnds == nullptr) return;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    const int32_t p = zc->app_cPresolveIndex != nullptr ? zc->app_cPresolveIndex[i] : i;
    if (p >= 0 && p < zc->pre_m) zc->pre_cHonorBnds[p] = zc->app_cHonorBnds[i];
  }
}

bool activeSetBounds(const ZV_context *zc) {
  const int alg = zc->resolvedAlgorithm;
  return alg == ZV_ALG_ACT_CG || alg == ZV_ALG_ACT_SQP ||
         (alg == ZV_ALG_AL && zc->options.al_method == ZV_AL_METHOD_BC_LBFGSB);
}

bool withinModelBounds(const ZV_context *zc) {
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (zc->app_x[j] < zc->app_xLoBnds[j] || zc->app_x[j] > zc->app_xUpBnds[j]) return false;
  }
  return true;
}

void shiftedMessage(ZV_context *zc, const char *how, int count) {
  const char *space = zc->options.presolve == ZV_PRESOLVE_YES ? "presolved " : "";
  if (count == 1) {
    logMessage(zc, "Zorvan shifted start point %s%sbounds (1 variable).\n", how, space);
  } else {
    logMessage(zc, "Zorvan shifted start point %s%sbounds (%d variables).\n", how, space, count);
  }
}

void clampIntoBounds(ZV_context *zc) {
  const bool presolved = zc->options.presolve == ZV_PRESOLVE_YES && zc->app_xLoTight != nullptr;
  const double *lo = presolved ? zc->app_xLoTight : zc->app_xLoBnds;
  const double *up = presolved ? zc->app_xUpTight : zc->app_xUpBnds;
  int count = 0;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    double &x = zc->app_x[j];
    if (x > up[j]) {
      x = up[j];
      ++count;
    }
    if (x < lo[j]) {
      x = lo[j];
      ++count;
    }
  }
  if (count == 0) return;
  zc->pointEvalStage = 0;
  if (zc->quietSolve == 0) shiftedMessage(zc, "to satisfy ", count);
}

// The interior shift of the barrier algorithms, pass by pass.
class InteriorShift {
 public:
  explicit InteriorShift(ZV_context *zc) : zc_(zc), reference_(zc->absFeasError) {
    const SolverOptions &o = zc->options;
    // The shift is on trial just when the honorbnds option is AUTO, its resolved value is not 1
    // and the model is no MPEC; otherwise a move is kept without evaluation.
    evaluated_ = zc->pre_isMpec == 0 && o.honorbnds == ZV_HONORBNDS_AUTO && zc->resolvedHonorbnds != 1;
  }
  // The number of variables moved and kept.
  int pass(const double *lo, const double *up) {
    int k = shiftStartPointFromBounds(zc_, zc_->app_n, zc_->app_x, lo, up);
    if (k == 0) return 0;
    zc_->pointEvalStage = 0;
    if (!evaluated_) return k;
    ranEvaluation_ = true;
    evaluatePointFC(zc_, zc_->app_x);
    const double e = feasError(zc_, zc_->app_x, zc_->app_c, nullptr, nullptr, nullptr);
    // The first accepted move may worsen the feasibility error a little: from 0.5 the limit is
    // 0.001, so 0.5005 passes and 0.502 does not; from 200 it is 0.2. Once a move has been
    // accepted, a further one must lower the error strictly.
    const double t = accepted_ ? 0.0 : 1e-3 * std::max(1.0, reference_);
    // A host's stop or routine failure keeps the point evaluated before.
    if (hostEndedSolve(zc_) || e - reference_ >= t) {
      restoreIterate(zc_, &zc_->absFeasError, &zc_->absOptError, &zc_->app_f, zc_->app_x, zc_->app_l, zc_->app_c,
                     zc_->app_objGrad, zc_->app_jac);
      zc_->pointEvalStage = 0;
      k = 0;
    } else {
      reference_ = zc_->absFeasError = e;
      zc_->pointEvalStage = 1;
      accepted_ = true;
    }
    // Saved after acceptance and rejection alike, so that a later restore brings back the point
    // last kept.
    saveIterate(zc_, zc_->app_x, zc_->app_l, zc_->app_c, zc_->app_objGrad, zc_->app_jac, zc_->absFeasError,
                zc_->absOptError, zc_->app_f);
    zc_->pointIsFeasible = checkFeasibility(zc_, zc_->app_x, zc_->app_c, zc_->absFeasError, zc_->absFeasTol);
    return k;
  }
  bool ranEvaluation() const { return ranEvaluation_; }

 private:
  ZV_context *zc_;
  double reference_;
  bool evaluated_ = false;
  bool ranEvaluation_ = false;
  bool accepted_ = false;
};

void shiftInsideBounds(ZV_context *zc) {
  const bool within = withinModelBounds(zc);
  // A pass overwrites app_x, and the second try has to begin from the original point.
  const std::vector<double> start(zc->app_x, zc->app_x + zc->app_n);
  const double *tlo = tightLowerBounds(zc), *tup = tightUpperBounds(zc);
  InteriorShift shift(zc);
  int k = shift.pass(tlo, tup);
  // Tightened bounds may push a supplied start further than the model asks, so the model bounds
  // are tried too. If the first pass was accepted, this one has to beat its error.
  if (shift.ranEvaluation() && zc->primalInitMissing == 0 && zc->nTightBoundVars > 0 && !startPhaseOver(zc)) {
    std::copy(start.begin(), start.end(), zc->app_x);
    const int second = shift.pass(zc->app_xLoBnds, zc->app_xUpBnds);
    // Zero means nothing moved or the move was rejected. If nothing moved, app_x holds the
    // original start again, so the point saved by the first pass is fetched back; the other values
    // are still right, hence the local scalars and null arrays.
    if (second == 0) {
      double feasErr = 0.0, optErr = 0.0, obj = 0.0;
      restoreIterate(zc, &feasErr, &optErr, &obj, zc->app_x, nullptr, nullptr, nullptr, nullptr);
    } else {
      k = second;
    }
  }
  if (k == 0 || zc->quietSolve != 0) return;
  shiftedMessage(zc, within ? "further inside " : "to satisfy ", k);
}

// app_xPresolveType of the variables fixed by presolve: fixed variables and
// singleton rows (1), forcing rows (3).
constexpr int32_t kRemovedFixed = 1, kRemovedForced = 3;

}  // namespace

void resolveHonourBounds(ZV_context *zc) {
  int32_t &h = zc->resolvedHonorbnds;
  // No fixed variables, finite bounds or penalised constraints leave nothing to honour, so even an
  // explicit request is dropped.
  if (h != 0 && zc->pre_nFixedVars + zc->pre_nFiniteBnds == 0 && zc->resolvedBarPenaltycons == 0) {
    h = 0;
    fillInts(zc->app_xHonorBnds, zc->app_n, 0);
    fillInts(zc->pre_xHonorBnds, zc->pre_n, 0);
  }
  // Relies on pointIsFeasible describing the current start. The AUTO entries of single variables
  // take this value next, and the copies to the presolved numbering come last so that they carry
  // the settled values.
  if (h == ZV_HONORBNDS_AUTO) h = zc->pointIsFeasible != 0 ? ZV_HONORBNDS_NO : ZV_HONORBNDS_INITPT;
  if (zc->app_xHonorBnds != nullptr) {
    for (int32_t j = 0; j < zc->app_n; ++j) {
      if (zc->app_xHonorBnds[j] == ZV_HONORBNDS_AUTO) zc->app_xHonorBnds[j] = h;
    }
  }
  compressVarValues(zc);
  compressConValues(zc);
}

void freeQuasiNewtonMemory(ZV_context *zc) { releaseQuasiNewtonMemory(zc); }

void setUpQuasiNewtonMemory(ZV_context *zc) {
  const int h = zc->resolvedHessopt;
  const bool lbfgs = h == ZV_HESSOPT_LBFGS;
  if (h != ZV_HESSOPT_BFGS && h != ZV_HESSOPT_SR1 && !lbfgs) {
    zc->quasiNewtonAllocated = 0;
    if (zc->subproblemMode != 2) zc->lbfgsRows = zc->lbfgsCols = 1;
    return;
  }
  zc->quasiNewtonAllocated = 1;
  // In this mode the flag is set, but the arrays and the two sizes stay as they are.
  if (zc->subproblemMode == 2) return;
  const int32_t lmsize = lbfgs ? std::max(zc->options.lmsize, 1) : 0;
  allocQuasiNewtonArrays(zc, quasiNewtonMemory(zc), zc->pre_n, zc->pre_nnzJ, lmsize);
  zc->lbfgsRows = zc->lbfgsCols = 1;
  if (!lbfgs) return;
  zc->lbfgsRows = zc->pre_n;
  // Two columns for each stored pair: 100 variables and an lmsize of 10 give 100 by 20.
  zc->lbfgsCols = 2 * quasiNewtonMemory(zc).lmsize;
}

void moveStartPointIntoBounds(ZV_context *zc) {
  if (activeSetBounds(zc)) {
    clampIntoBounds(zc);
    return;
  }
  const int h = zc->resolvedHonorbnds;
  // Tests the option because the resolved value is no longer AUTO here. An infeasible start is
  // thus shifted even where the warm start has settled on not honouring bounds.
  const bool autoInfeasible = zc->options.honorbnds == ZV_HONORBNDS_AUTO && zc->pointIsFeasible == 0;
  if (autoInfeasible || h == ZV_HONORBNDS_ALWAYS || h == ZV_HONORBNDS_INITPT || zc->pre_isMpec != 0) {
    shiftInsideBounds(zc);
  }
}

void fixEliminatedStartValues(ZV_context *zc) {
  if (zc->options.presolve == 0 || zc->app_xPresolveRemoved == nullptr || zc->app_xPresolveType == nullptr ||
      zc->app_xLoTight == nullptr) {
    return;
  }
  int32_t fixed = 0;
  bool changed = false;
  for (int32_t j = 0; j < zc->app_n; ++j) {
    const int32_t kind = zc->app_xPresolveType[j];
    if (zc->app_xPresolveRemoved[j] == 0 || (kind != kRemovedFixed && kind != kRemovedForced)) continue;
    ++fixed;
    // Compared before the assignment, so the evaluations are dropped just when a value really
    // changes; the message counts the fixed variables either way.
    changed = changed || zc->app_x[j] != zc->app_xLoTight[j];
    zc->app_x[j] = zc->app_xLoTight[j];
  }
  if (fixed > 0 && zc->quietSolve == 0) {
    if (fixed == 1) {
      logMessage(zc, "Zorvan fixing 1 variable eliminated from the presolve.\n");
    } else {
      logMessage(zc, "Zorvan fixing %d variables eliminated from the presolve.\n", fixed);
    }
  }
  if (changed) zc->pointEvalStage = 0;
}
