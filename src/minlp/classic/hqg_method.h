// The record of the hybrid Quesada-Grossmann method (mip_method 2): a
// branch and bound over an LP master of outer approximations. Integral
// master points fix the integers for an NLP whose solution feeds the
// incumbent and new linearizations; infeasible ones get a feasibility NLP
// and rows of the constraints it violates. The record owns its rounding
// record and the master; every other pointer is the solver's.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/solver.h"
#include "minlp/classic/strong_branching.h"
#include "minlp/classic/tree.h"

struct MINLPround;

// States of HQGrun (13 is not used).
enum HQGstate : int32_t {
  HQG_STATE_START = 0,
  HQG_STATE_EVAL_ROOT_FC = 1,
  HQG_STATE_EVAL_ROOT_GA = 2,
  HQG_STATE_SELECT = 3,
  HQG_STATE_BUILD_MASTER = 4,
  HQG_STATE_SOLVE_MASTER = 5,
  HQG_STATE_BUILD_FIXED = 6,
  HQG_STATE_SOLVE_FIXED = 7,
  HQG_STATE_EVAL_FIXED_FC = 8,
  HQG_STATE_EVAL_FIXED_GA = 9,
  HQG_STATE_SOLVE_FEAS = 10,
  HQG_STATE_EVAL_FEAS_FC = 11,
  HQG_STATE_EVAL_FEAS_GA = 12,
  HQG_STATE_ROUNDING = 14,
  HQG_STATE_BRANCH = 15,
  HQG_STATE_NEXT = 16,
  HQG_STATE_FINISHED = 17,
};

// Marks of a node line.
enum HQGmark : int32_t {
  HQG_MARK_NONE = 0,
  HQG_MARK_PRUNED = 1,     // "pr"
  HQG_MARK_FEASIBLE = 2,   // " f"
  HQG_MARK_REQUEUED = 3,   // "re"
  HQG_MARK_INFEASIBLE = 4, // "ri": the fixed-integer NLP is infeasible
  HQG_MARK_FINAL = 5,
};

struct MINLPhqg {
  ZV_context *pCtx;
  MINLPsolver *pSolver;
  int32_t nState;
  int32_t nDebug;
  FILE *fDebug;
  MINLPtree *pTree;
  MINLPnode *pNode;
  MINLPlincons *pLincons;
  MINLPpseudo *pPseudo;  // stored only
  MINLPround *pRound;
  double *pXLoBnds;
  double *pXUpBnds;
  int32_t nRoundActive;
  int32_t nIinf;  // -1 while not computed
  MINLPlincons *pMaster;  // over n + 1 columns; column n is eta
  int32_t nNumNonlinCons;
  int32_t nNumNonlinNnz;
  int32_t nUseCutPools;
  MINLPnodeSolveFn pNodeSolve;  // NODEsolveRelaxation; tests substitute their own
};

// A new master over n + 1 columns at x: the objective row when the objective
// is linear, one row per linear constraint; sets the nonlinear counts.
MINLPlincons *HQGcreateMaster(double f, ZV_context *ctx, MINLPhqg *hqg, const double x[], const double objGrad[],
                              const double jac[]);
// Appends the objective row (objective not linear) and a row for every
// nonlinear constraint whose multiplier is not 0 (NaN counts as not 0).
void HQGaddLinearizations(double f, ZV_context *ctx, MINLPhqg *hqg, int32_t flag, const double x[],
                          const double lambda[], const double c[], const double objGrad[], const double jac[],
                          MINLPlincons *master);
// Appends a row for every nonlinear constraint violated at x; no objective row.
void HQGaddFeasibilityCuts(double f, ZV_context *ctx, MINLPhqg *hqg, int32_t flag, const double x[],
                           const double lambda[], const double c[], const double objGrad[], const double jac[],
                           MINLPlincons *master);
// One node line of the MIP log (mark: HQGmark).
void HQGprintNodeLine(MINLPhqg *hqg, int32_t iinf, int32_t rc, int32_t mark, double value);

