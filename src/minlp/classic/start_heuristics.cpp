// State 7 of MINLPrun: the start heuristics at the root, a dive and the
// integer-feasibility search, whose points are offered as incumbents.
// Outcomes: on to state 8; -404 (state 10) under mip_terminate 1 once a
// heuristic found a point; -401 / -411 (state 10) when the time limit is
// reached in the search, with / without an incumbent.
#include <algorithm>

#include "linalg/timers.h"
#include "minlp/classic/classic_heuristics.h"
#include "minlp/classic/heur_search.h"
#include "minlp/classic/root_hooks.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/tree.h"
#include "minlp/driver/mip_timers.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int kHeuristicSlot = 30;
constexpr int kFoundFeasible = -404;
constexpr int kTimeWithIncumbent = -401;
constexpr int kTimeNoIncumbent = -411;

// Releases the search and adds its time.
void endSearch(MINLPsolver *solver) {
  ZV_context *ctx = solver->pCtx;
  HEURfree(solver->pHeur, solver->nUseCutPools);
  solver->pHeur = nullptr;
  if (solver->nHeurCreated != 0 && ctx->timers != nullptr) timerAccumulate(ctx->timers, kHeuristicSlot);
  solver->nHeurCreated = 0;
}

// mip_terminate 1 with a point found: the header and the root line, then
// the run ends with -404.
MINLPstateResult finishEarly(MINLPsolver *solver, const MINLPrunArgs &a) {
  ZV_context *ctx = solver->pCtx;
  const int32_t outlevel = ctx->options.mip_outlevel;
  MINLPprintHeader(ctx, outlevel);
  MINLPprintNodeLine(solver, outlevel, MINLPcountIntInfeasible(ctx, a.x), *a.obj);
  solver->nState = kMinlpStateFinished;
  endSearch(solver);
  return kFoundFeasible;
}

// Clears the context's requests for Gomory and lift-and-project cuts while
// it lives, then restores them.
class CutRequestPause {
 public:
  explicit CutRequestPause(ZV_context *ctx)
      : ctx_(ctx), gomory_(ctx->gomoryRequest), liftProject_(ctx->liftProjectRequest) {
    ctx->gomoryRequest = ctx->liftProjectRequest = 0;
  }
  ~CutRequestPause() {
    ctx_->gomoryRequest = gomory_;
    ctx_->liftProjectRequest = liftProject_;
  }
  CutRequestPause(const CutRequestPause &) = delete;
  CutRequestPause &operator=(const CutRequestPause &) = delete;

 private:
  ZV_context *ctx_;
  int32_t gomory_, liftProject_;
};

bool searchApplies(const MINLPsolver *solver, const SolverOptions &o) {
  const bool mpec = o.mip_heuristic_mpec == 1 && solver->nNumIntVars == 0 && solver->nNumBinVars > 0;
  return o.mip_heuristic_feaspump == 1 || mpec;
}

bool outOfTime(const ZV_context *ctx) {
  const SolverOptions &o = ctx->options;
  return zorvan::mip_solve_seconds(ctx) >= std::min(o.maxtime, o.mip_maxtime_real);
}

// The search's iterations until an incumbent exists (or, under
// mip_heuristic_terminate 2, until its iteration limit).
MINLPstateResult runSearch(MINLPsolver *solver, const MINLPrunArgs &a) {
  ZV_context *ctx = solver->pCtx;
  const SolverOptions &o = ctx->options;
  if (solver->nHeurCreated == 0) {
    if (ctx->timers != nullptr) timerStart(ctx->timers, kHeuristicSlot);
    solver->pHeur = HEURcreate(ctx, solver->nDebug, solver->fDebug, o.mip_outlevel, ctx->objGoal, o.mip_outsub,
                               solver->nReuseRootSub, solver->nIsLinear, solver->nNumIntVars, solver->nNumBinVars,
                               solver->nUseCutPools);
    solver->nHeurCreated = 1;
  }
  const CutRequestPause pause(ctx);
  bool iterationLimit = false;
  while (solver->nHaveIncumbent == 0 || o.mip_heuristic_terminate == ZV_MIP_HEUR_TERMINATE_LIMIT) {
    if (HEURgetNumIters(solver->pHeur) >= o.mip_heuristic_maxit) {
      iterationLimit = true;
      break;
    }
    double absFeas = 0.0, relFeas = 0.0, absOpt = 0.0, relOpt = 0.0;
    const int rc = MINLPgetRootHooks().search(solver->pHeur, solver, HEURgetNode(solver->pHeur), solver->pLincons,
                                              a.x, a.lambda, a.evalStatus, a.obj, a.c, a.objGrad, a.jac, a.hess,
                                              a.hessVector, a.userParams, &absFeas, &relFeas, &absOpt, &relOpt);
    if (rc == kHeurSearchFailed) {
      logMessage(ctx, "Zorvan heuristic failed; terminating heuristic.\n");
      break;
    }
    if (rc == kHeurSearchFound) {
      MINLPsetIncumbent(solver, a.x, a.lambda, a.c, *a.obj, absFeas, relFeas, absOpt, relOpt);
      if (o.mip_terminate == ZV_MIP_TERMINATE_FEASIBLE) return finishEarly(solver, a);
    }
    if (outOfTime(ctx)) {
      solver->nState = kMinlpStateFinished;
      endSearch(solver);
      return solver->nHaveIncumbent != 0 ? kTimeWithIncumbent : kTimeNoIncumbent;
    }
  }
  if (iterationLimit) logMessage(ctx, "Zorvan heuristic terminating at iteration limit.\n");
  if (o.mip_heuristic_terminate == ZV_MIP_HEUR_TERMINATE_LIMIT && solver->nHaveIncumbent != 0) {
    logMessage(ctx, "Zorvan heuristic found an integer feasible point.\n");
  }
  endSearch(solver);
  return std::nullopt;
}

}  // namespace

MINLPstateResult MINLPstartHeuristics(MINLPsolver *solver, const MINLPrunArgs &a) {
  ZV_context *ctx = solver->pCtx;
  const SolverOptions &o = ctx->options;
  if (o.mip_heuristic_diving > 0) {
    int32_t iters = 0;
    double absFeas = 0.0, relFeas = 0.0, absOpt = 0.0, relOpt = 0.0;
    float time = 0.0f;
    const int found = MINLPgetRootHooks().dive(ctx, TREEgetRoot(solver->pTree), a.x, a.lambda, a.evalStatus, a.obj,
                                               a.c, a.objGrad, a.jac, a.hess, a.hessVector, a.userParams, &iters,
                                               &absFeas, &relFeas, &absOpt, &relOpt, &time);
    // Only a dive that found a point can end the run early.
    if (found == kHeurDiveFound) {
      MINLPsetIncumbent(solver, a.x, a.lambda, a.c, *a.obj, absFeas, relFeas, absOpt, relOpt);
      if (o.mip_terminate == ZV_MIP_TERMINATE_FEASIBLE) return finishEarly(solver, a);
    }
  }
  if (searchApplies(solver, o)) {
    if (MINLPstateResult end = runSearch(solver, a)) return end;
  }
  solver->nState = kMinlpStateMethodCreate;
  return std::nullopt;
}
