// The GUB rows of a model: linear rows over binary variables with all
// coefficients +1 (or all -1) that let exactly one (EQ) or at most one
// (INEQ) of their variables be 1, with the iterators the branching rules
// read. A set is made by GUBdetect and released by GUBfree.
#pragma once

#include <cstdint>
#include <vector>

#include "zorvan.h"

namespace zorvan {

// GUB kinds.
constexpr int kGubEquality = 0;
constexpr int kGubInequality = 1;

struct MINLPgub {
  int nNumGubs = 0;
  std::vector<int> pKind;   // kGubEquality or kGubInequality
  std::vector<int> pCon;    // constraint of each GUB
  std::vector<int> pSize;   // number of variables (at least 2)
  std::vector<int> pOrder;  // GUB indices by decreasing size
  std::vector<int> pStart;  // nNumGubs + 1 offsets into pVars
  std::vector<int> pVars;   // variables in the Jacobian's storage order
};

// The GUB rows of zc's application problem, from its variable and
// constraint types, Jacobian values, bounds and constant terms (a set with
// no rows when there are none).
MINLPgub *GUBdetect(ZV_context *zc);
// Releases *gub and clears it; accepts a null set.
void GUBfree(MINLPgub **gub);

int GUBgetCount(const MINLPgub *gub);
// 1 for an EQ GUB, 0 otherwise.
int GUBisEquality(const MINLPgub *gub, int k);
// Start with *position -1: the GUBs in decreasing size, then -1.
int GUBnextInOrder(const MINLPgub *gub, int *position);
// Start with *position -1: the GUBs in decreasing size that contain
// variable j, then -1 (the position left at the count).
int GUBnextContainingVar(const MINLPgub *gub, int j, int *position);
// Start with *position -1: the variables of GUB k, then -1.
int GUBnextVar(const MINLPgub *gub, int k, int *position);

}  // namespace zorvan
