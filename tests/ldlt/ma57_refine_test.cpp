#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>

#include "ldlt/ma57_refine.h"
#include "ldlt/ma57_solve.h"
#include "support/ldlt_harness.h"
#include "support/ma57_support.h"

using ldltfix::SparseSym;
using ldlt_test::randomVector;
using namespace ma57test;

namespace {

constexpr double kEps = DBL_EPSILON;

// Largest column sum of |B| for a dense row-major n x n matrix.
double norm1(const std::vector<double> &b, int64_t n) {
  double best = 0.0;
  for (int64_t j = 0; j < n; ++j) {
    double s = 0.0;
    for (int64_t i = 0; i < n; ++i) s += std::fabs(b[i * n + j]);
    best = std::max(best, s);
  }
  return best;
}

struct Estimate {
  double est = 0.0;
  std::vector<double> v;
  int rounds = 0;
};

// Runs the estimator with the products supplied by apply(kase, x).
template <class Apply>
Estimate estimateNorm(int64_t n, Apply apply) {
  Estimate e;
  std::vector<double> x(n);
  e.v.assign(n, 0.0);
  std::vector<int64_t> isgn(n);
  int64_t kase = 0, state[4] = {0, 0, 0, 0};
  for (;;) {
    ma57EstimateNorm1(&n, &kase, x.data(), &e.est, e.v.data(), isgn.data(), state, nullptr);
    if (kase == 0) return e;
    if (++e.rounds > 100) {
      ADD_FAILURE() << "estimator does not stop";
      return e;
    }
    apply(kase, x);
  }
}

Estimate estimateDense(const std::vector<double> &b, int64_t n) {
  return estimateNorm(n, [&](int64_t kase, std::vector<double> &x) {
    std::vector<double> y(n, 0.0);
    for (int64_t i = 0; i < n; ++i)
      for (int64_t j = 0; j < n; ++j) y[i] += (kase == 1 ? b[i * n + j] : b[j * n + i]) * x[j];
    x = y;
  });
}

// A factorised system; the factors may be those of other values on the
// same pattern.
struct System {
  SparseSym a;
  Analysis an;
  Factors f;
};

System factorised(const SparseSym &a, const SparseSym &factorValues, ZV_context *zc,
                  int64_t scaling = 0) {
  System s{a, {}, {}};
  Ma57Controls ctl = controls(2);
  ctl.icntl[14] = scaling;
  SparseSym pattern = a;
  s.an = analyse(pattern, ctl);
  s.f = factorise(factorValues, s.an, zc, 8 * s.an.info(11), 8 * s.an.info(12));
  EXPECT_EQ(s.f.info(1), 0);
  return s;
}

// The same matrix with every value multiplied by 1 + delta * u, u in [-1, 1].
SparseSym perturbed(SparseSym a, double delta, uint64_t seed) {
  std::vector<double> u = randomVector(a.ne(), seed);
  for (int64_t k = 0; k < a.ne(); ++k) a.val[k] *= 1.0 + delta * u[k];
  return a;
}

struct Refined {
  std::vector<double> x, resid;
  Ma57Info inf;
  int64_t info(int i) const { return inf.info[i - 1]; }
  double rinfo(int i) const { return inf.rinfo[i - 1]; }
  double omega() const { return rinfo(6) + rinfo(7); }
};

Refined refine(const System &s, int64_t job, const std::vector<double> &b, ZV_context *zc,
               int64_t steps = 10, int64_t estimates = 0, std::vector<double> x = {},
               std::vector<double> resid = {}) {
  Refined r;
  const int64_t n = s.a.n, ne = s.a.ne();
  r.x = x.empty() ? std::vector<double>(n, 0.0) : x;
  r.resid = resid.empty() ? std::vector<double>(n, 0.0) : resid;
  std::vector<double> work(ma57RefineWorkLength(n));
  std::vector<int64_t> iwork(ma57RefineIntWorkLength(n));
  Ma57Controls ctl = s.an.ctl;
  ctl.icntl[8] = steps;
  ctl.icntl[9] = estimates;
  std::fill(std::begin(r.inf.info), std::end(r.inf.info), -99);
  std::fill(std::begin(r.inf.rinfo), std::end(r.inf.rinfo), -99.0);
  ma57RefineSolve(&job, &n, &ne, s.a.val.data(), s.a.irn.data(), s.a.jcn.data(), s.f.fact.data(),
                  &s.f.lfact, s.f.ifact.data(), &s.f.lifact, b.data(), r.x.data(),
                  r.resid.data(), work.data(), iwork.data(), ctl.icntl, ctl.cntl, r.inf.info,
                  r.inf.rinfo, zc);
  return r;
}

// max_i |r_i| / (|A||x| + |b|)_i, the componentwise backward error.
double componentwiseError(const SparseSym &a, const std::vector<double> &x,
                          const std::vector<double> &b) {
  std::vector<double> ax = ldltfix::multiply(a, x), absAx(a.n, 0.0);
  for (int64_t k = 0; k < a.ne(); ++k) {
    int64_t i = a.irn[k] - 1, j = a.jcn[k] - 1;
    absAx[i] += std::fabs(a.val[k] * x[j]);
    if (i != j) absAx[j] += std::fabs(a.val[k] * x[i]);
  }
  double w = 0.0;
  for (int64_t i = 0; i < a.n; ++i)
    w = std::max(w, std::fabs(b[i] - ax[i]) / (absAx[i] + std::fabs(b[i])));
  return w;
}

double relativeError(const std::vector<double> &x, const std::vector<double> &ref) {
  double d = 0.0, m = 0.0;
  for (size_t i = 0; i < x.size(); ++i) {
    d = std::max(d, std::fabs(x[i] - ref[i]));
    m = std::max(m, std::fabs(ref[i]));
  }
  return d / m;
}

// A badly scaled symmetric indefinite matrix: D A D with D spanning 1e-5..1e5.
SparseSym badlyScaled(int64_t n, uint64_t seed) {
  SparseSym a = ldltfix::randomSymmetric(n, 3, seed, true);
  std::vector<double> d(n + 1);
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> e(-5.0, 5.0);
  for (int64_t i = 1; i <= n; ++i) d[i] = std::pow(10.0, e(gen));
  for (int64_t k = 0; k < a.ne(); ++k) a.val[k] *= d[a.irn[k]] * d[a.jcn[k]];
  return a;
}

}  // namespace

// The estimate is a lower bound of the 1-norm, exact for matrices with
// non-negative entries and for one column, and V is the image it came from.
TEST(Ma57Norm1, EstimatesTheOneNormOfDenseMatrices) {
  struct Case {
    const char *name;
    int64_t n;
    std::vector<double> b;
    bool exact;
  };
  std::vector<Case> cases;
  cases.push_back({"scalar", 1, {-3.5}, true});
  std::vector<double> pos = randomVector(400, 3), signed30 = randomVector(900, 4);
  for (double &v : pos) v = std::fabs(v);
  cases.push_back({"non-negative 20x20", 20, pos, true});
  cases.push_back({"signed 30x30", 30, signed30, false});
  std::vector<double> col(25 * 25, 0.01);
  for (int64_t i = 0; i < 25; ++i) col[i * 25 + 17] = (i % 2 ? -1.0 : 1.0) * (1 + i);
  cases.push_back({"one heavy column", 25, col, true});
  for (const Case &c : cases) {
    Estimate e = estimateDense(c.b, c.n);
    const double exact = norm1(c.b, c.n);
    EXPECT_LE(e.est, exact * (1 + 1e-14)) << c.name;
    EXPECT_GE(e.est, (c.exact ? 1 - 1e-14 : 1.0 / 3.0) * exact) << c.name;
    EXPECT_LE(e.rounds, 11) << c.name;  // at most 5 iterations and the alternative
    double vnorm = 0.0;
    for (double v : e.v) vnorm += std::fabs(v);
    EXPECT_NEAR(vnorm, e.est, 1e-13 * exact) << c.name;
  }
  int64_t zero = 0, kase = 0, state[4] = {};
  double x = 0, est = 0, v = 0;
  int64_t isgn = 0;
  ma57EstimateNorm1(&zero, &kase, &x, &est, &v, &isgn, state, nullptr);
  EXPECT_EQ(kase, -1);
}

// Driven by MA57 solves, the estimate matches the 1-norm of the dense
// inverse.
TEST(Ma57Norm1, InverseNormFromTheFactors) {
  Context ctx;
  for (const SparseSym &a : {ldltfix::randomSymmetric(60, 3, 5, true),
                             ldltfix::randomKkt(40, 15, 6), badlyScaled(50, 7)}) {
    System s = factorised(a, a, ctx.zc, 1);
    Estimate e = estimateNorm(a.n, [&](int64_t, std::vector<double> &x) {
      ASSERT_EQ(solve(s.an, s.f, x, 1, 1, ctx.zc), 0);
    });
    const double exact = norm1(ldltfix::denseInverse(a), a.n);
    EXPECT_LE(e.est, exact * (1 + 1e-8));
    EXPECT_GE(e.est, exact / 3);
  }
}

// On well-conditioned systems refinement reaches a backward error of the
// order of the machine precision, with and without scaling.
TEST(Ma57Refine, WellConditionedSystemsReachRoundingLevel) {
  Context ctx;
  for (const SparseSym &a : {ldltfix::randomKkt(200, 80, 3),
                             ldltfix::randomSymmetric(300, 4, 4, false),
                             ldltfix::gridKkt(8, 2)}) {
    for (int64_t scaling : {0, 1}) {
      System s = factorised(a, a, ctx.zc, scaling);
      const std::vector<double> b = ldltfix::multiply(a, randomVector(a.n, 9));
      Refined r = refine(s, 0, b, ctx.zc);
      ASSERT_EQ(r.info(1), 0);
      EXPECT_LE(r.omega(), 2 * kEps) << scaling;
      EXPECT_LE(r.info(30), 2);
      EXPECT_LE(componentwiseError(a, r.x, b), 4 * kEps);
      // RESID and the norms describe the returned X.
      std::vector<double> ax = ldltfix::multiply(a, r.x);
      double rmax = 0.0, xmax = 0.0;
      for (int64_t i = 0; i < a.n; ++i) {
        EXPECT_NEAR(r.resid[i], b[i] - ax[i], 1e-14 * (1 + std::fabs(b[i])));
        rmax = std::max(rmax, std::fabs(r.resid[i]));
        xmax = std::max(xmax, std::fabs(r.x[i]));
      }
      EXPECT_EQ(r.rinfo(9), xmax);
      EXPECT_EQ(r.rinfo(10), rmax);
    }
  }
}

// With the factors of nearby values refinement converges in a few steps; a
// step limit too small for that reports -8; factors of distant values make
// the first correction worse and it is undone.
TEST(Ma57Refine, ApproximateFactorsConvergeOrAreUndone) {
  Context ctx;
  const SparseSym a = ldltfix::randomKkt(150, 60, 21);
  const std::vector<double> b = ldltfix::multiply(a, randomVector(a.n, 2));
  System close = factorised(a, perturbed(a, 1e-4, 5), ctx.zc);
  std::vector<double> plain = b;
  solve(close.an, close.f, plain, 1, 1, ctx.zc);
  const double before = componentwiseError(a, plain, b);
  EXPECT_GT(before, 1e-8);

  Refined r = refine(close, 0, b, ctx.zc);
  EXPECT_EQ(r.info(1), 0);
  EXPECT_GE(r.info(30), 2);
  EXPECT_LE(r.omega(), 2 * kEps);
  EXPECT_LE(componentwiseError(a, r.x, b), 4 * kEps);

  Refined oneStep = refine(close, 0, b, ctx.zc, 1);
  EXPECT_EQ(oneStep.info(1), -8);
  EXPECT_EQ(oneStep.info(30), 1);
  EXPECT_LT(oneStep.omega(), before);

  // Factors of 0.3 A: the plain solve is 10/3 x, the corrected one -40/9 x
  // with a larger backward error, so X stays the plain solve.
  SparseSym shrunk = a;
  for (double &v : shrunk.val) v *= 0.3;
  System far = factorised(a, shrunk, ctx.zc);
  std::vector<double> farPlain = b;
  solve(far.an, far.f, farPlain, 1, 1, ctx.zc);
  Refined undone = refine(far, 0, b, ctx.zc);
  EXPECT_EQ(undone.info(1), 0);
  EXPECT_EQ(undone.info(30), 1);
  EXPECT_EQ(undone.x, farPlain);
  EXPECT_NEAR(undone.omega(), componentwiseError(a, farPlain, b), 1e-12);
}

// Condition numbers of the two classes of equations for x, from the dense
// inverse: || |A^-1| w ||_inf / ||x||_inf with the class weights w.
std::pair<double, double> denseConditions(const SparseSym &a, const std::vector<double> &x,
                                          const std::vector<double> &b) {
  const std::vector<double> inv = ldltfix::denseInverse(a);
  EXPECT_EQ(inv.size(), static_cast<size_t>(a.n * a.n));
  if (inv.empty()) return {0.0, 0.0};
  std::vector<double> absAx(a.n, 0.0), rowMax(a.n, 0.0);
  for (int64_t k = 0; k < a.ne(); ++k) {
    int64_t i = a.irn[k] - 1, j = a.jcn[k] - 1;
    absAx[i] += std::fabs(a.val[k] * x[j]);
    rowMax[i] = std::max(rowMax[i], std::fabs(a.val[k]));
    if (i != j) {
      absAx[j] += std::fabs(a.val[k] * x[i]);
      rowMax[j] = std::max(rowMax[j], std::fabs(a.val[k]));
    }
  }
  double xnorm = 0.0;
  for (double v : x) xnorm = std::max(xnorm, std::fabs(v));
  const double level = 1000.0 * static_cast<double>(a.n) * kEps;
  std::vector<double> w1(a.n, 0.0), w2(a.n, 0.0);
  for (int64_t i = 0; i < a.n; ++i) {
    double d1 = std::fabs(b[i]) + absAx[i];
    if (d1 > level * (rowMax[i] * xnorm + std::fabs(b[i])))
      w1[i] = d1;
    else
      w2[i] = absAx[i] + rowMax[i] * xnorm;
  }
  auto cond = [&](const std::vector<double> &w) {
    double best = 0.0;
    for (int64_t i = 0; i < a.n; ++i) {
      double s = 0.0;
      for (int64_t j = 0; j < a.n; ++j) s += std::fabs(inv[i * a.n + j]) * w[j];
      best = std::max(best, s);
    }
    return best / xnorm;
  };
  return {cond(w1), cond(w2)};
}

// Refinement lowers the backward error to rounding level also on a badly
// scaled (ill-conditioned) system; the estimated error bound covers the
// actual error and the condition estimates agree with the dense inverse. In
// the second system the solution vanishes on the support of row 1, which
// puts that equation into the second class.
TEST(Ma57Refine, IllConditionedSystemAndErrorEstimates) {
  Context ctx;
  struct Case {
    const char *name;
    SparseSym a;
    bool vanishing;
  };
  for (const Case &c : {Case{"badly scaled", badlyScaled(80, 11), false},
                        Case{"second class", ldltfix::randomKkt(50, 20, 12), true}}) {
    const SparseSym &a = c.a;
    std::vector<double> x0 = randomVector(a.n, 3);
    for (int64_t k = 0; k < a.ne() && c.vanishing; ++k)
      if (a.irn[k] == 1 || a.jcn[k] == 1) x0[a.irn[k] - 1] = x0[a.jcn[k] - 1] = 0.0;
    const std::vector<double> b = ldltfix::multiply(a, x0);
    System s = factorised(a, a, ctx.zc, 0);
    std::vector<double> plain = b;
    solve(s.an, s.f, plain, 1, 1, ctx.zc);
    Refined r = refine(s, 0, b, ctx.zc, 10, 1);
    ASSERT_EQ(r.info(1), 0) << c.name;
    EXPECT_LE(r.omega(), 2 * kEps) << c.name;
    EXPECT_LE(relativeError(r.x, x0), 10 * r.rinfo(13)) << c.name;
    const auto [c1, c2] = denseConditions(a, r.x, b);
    EXPECT_LE(r.rinfo(11), c1 * (1 + 1e-6)) << c.name;
    EXPECT_GE(r.rinfo(11), c1 / 3) << c.name;
    EXPECT_LE(r.rinfo(12), c2 * (1 + 1e-6)) << c.name;
    EXPECT_GE(r.rinfo(12), c2 / 3) << c.name;
    EXPECT_DOUBLE_EQ(r.rinfo(13), r.rinfo(6) * r.rinfo(11) + r.rinfo(7) * r.rinfo(12));
    if (c.vanishing) {
      EXPECT_GT(c2, 0.0);
    } else {
      EXPECT_GT(c1, 1e8);  // ill-conditioned indeed
      EXPECT_GE(r.info(30), 1);
      EXPECT_LT(componentwiseError(a, r.x, b), componentwiseError(a, plain, b) / 100);
    }
  }
}

// The one-step jobs make the same single correction from a computed X, a
// given X, or a given X with its residual.
TEST(Ma57Refine, OneStepJobsAgree) {
  Context ctx;
  const SparseSym a = ldltfix::randomSymmetric(120, 4, 31, true);
  const std::vector<double> b = ldltfix::multiply(a, randomVector(a.n, 4));
  System s = factorised(a, perturbed(a, 1e-5, 8), ctx.zc);
  std::vector<double> x1 = b;
  solve(s.an, s.f, x1, 1, 1, ctx.zc);
  std::vector<double> r1 = b, ax = ldltfix::multiply(a, x1);
  for (int64_t i = 0; i < a.n; ++i) r1[i] -= ax[i];

  Refined fromSolve = refine(s, 1, b, ctx.zc, 1);
  Refined fromX = refine(s, 4, b, ctx.zc, 1, 0, x1);
  Refined fromResidual = refine(s, 3, b, ctx.zc, 1, 0, x1, r1);
  for (const Refined *r : {&fromSolve, &fromX, &fromResidual}) {
    EXPECT_EQ(r->info(1), 0);
    EXPECT_EQ(r->info(30), 1);
    EXPECT_LT(r->omega(), componentwiseError(a, x1, b) / 100);
    EXPECT_LE(relativeError(r->x, fromSolve.x), 1e-13);
  }
  EXPECT_EQ(fromX.x, fromSolve.x);
  // JOB 2 from the same X refines on to rounding level.
  Refined onward = refine(s, 2, b, ctx.zc, 10, 0, x1);
  EXPECT_EQ(onward.info(1), 0);
  EXPECT_LE(onward.omega(), 2 * kEps);
}

TEST(Ma57Refine, ArgumentErrorsAndTheEmptyMatrix) {
  Context ctx;
  const SparseSym a = ldltfix::randomSymmetric(10, 2, 1, true);
  System s = factorised(a, a, ctx.zc);
  const std::vector<double> b(10, 1.0);
  struct Case {
    int64_t job, n, ne, steps;
    int64_t info1, info2;
  };
  for (const Case &c : std::vector<Case>{{0, 0, 5, 10, -1, 0},
                                         {0, 10, -3, 10, -2, -3},
                                         {5, 10, 5, 10, -12, 5},
                                         {-1, 10, 5, 10, -12, -1},
                                         {1, 10, 5, 2, -12, 1},
                                         {4, 10, 5, 3, -12, 4},
                                         {2, 10, 5, 0, -13, 0}}) {
    Refined r;
    std::vector<double> x(10, 7.0), resid(10, 7.0);
    const int64_t job = c.job, n = c.n, ne = c.ne;
    std::vector<double> work(50);
    std::vector<int64_t> iwork(20);
    Ma57Controls ctl = s.an.ctl;
    ctl.icntl[8] = c.steps;
    ma57RefineSolve(&job, &n, &ne, a.val.data(), a.irn.data(), a.jcn.data(), s.f.fact.data(),
                    &s.f.lfact, s.f.ifact.data(), &s.f.lifact, b.data(), x.data(), resid.data(),
                    work.data(), iwork.data(), ctl.icntl, ctl.cntl, r.inf.info, r.inf.rinfo,
                    ctx.zc);
    EXPECT_EQ(r.info(1), c.info1) << c.job << " " << c.n << " " << c.ne << " " << c.steps;
    EXPECT_EQ(r.info(2), c.info2) << c.job;
    EXPECT_EQ(x, std::vector<double>(10, 7.0));
  }
  // No entries: X = 0 and the residual is the right-hand side, except that
  // JOB 3 keeps the residual it was given.
  System empty = s;
  empty.a.irn.clear();
  empty.a.jcn.clear();
  empty.a.val.clear();
  for (int64_t job : {0, 3}) {
    Refined r = refine(empty, job, b, ctx.zc, 1, 0, std::vector<double>(10, 7.0),
                       std::vector<double>(10, 5.0));
    EXPECT_EQ(r.info(1), 0);
    EXPECT_EQ(r.info(30), 0);
    EXPECT_EQ(r.x, std::vector<double>(10, 0.0));
    EXPECT_EQ(r.resid, job == 3 ? std::vector<double>(10, 5.0) : b);
    for (int k = 6; k <= 13; ++k) EXPECT_EQ(r.rinfo(k), 0.0);
  }
}
