/*
 * Runs the iterative solver on small symmetric systems and an integer stack on its refusal cases.
 * Each solver test starts from sqmrDefaults, overrides a few fields, passes the matrix and vectors
 * through solve, then reads the return code together with the counters and norms left in the same
 * parameter block. Where the answer matters, the right-hand side is built by multiplying a known
 * solution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "linalg/int_stack.h"
#include "linalg/sqmr.h"
#include "support/test_support.h"

namespace {

// A symmetric matrix in full compressed-row storage built from dense rows.
struct SymMatrix {
  int32_t n;
  std::vector<double> values;
  std::vector<int32_t> cols;
  // Starts with 0 so that one push per row leaves n + 1 offsets; row i runs from rowStart[i] up
  // to, not including, rowStart[i + 1].
  std::vector<int64_t> rowStart{0};

  explicit SymMatrix(const std::vector<std::vector<double>> &dense) : n(static_cast<int32_t>(dense.size())) {
    for (const auto &row : dense) {
      for (int32_t j = 0; j < n; ++j) {
        if (row[j] == 0.0) continue;
        values.push_back(row[j]);
        cols.push_back(j);
      }
      rowStart.push_back(static_cast<int64_t>(values.size()));
    }
  }
  std::vector<double> times(const std::vector<double> &x) const {
    std::vector<double> y(n, 0.0);
    for (int32_t i = 0; i < n; ++i) {
      for (int64_t p = rowStart[i]; p < rowStart[i + 1]; ++p) y[i] += values[p] * x[cols[p]];
    }
    return y;
  }
};

// Tridiagonal, indefinite: diagonal of mixed signs.
SymMatrix indefinite() {
  const double diag[] = {4, -3, 5, -2, 6, -4};
  std::vector<std::vector<double>> dense(6, std::vector<double>(6, 0.0));
  for (int i = 0; i < 6; ++i) {
    dense[i][i] = diag[i];
    // Writes both mirror entries, because the storage holds both triangles and times does not add
    // a missing half.
    if (i + 1 < 6) dense[i][i + 1] = dense[i + 1][i] = 1.0;
  }
  return SymMatrix(dense);
}

// x is both the starting guess and the result, so it must already hold a.n elements.
int solve(ZV_context *zc, SqmrParams *p, const SymMatrix &a, const std::vector<double> &b, std::vector<double> *x) {
  return sqmrSolve(zc, p, a.n, a.values.data(), a.cols.data(), a.rowStart.data(), b.data(), x->data());
}

TEST(Sqmr, SolvesAnIndefiniteSystem) {
  zvtest::ContextFixture zc;
  const SymMatrix a = indefinite();
  const std::vector<double> xStar = {1, 2, 3, 4, 5, 6};
  const std::vector<double> b = a.times(xStar);
  // The true-residual check is off for -1.0, where trueResNorm stays 0, and on for 1e-9.
  for (double trueResTol : {-1.0, 1e-9}) {
    SqmrParams p;
    EXPECT_EQ(sqmrDefaults(&p), 3);
    p.resTol = 1e-11;
    p.trueResTol = trueResTol;
    std::vector<double> x(6, 0.0);
    EXPECT_EQ(solve(zc.get(), &p, a, b, &x), 0);
    EXPECT_GT(p.iterations, 0);
    EXPECT_LE(p.iterations, 20);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(x[i], xStar[i], 1e-8);
    if (trueResTol > 0) {
      EXPECT_LT(p.trueResNorm, trueResTol);
    } else {
      EXPECT_EQ(p.trueResNorm, 0.0);
      EXPECT_LT(p.resNorm, 1e-11);
    }
  }
}

TEST(Sqmr, StopsAtOnceAtASolutionAndAtTheIterationLimit) {
  zvtest::ContextFixture zc;
  const SymMatrix a = indefinite();
  std::vector<double> x = {1, 2, 3, 4, 5, 6};
  const std::vector<double> b = a.times(x);
  SqmrParams p;
  sqmrDefaults(&p);
  EXPECT_EQ(solve(zc.get(), &p, a, b, &x), 0);
  EXPECT_EQ(p.iterations, 0);

  std::vector<double> y(6, 0.0);
  p.maxIter = 2;
  p.resTol = 1e-14;
  EXPECT_EQ(solve(zc.get(), &p, a, b, &y), -1);
  EXPECT_EQ(p.iterations, 2);
}

TEST(Sqmr, BreakdownsRestartUntilTheBudgetIsSpent) {
  zvtest::ContextFixture zc;
  // q^T A q = 0 for q = e1 on this matrix: sigma breaks down at once.
  const SymMatrix swap({{0, 1}, {1, 0}});
  SqmrParams p;
  sqmrDefaults(&p);
  p.printLevel = 1;
  std::vector<double> x = {0, 0};
  zvtest::OutputCapture out(zc.get());
  // From x = 0 the residual is e1 and A e1 = e2, so sigma is e1 . e2 = 0 after every restart; the
  // third breakdown ends the run with -10.
  EXPECT_EQ(solve(zc.get(), &p, swap, {1, 0}, &x), -10);
  EXPECT_EQ(p.sigmaBreakdowns, 3);
  EXPECT_EQ(p.rhoBreakdowns, 0);
  EXPECT_EQ(p.iterations, 3);
  EXPECT_NE(out.text().find("SQMR: sigma = 0.000000e+00 below sigma_tiny = 1.000000e-20\n"), std::string::npos);

  // A rho threshold above every rho: a rho breakdown after each first step.
  const SymMatrix a = indefinite();
  sqmrDefaults(&p);
  p.rhoTiny = 1e300;
  p.maxRhoRestarts = 2;
  // A zero tolerance keeps convergence from ending the run before the second rho breakdown.
  p.resTol = 0.0;
  std::vector<double> y(6, 0.0);
  EXPECT_EQ(solve(zc.get(), &p, a, a.times({1, 1, 1, 1, 1, 1}), &y), -11);
  EXPECT_EQ(p.rhoBreakdowns, 2);
  EXPECT_EQ(p.iterations, 2);
}

TEST(IntStack, PushPopAndRefusals) {
  zvtest::ContextFixture zc;
  IntStack *s = intStackNew(zc.get(), 2);
  EXPECT_EQ(intStackPop(s), -1);
  EXPECT_EQ(intStackPush(4, s), 0);
  EXPECT_EQ(intStackPush(5, s), 0);
  // The refused push leaves the stack at size 2, so the next pop still gives 5.
  EXPECT_EQ(intStackPush(6, s), -1);
  EXPECT_EQ(intStackSize(s), 2);
  EXPECT_EQ(intStackPop(s), 5);
  EXPECT_EQ(intStackPop(s), 4);
  EXPECT_EQ(intStackSize(s), 0);
  intStackFree(s);
  EXPECT_EQ(intStackPush(1, nullptr), -2);
  EXPECT_EQ(intStackPop(nullptr), -2);
  // A negative capacity still gives a stack that can be used and freed, but it has room for
  // nothing.
  IntStack *empty = intStackNew(zc.get(), -3);
  EXPECT_EQ(intStackPush(1, empty), -1);
  intStackFree(empty);
}

}  // namespace
