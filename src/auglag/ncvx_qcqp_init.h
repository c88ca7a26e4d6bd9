// Start point of a non-convex quadratic model from an easier auxiliary model
// built on a clone: troublesome products lifted into new variables with
// envelope rows or penalty pairs, or whole parts convexified.
#pragma once

#include <cstdint>
#include <cstdio>

#include "context/context.h"

// 1 after writing the auxiliary model's solution into x (the application
// point, app_n values), else 0 with x unchanged: no model built through the
// ZV_ calls, mode 0, no clone, a builder call on the clone that failed, or
// an auxiliary solve that ended with an error code (-500 and below) or a
// point that is not finite.
int ncvxQcqpInit(ZV_context *zc, double *x);

// What the build put into the clone, beyond the parent's n variables and m
// constraints.
struct NcvxBuildCounts {
  int32_t vars;  // the clone's variables and constraints in the end
  int32_t cons;
  int64_t kObj;  // lifted objective and constraint terms (one new variable each)
  int64_t kCon;
  int64_t penaltyPairs;
  int64_t envelopeRows;
  int64_t newEntries;  // new linear constraint entries
  int objConvex;
  int objConvexified;
  int rc;  // 0, or the code of the first builder call that failed
};

// Builds the auxiliary model of zc (finalised stores) into clone, a fresh
// clone with an empty model, options included, up to the first builder call
// that fails. The solve is the caller's.
NcvxBuildCounts ncvxBuildAuxiliaryModel(ZV_context *zc, ZV_context *clone);

// Output of the clone: the text goes to file, when there is one, the copied
// outmode is not 0 and the parent's outlev is not 0.
struct NcvxLogRecord {
  ZV_context *parent;
  std::FILE *file;
  int32_t outmode;
};
int ncvxLogCallback(const char *text, void *record);
