// The classic primal heuristics are not part of this build: each finds
// nothing, after one warning per solve. The rounding record works so that
// its callers can save and restore their points.
#include <algorithm>
#include <new>

#include "context/alloc.h"
#include "minlp/classic/classic_heuristics.h"
#include "output/message.h"

namespace {

void warnOnce(ZV_context *ctx, MINLPsolver *solver) {
  if (solver != nullptr && solver->nHeurWarned != 0) return;
  if (solver != nullptr) solver->nHeurWarned = 1;
  logMessage(ctx, "WARNING: The classic primal heuristics are not available in this build of Zorvan.\n");
}

}  // namespace

int HEURsearchIntFeasible(HEURsearch * /*heur*/, MINLPsolver *solver, MINLPnode * /*node*/,
                          MINLPlincons * /*lincons*/, double * /*x*/, double * /*lambda*/, int /*evalStatus*/,
                          double * /*obj*/, double * /*c*/, double * /*objGrad*/, double * /*jac*/,
                          double * /*hess*/, double * /*hessVector*/, void * /*userParams*/,
                          double * /*absFeasErr*/, double * /*relFeasErr*/, double * /*absOptErr*/,
                          double * /*relOptErr*/) {
  warnOnce(solver->pCtx, solver);
  return kHeurSearchFailed;
}

int HEURdiving(ZV_context *ctx, MINLPnode * /*node*/, double * /*x*/, double * /*lambda*/, int /*evalStatus*/,
               double * /*obj*/, double * /*c*/, double * /*objGrad*/, double * /*jac*/, double * /*hess*/,
               double * /*hessVector*/, void * /*userParams*/, int32_t * /*iterations*/, double * /*absFeasErr*/,
               double * /*relFeasErr*/, double * /*absOptErr*/, double * /*relOptErr*/, float * /*time*/) {
  warnOnce(ctx, ctx->mipSolver);
  return kHeurDiveNothing;
}

int HEURrounding(MINLPround * /*round*/, MINLPsolver *solver, MINLPnode * /*node*/, MINLPlincons * /*lincons*/,
                 double * /*x*/, double * /*lambda*/, int /*evalStatus*/, double * /*obj*/, double * /*c*/,
                 double * /*objGrad*/, double * /*jac*/, double * /*hess*/, double * /*hessVector*/,
                 void * /*userParams*/, double * /*absFeasErr*/, double * /*relFeasErr*/, double * /*absOptErr*/,
                 double * /*relOptErr*/) {
  if (solver->pCtx->options.mip_rounding == 0) return kHeurRoundNothing;
  warnOnce(solver->pCtx, solver);
  return kHeurRoundNothing;
}

MINLPround *HEURroundCreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug) {
  auto *round = new (std::nothrow) MINLPround{};
  if (round == nullptr) reportOutOfMemory(ctx);
  round->pCtx = ctx;
  round->nDebug = nDebug;
  round->fDebug = fDebug;
  try {
    allocDoubles(ctx, &round->pSavedX, static_cast<uint64_t>(ctx->app_n) + 1);
  } catch (...) {
    delete round;
    throw;
  }
  return round;
}

void HEURroundFree(MINLPround *round, ZV_context * /*ctx*/) {
  if (round == nullptr) return;
  freeDoubles(&round->pSavedX);
  delete round;
}

void HEURroundSavePoint(const double *x, MINLPround *round) {
  std::copy(x, x + round->pCtx->app_n, round->pSavedX);
  round->nState = 0;
}

void HEURroundRestorePoint(const MINLPround *round, double *x) {
  std::copy(round->pSavedX, round->pSavedX + round->pCtx->app_n, x);
}
