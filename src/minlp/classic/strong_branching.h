// Strong branching of the standard method: before a node is branched, the
// children of its most promising fractional variables are solved one trial
// at a time in the node. A solved trial feeds the pseudo-costs; an
// infeasible one tightens the node's bound on its variable, so the node is
// re-solved, or proved infeasible when both sides fail.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/node.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/classic/solver.h"

struct MINLPlincons;

// The node solve of one trial, with the arguments of NODEsolveRelaxation.
using MINLPnodeSolveFn = int32_t (*)(MINLPnode *node, double xOut[], double lambdaOut[], double *objOut,
                                     double cOut[], void *user, int32_t *itersOut, double *absFeasOut,
                                     double *relFeasOut, double *absOptOut, double *relOptOut, float *evalTimeOut);

enum MINLPsbranchState : int32_t {
  SBRANCH_STATE_CHOOSE = 0,
  SBRANCH_STATE_BUILD = 1,
  SBRANCH_STATE_SOLVE = 2,
  SBRANCH_STATE_DONE = 3,
};

// Evaluations in a row without a better score after which a node's strong
// branching stops.
constexpr int32_t kSbranchNoImproveLimit = 4;
// Score of a candidate not to evaluate, and the best score before any.
constexpr double kSbranchInvalidScore = -1.0;

struct MINLPsbranch {
  ZV_context *pCtx;  // not owned
  int32_t nState;    // MINLPsbranchState
  int32_t nDebug;
  FILE *fDebug;
  double dNodeObj;  // relaxation objective of the node evaluated
  double *pNodeX;   // its relaxation point, n values
  int32_t nResolve;     // 1 when an infeasible trial tightened a bound of the node
  int32_t nInfeasible;  // 1 when the node's tightened bounds cross
  double *pScore;   // 2n candidate scores: 2j down, 2j + 1 up
  int32_t *pVar;    // 2n candidate variables
  int32_t *pDir;    // 2n candidate directions (1 down, 2 up)
  int32_t *pOrder;  // candidates by ascending score, walked from the end
  int32_t nPos;
  int32_t nNumDone;
  int32_t nCandLim;  // mip_strong_candlim
  int32_t nNoImprove;
  int32_t nNoImproveLim;
  double dBestScore;
  // Work of this implementation.
  int32_t nNumVars;
  double *pSortKeys;  // 2n copies of the scores for the sort
  double *pLo;        // n bounds of the trial being built
  double *pUp;
  int32_t nHaveNodeX;       // 1 when pNodeX holds the point of the node SBRANCHinit prepared
  int32_t nTrialBuilt;      // 1 once a trial replaced the node's subproblem since SBRANCHinit
  MINLPnodeSolveFn pSolve;  // NODEsolveRelaxation; tests substitute their own
};

// A record over ctx's variables with the options' limits; out of memory
// leaves through the context's fatal exit.
MINLPsbranch *SBRANCHcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug);
// Releases the arrays and the record; accepts NULL.
void SBRANCHfree(MINLPsbranch *sb);
inline int32_t SBRANCHgetResolve(const MINLPsbranch *sb) { return sb->nResolve; }
inline int32_t SBRANCHgetInfeasible(const MINLPsbranch *sb) { return sb->nInfeasible; }
// 1 when a trial was built in the node since SBRANCHinit: the node's
// subproblem, point and multipliers are then the last trial's, not its
// relaxation's, and must not serve the node's own cut generation.
inline int32_t SBRANCHreplacedSubproblem(const MINLPsbranch *sb) { return sb->nTrialBuilt; }

// 1 when the node is strong-branched before it is branched: under
// mip_branchrule 3, or 2 with mip_pseudoinit 2, at a depth of at most
// mip_strong_level.
int32_t SBRANCHappliesAt(const ZV_context *ctx, const MINLPnode *node);
// Prepares strong branching at node: its point, objective and the scored,
// sorted candidates (rule 2 only directions without observations, rule 3
// both). 1 when there is something to evaluate, 0 when the node has no
// stored relaxation point.
int32_t SBRANCHinit(const MINLPpseudo *pseudo, const MINLPnode *node, MINLPsbranch *sb);
// Evaluates one candidate: chooses it, builds its trial in the node, solves
// it, then learns its pseudo-cost or tightens the node's bound. 0 while
// candidates remain, -1 when strong branching at this node is over (also at
// once under mip_branchrule 1 or for a node without a stored point).
int32_t NODEstrongBranch(MINLPsbranch *sb, MINLPsolver *solver, MINLPpseudo *pseudo, MINLPnode *node,
                         MINLPlincons *lincons, double x[], double lambda[], double *obj, double c[], void *user,
                         int32_t *iters, double *absFeas, double *relFeas, double *absOpt, double *relOpt,
                         float *evalTime);
// Copies the node's relaxation point into x; x stays as it is when the last
// SBRANCHinit found no point.
void SBRANCHrestorePoint(const MINLPsbranch *sb, double x[]);
