// The object of one classic mixed-integer solve: the context it runs on, its
// state, the node tree and method objects, the counters of nodes, solves and
// iterations, the incumbent with its multipliers and constraint values, the
// working variable bounds, the debug file and the JSON record counters. The
// object owns every array and sub-object it holds; it belongs to the solve's
// thread.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"
#include "minlp/classic/tree.h"

struct MINLPbb;
struct MINLPhqg;
struct MINLPmisqp;
struct MINLPpseudo;
struct HEURsearch;
struct MINLPlincons;
namespace zorvan {
struct MINLPgub;
}

struct MINLPsolver {
  ZV_context *pCtx;  // not owned
  int32_t nState;
  MINLPtree *pTree;
  MINLPbb *pBB;
  MINLPhqg *pHQG;
  MINLPmisqp *pMISQP;
  int32_t nNumNodes;
  int32_t nNumBinVars;
  int32_t nNumIntVars;
  int32_t nIsLinear;
  int32_t nIsConvex;
  int32_t nReuseRootSub;
  int32_t nHaveIncumbent;
  int32_t nHeurCreated;
  double dIncumbentObj;  // +DBL_MAX minimising, -DBL_MAX maximising until the first incumbent
  double *pIncumbentX;       // n
  double *pIncumbentLambda;  // m + n, constraints first
  double *pIncumbentC;       // m
  double *pRootX;
  MINLPpseudo *pPseudo;
  HEURsearch *pHeur;
  MINLPlincons *pLincons;
  double *pXLoBnds;  // working bounds of all node problems
  double *pXUpBnds;
  int32_t nDebug;
  FILE *fDebug;
  int32_t nNumSolves;
  int32_t nNumIters;
  int32_t nUseCutPools;
  int32_t nNumBoundRecords;
  int32_t nNumSolutionRecords;
  const zorvan::MINLPgub *pGub;  // the solve's GUB set, or none; not owned
  int32_t nNumRefSols;           // reference solutions of the branching distance
  double **pRefSols;             // nNumRefSols arrays of n values; not owned
  int32_t nRootCutsGenerated;    // 1 once cuts were generated at the root relaxation
};
