// The pieces the root states share: ending the run in a state, building the
// root's fixed-integer problem, solving a node's subproblem through the
// installed solve with its accounting and debug timers, and releasing the
// root's subproblem.
#include <vector>

#include "linalg/timers.h"
#include "minlp/classic/root_hooks.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/subproblem_builders.h"
#include "minlp/classic/tree.h"
#include "minlp/driver/mip_timers.h"
#include "output/message.h"

namespace {

constexpr int kDebugAll = 1;

}  // namespace

// The result holds a value even for code 0, and callers test for a value, so 0 ends the run just
// as an error code does.
MINLPstateResult MINLPendRun(MINLPsolver *solver, int32_t state, int code) {
  solver->nState = state;
  return code;
}

// Pass account as false when the caller accounts for the solve itself, as the root relaxation does
// after its cut loop; otherwise the solve would be counted twice.
MINLPsolveReport MINLPsolveNodeSubproblem(MINLPsolver *solver, MINLPnode *node, const MINLPrunArgs &a, int slot,
                                          bool account) {
  ZV_context *ctx = solver->pCtx;
  // A null block switches off both the starts and the accumulation below.
  TimerBlock *timers = solver->nDebug == kDebugAll ? ctx->timers : nullptr;
  if (timers != nullptr) {
    timerStart(timers, zorvan::kNodeSubproblemSlot);
    timerStart(timers, slot);
  }
  MINLPsolveReport r{};
  r.rc = MINLPgetRootHooks().solve(node, a.x, a.lambda, a.obj, a.c, a.userParams, &r.iters, &r.absFeas, &r.relFeas,
                                   &r.absOpt, &r.relOpt, &r.time);
  // A positive code leaves both timers unaccumulated.
  if (timers != nullptr && r.rc < 1) {
    timerAccumulate(timers, zorvan::kNodeSubproblemSlot);
    timerAccumulate(timers, slot);
  }
  if (account) MINLPaccountSolve(solver, node, r, *a.obj);
  return r;
}

void MINLPaccountSolve(MINLPsolver *solver, MINLPnode *node, const MINLPsolveReport &r, double obj) {
  MINLPendSubproblem(r.rc, solver, node, r.iters, obj, static_cast<double>(r.time));
}

// The text goes through "%s", so a percent sign in it is not read as a format.
void MINLPdebugLog(const MINLPsolver *solver, const char *text) {
  if (solver->nDebug == kDebugAll) logMessage(solver->pCtx, "%s", text);
}

// An empty result means the problem is built and ready to solve. The rounded values live only for
// this call, so the build must not keep a pointer to them.
MINLPstateResult MINLPbuildRootFixedInt(MINLPsolver *solver, const double x[], const char *label,
                                        const char *failText, bool shared) {
  ZV_context *ctx = solver->pCtx;
  // The extra element keeps data() pointing at real storage when there are no variables.
  std::vector<int32_t> values(static_cast<size_t>(ctx->app_n) + 1);
  MINLProundIntegers(ctx, x, values.data());
  if (const int32_t rc = MINLPbeginSubproblem(solver, label); rc < 0) {
    return MINLPendRun(solver, kMinlpStateFinished, rc);
  }
  MINLPnode *root = TREEgetRoot(solver->pTree);
  // Marked before the build so that the flag is in place when it runs. The start-point call passes
  // false, as no root relaxation has been built by then.
  if (shared) NODEsetSubShared(root, 1);
  const int32_t built =
      NODEinitAppFixedInt(ctx, solver->pLincons, solver->pXLoBnds, solver->pXUpBnds, values.data(), root);
  if (built < 0) {
    MINLPdebugLog(solver, failText);
    return MINLPendRun(solver, kMinlpStateFinished, built);
  }
  return std::nullopt;
}

// With re-use on, the root's subproblem has been saved in the tree and stays alive for later
// nodes, so it is freed only when re-use is off.
void MINLPreleaseRootSubproblem(MINLPsolver *solver) {
  if (solver->nReuseRootSub == 0) NODEfreeSubproblem(TREEgetRoot(solver->pTree));
}
