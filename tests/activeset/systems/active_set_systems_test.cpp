// The active-set method's augmented and KKT systems on seeded working sets,
// checked against dense answers on every back end: least-squares
// multipliers, inertia, the regularised rebuild of a singular matrix and the
// sign rule of the multipliers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "activeset/systems/active_set_systems.h"
#include "context/alloc.h"
#include "output/active_set_debug_files.h"
#include "support/scratch_dir.h"
#include "support/ldlt_harness.h"
#include "support/test_support.h"
#include "zorvan_params.h"

namespace {

using V = std::vector<double>;

// A working set of k rows over n variables: row r has entries in columns r,
// (r + 1) % n and (3r + 2) % n (a strong first entry keeps full row rank).
struct WorkingSet {
  int32_t n = 0, k = 0;
  V values;
  std::vector<int32_t> row, col;  // 1-based
  void add(int32_t r, int32_t c, double v) {
    row.push_back(r + 1);
    col.push_back(c + 1);
    values.push_back(v);
  }
};

WorkingSet randomWorkingSet(int32_t n, int32_t k, uint64_t seed) {
  WorkingSet w;
  w.n = n;
  w.k = k;
  const V r = ldlt_test::randomVector(3 * k, seed);
  for (int32_t i = 0; i < k; ++i) {
    w.add(i, i, 3.0 + std::fabs(r[3 * i]));
    w.add(i, (i + 1) % n, r[3 * i + 1]);
    if ((3 * i + 2) % n != i && (3 * i + 2) % n != (i + 1) % n) w.add(i, (3 * i + 2) % n, r[3 * i + 2]);
  }
  return w;
}

// Dense k x n matrix of the working set (duplicates summed).
V denseRows(const WorkingSet &w) {
  V a(static_cast<size_t>(w.k) * w.n, 0.0);
  for (size_t e = 0; e < w.values.size(); ++e) a[(w.row[e] - 1) * w.n + w.col[e] - 1] += w.values[e];
  return a;
}

// z minimising ||A^T z - g||: the normal equations A A^T z = A g.
V denseLeastSquares(const WorkingSet &w, const V &g) {
  const V a = denseRows(w);
  const int k = w.k, n = w.n;
  V m(static_cast<size_t>(k) * (k + 1), 0.0);
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      for (int c = 0; c < n; ++c) m[i * (k + 1) + j] += a[i * n + c] * a[j * n + c];
    }
    for (int c = 0; c < n; ++c) m[i * (k + 1) + k] += a[i * n + c] * g[c];
  }
  for (int p = 0; p < k; ++p) {
    for (int i = p + 1; i < k; ++i) {
      const double f = m[i * (k + 1) + p] / m[p * (k + 1) + p];
      for (int j = p; j <= k; ++j) m[i * (k + 1) + j] -= f * m[p * (k + 1) + j];
    }
  }
  V z(k);
  for (int i = k - 1; i >= 0; --i) {
    double s = m[i * (k + 1) + k];
    for (int j = i + 1; j < k; ++j) s -= m[i * (k + 1) + j] * z[j];
    z[i] = s / m[i * (k + 1) + i];
  }
  return z;
}

struct Backend {
  const char *name;
  int32_t linsolver;
};
const Backend kSparse[] = {{"MA27", ZV_LINSOLVER_MA27}, {"MA57", ZV_LINSOLVER_MA57}, {"PARDISO", ZV_LINSOLVER_MKLPARDISO}};
const Backend kAll[] = {{"MA27", ZV_LINSOLVER_MA27},
                        {"MA57", ZV_LINSOLVER_MA57},
                        {"PARDISO", ZV_LINSOLVER_MKLPARDISO},
                        {"dense QR", ZV_LINSOLVER_DENSEQR}};

// A context set up as the active-set method leaves it for its systems, with
// a presolved Hessian lent from the test.
class Bench {
 public:
  Bench(int32_t n, int32_t linsolver) {
    ZV_context *c = zc.get();
    c->pre_n = n;
    c->resolvedLinsolver = linsolver;
    c->resolvedHessopt = ZV_HESSOPT_BFGS;
    as = ensureActiveSetState(c);
    as->asBackEnd = linsolver == ZV_LINSOLVER_DENSEQR ? ZV_LINSOLVER_MA27 : linsolver;
    as->feasError = as->optError = 1e-20;  // the first iteration of a tiny error level
    allocInts(c, &as->asMissingDiag, n);
    allocDoubles(c, &as->multiplierWork, 4 * static_cast<uint64_t>(n) + 4);
    setActiveSetSystemControls(c, as);
  }
  ~Bench() {
    ZV_context *c = zc.get();
    c->pre_nnzH = 0;
    c->pre_hess = nullptr;
    c->pre_hessIndexVars1 = c->pre_hessIndexVars2 = nullptr;
  }
  void lendHessian(const ldlt_test::CooMatrix &h) {
    hv = h.val;
    hi.clear();
    hj.clear();
    for (size_t e = 0; e < h.irn.size(); ++e) {
      hi.push_back(h.irn[e] - 1);
      hj.push_back(h.jcn[e] - 1);
    }
    // Variables without a diagonal entry get the shift through their marks.
    zc->resolvedHessopt = ZV_HESSOPT_EXACT;
    std::fill(as->asMissingDiag, as->asMissingDiag + zc->pre_n, 1);
    for (size_t e = 0; e < hi.size(); ++e) {
      if (hi[e] == hj[e]) as->asMissingDiag[hi[e]] = 0;
    }
    zc->pre_nnzH = static_cast<int64_t>(hv.size());
    zc->pre_hess = hv.data();
    zc->pre_hessIndexVars1 = hi.data();
    zc->pre_hessIndexVars2 = hj.data();
  }
  void augment(WorkingSet &w) {
    buildAugSystem(zc.get(), 0, w.n, w.k, static_cast<int64_t>(w.values.size()), w.values.data(), w.row.data(),
                   w.col.data());
    factorAugSystem(zc.get(), 0);
  }
  zvtest::ContextFixture zc;
  ActiveSetState *as = nullptr;
  V hv;
  std::vector<int32_t> hi, hj;
};

// The dense KKT matrix [[H + shift I, A^T], [A, -delta I]] (1-based).
ldlt_test::CooMatrix denseKkt(const ldlt_test::CooMatrix &h, const WorkingSet &w, double shift, double delta) {
  ldlt_test::CooMatrix k = h;
  k.n = w.n + w.k;
  for (int32_t j = 1; j <= w.n; ++j) k.add(j, j, shift);
  for (size_t e = 0; e < w.values.size(); ++e) k.add(w.n + w.row[e], w.col[e], w.values[e]);
  for (int32_t r = 1; r <= w.k; ++r) k.add(w.n + r, w.n + r, -delta);
  return k;
}

TEST(ActiveSetSystems, LeastSquaresMultipliersMatchDenseSolution) {
  const int32_t n = 12, k = 5, m = 7;
  for (const Backend &b : kAll) {
    SCOPED_TRACE(b.name);
    Bench bench(n, b.linsolver);
    WorkingSet w = randomWorkingSet(n, k, 11);
    bench.augment(w);
    const V g = ldlt_test::randomVector(n, 5);
    // Constraints 1, 2, 4, 5 and 6 are the working rows, in that order.
    const std::vector<int32_t> conMarks{0, 1, 1, 0, 1, 1, 1}, varMarks(n, 0);
    V work(n + k), lambda(m + n);
    double maxAbs = -1.0;
    const int32_t at = computeLsMultipliers(bench.zc.get(), n, m, 0, 1e-6, 0, work.data(), lambda.data(), g.data(),
                                            conMarks.data(), varMarks.data(), &maxAbs);
    const V z = denseLeastSquares(w, g);
    const int32_t rows[] = {1, 2, 4, 5, 6};
    for (int i = 0; i < k; ++i) EXPECT_NEAR(lambda[rows[i]], z[i], 1e-9) << i;
    EXPECT_EQ(lambda[0], 0.0);
    EXPECT_EQ(lambda[3], 0.0);
    EXPECT_DOUBLE_EQ(maxAbs, std::fabs(lambda[at]));
    for (double l : lambda) EXPECT_LE(std::fabs(l), maxAbs);
  }
}

TEST(ActiveSetSystems, NegativeEigenvaluesMatchDenseCount) {
  const int32_t n = 15, k = 6;
  for (const Backend &b : kSparse) {
    for (uint64_t seed : {3u, 8u}) {
      SCOPED_TRACE(testing::Message() << b.name << " seed " << seed);
      Bench bench(n, b.linsolver);
      const ldlt_test::CooMatrix h = ldlt_test::randomSparseMatrix(n, 2, seed);
      bench.lendHessian(h);
      WorkingSet w = randomWorkingSet(n, k, seed + 1);
      buildAugSystem(bench.zc.get(), 0, n, k, static_cast<int64_t>(w.values.size()), w.values.data(), w.row.data(),
                     w.col.data());
      const double shift = 0.25;
      buildKktSystem(bench.zc.get(), 0, 0, shift);
      bench.zc->negPivotLimit = 0;  // as an inertia test of another caller leaves it
      factorKktSystem(bench.zc.get());
      EXPECT_EQ(bench.as->asNegEig, ldlt_test::denseInertia(denseKkt(h, w, shift, 0.0)).negative);
      EXPECT_EQ(bench.as->regularizeKkt, 0);
      // The factors solve the system.
      V v = ldlt_test::randomVector(n + k, seed + 2), rhs = v;
      solveKktSystem(bench.zc.get(), v.data(), 0);
      const V back = ldlt_test::multiply(denseKkt(h, w, shift, 0.0), v);
      for (int i = 0; i < n + k; ++i) EXPECT_NEAR(back[i], rhs[i], 1e-8) << i;
    }
  }
}

TEST(ActiveSetSystems, NoWorkingRowsGiveTheIdentity) {
  const int32_t n = 6;
  for (const Backend &b : kAll) {
    SCOPED_TRACE(b.name);
    Bench bench(n, b.linsolver);
    WorkingSet w;
    w.n = n;
    bench.augment(w);
    const V g = ldlt_test::randomVector(n, 2);
    if (b.linsolver != ZV_LINSOLVER_DENSEQR) {
      V v = g;
      solveAugSystem(bench.zc.get(), v.data(), 0);
      for (int i = 0; i < n; ++i) EXPECT_NEAR(v[i], g[i], 1e-14);
    } else {
      EXPECT_EQ(bench.as->qrRank, 0);
    }
    V work(n), lambda(n + 2, 9.0);
    double maxAbs = -1.0;
    const std::vector<int32_t> none(n, 0);
    computeLsMultipliers(bench.zc.get(), n, 2, 0, 1e-6, 2, work.data(), lambda.data(), g.data(), none.data(),
                         none.data(), &maxAbs);
    EXPECT_EQ(lambda, V(n + 2, 0.0));
    EXPECT_EQ(maxAbs, 0.0);
  }
}

// The projection solve the projected CG takes: s + A^T y = e, A s = f.
TEST(ActiveSetSystems, ProjectionSolveOfTheConjugateGradient) {
  const int32_t n = 9, k = 4;
  for (const Backend &b : kSparse) {
    SCOPED_TRACE(b.name);
    Bench bench(n, b.linsolver);
    WorkingSet w = randomWorkingSet(n, k, 31);
    bench.augment(w);
    const CgAugSolve solve = activeSetCgAugSolve(bench.zc.get());
    const V e = ldlt_test::randomVector(n, 6), f = ldlt_test::randomVector(k, 7);
    V s(n), y(k);
    solve.solve(solve.user, e.data(), f.data(), s.data(), y.data());
    const V a = denseRows(w);
    for (int32_t j = 0; j < n; ++j) {
      double r = s[j];
      for (int32_t i = 0; i < k; ++i) r += a[i * n + j] * y[i];
      EXPECT_NEAR(r, e[j], 1e-10) << j;
    }
    for (int32_t i = 0; i < k; ++i) {
      double r = 0.0;
      for (int32_t j = 0; j < n; ++j) r += a[i * n + j] * s[j];
      EXPECT_NEAR(r, f[i], 1e-10) << i;
    }
  }
}

// A duplicated working row makes both systems singular: one regularised
// rebuild with d = 1e-8 (first iteration, tiny errors), and the KKT inertia
// of the second factorisation.
// H = 2 I and three working rows of which rows 0 and 2 are equal, built
// and factored into the augmented system.
void augmentWithDuplicatedRow(Bench &bench, int32_t n) {
  ldlt_test::CooMatrix h;
  h.n = n;
  for (int32_t j = 1; j <= n; ++j) h.add(j, j, 2.0);
  bench.lendHessian(h);
  WorkingSet w;
  w.n = n;
  w.k = 3;
  for (int r : {0, 2}) {
    w.add(r, 0, 1.0);
    w.add(r, 1, 2.0);
  }
  w.add(1, 3, 1.0);
  bench.augment(w);
}

TEST(ActiveSetSystems, DuplicatedRowGivesOneRegularisedRebuild) {
  const int32_t n = 6;
  for (const Backend &b : kSparse) {
    SCOPED_TRACE(b.name);
    Bench bench(n, b.linsolver);
    augmentWithDuplicatedRow(bench, n);
    EXPECT_EQ(bench.as->regularizeAug, 1);
    EXPECT_EQ(bench.as->regDelta, 1e-8);
    EXPECT_EQ(bench.as->augSingular, 0);
    buildKktSystem(bench.zc.get(), 0, 0, 0.0);
    EXPECT_EQ(bench.as->regDelta, 0.0);
    factorKktSystem(bench.zc.get());
    EXPECT_EQ(bench.as->regularizeKkt, 1);
    EXPECT_EQ(bench.as->regDelta, 1e-8);
    EXPECT_EQ(bench.as->asNegEig, 3);  // all three rows negative once regularised
  }
}

// With debug 1 the repairs of both systems are reported in the summary debug
// file, one line each, and the log does not carry them.
TEST(ActiveSetSystems, SingularRebuildIsReportedInTheSummaryDebugFile) {
  const int32_t n = 6;
  zvtest::ScratchDir dir;
  Bench bench(n, ZV_LINSOLVER_MA57);
  ZV_context *zc = bench.zc.get();
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 1), 0);
  ASSERT_EQ(ZV_set_char_param(zc, ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(openActiveSetDebugFiles(zc), 1);
  augmentWithDuplicatedRow(bench, n);
  buildKktSystem(zc, 0, 0, 0.0);
  factorKktSystem(zc);
  ASSERT_EQ(bench.as->regularizeAug, 1);
  ASSERT_EQ(bench.as->regularizeKkt, 1);
  finishActiveSetDebugFiles(zc);
  const std::string text = zvtest::readAll(dir.path("zdbg_summAS.log"));
  for (const char *line : {"*** Singular AUG matrix: pivot = ", "*** AUG regvalue = 1.000000e-08\n",
                           "*** Singular KKT matrix: pivot = ", "*** KKT regvalue = 1.000000e-08\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
  EXPECT_NE(text.find("regularize_aug = 1\n"), std::string::npos) << text;
  EXPECT_EQ(out.text().find("Singular"), std::string::npos) << out.text();
  EXPECT_EQ(out.text().find("regvalue"), std::string::npos) << out.text();
}

// Refinement keeps the best accumulated solution: its residual is never
// worse than that of the plain solve.
TEST(ActiveSetSystems, RefinementReturnsItsBestSolution) {
  const int32_t n = 10, k = 4;
  for (const Backend &b : kSparse) {
    SCOPED_TRACE(b.name);
    Bench bench(n, b.linsolver);
    WorkingSet w = randomWorkingSet(n, k, 21);
    bench.augment(w);
    ldlt_test::CooMatrix id;
    id.n = n;
    const ldlt_test::CooMatrix kMat = denseKkt(id, w, 1.0, bench.as->regDelta);
    const V rhs = ldlt_test::randomVector(n + k, 4);
    const auto residual = [&](const V &x) {
      const V kx = ldlt_test::multiply(kMat, x);
      double s = 0.0;
      for (int i = 0; i < n + k; ++i) s += (kx[i] - rhs[i]) * (kx[i] - rhs[i]);
      return std::sqrt(s);
    };
    V plain = rhs, refined = rhs;
    solveAugSystem(bench.zc.get(), plain.data(), 0);
    solveAugSystem(bench.zc.get(), refined.data(), 5);
    EXPECT_LE(residual(refined), residual(plain) + 1e-15);
    EXPECT_LE(residual(refined), 1e-10);
  }
}

// The sign rule with z read straight from the gradient: constraint 0 and the
// bound of variable 1 are the working set (unit rows).
TEST(ActiveSetSystems, SignRuleOfInequalityAndBoundMultipliers) {
  const double tol = 1e-6;
  struct Case {
    double g0, g1;
    int32_t mark;
    double lambda0, bound;
  } cases[] = {{-tol, -5.0, 2, -tol, -5.0},
               {-tol * (1 + 1e-9), -5.0, -2, 0.0, -5.0},
               {-tol * (1 + 1e-9), -5.0, 1, 0.0, 0.0},
               {0.5, 3.0, -1, 0.5, 3.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.g0 << " mark " << c.mark);
    Bench bench(2, ZV_LINSOLVER_MA27);
    WorkingSet w;
    w.n = 2;
    w.k = 2;
    w.add(0, 0, 1.0);
    w.add(1, 1, 1.0);
    bench.augment(w);
    const V g{c.g0, c.g1};
    const std::vector<int32_t> conMarks{1}, varMarks{0, c.mark};
    V work(4), lambda(3);
    double maxAbs = 0.0;
    computeLsMultipliers(bench.zc.get(), 2, 1, 0, tol, 1, work.data(), lambda.data(), g.data(), conMarks.data(),
                         varMarks.data(), &maxAbs);
    EXPECT_NEAR(lambda[0], c.lambda0, 1e-15);
    EXPECT_EQ(lambda[1], 0.0);
    EXPECT_NEAR(lambda[2], c.bound, 1e-12);
  }
}

}  // namespace
