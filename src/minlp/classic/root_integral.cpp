// States 5 and 6 of MINLPrun: an integral root relaxation point gets its
// integers fixed and the rest solved; a solved fixed-integer problem ends
// the run with the incumbent (code 0). An infeasible one leaves the root on
// the active list for the method to branch further (state 7); limits and
// errors end the run in state 10 with their code; a positive code is
// returned with the state kept.
#include "minlp/classic/node_results.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solve_codes.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/tree.h"

namespace {

constexpr int32_t kSolvedLow = -199;

}  // namespace

MINLPstateResult MINLPintegralRootSetup(MINLPsolver *solver, const MINLPrunArgs &a) {
  if (MINLPstateResult end = MINLPbuildRootFixedInt(solver, a.x, "Root MINLP(y_k)",
                                                     "ERROR: NODEinitAppFixedInt failed at root.\n",
                                                     solver->nReuseRootSub == 1)) {
    return end;
  }
  solver->nState = kMinlpStateIntegralRootSolve;
  return std::nullopt;
}

MINLPstateResult MINLPintegralRootSolve(MINLPsolver *solver, const MINLPrunArgs &a) {
  ZV_context *ctx = solver->pCtx;
  MINLPnode *root = TREEgetRoot(solver->pTree);
  const MINLPsolveReport r = MINLPsolveNodeSubproblem(solver, root, a, kFixedIntSlot, true);
  if (r.rc > 0) return r.rc;
  // The relaxation point is integral and feasible: an infeasible fixed
  // problem does not make the problem infeasible, the method goes on.
  if (MINLPcodeInfeasible(r.rc)) {
    solver->nState = kMinlpStateHeuristics;
    return std::nullopt;
  }
  if (r.rc < kSolvedLow) {
    MINLPreleaseRootSubproblem(solver);
    return MINLPendRun(solver, kMinlpStateFinished, r.rc);
  }
  MINLPsetIncumbent(solver, a.x, a.lambda, a.c, *a.obj, r.absFeas, r.relFeas, r.absOpt, r.relOpt);
  MINLPprintHeader(ctx, ctx->options.mip_outlevel);
  MINLPprintRootLine(solver, ctx->options.mip_outlevel, NODEgetBound(root));
  MINLPreleaseRootSubproblem(solver);
  // The run's result is the incumbent, which may be the start point.
  MINLPgetIncumbent(solver, a.obj, a.x, a.lambda, a.c);
  return MINLPendRun(solver, kMinlpStateFinished, 0);
}
