// The record of the standard branch and bound and the pieces of its search
// that other parts of the classic methods call: the node log line, the
// relaxation skip of the heuristic termination mode, the shared root
// subproblem, the tree cut rounds and the node cut pools.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "cuts/pool.h"
#include "minlp/classic/node.h"
#include "minlp/classic/pseudo_costs.h"
#include "minlp/classic/solver.h"
#include "minlp/classic/strong_branching.h"
#include "minlp/classic/tree.h"

struct MINLPlincons;
struct MINLPround;

// The separation at a node, with the arguments of CUTSgenerateAtNode.
using MINLPnodeCutFn = int (*)(ZV_context *ctx, ZV_context *sub, int32_t isRoot, CUTSpool *pool, const double x[],
                               const double lambda[], void *extra, int32_t force);
// The node heuristics, with the arguments of HEURdiving and HEURrounding.
using MINLPnodeDiveFn = int (*)(ZV_context *ctx, MINLPnode *node, double *x, double *lambda, int evalStatus,
                                double *obj, double *c, double *objGrad, double *jac, double *hess, double *hessVector,
                                void *userParams, int32_t *iterations, double *absFeasErr, double *relFeasErr,
                                double *absOptErr, double *relOptErr, float *time);
using MINLPnodeRoundFn = int (*)(MINLPround *round, MINLPsolver *solver, MINLPnode *node, MINLPlincons *lincons,
                                 double *x, double *lambda, int evalStatus, double *obj, double *c, double *objGrad,
                                 double *jac, double *hess, double *hessVector, void *userParams, double *absFeasErr,
                                 double *relFeasErr, double *absOptErr, double *relOptErr);

// States of BBrun.
enum MINLPbbState : int32_t {
  BB_STATE_FIRST = 0,
  BB_STATE_SELECT = 1,
  BB_STATE_BUILD_RELAX = 2,
  BB_STATE_SOLVE_RELAX = 3,
  BB_STATE_CLASSIFY_POINT = 4,
  BB_STATE_SOLVE_FIXED = 5,
  BB_STATE_HEURISTICS = 6,
  BB_STATE_BRANCH = 7,
  BB_STATE_CUTS = 8,
  BB_STATE_FINISHED = 10,
};

// Marks of a node line.
enum MINLPbbMark : int32_t { BB_MARK_NONE = 0, BB_MARK_PRUNED = 1, BB_MARK_FEASIBLE = 2, BB_MARK_FINAL = 3 };

// The measures of the last node solve.
struct MINLPbbSolveOut {
  int32_t nRc;
  int32_t nIters;
  double dAbsFeas;
  double dRelFeas;
  double dAbsOpt;
  double dRelOpt;
  float fTime;
};

struct MINLPbb {
  ZV_context *pCtx;      // not owned
  MINLPsolver *pSolver;  // the owner
  int32_t nState;        // MINLPbbState
  int32_t nDebug;
  FILE *fDebug;
  MINLPtree *pTree;        // borrowed
  MINLPnode *pNode;        // the current node; none before the first selection
  MINLPlincons *pLincons;  // borrowed
  MINLPpseudo *pPseudo;    // borrowed; none unless mip_branchrule is 2 or 3
  MINLPsbranch *pSBranch;  // owned; only under mip_branchrule 2 or 3
  MINLPround *pRound;      // owned
  double *pXLoBnds;        // borrowed working bounds
  double *pXUpBnds;
  int32_t nRoundActive;
  int32_t nIinf;  // -1 while not computed
  int32_t nSBActive;
  int32_t nSBDone;
  int32_t nUseCutPools;
  int32_t nHeurNodeMark;  // node count at the first leaf under mip_terminate 2; -1 until then
  // Work of this implementation.
  MINLPbbSolveOut solve;         // the last node solve
  int32_t *pInts;                // n integer values of the fixed-integer problem
  int32_t nSkipNodeCuts;         // 1 when strong branching replaced the node's subproblem
  MINLPnodeSolveFn pSolve;       // NODEsolveRelaxation; tests substitute their own
  MINLPnodeCutFn pGenerateCuts;  // CUTSgenerateAtNode; likewise
  MINLPnodeDiveFn pDive;         // HEURdiving; likewise
  MINLPnodeRoundFn pRounding;    // HEURrounding; likewise
};

// ---- Node log line ----
// One line of the MIP log for the current node (iinf -1 when not computed,
// rc the node solve's code, mark MINLPbbMark, value the objective shown).
void BBprintNodeLine(MINLPbb *bb, int32_t iinf, int32_t rc, int32_t mark, double value);

// ---- Node helpers ----
// 1 when the node is branched without solving its relaxation (only under
// mip_terminate 2, by mip_heuristic_strategy and the node's guide), else 0.
int32_t NODEskipRelaxation(ZV_context *ctx, MINLPnode *node);
// Puts the tree's saved root subproblem handles into the node and marks it
// as sharing them.
void NODEuseRootSubproblem(ZV_context *subCtx, MINLPsubproblem *subRec, double *subX, double *subLambda, double *subC,
                           double *subObjGrad, double *subJac, double *subHess, double *subHessVector, double *appX,
                           double *appLambda, MINLPnode *node);
// A new pool of kind own (2) or inherited (1) stored in the node's field.
CUTSpool *NODEcreateOwnCutPool(ZV_context *ctx, MINLPnode *node, int32_t hashSize);
CUTSpool *NODEcreateInheritedCutPool(ZV_context *ctx, MINLPnode *node, int32_t hashSize);

// ---- Tree cuts ----
// The tree cut rounds of a node whose relaxation was just solved into the
// run's arrays (mip_cutting_plane 2): separate into the node's own pool,
// rebuild and re-solve while the objective moves by at least 1. bb->solve
// keeps the code of the last solve (the first when no round ran); the
// rounds end on a failed rebuild, whose code is kept. Returns 0.
int32_t BBnodeCutRounds(MINLPbb *bb, MINLPnode *node, double *x, double *lambda, int evalStatus, double *obj, double *c,
                        double *objGrad, double *jac, double *hess, double *hessVector, void *userParams);

// The tree knapsack work of the context, under mip_knapsack 2.
void CUTSfreeTreeKnapsackWork(MINLPbb *bb);
