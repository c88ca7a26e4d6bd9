// Interior-point solves through the C interface for the tests of this
// program: the shared outcome of a solve, and a skip for a build whose
// interior point answers -600 (not available).
#pragma once

#include <gtest/gtest.h>

#include "support/interior_outcome.h"
#include "zorvan.h"

namespace zvtest {

using Outcome = SolveOutcome;

inline Outcome solveInterior(ZV_context *zc, int n, int m) { return solveAndCollect(zc, n, m); }

void setInt(ZV_context *zc, const char *name, int value);

}  // namespace zvtest

// A solve that is skipped if the interior point answers -600.
#define ZV_SOLVE_OR_SKIP(out, zc, n, m)                                  \
  const zvtest::Outcome out = zvtest::solveInterior((zc), (n), (m));     \
  if (out.rc == zvtest::kNotAvailable) GTEST_SKIP() << "the CG step is not available yet"
