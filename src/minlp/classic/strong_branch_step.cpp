// One step of strong branching at a node: take the next candidate (variable
// and direction) by descending score, build its trial in the node and solve
// it. A solved trial records its unit gain as a pseudo-cost observation and
// is scored; an infeasible one excludes its side by a bound of the node (the
// node is re-solved, or is infeasible once its bounds cross). Returns 0 while
// candidates remain, -1 when the node's strong branching is over.
#include <algorithm>
#include <cmath>

#include "minlp/classic/branching.h"
#include "minlp/classic/node_results.h"
#include "minlp/classic/solve_codes.h"
#include "minlp/classic/solver_services.h"
#include "minlp/classic/strong_branching.h"
#include "minlp/classic/subproblem_builders.h"
#include "zorvan.h"

namespace {

constexpr int32_t kStrongOver = -1;
constexpr int32_t kStrongMore = 0;
constexpr const char *kTrialLabel = "BB strong branching MINLP(y_k)";


int32_t finish(MINLPsbranch *sb) {
  sb->nState = SBRANCH_STATE_DONE;
  return kStrongOver;
}

int32_t currentCandidate(const MINLPsbranch *sb) { return sb->pOrder[sb->nPos]; }

// State 0: false when every remaining candidate is invalid or a limit is reached.
bool chooseNext(const MINLPsbranch *sb) {
  if (sb->nPos < 0) return false;
  if (sb->pScore[currentCandidate(sb)] < 0.0) return false;
  if (sb->nNumDone >= 2 * sb->nCandLim) return false;
  return sb->nNoImprove < sb->nNoImproveLim;
}

// State 1: the trial's bounds and its subproblem in the node; false when the
// bounds cross or the build fails.
bool buildTrial(MINLPsbranch *sb, MINLPsolver *solver, MINLPnode *node, MINLPlincons *lincons) {
  const int32_t k = currentCandidate(sb);
  const int32_t v = sb->pVar[k];
  const double xv = sb->pNodeX[v];
  const double *workLo = MINLPgetXLoBnds(solver);
  const double *workUp = MINLPgetXUpBnds(solver);
  std::copy(workLo, workLo + sb->nNumVars, sb->pLo);
  std::copy(workUp, workUp + sb->nNumVars, sb->pUp);
  if (sb->pDir[k] == NODE_BRANCH_DOWN) {
    sb->pUp[v] = std::min(sb->pUp[v], std::floor(xv));
  } else {
    sb->pLo[v] = std::max(sb->pLo[v], std::ceil(xv));
  }
  sb->pLo[v] = std::max(sb->pLo[v], NODEgetVarLoBnd(node, workLo, v));
  sb->pUp[v] = std::min(sb->pUp[v], NODEgetVarUpBnd(node, workUp, v));
  if (sb->pUp[v] < sb->pLo[v]) return false;
  if (solver->nReuseRootSub == 1) NODEsetSubShared(node, 1);
  if (MINLPbeginSubproblem(solver, kTrialLabel) != 0) return false;
  sb->nTrialBuilt = 1;
  return NODEinitSBranch(sb->pCtx, lincons, sb->pLo, sb->pUp, node) == 1;
}

// An infeasible trial: its side of v is excluded from the node. False when
// the node's bounds on v now cross.
bool excludeSide(MINLPsbranch *sb, const MINLPsolver *solver, MINLPnode *node, int32_t v, int32_t dir) {
  const double xv = sb->pNodeX[v];
  NODEmarkDecision(node);
  if (dir == NODE_BRANCH_DOWN) {
    NODEaddVarBound(node, sb->pCtx, v, NODE_BOUND_LOWER, std::ceil(xv));
  } else {
    NODEaddVarBound(node, sb->pCtx, v, NODE_BOUND_UPPER, std::floor(xv));
  }
  sb->nResolve = 1;
  const bool crossed =
      NODEgetVarUpBnd(node, MINLPgetXUpBnds(solver), v) < NODEgetVarLoBnd(node, MINLPgetXLoBnds(solver), v);
  if (crossed) sb->nInfeasible = 1;
  return !crossed;
}

}  // namespace

int32_t NODEstrongBranch(MINLPsbranch *sb, MINLPsolver *solver, MINLPpseudo *pseudo, MINLPnode *node,
                         MINLPlincons *lincons, double x[], double lambda[], double *obj, double c[], void *user,
                         int32_t *iters, double *absFeas, double *relFeas, double *absOpt, double *relOpt,
                         float *evalTime) {
  ZV_context *ctx = sb->pCtx;
  if (ctx->options.mip_branchrule == ZV_MIP_BRANCH_MOSTFRAC || node->nHaveRelaxSol != 1 || sb->nHaveNodeX == 0) {
    return kStrongOver;
  }
  if (sb->nState == SBRANCH_STATE_DONE) return kStrongOver;
  if (sb->nState == SBRANCH_STATE_CHOOSE) {
    if (!chooseNext(sb)) return finish(sb);
    sb->nState = SBRANCH_STATE_BUILD;
  }
  if (sb->nState == SBRANCH_STATE_BUILD) {
    if (!buildTrial(sb, solver, node, lincons)) return finish(sb);
    sb->nState = SBRANCH_STATE_SOLVE;
  }
  const int32_t k = currentCandidate(sb);
  const int32_t v = sb->pVar[k];
  const int32_t dir = sb->pDir[k];
  const int32_t rc = sb->pSolve(node, x, lambda, obj, c, user, iters, absFeas, relFeas, absOpt, relOpt, evalTime);
  MINLPendSubproblem(rc, solver, node, *iters, *obj, static_cast<double>(*evalTime));
  const double xv = sb->pNodeX[v];
  const double downDist = xv - std::floor(xv);
  const double upDist = std::ceil(xv) - xv;
  double score = kSbranchInvalidScore;
  if (MINLPcodeSolved(rc)) {
    const double dist = dir == NODE_BRANCH_DOWN ? downDist : upDist;
    if (dist > 0.0) PSEUDOsetFromStrong(ctx, v, dir, pseudo, std::fabs(*obj - sb->dNodeObj) / dist);
    score = PSEUDOscore(pseudo, v, upDist, downDist);
  } else if (MINLPcodeInfeasible(rc)) {
    if (!excludeSide(sb, solver, node, v, dir)) return finish(sb);
  }
  sb->nState = SBRANCH_STATE_CHOOSE;
  if (PSEUDOgetCount(pseudo, v, NODE_BRANCH_DOWN) > 0 && PSEUDOgetCount(pseudo, v, NODE_BRANCH_UP) > 0) {
    if (score > sb->dBestScore) {
      sb->dBestScore = score;
      sb->nNoImprove = 0;
    } else {
      sb->nNoImprove += 1;
    }
  }
  sb->nNumDone += 1;
  sb->nPos -= 1;
  return sb->nPos >= 0 ? kStrongMore : finish(sb);
}
