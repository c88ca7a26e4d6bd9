// The record of the integer-feasibility search of the classic methods: its
// state, the current continuous point, a ring of the last rounded points,
// the values at the rounded point and the search's own work node.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/node.h"

// Slots of the ring of rounded points.
constexpr int32_t kHeurPointCap = 100;

struct HEURsearch {
  ZV_context *pCtx;  // not owned
  int32_t nState;
  double *pX;                       // n values
  double *pPoints[kHeurPointCap];   // ring of rounded points, each allocated at its first use
  int32_t nPointPos;                // ring position, -1 before the first point
  int32_t nPointCap;
  double *pC;          // m values
  double *pResiduals;  // residuals of a least-squares model, else NULL
  double dObj;
  int32_t nNumIntVars;
  int32_t nNumBinVars;
  int32_t nIinf;
  int32_t nNumIters;
  int32_t nKeepSub;
  MINLPnode *pNode;  // the work node (id -1), initialised like a root
  int32_t nOutLevel;
  int32_t nDebug;
  FILE *fDebug;  // not owned
};

// A new search with its work node; nObjGoal, nOutSub and nUseCutPools go to
// the node's initialisation, nIsLinear to the node; nReuseRootSub is not
// used. Out of memory leaves through the context's fatal exit.
HEURsearch *HEURcreate(ZV_context *ctx, int32_t nDebug, FILE *fDebug, int32_t nOutLevel, int32_t nObjGoal,
                       int32_t nOutSub, int32_t nReuseRootSub, int32_t nIsLinear, int32_t nNumIntVars,
                       int32_t nNumBinVars, int32_t nUseCutPools);
// Releases the work node with its subproblem, the arrays, the stored points
// and the record; accepts NULL.
void HEURfree(HEURsearch *heur, int32_t nUseCutPools);
inline MINLPnode *HEURgetNode(const HEURsearch *heur) { return heur->pNode; }
inline int32_t HEURgetNumIters(const HEURsearch *heur) { return heur->nNumIters; }
