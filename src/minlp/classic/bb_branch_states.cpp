// States 6 to 8 of the standard branch and bound: the node heuristics
// (diving, rounding with the node's point restored), branching with strong
// branching first when configured (the node is pruned, re-queued with
// tightened bounds, or branched) and the separation of cuts for the new
// children. -404 ends the run at the first feasible point under
// mip_terminate 1; a positive code of a heuristic keeps the state.
#include <cfloat>

#include "minlp/classic/bb_states.h"
#include "minlp/classic/branching.h"
#include "minlp/classic/classic_heuristics.h"
#include "minlp/classic/node_line_pieces.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/solver_services.h"
#include "minlp/driver/mip_timers.h"

namespace {

constexpr int32_t kTerminateFeasible = 1;
constexpr int32_t kFirstFeasible = -404;
constexpr int32_t kDiveEvery = 1000;
constexpr int32_t kInfeasibleCode = -200;
constexpr int kRoundingSlot = 31;

bool diveAt(const MINLPbb *bb) {
  return bb->pCtx->options.mip_heuristic_diving > 0 && MINLPhasIncumbent(bb->pSolver) == 0 &&
         (MINLPgetNumNodes(bb->pSolver) + 1) % kDiveEvery == 0;
}

// The dive left its own point in the run's arrays; the node is branched at
// its relaxation point.
void restoreRelaxPoint(const MINLPnode *node, const MINLPrunArgs &a) {
  if (NODEgetRelaxSol(node, a.x) == 1) *a.obj = NODEgetRelaxObj(node);
}

int32_t dive(MINLPbb *bb, MINLPnode *node, const MINLPrunArgs &a) {
  MINLPbbSolveOut s{};
  const int found =
      bb->pDive(bb->pCtx, node, a.x, a.lambda, a.evalStatus, a.obj, a.c, a.objGrad, a.jac, a.hess, a.hessVector,
                a.userParams, &s.nIters, &s.dAbsFeas, &s.dRelFeas, &s.dAbsOpt, &s.dRelOpt, &s.fTime);
  if (found != kHeurDiveFound) return kBBContinue;
  MINLPsetIncumbent(bb->pSolver, a.x, a.lambda, a.c, *a.obj, s.dAbsFeas, s.dRelFeas, DBL_MAX, DBL_MAX);
  if (bb->pCtx->options.mip_terminate == kTerminateFeasible) {
    return BBfinishWithStats(bb, node, kFirstFeasible);
  }
  restoreRelaxPoint(node, a);
  return kBBContinue;
}

int32_t roundPoint(MINLPbb *bb, MINLPnode *node, const MINLPrunArgs &a) {
  if (bb->nRoundActive == 0) {
    BBtimerStart(bb, kRoundingSlot);
    HEURroundSavePoint(a.x, bb->pRound);
    bb->nRoundActive = 1;
  }
  MINLPbbSolveOut s{};
  const int rc =
      bb->pRounding(bb->pRound, bb->pSolver, node, bb->pLincons, a.x, a.lambda, a.evalStatus, a.obj, a.c, a.objGrad,
                    a.jac, a.hess, a.hessVector, a.userParams, &s.dAbsFeas, &s.dRelFeas, &s.dAbsOpt, &s.dRelOpt);
  if (rc > 0) return rc;  // the heuristic resumes in this state
  bb->nRoundActive = 0;
  if (rc == kHeurRoundFound) {
    if (MINLPisImproving(bb->pSolver, *a.obj) == 1 && bb->pCtx->options.mip_outlevel != 0) {
      MINLPprintRoundingLine(bb->pSolver, bb->pCtx->options.mip_outlevel, *a.obj);
    }
    MINLPsetIncumbent(bb->pSolver, a.x, a.lambda, a.c, *a.obj, s.dAbsFeas, s.dRelFeas, s.dAbsOpt, s.dRelOpt);
    if (bb->pCtx->options.mip_terminate == kTerminateFeasible) {
      BBtimerAdd(bb, kRoundingSlot);
      return BBfinish(bb, kFirstFeasible);
    }
  }
  HEURroundRestorePoint(bb->pRound, a.x);
  BBtimerAdd(bb, kRoundingSlot);
  return kBBContinue;
}

void branch(MINLPbb *bb, MINLPnode *node, const MINLPrunArgs &a) {
  NODEsetStatus(NODE_STATUS_BRANCHED, node, bb->nUseCutPools);
  (void)NODEbranch(bb->pSolver, a.x, node);
  bb->nState = BB_STATE_CUTS;
}

void strongBranch(MINLPbb *bb, MINLPnode *node, const MINLPrunArgs &a) {
  MINLPsbranch *sb = bb->pSBranch;
  if (bb->nSBActive == 0) {
    BBtimerStart(bb, zorvan::kStrongBranchingSlot);
    const int32_t ready = SBRANCHinit(bb->pPseudo, node, sb);
    bb->nSBActive = ready != 0 ? 1 : 0;
    bb->nSBDone = ready != 0 ? 0 : 1;
  }
  MINLPbbSolveOut s{};
  while (bb->nSBDone == 0) {
    const int32_t step =
        NODEstrongBranch(sb, bb->pSolver, bb->pPseudo, node, bb->pLincons, a.x, a.lambda, a.obj, a.c, a.userParams,
                         &s.nIters, &s.dAbsFeas, &s.dRelFeas, &s.dAbsOpt, &s.dRelOpt, &s.fTime);
    if (step < 0) {
      bb->nSBActive = 0;
      bb->nSBDone = 1;
    }
  }
  SBRANCHrestorePoint(sb, a.x);
  bb->nSkipNodeCuts = SBRANCHreplacedSubproblem(sb);
  if (SBRANCHgetInfeasible(sb) != 0) {
    BBpruneInfeasible(bb, node);
    BBprintNodeLine(bb, -1, kInfeasibleCode, BB_MARK_PRUNED, *a.obj);
    bb->nState = BB_STATE_SELECT;
  } else if (SBRANCHgetResolve(sb) != 0) {
    TREEpushActive(node, bb->pTree);
    bb->nState = BB_STATE_SELECT;
  } else {
    branch(bb, node, a);
  }
  BBtimerAdd(bb, zorvan::kStrongBranchingSlot);
}

}  // namespace

int32_t BBstateHeuristics(MINLPbb *bb, const MINLPrunArgs &a) {
  MINLPnode *node = bb->pNode;
  if (bb->nRoundActive == 0 && diveAt(bb)) {
    const int32_t rc = dive(bb, node, a);
    if (rc != kBBContinue) return rc;
  }
  if (bb->pCtx->options.mip_rounding != 0) {
    const int32_t rc = roundPoint(bb, node, a);
    if (rc != kBBContinue) return rc;
  }
  bb->nState = BB_STATE_BRANCH;
  return kBBContinue;
}

int32_t BBstateBranch(MINLPbb *bb, const MINLPrunArgs &a) {
  MINLPnode *node = bb->pNode;
  bb->nSkipNodeCuts = 0;
  const bool strong = bb->pSBranch != nullptr && bb->pPseudo != nullptr && SBRANCHappliesAt(bb->pCtx, node) == 1;
  if (strong) {
    strongBranch(bb, node, a);
  } else {
    branch(bb, node, a);
  }
  return kBBContinue;
}

int32_t BBstateCuts(MINLPbb *bb, const MINLPrunArgs &a) {
  MINLPnode *node = bb->pNode;
  // Strong branching left its last trial in the node: cuts separated there
  // would hold for one child only.
  if (bb->nSkipNodeCuts == 0) {
    double *subX = nullptr, *subLambda = nullptr;
    (void)NODEgetSubproblem(node, nullptr, &subX, &subLambda, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr);
    BBgenerateNodeCuts(bb, node, subX, subLambda, a.userParams);
  }
  bb->nState = BB_STATE_SELECT;
  return kBBContinue;
}
