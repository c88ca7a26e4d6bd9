// The MISQP method's record and its one run: a nested continuous solve on
// the same context with the SQP algorithm, whose MISQP mode rounds the
// integer variables and keeps the best integer point (the context's MIP
// incumbent). The run's code is that of the nested solve. The options the
// run changes, the time limit and the nested-solve flag come back after it.
#include "minlp/classic/misqp.h"

#include <algorithm>
#include <new>

#include "context/fatal_error.h"
#include "solve/solve_road.h"
#include "zorvan_params.h"

struct MINLPmisqp {
  ZV_context *pCtx;  // not owned
  MINLPsolver *pSolver;
  int32_t nDebug;
  FILE *fDebug;
  double *pXLoBnds;  // the solver's working bounds, borrowed
  double *pXUpBnds;
};

namespace {

// The options of the context that the nested solve runs with, and their
// host values.
struct NestedSolveSettings {
  int32_t nlpAlgorithm, datacheck, derivcheck, presolve, quietSolve;
  double maxtimeReal;

  explicit NestedSolveSettings(const ZV_context *ctx)
      : nlpAlgorithm(ctx->options.nlp_algorithm),
        datacheck(ctx->options.datacheck),
        derivcheck(ctx->options.derivcheck),
        presolve(ctx->options.presolve),
        quietSolve(ctx->quietSolve),
        maxtimeReal(ctx->options.maxtime_real) {}

  void restore(ZV_context *ctx) const {
    SolverOptions &o = ctx->options;
    o.nlp_algorithm = nlpAlgorithm;
    o.datacheck = datacheck;
    o.derivcheck = derivcheck;
    o.presolve = presolve;
    o.maxtime_real = maxtimeReal;
    ctx->quietSolve = quietSolve;
  }
};

}  // namespace

MINLPmisqp *MISQPcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug, MINLPsolver *solver, double xLoBnds[],
                        double xUpBnds[]) {
  auto *misqp = new (std::nothrow) MINLPmisqp{};
  if (misqp == nullptr) throw ZvFatalError{-503};
  misqp->pCtx = ctx;
  misqp->pSolver = solver;
  misqp->nDebug = nDebug;
  misqp->fDebug = fDebug;
  misqp->pXLoBnds = xLoBnds;
  misqp->pXUpBnds = xUpBnds;
  return misqp;
}

int MISQPrun(MINLPmisqp *misqp, double *x, double *lambda, int /*evalStatus*/, double *obj, double *c,
             double * /*objGrad*/, double * /*jac*/, double * /*hess*/, double * /*hessVector*/, void *userParams) {
  ZV_context *ctx = misqp->pCtx;
  SolverOptions &o = ctx->options;
  const NestedSolveSettings host(ctx);
  if (o.nlp_algorithm >= 0) o.nlp_algorithm = ZV_ALG_ACT_SQP;
  // The nested solve runs within the MIP time limit and within the host's.
  o.maxtime_real = std::min(o.maxtime_real, o.mip_maxtime_real);
  o.datacheck = 0;
  o.derivcheck = 0;
  ctx->inSolve = 0;
  ctx->presolveStage = 0;
  ctx->quietSolve = 1;
  ctx->solveState = SOLVE_STATE_READY;
  // The context's mutex stays held: the solve road runs under it directly.
  const SolveCallArgs args{x, lambda, 0, obj, nullptr, nullptr, nullptr, nullptr, nullptr, userParams};
  const int result = solveLoadedProblem(ctx, args, false);
  host.restore(ctx);
  if (c != nullptr && c != ctx->app_c) std::copy(ctx->app_c, ctx->app_c + ctx->app_m, c);
  return result;
}

void MISQPfree(MINLPmisqp *misqp) { delete misqp; }
