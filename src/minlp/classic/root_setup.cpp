// State 3 of MINLPrun: the node tree, the root's global pool, the start
// point as first incumbent when it is integral and feasible, the
// pseudo-costs and the root relaxation's set-up. Outcomes: on to state 4;
// state 10 with -405/-415 (mip_maxsolves) or a failed start-point set-up;
// state 11 with the code of a failed root relaxation set-up.
#include <cfloat>

#include "minlp/classic/pseudo_costs.h"
#include "minlp/classic/relaxation.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solve_codes.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/tree.h"
#include "output/message.h"
#include "solve/feasibility.h"
#include "zorvan.h"

namespace {

constexpr double kStartPointFeasTol = 1e-8;
// The start point as first incumbent, then its integers fixed and the rest
// solved, offered too.
MINLPstateResult tryStartPoint(MINLPsolver *solver, const MINLPrunArgs &a) {
  double absFeas = 0.0, relFeas = 0.0, absOpt = 0.0, relOpt = 0.0;
  if (MINLPcheckInitialPoint(solver, a.x, a.c, &absFeas, &relFeas, &absOpt, &relOpt) == 0) return std::nullopt;
  MINLPsetIncumbent(solver, a.x, a.lambda, a.c, *a.obj, absFeas, relFeas, absOpt, relOpt);
  if (MINLPstateResult end = MINLPbuildRootFixedInt(solver, a.x, "Initial point MINLP(y_k)",
                                                     "ERROR: NODEinitAppFixedInt failed at initial point.\n", false)) {
    return end;
  }
  MINLPnode *root = TREEgetRoot(solver->pTree);
  const MINLPsolveReport r = MINLPsolveNodeSubproblem(solver, root, a, kFixedIntSlot, true);
  if (MINLPcodeSolved(r.rc)) MINLPsetIncumbent(solver, a.x, a.lambda, a.c, *a.obj, r.absFeas, r.relFeas, r.absOpt, r.relOpt);
  NODEfreeSubproblem(root);
  return std::nullopt;
}

}  // namespace

int32_t MINLPcheckInitialPoint(MINLPsolver *solver, const double x[], const double c[], double *absFeas,
                               double *relFeas, double *absOpt, double *relOpt) {
  ZV_context *ctx = solver->pCtx;
  if (MINLPcountIntInfeasible(ctx, x) > 0) return 0;
  const double violation = feasError(ctx, x, c, nullptr, nullptr, nullptr);
  if (!(violation <= kStartPointFeasTol)) return 0;
  *absFeas = violation;
  *relFeas = 0.0;
  *absOpt = DBL_MAX;
  *relOpt = DBL_MAX;
  return 1;
}

MINLPstateResult MINLProotSetup(MINLPsolver *solver, const MINLPrunArgs &a) {
  ZV_context *ctx = solver->pCtx;
  SolverOptions &o = ctx->options;
  solver->pTree = TREEcreate(ctx, o.mip_selectrule, solver->nDebug, solver->fDebug, ctx->objGoal, o.mip_outsub,
                             solver->nReuseRootSub, solver->nIsLinear, solver->nUseCutPools);
  MINLPfillRootPool(solver);
  if (MINLPstateResult rc = tryStartPoint(solver, a)) return rc;
  if (o.mip_branchrule == ZV_MIP_BRANCH_PSEUDOCOST || o.mip_branchrule == ZV_MIP_BRANCH_STRONG) {
    solver->pPseudo = PSEUDOcreate(ctx);
  }
  if (const int32_t rc = MINLPbeginSubproblem(solver, "Root MINLP-R"); rc < 0) {
    return MINLPendRun(solver, kMinlpStateFinished, rc);
  }
  MINLPnode *root = TREEgetRoot(solver->pTree);
  const int32_t built =
      NODEinitAppRelaxation(ctx, solver->pLincons, solver->pXLoBnds, solver->pXUpBnds, root, solver->nUseCutPools);
  if (built < 0) {
    MINLPdebugLog(solver, "ERROR: NODEinitAppRelaxation failed at root.\n");
    return MINLPendRun(solver, kMinlpStateFailed, built);
  }
  if (solver->nReuseRootSub == 1) TREEsaveRootSubproblem(root, solver->pTree);
  MINLPcountNode(solver);
  logMessage(ctx, "Zorvan solving root node relaxation\n");
  solver->nState = kMinlpStateRootSolve;
  return std::nullopt;
}
