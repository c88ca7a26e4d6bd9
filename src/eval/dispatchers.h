// The evaluations every algorithm and solve step asks for: values, first
// derivatives and Hessians assembled in the application space from the host
// routines and the model's terms, then (unless appOnly) mapped into the
// algorithm space, given the minimising sign of a maximisation and scaled.
//
// The FC and FCGA results pack two halves: the low 32 bits the code (0 or
// negative), the high 32 bits the number of point values the presolve
// expansion and mapping changed. The GA result's low half is 1 on success.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "eval/eval_protocol.h"

// Wall slot of the whole dispatcher call.
constexpr int TIMER_SLOT_DISPATCH = 47;

inline int32_t evalCode(int64_t result) { return static_cast<int32_t>(result & 0xffffffff); }
inline int32_t evalCount(int64_t result) { return static_cast<int32_t>(result >> 32); }
inline int64_t packEvalResult(int32_t count, int32_t code) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(count)) << 32 |
                              static_cast<uint32_t>(code));
}

int64_t ZvEvaluateFC(ZV_context *zc, const EvalArraySet &set, const void *runControl, int appOnly, int expand,
                     int transform);
// bestX, bestF, bestC: the best-point store of a caller that tracks integer
// points, handed to the finite differences; NULL otherwise.
int64_t ZvEvaluateGA(ZV_context *zc, const EvalArraySet &set, const void *runControl, double *bestX,
                     double *bestF, double *bestC, int appOnly, int expand, int transform);
// type EVALH, EVALHV, EVALH_NO_F or EVALHV_NO_F; the product types take the
// vector from app.hessVec and leave the product there. 1 or 0.
int ZvEvaluateH(ZV_context *zc, int type, const EvalArraySet &set, int appOnly);
// The Hessian (or product) of the application arrays brought to the
// algorithm space: mapped, given the minimising sign and scaled.
void mapHEvalToPresolved(ZV_context *zc, const EvalArraySet &set);

// Application space only; the code alone.
int ZvEvaluateAppFC(ZV_context *zc, const EvalArrays &arrays, const void *runControl, int expand);
int ZvEvaluateAppH(ZV_context *zc, int type, const EvalArrays &arrays);

// FC (when doFC) then GA at one point. Low half: 0, -2 when FC could not
// evaluate (-502), -1 on any other failure.
int64_t evalFCGA(ZV_context *zc, const EvalArraySet &set, const void *runControl, int appOnly, int expand,
                 int doFC, int transform);
int evalFCGAApp(ZV_context *zc, const EvalArrays &arrays, const void *runControl, int expand, int doFC);

// Evaluations run through the callbacks of a model built with the ZV_ calls:
// the error a problem loaded by the older calls alone gets when it must be
// evaluated.
void printNoModelEvaluationError(ZV_context *zc);
