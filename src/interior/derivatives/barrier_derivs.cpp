// Barrier gradient (-mu on every slack) and Jacobian (-s on every slack
// column) from the presolved derivatives. An undefined entry in the
// application gradient or Jacobian is reported with its names and ends the
// iteration with -502; a failed evaluation keeps the dispatcher's code.
#include "interior/derivatives/barrier_derivs.h"

#include <algorithm>
#include <cmath>

#include "eval/dispatchers.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_barrier_terms.h"
#include "linalg/qr_least_squares.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "presolve/problem/scaling_bracket.h"
#include "solve/array_utils.h"
#include "zorvan.h"

namespace {

// Fills the gradient and Jacobian value arrays of the barrier system and stops at the first
// undefined number. barrierEvalDerivs first gets fresh presolved derivatives from the evaluation
// dispatcher, while barrierSetInitialDerivs takes them from its caller; both then go through
// assemble. Jacobian values are placed by a running position alone, so the loops must keep the
// order of jacRow and jacCol, which the row norms and the dense factorisation read with the same
// index. The row layout, slack positions and cone data come from the shared barrierState.
constexpr int kUndefined = -502;
constexpr double kQrDeltaMax = 1e-8;

const char *const kNoProgress = "       No further progress can be made.\n";

void setUndefined(ZV_context *zc) {
  zc->returnCode = kUndefined;
  zc->solveState = SOLVE_STATE_DONE;
}

const char *nameOf(char **names, int32_t k) { return names != nullptr ? names[k] : nullptr; }

// Scans the application's gradient rather than the presolved one, so the printed index and name
// belong to the problem as it was posed. The first non-finite entry ends the scan, and the failure
// state is set even when outlev 0 keeps the message silent.
bool reportUndefinedGradient(ZV_context *zc) {
  for (int32_t j = 0; j < zc->app_n; ++j) {
    if (std::isfinite(zc->app_objGrad[j])) continue;
    setUndefined(zc);
    if (zc->options.outlev > 0) {
      logMessage(zc, "\nERROR: Objective gradient element objGrad[%d]\n", j);
      if (const char *name = nameOf(zc->app_xNames, j))
        logMessage(zc, "       (corresponding to named variable %s)\n", name);
      logMessage(zc, "       is undefined at the current point.\n");
      logMessage(zc, "%s", kNoProgress);
    }
    return true;
  }
  return false;
}

bool reportUndefinedJacobian(ZV_context *zc) {
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) {
    if (std::isfinite(zc->app_jac[k])) continue;
    setUndefined(zc);
    if (zc->options.outlev > 0) {
      const int32_t row = zc->app_jacIndexCons[k], col = zc->app_jacIndexVars[k];
      logMessage(zc, "\nERROR: Jacobian element jac[%d] corresponding to\n", static_cast<int>(k));
      if (const char *name = nameOf(zc->app_cNames, row)) {
        logMessage(zc, "       Row Index    %15s,", name);
      } else {
        logMessage(zc, "       Row Index    %8d,", row);
      }
      if (const char *name = nameOf(zc->app_xNames, col)) {
        logMessage(zc, " Column Index  %15s,\n", name);
      } else {
        logMessage(zc, " Column Index  %8d,\n", col);
      }
      logMessage(zc, "       is undefined at the current point.\n");
      logMessage(zc, "%s", kNoProgress);
    }
    return true;
  }
  return false;
}

// gradNorm0 is the largest absolute entry of the presolved gradient, before penalty and slack
// terms enter: entries 3, -7 and 2 give 7 whatever mu is. It is written on success only.
int assembleGradient(ZV_context *zc, const double *x, const double *preGrad, double *g, double mu, double *gradNorm0) {
  BarrierState *bs = zc->barrierState;
  const int32_t n = zc->pre_n;
  double largest = 0.0;
  for (int32_t j = 0; j < n; ++j) {
    // barrierSetInitialDerivs arrives here without a scan of the application arrays, so the
    // presolved values need this test of their own.
    if (!std::isfinite(preGrad[j])) {
      logMessage(zc, "\nERROR: Objective gradient undefined at current point.\n");
      logMessage(zc, "%s", kNoProgress);
      setUndefined(zc);
      return kUndefined;
    }
    g[j] = preGrad[j];
    largest = std::max(largest, std::fabs(preGrad[j]));
  }
  penalizedGradient(zc, x, g, true);
  // With n = 4, penaltyVarsEnd = 6 and numVars = 9, entries 4 and 5 cost penaltyWeight and entries
  // 6 to 8 cost nothing.
  for (int32_t j = n; j < bs->numVars; ++j) g[j] = j < bs->penaltyVarsEnd ? bs->penaltyWeight : 0.0;
  // The derivative of -mu log(s) is -mu/s; slack columns are scaled by s, which leaves -mu. The
  // range includes the cone columns, so coneBarrierGradient has to follow, or this loop would
  // overwrite its entries there.
  for (int32_t k = bs->numVars; k < bs->numPrimal; ++k) g[k] = -mu;
  coneBarrierGradient(zc, x, mu, g);
  *gradNorm0 = largest;
  return 0;
}

// Values in the order of the pattern: presolved entries of equality rows,
// of the other rows (negated on upper-type rows), penalty relaxation
// variables (-1, +1 for an equality, else +1), relaxed equalities, fixed
// rows, bound rows, inequality and cone slacks, bound slacks.
int assembleJacobian(ZV_context *zc, const double *x, const double *preJac, double *values) {
  const BarrierState *bs = zc->barrierState;
  int64_t e = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int64_t k = 0; k < zc->pre_nnzJ; ++k) {
      const int32_t con = zc->pre_jacIndexCons[k];
      const int32_t kind = zc->conType[con];
      // Pass 0 keeps equality rows and pass 1 the others, each in triple order: entries of kinds
      // lower, equal, equal are written as 1, 2, 0. A kind above BOUND_EQUAL is skipped in both
      // passes and takes no position.
      if (kind > BOUND_EQUAL || (kind == BOUND_EQUAL) != (pass == 0)) continue;
      if (!std::isfinite(preJac[k])) {
        logMessage(zc, "\nERROR: Jacobian undefined at current point.\n");
        logMessage(zc, "%s", kNoProgress);
        setUndefined(zc);
        return kUndefined;
      }
      // An upper row has the residual u - c - s, so its derivatives change sign: an entry 3 is
      // stored as -3.
      values[e++] = bs->rowUpperSide[bs->conRow[con]] == 1 ? -preJac[k] : preJac[k];
    }
  }
  const ConeData &cd = bs->cones;
  for (int64_t k = 0; k < cd.coneNnz; ++k) values[e++] = cd.mapCoef[k];
  // The auxiliary variables of the norm reformulation are the last reformRows entries of the
  // variable block.
  const double *aux = x + bs->numVars - cd.reformRows;
  for (int32_t j = 0; j < cd.numReformulated; ++j) {
    for (int32_t r = cd.reformStart[j]; r < cd.reformStart[j + 1]; ++r) {
      // These are the derivatives of a0^2 - a1^2 - a2^2 and so on: auxiliary values 5, 3, 4 give
      // 10, -6, -8.
      values[e++] = (r == cd.reformStart[j] ? 2.0 : -2.0) * aux[r];
    }
  }
  for (int64_t k = 0; k < cd.reformNnz; ++k) values[e++] = cd.reformCoef[k];
  for (int32_t k = 0; k < bs->numPenaltyCons; ++k) {
    // An equality owns two relaxation variables, matching v[1] - v[0] in addPenaltyRelaxation. An
    // upper row subtracts its variable, but the row itself is negated, so its entry is +1 again.
    if (zc->conType[bs->penaltyCons[k]] == BOUND_EQUAL) values[e++] = -1.0;
    values[e++] = 1.0;
  }
  for (int32_t j = 0; j < bs->numRelaxedEq; ++j) values[e++] = -1.0;
  for (int32_t r = 0; r < cd.reformRows; ++r) values[e++] = -1.0;
  for (int32_t j = 0; j < bs->numFixed; ++j) values[e++] = 1.0;
  for (int32_t j = 0; j < bs->numBoundRows; ++j) values[e++] = bs->boundSide[j] == 1 ? 1.0 : -1.0;
  // The plain derivative -1 is multiplied by the slack, in step with the -mu in the gradient.
  // Bound slacks below get the same scaling, while cone slacks keep -1.
  for (int32_t i = 0; i < bs->numIneqRows; ++i) values[e++] = -x[ineqSlackBegin(bs) + i];
  for (int32_t i = 0; i < bs->cones.coneDim; ++i) values[e++] = -1.0;
  for (int32_t j = 0; j < bs->numBoundRows; ++j) values[e++] = -x[boundSlackBegin(bs) + j];
  return 0;
}

// Dense-QR back end: J^T (numPrimal x numDual, column-major) factored at every evaluation.
void factorDenseJacobian(ZV_context *zc, const double *values) {
  BarrierState *bs = zc->barrierState;
  const int32_t rows = bs->numPrimal, cols = bs->numDual;
  const double err = std::max(bs->feasErr, bs->optErr);
  // With mu positive the result is 1e-8 times the smallest of 1, err and mu: err = 1e-3 and mu =
  // 1e-5 give 1e-13. Without a positive mu there is no cap, so err = 50 gives 5e-7.
  bs->qrDelta = bs->mu <= 0.0 ? kQrDeltaMax * err : std::min(kQrDeltaMax, kQrDeltaMax * std::min(err, bs->mu));
  double *a = bs->qrJacobian;
  std::fill(a, a + int64_t{rows} * cols, 0.0);
  // Adding onto the zeroed array sums duplicate entries. The transpose makes the barrier row the
  // column of a: row 2, column 1 with 5 primal variables lands at 11.
  for (int64_t k = 0; k < bs->jacNnz; ++k) a[int64_t{bs->jacRow[k]} * rows + bs->jacCol[k]] += values[k];
  const int32_t d = std::max(rows, cols);
  qrFactorJacobian(zc, rows, cols, a, bs->qrSquare, rows, bs->qrRankTol, bs->qrInts[0], bs->qrInts[1], bs->qrReals[0],
                   &bs->qrRank, bs->qrWork, 66 * d + 64);
}

int assemble(ZV_context *zc, const double *x, const double *preGrad, const double *preJac, double *objGrad,
             double *jacValues, double mu, double *gradNorm0) {
  if (assembleGradient(zc, x, preGrad, objGrad, mu, gradNorm0) != 0) return kUndefined;
  if (assembleJacobian(zc, x, preJac, jacValues) != 0) return kUndefined;
  // Factoring waits until both assemblies succeed, so after a failure the dense factors still
  // belong to the earlier point, although objGrad and jacValues may be partly overwritten.
  if (zc->resolvedLinsolver == ZV_LINSOLVER_DENSEQR && zc->barrierState->qrJacobian != nullptr) {
    factorDenseJacobian(zc, jacValues);
  }
  return 0;
}

}  // namespace

int barrierEvalDerivs(ZV_context *zc, const double *x, double *objGrad, double *gradNorm0, double *jacValues,
                      double *jacRowNorms) {
  BarrierState *bs = zc->barrierState;
  zc->solveState = EVALGA;
  // Derivatives of a linear problem are constant, so once an evaluation has been counted the
  // stored presolved values are used again and only the slack terms change.
  if (zc->pre_isLinear == 0 || zc->nGAEvals <= 0) {
    std::copy(x, x + zc->pre_n, zc->pre_x);
    unscaleSolution(zc, zc->presolveData);
    const int64_t r = ZvEvaluateGA(zc, getEvalArrays(zc), zc->runControl, nullptr, nullptr, nullptr, 0, 1, 1);
    // Zero means here that the evaluation is not complete. A state other than done goes back to
    // EVALGA, so that the request stays pending.
    if (evalCode(r) == 0) {
      if (zc->solveState != SOLVE_STATE_DONE) zc->solveState = EVALGA;
      return 1;
    }
    // The gradient result is held back so that an undefined Jacobian entry is reported in the same
    // call; without Jacobian entries that second scan is skipped.
    const bool badGradient = reportUndefinedGradient(zc);
    if ((badGradient && zc->app_nnzJ == 0) || reportUndefinedJacobian(zc) || badGradient) return 1;
  }
  if (assemble(zc, x, zc->pre_objGrad, zc->pre_jac, objGrad, jacValues, bs->mu, gradNorm0) != 0) return 1;
  accumulateSquaredEntries(zc, 0, 0, bs->numDual, bs->jacNnz, jacValues, bs->jacRow, bs->jacCol, jacRowNorms);
  zc->returnCode = 0;
  return 0;
}

InitialDerivsResult barrierSetInitialDerivs(ZV_context *zc, const double *x, const double *preGrad,
                                            const double *preJac, double *objGrad, double *jacValues, double mu) {
  BarrierState *bs = zc->barrierState;
  InitialDerivsResult result{0, 0.0};
  result.code = assemble(zc, x, preGrad, preJac, objGrad, jacValues, mu, &result.gradNorm0);
  // Norms go straight into barrierState and stay unchanged on failure; returnCode is not cleared
  // here, unlike in barrierEvalDerivs.
  if (result.code == 0) {
    accumulateSquaredEntries(zc, 0, 0, bs->numDual, bs->jacNnz, jacValues, bs->jacRow, bs->jacCol, bs->jacRowNorms);
    bs->gradNorm0 = result.gradNorm0;
  }
  return result;
}
