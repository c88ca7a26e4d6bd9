// The cases of the Gomory derivations one by one: candidates, the rounding
// of one row, the acceptance of stored cuts, failing candidates, the cases
// that cannot run, and the mended clean-up, slack and bound-shift steps.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "context/alloc.h"
#include "cuts/gomory_cuts.h"
#include "lp/clp_handle.h"
#include "relaxation_support.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace cuttest {
namespace {

constexpr double kInf = 1e20;
const int kInt = ZVL_VARTYPE_INTEGER, kCont = ZVL_VARTYPE_CONTINUOUS;

// max x  s.t.  x - y <= 2 value - 10,  x + y <= 10,  x integer in [lo, 10],
// y in [0, 10]: x is basic at value, and no row alone bounds it below 5.
MipModel basicAt(double value, double lo = 0.0) {
  return MipModel{{lo, 0}, {10, 10}, {kInt, kCont}, {1, 0}, {}, 1,
                  {{{0, 1}, {1, -1}, -kInf, 2 * value - 10}, {{0, 1}, {1, 1}, -kInf, 10}}};
}

TEST(GomoryCases, CandidatesLieMoreThanAHundredthFromAnInteger) {
  struct Case {
    double value;
    int done, cuts;
  };
  for (const Case &t : {Case{2.995, -1, 0}, Case{3.005, -1, 0}, Case{2.98, 0, 1}, Case{2.5, 0, 1}}) {
    SCOPED_TRACE(t.value);
    Relaxation r([&](ZV_context *zc) { buildMipModel(zc, basicAt(t.value)); }, Solver::DualSimplex);
    r.clone()->gomoryRequest = 1;
    ASSERT_EQ(r.solve(), 0);
    EXPECT_NEAR(r.x()[0], t.value, 1e-9);
    EXPECT_EQ(r.clone()->gomoryDone, t.done);
    EXPECT_EQ(r.clone()->numGomoryCuts, t.cuts);
  }
}

// beta 3.4 with the basic variable, an integer column 0.7 and a continuous
// one -2, all from 0: f0 0.4, g = (-0.4, -0.4, 0), r = -1.6.
TEST(GomoryCases, RoundingOfOneRow) {
  const std::vector<double> abar{1.0, 0.7, -2.0}, lo{0, 0, 0}, up{10, 10, 10};
  const std::vector<int32_t> isInt{1, 1, 0};
  std::vector<double> g(3);
  double r = 0.0;
  ASSERT_EQ(CUTSgomoryRound(3, abar.data(), lo.data(), up.data(), isInt.data(), 3.4, kInf, g.data(), &r), 0);
  EXPECT_NEAR(g[0], -0.4, 1e-15);
  EXPECT_NEAR(g[1], -0.4, 1e-15);
  EXPECT_EQ(g[2], 0.0);
  EXPECT_NEAR(r, -1.6, 1e-15);
  // No integer column, or a free column in the row: no cut.
  const std::vector<int32_t> none{0, 0, 0};
  EXPECT_EQ(CUTSgomoryRound(3, abar.data(), lo.data(), up.data(), none.data(), 3.4, kInf, g.data(), &r), 1);
  const std::vector<double> freeLo{0, -kInf, 0}, freeUp{10, kInf, 10};
  EXPECT_EQ(CUTSgomoryRound(3, abar.data(), freeLo.data(), freeUp.data(), isInt.data(), 3.4, kInf, g.data(), &r), 1);
}

TEST(GomoryCases, AcceptanceOfStoredCuts) {
  struct Case {
    const char *name;
    int n, nonzeros;
    double small, large, activity, rhs;
    int level, kept;
  };
  const Case cases[] = {
      {"12 of 30 coefficients", 30, 12, 1.0, 1.0, 2.0, 1.0, 3, 0},
      {"the same at level 2", 30, 12, 1.0, 1.0, 2.0, 1.0, 2, 1},
      {"4 of 9 coefficients", 9, 4, 1.0, 1.0, 2.0, 1.0, 3, 1},
      {"10 of 30 coefficients", 30, 10, 1.0, 1.0, 2.0, 1.0, 3, 1},
      {"ratio 2e6", 9, 2, 1e-3, 2e3, 5.0, 1.0, 3, 0},
      {"ratio below 1e6", 9, 2, 1e-3, 9e2, 5.0, 1.0, 3, 1},
      {"not violated", 9, 2, 1.0, 1.0, 1.0 + 5e-7, 1.0, 1, 0},
      {"violated by more than tol", 9, 2, 1.0, 1.0, 1.0 + 2e-6, 1.0, 1, 1},
      {"tolerance relative to rhs", 9, 2, 1.0, 1.0, 100.0 + 5e-5, 100.0, 1, 0},
  };
  for (const Case &t : cases) {
    SCOPED_TRACE(t.name);
    std::vector<double> row(t.n, 0.0), x(t.n, 0.0);
    for (int k = 0; k < t.nonzeros; ++k) row[k] = k == 0 ? t.small : t.large;
    x[0] = t.activity / t.small;  // only the first coefficient meets a nonzero value
    int32_t nz = -1;
    EXPECT_EQ(CUTSacceptStoredCut(t.n, row.data(), x.data(), &nz, t.level, t.rhs, 1e-6), t.kept);
    EXPECT_EQ(nz, t.nonzeros);
  }
}

// Three blocks as basicAt with x_k at 1.5, 2.5, 3.5; the second x and y
// free, so no bound of x_1 follows from a row: its candidate fails, the
// cuts of the first and third are rows 0 and 1.
TEST(GomoryCases, AFailingCandidateLeavesTheOthersInOrder) {
  MipModel model{{0, -kInf, 0, 0, -kInf, 0}, {10, kInf, 10, 10, kInf, 10},
                 {kInt, kInt, kInt, kCont, kCont, kCont}, {1, 1, 1, 0, 0, 0}, {}, 1, {}};
  const double values[] = {1.5, 2.5, 3.5};
  for (int k = 0; k < 3; ++k) {
    model.rows.push_back({{k, 3 + k}, {1, -1}, -kInf, 2 * values[k] - 10});
    model.rows.push_back({{k, 3 + k}, {1, 1}, -kInf, 10});
  }
  Relaxation r([&](ZV_context *zc) { buildMipModel(zc, model); }, Solver::DualSimplex);
  ZV_context *c = r.clone();
  c->gomoryRequest = 1;
  ASSERT_EQ(r.solve(), 0);
  for (int k = 0; k < 3; ++k) ASSERT_NEAR(r.x()[k], values[k], 1e-9);
  ASSERT_EQ(c->gomoryDone, 0);
  ASSERT_EQ(c->numGomoryCuts, 2);
  const std::vector<DenseCut> cuts = storedCuts(c->gomoryRows, c->gomoryRhs, 2, c->app_n);
  EXPECT_NE(cuts[0].coefs[0], 0.0);
  EXPECT_EQ(cuts[0].coefs[2], 0.0);
  EXPECT_EQ(cuts[1].coefs[0], 0.0);
  EXPECT_NE(cuts[1].coefs[2], 0.0);
  for (const DenseCut &cut : cuts) EXPECT_EQ(cut.coefs[1], 0.0);
}

// The derivation needs the internal engine, an optimal LP and the presolved
// problem an LP (2), and unscaled rows (-1).
TEST(GomoryCases, CasesThatCannotRun) {
  {
    SCOPED_TRACE("outside LP engine");
    Relaxation r([&](ZV_context *zc) { buildMipModel(zc, basicAt(2.5)); }, Solver::DualSimplex);
    r.clone()->gomoryRequest = 1;
    ASSERT_EQ(r.solve(), 0);
    r.clone()->options.act_lpsolver = ZV_ACT_LPSOLVER_CPLEX;
    EXPECT_EQ(CUTSaddGomory(r.clone()), 2);
  }
  {
    SCOPED_TRACE("scaled rows");
    MipModel model = basicAt(2.5);
    model.rows[1].coefs = {1000, 1000};
    model.rows[1].up = 10000;
    Relaxation r([&](ZV_context *zc) { buildMipModel(zc, model); }, Solver::DualSimplex);
    r.clone()->gomoryRequest = 1;
    ASSERT_EQ(r.solve(), 0);
    EXPECT_EQ(r.clone()->gomoryDone, -1);
    EXPECT_EQ(r.clone()->numGomoryCuts, 0);
  }
  {
    SCOPED_TRACE("not an LP");
    Relaxation r([&](ZV_context *zc) { zvtest::buildMiqp052(zc); }, Solver::DirectInterior);
    ASSERT_EQ(r.solve(), 0);
    EXPECT_EQ(CUTSaddGomory(r.clone()), 2);
  }
}

// An LP stopped by its iteration limit derives nothing and keeps the
// start/finish options set.
TEST(GomoryCases, ANonOptimalLpLeavesTheStartFinishOptionsSet) {
  const MiplibFile p0033("p0033");
  Relaxation r([&](ZV_context *zc) { p0033.load(zc); }, Solver::DualSimplex);
  ZV_context *c = r.clone();
  ASSERT_EQ(ZV_set_int_param_by_name(c, "simplex_maxit", 1), 0);
  c->gomoryRequest = 1;
  c->gomoryDone = 7;
  r.solve();
  ASSERT_NE(c->lpClpHandle, nullptr);
  EXPECT_EQ(c->lpClpHandle->startFinishOptions, 1);
  EXPECT_EQ(c->gomoryDone, 7);
  EXPECT_EQ(c->numGomoryCuts, 0);
}

// Mended: a cleared tiny coefficient moves c times its bound into the
// right-hand side, so 5e-9 on a column in [-1e9, 0] raises it by 5.
TEST(GomoryCases, TinyCoefficientsMoveTheirBoundIntoTheRightHandSide) {
  struct Case {
    const char *name;
    double c, lo, up;
    int result;
    double rhs, coef;
  };
  const Case cases[] = {
      {"positive on its lower bound", 5e-9, -1e9, 0, 0, 6.0, 0.0},
      {"negative on its upper bound", -5e-9, 0, 1e9, 0, 6.0, 0.0},
      {"positive without a lower bound", 5e-9, -kInf, 0, 1, 1.0, 5e-9},
      {"at most 2^-52 stays", 1e-17, -1e9, 0, 0, 1.0, 1e-17},
      {"1e-8 and above stays", 2e-8, -1e9, 0, 0, 1.0, 2e-8},
  };
  for (const Case &t : cases) {
    SCOPED_TRACE(t.name);
    PresolvedBounds box({t.lo}, {t.up});
    double cut[1] = {t.c}, rhs = 1.0;
    EXPECT_EQ(CUTSclearTinyCoefficients(box.get(), cut, &rhs), t.result);
    EXPECT_NEAR(rhs, t.rhs, 1e-12);
    EXPECT_EQ(cut[0], t.coef);
  }
}

// Mended: a slack of a row with only an upper bound has no bound to measure
// it from; a row that holds it gives no cut instead of one without the
// row's constant.
TEST(GomoryCases, ASlackOfAnUpperOnlyRowFailsItsCandidate) {
  zvtest::ContextFixture fixture;
  const int starts[] = {0, 1, 2}, lengths[] = {1, 1}, rows[] = {0, 0};
  const double values[] = {1.0, 2.0}, colLo[] = {0, 0}, colUp[] = {5, 5};
  const double rowLo[] = {-DBL_MAX}, rowUp[] = {4.5}, primal[] = {0, 0};
  CUTSgomoryLp lp;
  lp.ncols = 2;
  lp.nrows = 1;
  lp.starts = starts;
  lp.lengths = lengths;
  lp.rowIndex = rows;
  lp.values = values;
  lp.colLower = colLo;
  lp.colUpper = colUp;
  lp.rowLower = rowLo;
  lp.rowUpper = rowUp;
  lp.primal = primal;
  const int32_t types[] = {1, 1};
  double cut[2], rhs = 0.0;
  const double withSlack[] = {1.0, 0.5, 0.5}, withoutSlack[] = {1.0, 0.5, 0.0};
  EXPECT_EQ(CUTSgomoryFromRow(fixture.get(), lp, withSlack, types, 2.25, cut, &rhs), 1);
  EXPECT_EQ(CUTSgomoryFromRow(fixture.get(), lp, withoutSlack, types, 2.25, cut, &rhs), 0);
}

// Mended: an integer variable with a fractional lower bound is measured from
// the integer above it. x_B + 0.5 x - 0.25 y = 2.4 with x_B in [0, 10] and
// x in [0.5, 5] integer, y >= 0: the point (2, 1, 0.4) solves it; measured
// from 0.5 the cut x_B + x >= 3.5 would exclude it.
TEST(GomoryCases, AFractionalBoundOfAnIntegerMovesToTheIntegerBeyondIt) {
  const std::vector<double> abar{1.0, 0.5, -0.25}, lo{0, 0.5, 0}, up{10, 5, kInf};
  const std::vector<int32_t> isInt{1, 1, 0};
  std::vector<double> g(3);
  double r = 0.0;
  ASSERT_EQ(CUTSgomoryRound(3, abar.data(), lo.data(), up.data(), isInt.data(), 2.4, kInf, g.data(), &r), 0);
  EXPECT_NE(g[0], 0.0);
  int points = 0;
  for (int xb = 0; xb <= 10; ++xb) {
    for (int x = 1; x <= 5; ++x) {
      const double y = (xb + 0.5 * x - 2.4) / 0.25;
      if (y < 0.0) continue;
      ++points;
      EXPECT_LE(g[0] * xb + g[1] * x + g[2] * y, r + 1e-12) << xb << " " << x;
    }
  }
  EXPECT_GT(points, 10);
  EXPECT_LE(g[0] * 2 + g[1] * 1 + g[2] * 0.4, r + 1e-12);
}

}  // namespace
}  // namespace cuttest
