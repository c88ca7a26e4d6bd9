// Copies of option settings from one context into another, for the clones
// that solve sub-problems. Only values that differ from their defaults are
// copied, each through the public setter of its type, so the destination
// validates and reacts as if a host had set it; a setting the destination
// refuses is skipped.
#pragma once

#include <cstdint>

#include "context/context.h"

// The fixed option lists, walked in order.
struct ParamIdList {
  const int32_t *ids;
  int32_t count;
};
extern const ParamIdList threadOptionList;
extern const ParamIdList barrierOptionList;
extern const ParamIdList mipOptionList;
extern const ParamIdList generalCopyList;

// Copies each listed option of src that differs from its default into dst.
void copyParamList(ZV_context *src, ZV_context *dst, ParamIdList list);

// The general and MIP lists, with hessopt taken from src's resolved Hessian
// choice. Thread counts and a few file, cutoff and presolve settings are left
// out (copyThreadParams copies the thread counts).
void copyParams(ZV_context *src, ZV_context *dst);
void copyThreadParams(ZV_context *src, ZV_context *dst);
// The MIP list, for the QP solver nested in the SQP method.
void copyParamsForQpSubsolve(ZV_context *outer, ZV_context *qpSolver);
// The barrier list, for a sub-problem of the augmented Lagrangian method.
void copyParamsForAugLagSubproblem(ZV_context *augLag, ZV_context *subproblem);
