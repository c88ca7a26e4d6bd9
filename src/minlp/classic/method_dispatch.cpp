// States 8 and 9 of MINLPrun: the chosen method's record is created (with,
// for the standard method, cuts generated once at the root when the root
// loop made none), the log header and root line printed, and the method
// run. Outcomes: the method's code, state 9 kept; -600 in state 11 when
// the method could not be created.
#include "cuts/knapsack_work.h"
#include "minlp/classic/hqg.h"
#include "minlp/classic/misqp.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/root_states.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/standard_bb.h"
#include "minlp/classic/tree.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Creates the record of the chosen method and then runs it. createMethod stores the new record in
// one of three solver pointers, and MINLPrunMethod finds the method by which pointer is set, not
// by reading the option again. MINLPcreateMethod must therefore succeed first; it then moves the
// solver to the run state.
constexpr int kInternalError = -600;
constexpr int kDebugAll = 1;
constexpr int32_t kTreeKnapsack = 2;

// The standard method's cuts at the root when the root loop made none.
void rootCutsForTree(MINLPsolver *solver) {
  ZV_context *ctx = solver->pCtx;
  MINLPnode *root = TREEgetRoot(solver->pTree);
  // Cuts need the root's subproblem and its solution point, so they are generated only while the
  // root still holds both. Otherwise just the pool counts are stored.
  if (solver->nRootCutsGenerated == 0 && root->pSubCtx != nullptr && root->pSubX != nullptr) {
    // The knapsack work space must exist before the cut generation that follows.
    if (ctx->options.mip_knapsack == kTreeKnapsack) CUTSallocTreeKnapsackWork(ctx);
    MINLPgenerateRootCuts(solver, root->pSubX, root->pSubLambda);
    return;
  }
  MINLPstoreRootPoolCounts(solver);
}

// Returns false when no record came back, as the HQGcreate that only reports the method as
// unavailable does. Any option value other than the two named cases selects MISQP.
bool createMethod(MINLPsolver *solver) {
  ZV_context *ctx = solver->pCtx;
  switch (ctx->options.mip_method) {
    case ZV_MIP_METHOD_BB_CLASSIC:
      logMessage(ctx, "Zorvan using Branch and Bound method.\n");
      solver->pBB = BBcreate(ctx, solver->nDebug, solver->fDebug, solver, solver->pTree, solver->pPseudo,
                             solver->pLincons, solver->pXLoBnds, solver->pXUpBnds);
      if (solver->pBB == nullptr) return false;
      rootCutsForTree(solver);
      return true;
    case ZV_MIP_METHOD_HQG:
      logMessage(ctx, "Zorvan using Hybrid QG method.\n");
      solver->pHQG = HQGcreate(ctx, solver->nDebug, solver->fDebug, solver, solver->pTree, solver->pPseudo,
                               solver->pLincons, solver->pXLoBnds, solver->pXUpBnds);
      return solver->pHQG != nullptr;
    default:
      logMessage(ctx, "Zorvan using Mixed-Integer Sequential Quadratic Programming (MISQP) method.\n");
      solver->pMISQP = MISQPcreate(ctx, solver->nDebug, solver->fDebug, solver, solver->pXLoBnds, solver->pXUpBnds);
      return solver->pMISQP != nullptr;
  }
}

}  // namespace

MINLPstateResult MINLPcreateMethod(MINLPsolver *solver, const MINLPrunArgs &a) {
  ZV_context *ctx = solver->pCtx;
  const SolverOptions &o = ctx->options;
  if (!createMethod(solver)) return MINLPendRun(solver, kMinlpStateFailed, kInternalError);
  const bool misqp = solver->pMISQP != nullptr;
  // The header is left out only when MISQP runs with ms_enable at 1.
  if (!misqp || o.ms_enable != 1) MINLPprintHeader(ctx, o.mip_outlevel);
  if (!misqp) {
    // The tree methods begin from the root's relaxation: its bound and point are written into the
    // caller's arrays and shown as the root line. MISQP skips this.
    MINLPnode *root = TREEgetRoot(solver->pTree);
    *a.obj = NODEgetBound(root);
    NODEgetRelaxSol(root, a.x);
    MINLPprintNodeLine(solver, o.mip_outlevel, MINLPcountIntInfeasible(ctx, a.x), *a.obj);
  }
  solver->nState = kMinlpStateMethodRun;
  return std::nullopt;
}

MINLPstateResult MINLPrunMethod(MINLPsolver *solver, const MINLPrunArgs &a) {
  ZV_context *ctx = solver->pCtx;
  // Stays the result if no method record is set.
  int rc = kInternalError;
  if (solver->pBB != nullptr) {
    rc = BBrun(solver->pBB, a.x, a.lambda, a.evalStatus, a.obj, a.c, a.objGrad, a.jac, a.hess, a.hessVector,
               a.userParams);
  } else if (solver->pHQG != nullptr) {
    rc = HQGrun(solver->pHQG, a.x, a.lambda, a.evalStatus, a.obj, a.c, a.objGrad, a.jac, a.hess, a.hessVector,
                a.userParams);
  } else if (solver->pMISQP != nullptr) {
    rc = MISQPrun(solver->pMISQP, a.x, a.lambda, a.evalStatus, a.obj, a.c, a.objGrad, a.jac, a.hess, a.hessVector,
                  a.userParams);
    // MISQP's incumbent flag is read from the context, so it is copied back for code that looks at
    // the solver's flag, such as the gap functions.
    solver->nHaveIncumbent = ctx->mipIncumbentFound;
  }
  // A positive code means the run will be continued, so the tree is dumped only once the method
  // has ended.
  if (solver->nDebug == kDebugAll && solver->pMISQP == nullptr && rc <= 0) {
    TREEdump(solver->fDebug, solver->pTree, "Finished optimizing");
  }
  return rc;
}
