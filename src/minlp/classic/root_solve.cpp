// State 4 of MINLPrun: the root relaxation solved, with the root
// cutting-plane loop, and its result classified. Outcomes: solved roots go
// on the active list and to state 5 (integral point) or 7; limits and the
// infeasibility of a problem not known convex go to state 7 as well; a
// positive code is returned with the state kept; infeasibility of a convex
// problem and other failures end the run in state 10 with their code.
#include <algorithm>

#include "minlp/classic/node_results.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solve_codes.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/tree.h"
#include "zorvan.h"

namespace {

constexpr int32_t kLimitHigh = -400;
constexpr int32_t kLimitLow = -499;

bool cutLoopRuns(const SolverOptions &o) {
  const bool asked = o.mip_cutting_plane == ZV_MIP_CUTTINGPLANE_ROOT || o.mip_cutting_plane == ZV_MIP_CUTTINGPLANE_ALL;
  return asked && (o.mip_knapsack < 2 || o.mip_method == ZV_MIP_METHOD_BB_CLASSIC);
}

}  // namespace

void MINLPcopyRootPoint(MINLPsolver *solver, const MINLPrunArgs &a) {
  std::copy(a.x, a.x + solver->pCtx->app_n, solver->pRootX);
}

MINLPstateResult MINLProotSolve(MINLPsolver *solver, const MINLPrunArgs &a) {
  ZV_context *ctx = solver->pCtx;
  MINLPtree *tree = solver->pTree;
  MINLPnode *root = TREEgetRoot(tree);
  MINLPsolveReport last = MINLPsolveNodeSubproblem(solver, root, a, kRootRelaxSlot, false);
  MINLPcopyRootPoint(solver, a);
  if (cutLoopRuns(ctx->options)) {
    if (MINLPstateResult end = MINLProotCutLoop(solver, a, &last)) return end;
  }
  MINLPaccountSolve(solver, root, last, *a.obj);
  const int32_t rc = last.rc;
  if (MINLPcodeSolved(rc)) {
    NODEstoreRelaxSol(a.x, root, *a.obj);
    NODEsetBound(root, *a.obj);
    TREEpushActive(root, tree);
    if (solver->pPseudo != nullptr) PSEUDOinitFromGradient(a.objGrad, solver->pPseudo);
    solver->nState = MINLPcountIntInfeasible(ctx, a.x) > 0 ? kMinlpStateHeuristics : kMinlpStateIntegralRoot;
    return std::nullopt;
  }
  if (rc > 0) return rc;
  const bool infeasible = MINLPcodeInfeasible(rc);
  if (infeasible && solver->nIsConvex != 0) {
    MINLPreleaseRootSubproblem(solver);
    return MINLPendRun(solver, kMinlpStateFinished, rc);
  }
  if (infeasible || (rc >= kLimitLow && rc <= kLimitHigh)) {
    TREEpushActive(root, tree);
    solver->nState = kMinlpStateHeuristics;
    return std::nullopt;
  }
  MINLPreleaseRootSubproblem(solver);
  return MINLPendRun(solver, kMinlpStateFinished, rc);
}
