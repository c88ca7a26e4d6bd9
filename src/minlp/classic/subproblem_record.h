// The record of a node's continuous subproblem: the kind flags and sizes it
// was built with, the cells naming its owning node and row stores, and the
// output routing of its context. The record is the subproblem context's
// output user data and user pointer; the node owns it with the context.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"

struct MINLPnode;
struct MINLPlincons;

struct MINLPsubproblem {
  int32_t nIsNLP;  // copies of the node's kind flags at creation
  int32_t nNLPF;
  int32_t nFixedInt;
  int32_t nHeur;
  int32_t nMPEC;
  int32_t nAppN;  // variables and constraints of the model
  int32_t nAppM;
  int64_t nAppNnzJ;
  int64_t nAppNnzH;
  int32_t nSubN;  // variables and constraints of the subproblem
  int32_t nSubM;
  int64_t nSubNnzJ;
  int64_t nSubNnzH;
  int64_t nNumGubRows;  // GUB branching rows in the subproblem and their nonzeros
  int64_t nNumGubNnz;
  MINLPnode **ppNode;  // cell holding the owning node
  ZV_context *pParentCtx;  // the model's context, once the build has finished
  double *pAppX;  // the node's model-space arrays of the same names
  double *pAppLambda;
  double *pAppX2;
  MINLPlincons **ppLincons2;  // cells holding the row stores of the build
  MINLPlincons **ppLincons;
  int32_t nDebug;
  int32_t nOutSub;  // mip_outsub
  int32_t nMipOutLevel;
  int32_t nPrintRoot;  // 1 when the solve's output goes to the model's log
  FILE *fDebug;
  void *pUser;  // user pointer of the latest relaxation solve
};

// Releases the record's three cells and the record, and clears the pointer;
// nothing for a missing record.
void SUBrecordFree(MINLPsubproblem **record);
