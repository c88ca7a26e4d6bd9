// State 14 of the hybrid method: the rounding heuristic at a fractional
// master point (mip_rounding not 0), its point offered as incumbent, then
// branching on the restored master point. Outcomes: state 15, -404 under
// mip_terminate 1 after a found point, or a positive code of the heuristic
// (state and saved point kept).
#include "linalg/timers.h"
#include "minlp/classic/classic_heuristics.h"
#include "minlp/classic/hqg_steps.h"
#include "minlp/classic/node_line_pieces.h"
#include "minlp/classic/solver_services.h"

namespace {

constexpr int32_t kTerminateFeasible = 1;
constexpr int32_t kFirstFeasibleStop = -404;

void takeRoundingTime(const MINLPhqg *hqg) {
  if (hqg->pCtx->timers != nullptr) timerAccumulate(hqg->pCtx->timers, kHqgRoundingSlot);
}

}  // namespace

HqgStep hqgRound(HqgCall &call) {
  MINLPhqg *hqg = call.hqg;
  ZV_context *ctx = hqg->pCtx;
  MINLPsolver *solver = hqg->pSolver;
  if (ctx->options.mip_rounding != 0) {
    if (hqg->nRoundActive == 0) {
      if (ctx->timers != nullptr) timerStart(ctx->timers, kHqgRoundingSlot);
      HEURroundSavePoint(call.x, hqg->pRound);
      hqg->nRoundActive = 1;
    }
    double absFeas = 0.0, relFeas = 0.0, absOpt = 0.0, relOpt = 0.0;
    const int rc = HEURrounding(hqg->pRound, solver, hqg->pNode, hqg->pLincons, call.x, call.lambda, call.evalStatus,
                                call.obj, call.c, call.objGrad, call.jac, call.hess, call.hessVector, call.userParams,
                                &absFeas, &relFeas, &absOpt, &relOpt);
    if (rc > 0) return rc;
    hqg->nRoundActive = 0;
    if (rc == kHeurRoundFound) {
      if (MINLPisImproving(solver, *call.obj) == 1 && ctx->options.mip_outlevel != 0) {
        MINLPprintRoundingLine(solver, ctx->options.mip_outlevel, *call.obj);
      }
      MINLPsetIncumbent(solver, call.x, call.lambda, call.c, *call.obj, absFeas, relFeas, absOpt, relOpt);
      if (ctx->options.mip_terminate == kTerminateFeasible) {
        takeRoundingTime(hqg);
        return hqgEnd(hqg, kFirstFeasibleStop);
      }
    }
    HEURroundRestorePoint(hqg->pRound, call.x);
    takeRoundingTime(hqg);
  }
  hqg->nState = HQG_STATE_BRANCH;
  return std::nullopt;
}
