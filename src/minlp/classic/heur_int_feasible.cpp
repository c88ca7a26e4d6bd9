// One iteration of the integer-feasibility search: round the current point
// (moving it off rounded points met before), take it when it is nearly
// feasible, else pull the point toward it with the feasibility-pump or
// complementarity subproblem, then solve the problem with the integers
// fixed. Outcomes: 0 with an integer feasible point in x, obj, lambda and c;
// -1 nothing found this iteration; -2 the search cannot go on.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "context/alloc.h"
#include "eval/app_evaluations.h"
#include "linalg/tolerance.h"
#include "minlp/classic/heur_steps.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/node_subproblem.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/subproblem_builders.h"
#include "output/message.h"
#include "solve/feasibility.h"
#include "zorvan.h"

namespace {

constexpr double kSamePointTol = 0x1p-52;  // rounded points equal in their integer coordinates
constexpr double kNearlyFeasible = 1e-4;   // a rounded point or a distance this small is taken
constexpr int32_t kLowestSolvedCode = -199;
constexpr int32_t kLowestFatalCode = -500;
constexpr int32_t kFeasibleLimitCodes[] = {-400, -401, -402};  // a limit hit at a feasible point
constexpr int32_t kTerminateFeasible = 1;
constexpr char kPumpLabel[] = "Heuristic Subproblem";
constexpr char kFixedIntLabel[] = "Heuristic Fixed Int";

enum SearchState : int32_t {
  kStart = 0,
  kNewIteration = 1,
  kCheckRounded = 2,
  kBuildPull = 3,
  kSolvePull = 4,
  kBuildFixedInt = 5,
  kSolveFixedInt = 6,
  kFinished = 7,
};

enum class PullKind { kNone, kPump, kMpec };

int stop(HEURsearch *heur) {
  heur->nState = kFinished;
  return kHeurSearchFailed;
}

bool sameIntegerPoint(const ZV_context *ctx, const double a[], const double b[]) {
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    if (HEURisIntegerType(ctx, j) && relativeEqual(a[j], b[j], kSamePointTol) == 0) return false;
  }
  return true;
}

PullKind pullKind(const HEURsearch *heur) {
  const SolverOptions &o = heur->pCtx->options;
  if (o.mip_heuristic_feaspump == 1) return PullKind::kPump;
  if (o.mip_heuristic_mpec == 1 && heur->nNumIntVars == 0 && heur->nNumBinVars > 0) return PullKind::kMpec;
  return PullKind::kNone;
}

// The distance of the pulled point p from the rounded target: the L1 distance
// over the integer variables for the pump, the largest distance of a binary
// from {0, 1} for the complementarity form.
double pullDistance(const ZV_context *ctx, PullKind kind, const double p[], const double target[]) {
  double w = 0.0;
  for (int32_t j = 0; j < ctx->app_n; ++j) {
    if (kind == PullKind::kPump && HEURisIntegerType(ctx, j)) w += std::fabs(p[j] - target[j]);
    if (kind == PullKind::kMpec && ctx->app_xType[j] == ZVL_VARTYPE_BINARY) {
      w = std::max(w, std::min(std::fabs(p[j]), std::fabs(1.0 - p[j])));
    }
  }
  return w;
}

// State 1: the next ring slot gets the rounded point; walking the ring from
// its oldest point, each stored point that equals the slot as it stands
// moves one more variable of it. A point moved before (and stored so) is met
// again after the move, so a rounded point that keeps recurring gets a new
// point each time round.
double *storeRoundedPoint(HEURsearch *heur) {
  ZV_context *ctx = heur->pCtx;
  heur->nPointPos = (heur->nPointPos + 1) % heur->nPointCap;
  heur->nNumIters += 1;
  double *&slot = heur->pPoints[heur->nPointPos];
  if (slot == nullptr) allocDoubles(ctx, &slot, static_cast<uint64_t>(std::max(ctx->app_n, 0)) + 1);
  HEURroundNearest(ctx, heur->pX, slot);
  if (heur->nNumIters < 2) return slot;
  int32_t position = 0;
  for (int32_t k = 1; k < heur->nPointCap; ++k) {  // oldest first
    const double *other = heur->pPoints[(heur->nPointPos + k) % heur->nPointCap];
    if (other != nullptr && sameIntegerPoint(ctx, slot, other)) {
      (void)HEURperturbPoint(heur, &position);
    }
  }
  return slot;
}

void releaseUnlessKept(HEURsearch *heur, MINLPnode *node) {
  if (heur->nKeepSub == 0) NODEfreeSubproblem(node);
}

constexpr int kGoOn = 1;  // a state step that passes on to the next state in the same call

// The arguments of one call, handed to the state steps.
struct SearchCall {
  HEURsearch *heur;
  MINLPsolver *solver;
  MINLPnode *node;
  MINLPlincons *lincons;
  double *x, *lambda, *obj, *c;
  void *userParams;
  HEURerrors errors;
};

const double *currentSlot(const HEURsearch *heur) { return heur->pPoints[heur->nPointPos]; }

// State 1: a new iteration's rounded point, evaluated.
int newIteration(SearchCall &s) {
  HEURsearch *heur = s.heur;
  ZV_context *ctx = heur->pCtx;
  const double *slot = storeRoundedPoint(heur);
  std::copy(slot, slot + std::max(ctx->app_n, 0), s.x);
  heur->nState = kCheckRounded;
  double *values = heur->pResiduals != nullptr ? heur->pResiduals : heur->pC;
  return callbackForFC(ctx, 1, slot, &heur->dObj, values, ctx->runControl) != 0 ? stop(heur) : kGoOn;
}

// State 2: a nearly feasible rounded point goes straight to the
// fixed-integer problem.
int checkRounded(SearchCall &s) {
  HEURsearch *heur = s.heur;
  const double violation = feasError(heur->pCtx, currentSlot(heur), heur->pC, nullptr, nullptr, nullptr);
  if (heur->nDebug != 0 && heur->fDebug != nullptr) {
    std::fprintf(heur->fDebug, "Rounding heuristic solution computed a point where\n  f(x) = %24.16e, |c| = %16.8e\n",
                 heur->dObj, violation);
  }
  if (violation <= kNearlyFeasible) {
    NODEfreeSubproblem(s.node);
    heur->nState = kBuildFixedInt;
  } else {
    heur->nState = kBuildPull;
  }
  return kGoOn;
}

// State 3: the pump or complementarity subproblem toward the rounded point.
int buildPull(SearchCall &s) {
  HEURsearch *heur = s.heur;
  ZV_context *ctx = heur->pCtx;
  if (MINLPbeginSubproblem(s.solver, kPumpLabel) != 0) return stop(heur);
  const double *lo = MINLPgetXLoBnds(s.solver), *up = MINLPgetXUpBnds(s.solver);
  int32_t rc = 0;
  switch (pullKind(heur)) {
    case PullKind::kPump:
      if (heur->nKeepSub != 0 && heur->nNumIters > 1) NODEsetSubShared(s.node, 1);
      rc = NODEinitHeurSubproblem(ctx, s.lincons, lo, up, heur->pX, currentSlot(heur), s.node);
      break;
    case PullKind::kMpec:
      rc = NODEinitMPEC(ctx, s.lincons, lo, up, s.node);
      break;
    case PullKind::kNone:
      return stop(heur);
  }
  if (rc < 0) return stop(heur);
  heur->nState = kSolvePull;
  return kGoOn;
}

// State 4: the pulled point; close enough to its rounding, it is rounded
// and stored in the node.
int solvePull(SearchCall &s) {
  HEURsearch *heur = s.heur;
  ZV_context *ctx = heur->pCtx;
  const int32_t rc = HEURsolveNode(s.solver, s.node, s.x, s.lambda, s.obj, s.c, s.userParams, s.errors);
  std::copy(s.x, s.x + std::max(ctx->app_n, 0), heur->pX);
  heur->nIinf = MINLPcountIntInfeasible(ctx, s.x);
  const double w = pullDistance(ctx, pullKind(heur), heur->pX, currentSlot(heur));
  const bool solved = rc >= kLowestSolvedCode && rc <= 0;
  if (!solved || w > kNearlyFeasible) {
    if (heur->nOutLevel > 0 && !solved) {
      logMessage(ctx, "   iter = %6d: Iinf = %6d, Infeasible\n", heur->nNumIters, heur->nIinf);
    } else if (heur->nOutLevel > 0) {
      logMessage(ctx, "   iter = %6d: Iinf = %6d, FeasError = %11.3e\n", heur->nNumIters, heur->nIinf,
                 std::max(*s.errors.absFeas, w));
    }
    releaseUnlessKept(heur, s.node);
    heur->nState = kNewIteration;
    return kHeurSearchNothing;
  }
  HEURroundNearest(ctx, heur->pX, s.x);
  NODEstoreRelaxSol(s.x, s.node, *s.obj);
  NODEfreeSubproblem(s.node);
  heur->nState = kBuildFixedInt;
  return kGoOn;
}

// State 5: the problem with the integers fixed at x.
int buildFixedInt(SearchCall &s) {
  NODEsetSubShared(s.node, 0);
  if (!HEURbuildFixedInt(s.solver, s.lincons, s.node, s.x, kFixedIntLabel)) return stop(s.heur);
  s.heur->nState = kSolveFixedInt;
  return kGoOn;
}

// State 6: its solve; a point solved, or a limit hit at a feasible point,
// is found.
int solveFixedInt(SearchCall &s) {
  HEURsearch *heur = s.heur;
  ZV_context *ctx = heur->pCtx;
  const int32_t rc = HEURsolveNode(s.solver, s.node, s.x, s.lambda, s.obj, s.c, s.userParams, s.errors);
  NODEfreeSubproblem(s.node);
  if (rc <= kLowestFatalCode) return stop(heur);
  const bool limitAtFeasible =
      std::find(std::begin(kFeasibleLimitCodes), std::end(kFeasibleLimitCodes), rc) != std::end(kFeasibleLimitCodes);
  if (rc < kLowestSolvedCode && !limitAtFeasible) {
    heur->nState = kNewIteration;
    return kHeurSearchNothing;
  }
  if (heur->nOutLevel > 0) {
    logMessage(ctx, "*  iter = %6d: Iinf = %6d, FeasError = %11.3e, Obj = %11.3e\n", heur->nNumIters, heur->nIinf,
               *s.errors.absFeas, *s.obj);
  }
  heur->nState = kNewIteration;
  if (ctx->options.mip_heuristic_terminate == kTerminateFeasible) {
    if (heur->nNumIters == 1) {
      logMessage(ctx, "Zorvan found integer feasible point in 1 heuristic iteration\n");
    } else {
      logMessage(ctx, "Zorvan found integer feasible point in %d heuristic iterations\n", heur->nNumIters);
    }
    heur->nState = kFinished;
  }
  return kHeurSearchFound;
}

int step(SearchCall &s) {
  HEURsearch *heur = s.heur;
  switch (heur->nState) {
    case kStart:
      std::copy(s.x, s.x + std::max(heur->pCtx->app_n, 0), heur->pX);
      logMessage(heur->pCtx, "Zorvan searching for integer feasible point using heuristic\n");
      heur->nState = kNewIteration;
      return kGoOn;
    case kNewIteration:
      return newIteration(s);
    case kCheckRounded:
      return checkRounded(s);
    case kBuildPull:
      return buildPull(s);
    case kSolvePull:
      return solvePull(s);
    case kBuildFixedInt:
      return buildFixedInt(s);
    case kSolveFixedInt:
      return solveFixedInt(s);
    default:
      return kHeurSearchNothing;
  }
}

}  // namespace

int HEURsearchIntFeasible(HEURsearch *heur, MINLPsolver *solver, MINLPnode *node, MINLPlincons *lincons, double *x,
                          double *lambda, int /*evalStatus*/, double *obj, double *c, double * /*objGrad*/,
                          double * /*jac*/, double * /*hess*/, double * /*hessVector*/, void *userParams,
                          double *absFeasErr, double *relFeasErr, double *absOptErr, double *relOptErr) {
  const HEURerrors errors{absFeasErr, relFeasErr, absOptErr, relOptErr};
  SearchCall s{heur, solver, node, lincons, x, lambda, obj, c, userParams, errors};
  int rc = kGoOn;
  while (rc == kGoOn) rc = step(s);
  return rc;
}
