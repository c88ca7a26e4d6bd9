// The update at a Hessian request on a three-variable problem with one
// constraint: dense BFGS and SR1 against the textbook formulas with y from
// the Lagrangian gradients, the SR1 skip, linear variables and the resets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "activeset/quasinewton/quasi_newton_memory.h"
#include "activeset/quasinewton/quasi_newton_update.h"
#include "context/alloc.h"
#include "activeset/dense_algebra.h"
#include "support/test_support.h"

namespace {

using qntest::Mat;
using qntest::Vec;

constexpr int kN = 3;

class DenseUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    ZV_context *c = zc.get();
    c->pre_n = kN;
    c->pre_m = 1;
    c->pre_nnzJ = 3;
    allocDoubles(c, &c->pre_objGrad, kN);
    allocDoubles(c, &c->pre_jac, 3);
    allocInts(c, &c->pre_jacIndexCons, 3);
    allocInts(c, &c->pre_jacIndexVars, 3);
    for (int k = 0; k < 3; ++k) c->pre_jacIndexVars[k] = k;
    mem = &quasiNewtonMemory(c);
    allocQuasiNewtonArrays(c, *mem, kN, 3, 0);
  }
  void TearDown() override {
    for (int32_t **p : {&zc->pre_jacIndexCons, &zc->pre_jacIndexVars}) freeInts(p);
  }
  // Current and previous derivatives: gradients g, gp and Jacobian rows j, jp.
  void derivatives(const Vec &g, const Vec &gp, const Vec &j, const Vec &jp) {
    std::copy(g.begin(), g.end(), zc->pre_objGrad);
    std::copy(gp.begin(), gp.end(), mem->prevObjGrad);
    std::copy(j.begin(), j.end(), zc->pre_jac);
    std::copy(jp.begin(), jp.end(), mem->prevJac);
  }
  QuasiNewtonRequest request(int method, int iteration) {
    QuasiNewtonRequest rq;
    rq.n = kN;
    rq.method = method;
    rq.iterationCount = iteration;
    rq.dense = store.data();
    rq.step = s.data();
    rq.y = y.data();
    rq.Bs = bs.data();
    rq.r = r.data();
    rq.lambda = lambda.data();
    return rq;
  }
  zvtest::ContextFixture zc;
  LbfgsMemory *mem = nullptr;
  Vec store = Vec(6), s{0.5, 1.0, 0.25}, y = Vec(kN), bs = Vec(kN), r = Vec(kN), lambda{2.0, 0.1, 0.0, -0.3};
};

Mat startMatrix() {
  Mat b(kN, kN);
  const double v[3][3] = {{3, 1, 0}, {1, 2, 0.5}, {0, 0.5, 1}};
  for (int i = 0; i < kN; ++i) {
    for (int j = 0; j < kN; ++j) b(i, j) = v[i][j];
  }
  return b;
}

TEST_F(DenseUpdate, MatchesTextbookFormulasWithLagrangianDifference) {
  const Vec g{1.0, 2.0, -1.0}, gp{0.0, 0.5, -2.0}, j{1.0, 0.0, 2.0}, jp{0.5, -0.5, 1.0};
  // y = (g - gp) + lambda_c (j - jp); the bound multipliers cancel.
  Vec yExpected(kN);
  for (int i = 0; i < kN; ++i) yExpected[i] = g[i] - gp[i] + lambda[0] * (j[i] - jp[i]);
  for (int method : {kQuasiNewtonBfgs, kQuasiNewtonSr1}) {
    SCOPED_TRACE(method);
    derivatives(g, gp, j, jp);
    const Mat b0 = startMatrix();
    store = qntest::pack(b0);
    quasiNewtonUpdate(zc.get(), request(method, 2));
    for (int i = 0; i < kN; ++i) EXPECT_NEAR(y[i], yExpected[i], 1e-15);
    const Vec b0s = qntest::times(b0, s);
    Mat expected = b0;
    if (method == kQuasiNewtonBfgs) {
      const double sbs = qntest::dot(s, b0s), sy = qntest::dot(s, yExpected);
      for (int a = 0; a < kN; ++a) {
        for (int c = 0; c < kN; ++c) expected(a, c) += -b0s[a] * b0s[c] / sbs + yExpected[a] * yExpected[c] / sy;
      }
    } else {
      Vec rr(kN);
      for (int a = 0; a < kN; ++a) rr[a] = yExpected[a] - b0s[a];
      const double rs = qntest::dot(rr, s);
      for (int a = 0; a < kN; ++a) {
        for (int c = 0; c < kN; ++c) expected(a, c) += rr[a] * rr[c] / rs;
      }
    }
    const Mat got = qntest::unpack(kN, store.data());
    for (size_t k = 0; k < got.a.size(); ++k) EXPECT_NEAR(got.a[k], expected.a[k], 1e-12);
    // Both updates satisfy the secant condition B s = y.
    const Vec bsNew = qntest::times(got, s);
    for (int a = 0; a < kN; ++a) EXPECT_NEAR(bsNew[a], yExpected[a], 1e-12);
  }
}

// The first BFGS update of a solve starts from sigma I, sigma = min(1, s^T y / s^T s).
TEST_F(DenseUpdate, FirstBfgsUpdateStartsFromScaledIdentity) {
  const Vec g{0.1, 0.2, 0.05};
  derivatives(g, Vec(kN, 0.0), Vec(kN, 0.0), Vec(kN, 0.0));
  store = qntest::pack(startMatrix());
  quasiNewtonUpdate(zc.get(), request(kQuasiNewtonBfgs, 1));
  const double sy = qntest::dot(s, g), sigma = std::min(1.0, sy / qntest::dot(s, s));
  ASSERT_LT(sigma, 1.0);
  Mat expected(kN, kN);
  for (int a = 0; a < kN; ++a) {
    for (int c = 0; c < kN; ++c) {
      expected(a, c) = (a == c ? sigma : 0.0) - sigma * s[a] * sigma * s[c] / (sigma * qntest::dot(s, s)) +
                       g[a] * g[c] / sy;
    }
  }
  const Mat got = qntest::unpack(kN, store.data());
  for (size_t k = 0; k < got.a.size(); ++k) EXPECT_NEAR(got.a[k], expected.a[k], 1e-12);
}

TEST_F(DenseUpdate, Sr1SkipsNearlyOrthogonalCorrection) {
  const Mat b0 = startMatrix();
  store = qntest::pack(b0);
  // y = B s + t with t orthogonal to s: r^T s = 0.
  const Vec b0s = qntest::times(b0, s), t{2.0, -1.0, 0.0};
  Vec g(kN);
  for (int i = 0; i < kN; ++i) g[i] = b0s[i] + t[i];
  derivatives(g, Vec(kN, 0.0), Vec(kN, 0.0), Vec(kN, 0.0));
  quasiNewtonUpdate(zc.get(), request(kQuasiNewtonSr1, 3));
  EXPECT_EQ(store, qntest::pack(b0));
}

TEST_F(DenseUpdate, LinearVariableKeepsZeroRowAndTinyDiagonal) {
  allocInts(zc.get(), &zc->pre_linearVar, kN);
  zc->pre_linearVar[2] = 1;
  derivatives({1.0, 2.0, -1.0}, {0.0, 0.5, -2.0}, {1.0, 0.0, 2.0}, {0.5, -0.5, 1.0});
  for (int method : {kQuasiNewtonBfgs, kQuasiNewtonSr1}) {
    store = qntest::pack(startMatrix());
    quasiNewtonUpdate(zc.get(), request(method, 2));
    const Mat got = qntest::unpack(kN, store.data());
    EXPECT_EQ(got(2, 2), 1e-15);
    EXPECT_EQ(got(0, 2), 0.0);
    EXPECT_EQ(got(1, 2), 0.0);
    EXPECT_NE(got(0, 0), 3.0);
  }
}

// The store restarts as the identity at the first request of a solve and at
// the first request after the interior-point method changed phase.
TEST_F(DenseUpdate, ResetsAtFirstRequestAndAfterPhaseChange) {
  allocInts(zc.get(), &zc->pre_linearVar, kN);
  zc->pre_linearVar[1] = 1;
  const Vec identity{1, 0, 0, 1e-15, 0, 1};
  struct Case {
    int iteration, phase, phase2Iters, phase3Iters;
  };
  for (const Case &c : {Case{0, 1, 0, 0}, Case{5, 2, 0, 4}, Case{5, 3, 7, 0}}) {
    store = qntest::pack(startMatrix());
    QuasiNewtonRequest rq = request(kQuasiNewtonBfgs, c.iteration);
    rq.barrierPhase = c.phase;
    rq.barrierPhase2Iters = c.phase2Iters;
    rq.barrierPhase3Iters = c.phase3Iters;
    quasiNewtonUpdate(zc.get(), rq);
    EXPECT_EQ(store, identity) << c.iteration << " " << c.phase;
  }
  // L-BFGS: the pairs are dropped and theta is 1.
  allocQuasiNewtonArrays(zc.get(), *mem, kN, 3, 2);
  mem->lbfgsPairCount = mem->lbfgsUpdateCount = 2;
  mem->lbfgsTheta = 0.5;
  mem->lbfgsS[0] = 1.0;
  QuasiNewtonRequest rq = request(kQuasiNewtonLbfgs, 9);
  rq.barrierPhase = 2;
  quasiNewtonUpdate(zc.get(), rq);
  EXPECT_EQ(mem->lbfgsPairCount, 0);
  EXPECT_EQ(mem->lbfgsUpdateCount, 0);
  EXPECT_EQ(mem->lbfgsTheta, 1.0);
  EXPECT_EQ(mem->lbfgsS[0], 0.0);
}

}  // namespace
