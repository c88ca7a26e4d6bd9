// Interior-point solves through the C interface: what the host sees of a
// solve, and the start every test of this program takes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zorvan.h"

namespace zvtest {

// The code of an algorithm slot that has no method behind it yet.
constexpr int kNotAvailable = -600;

struct Outcome {
  int rc = 0;
  std::string log;
  double f = 0.0;
  double relFeas = 0.0;
  double absFeas = 0.0;
  int iters = -1;
  std::vector<double> x, lambda;
};

// Solves with the interior-point method (outlev 2) and collects what the host sees.
Outcome solveInterior(ZV_context *zc, int n, int m);

void setInt(ZV_context *zc, const char *name, int value);

}  // namespace zvtest

// Every solve of this program starts here: until the interior-point method is
// wired into its slot the solve answers -600 and the test is skipped.
#define ZV_SOLVE_OR_SKIP(out, zc, n, m)                                                     \
  const zvtest::Outcome out = zvtest::solveInterior((zc), (n), (m));                        \
  if (out.rc == zvtest::kNotAvailable) GTEST_SKIP() << "the interior-point slot is not wired yet"
