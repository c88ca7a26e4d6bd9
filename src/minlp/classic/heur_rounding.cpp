// The rounding heuristic of a fractional node: evaluate at the relaxation
// point, round by constraint activities, then take the rounded point as it
// is or solve the problem with its integers fixed, by mip_rounding and the
// rounded point's violation. Outcomes: 0 with an integer feasible point in
// x, obj and c (its errors filled), -1 otherwise.
#include <cfloat>
#include <cstdio>

#include "eval/app_evaluations.h"
#include "eval/findiff_gradients.h"
#include "minlp/classic/heur_steps.h"
#include "solve/feasibility.h"
#include "zorvan.h"

namespace {

constexpr int32_t kRoundingOff = 0;
constexpr int32_t kRoundingHeurOnly = 2;
constexpr int32_t kRoundingNlpAlways = 4;
constexpr double kTakeDirectlyViolation = 1e-8;  // a rounded point this feasible needs no solve
constexpr double kSolveViolation = 1e-4;         // nlp_sometimes solves up to this violation
constexpr int32_t kLowestSolvedCode = -199;
constexpr char kRoundingLabel[] = "BB rounding MINLP(y_k)";

enum RoundState : int32_t {
  kEvaluate = 0,
  kDerivatives = 1,
  kRoundAndEvaluate = 2,
  kCheck = 3,
  kSolve = 4,
  kDone = 5,
};

bool wantsFixedIntSolve(int32_t mode, double violation) {
  if (violation <= kTakeDirectlyViolation) return mode < kRoundingHeurOnly;
  if (mode == kRoundingHeurOnly) return false;
  return mode == kRoundingNlpAlways || violation <= kSolveViolation;
}

int32_t finish(MINLPround *round) {
  round->nState = kDone;
  return kHeurRoundNothing;
}

}  // namespace

int HEURrounding(MINLPround *round, MINLPsolver *solver, MINLPnode *node, MINLPlincons *lincons, double *x,
                 double *lambda, int /*evalStatus*/, double *obj, double *c, double *objGrad, double *jac,
                 double * /*hess*/, double * /*hessVector*/, void *userParams, double *absFeasErr,
                 double *relFeasErr, double *absOptErr, double *relOptErr) {
  ZV_context *ctx = solver->pCtx;
  const int32_t mode = ctx->options.mip_rounding;
  if (mode == kRoundingOff) return kHeurRoundNothing;
  switch (round->nState) {
    case kEvaluate:
      if (callbackForFC(ctx, 1, x, obj, c, ctx->runControl) != 0) return finish(round);
      round->nState = kDerivatives;
      [[fallthrough]];
    case kDerivatives:
      if (callbackForGAFinDiff(ctx, x, c, objGrad, jac, nullptr) != 0) return finish(round);
      round->nState = kRoundAndEvaluate;
      [[fallthrough]];
    case kRoundAndEvaluate:
      HEURroundPoint(round, c, jac, x);
      if (callbackForFC(ctx, 1, x, obj, c, ctx->runControl) != 0) return finish(round);
      round->nState = kCheck;
      [[fallthrough]];
    case kCheck: {
      const double violation = feasError(ctx, x, c, nullptr, nullptr, nullptr);
      if (round->nDebug != 0 && round->fDebug != nullptr) {
        std::fprintf(round->fDebug, "Rounding heuristic computed a point where\n  f(x) = %24.16e, |c| = %16.8e\n",
                     *obj, violation);
      }
      if (violation <= kTakeDirectlyViolation && mode >= kRoundingHeurOnly) {
        *absFeasErr = violation;
        *relFeasErr = 0.0;
        *absOptErr = DBL_MAX;
        *relOptErr = DBL_MAX;
        round->nState = kDone;
        return kHeurRoundFound;
      }
      if (!wantsFixedIntSolve(mode, violation)) return finish(round);
      if (!HEURbuildFixedInt(solver, lincons, node, x, kRoundingLabel)) return finish(round);
      round->nState = kSolve;
    }
      [[fallthrough]];
    case kSolve: {
      const int32_t rc =
          HEURsolveNode(solver, node, x, lambda, obj, c, userParams, {absFeasErr, relFeasErr, absOptErr, relOptErr});
      round->nState = kDone;
      return rc < kLowestSolvedCode ? kHeurRoundNothing : kHeurRoundFound;
    }
    default:
      return kHeurRoundNothing;
  }
}
