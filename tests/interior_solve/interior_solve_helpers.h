// Interior-point solves through the C interface for the tests of this
// program: the shared outcome of a solve and the skip of runs that need the
// CG step, which this build does not have yet.
#pragma once

#include <gtest/gtest.h>

#include "support/interior_outcome.h"
#include "zorvan.h"

namespace zvtest {

using Outcome = SolveOutcome;

inline Outcome solveInterior(ZV_context *zc, int n, int m) { return solveAndCollect(zc, n, m); }

void setInt(ZV_context *zc, const char *name, int value);

}  // namespace zvtest

// A solve whose run may fall back to the CG step: skipped while it answers -600.
#define ZV_SOLVE_OR_SKIP(out, zc, n, m)                                  \
  const zvtest::Outcome out = zvtest::solveInterior((zc), (n), (m));     \
  if (out.rc == zvtest::kNotAvailable) GTEST_SKIP() << "the CG step is not available yet"
