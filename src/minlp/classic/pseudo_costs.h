// Pseudo-costs of the classic branch and bound: per variable the estimated
// objective change per unit of a down and an up branch, learned from solved
// child relaxations and strong-branching trials, and the branching score
// built from them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"

struct MINLPnode;

// A relaxation value within this of an integer is not branched on.
constexpr double kPseudoIntegralTol = 1e-4;

struct MINLPpseudo {
  ZV_context *pCtx;  // the model's context; not owned
  int32_t nNumVars;
  double *pDownValue;  // nNumVars values: change per unit the upper bound was lowered
  double *pUpValue;    // ... per unit the lower bound was raised
  double *pDownSum;    // sums of the observations
  double *pUpSum;
  int32_t *pDownCount;  // numbers of observations; a value is observed once its count is positive
  int32_t *pUpCount;
  double dAverage;  // mean of all observed values, -1 while there is none
};

// A record over ctx's variables with zero arrays and no average; out of
// memory leaves through the context's fatal exit.
MINLPpseudo *PSEUDOcreate(ZV_context *ctx);
// Releases the arrays and the record; accepts NULL.
void PSEUDOfree(MINLPpseudo *pseudo, ZV_context *ctx);

// The first estimates: |objective gradient component| in both directions
// for integer and binary variables, -1 for continuous ones.
void PSEUDOinitFromGradient(const double objGrad[], MINLPpseudo *pseudo);

// 2 min(qd, qu) + max(qd, qu) with qd = downDist * down value and
// qu = upDist * up value of var.
double PSEUDOscore(const MINLPpseudo *pseudo, int32_t var, double upDist, double downDist);
// Learns from the solved relaxation of a child made by a variable decision:
// |objective change| per unit its new bound cut from the parent's point.
// Nothing is learnt for other nodes, infinite bounds or bounds that do not
// cut; the unobserved values are refilled from the mean in every case.
void PSEUDOupdate(ZV_context *ctx, const MINLPnode *node, MINLPpseudo *pseudo);
// One observation of a strong-branching trial (dir 1 down, 2 up), then the
// refill.
void PSEUDOsetFromStrong(ZV_context *ctx, int32_t var, int32_t dir, MINLPpseudo *pseudo, double unitGain);
// The down count (value) for dir 1, else the up count (value).
int32_t PSEUDOgetCount(const MINLPpseudo *pseudo, int32_t var, int32_t dir);
double PSEUDOgetValue(const MINLPpseudo *pseudo, int32_t var, int32_t dir);
// True for an integer or binary j not fixed in the node whose value is not
// integral.
bool PSEUDOisCandidate(const ZV_context *ctx, const MINLPnode *node, int32_t j, double value);
// The free fractional integer variable of the largest score at x, the
// first on ties; -1 when none.
int32_t PSEUDObestCandidate(const MINLPpseudo *pseudo, const MINLPnode *node, const double x[]);
// Debug listing: a head line, the title when given, one line per variable.
void PSEUDOdump(FILE *file, const MINLPpseudo *pseudo, const char *title);
