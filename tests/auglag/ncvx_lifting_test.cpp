// The lifted products of the non-convex start-point model: envelope rows in
// their bound-pair order, bounds of lifted squares, penalty pairs, and the
// numbering and counts of the new variables and rows.
#include <cmath>
#include <vector>

#include "auglag/ncvx_terms.h"
#include "linalg/random.h"
#include "ncvx_fixture.h"
#include "zorvan.h"

namespace altest {
namespace {

constexpr double kTol = 1e-12;

// An infinite expected bound is matched by any bound beyond the default range.
void expectBound(double actual, double expected) {
  if (expected >= kNcvxInf) {
    EXPECT_GE(actual, 1e20);
  } else if (expected <= -kNcvxInf) {
    EXPECT_LE(actual, -1e20);
  } else {
    EXPECT_DOUBLE_EQ(actual, expected);
  }
}

struct Row {
  double x0, x1, w;  // coefficients
  double lo, up;
};

struct EnvelopeCase {
  const char *what;
  std::vector<double> lo, up;
  std::vector<Row> rows;
  double wLo, wUp;
};

// min x0 x1 in mode 1: w (variable 2) replaces the product.
TEST(NcvxLifting, EnvelopeRowsFollowTheBoundPairs) {
  const double inf = kNcvxInf;
  const EnvelopeCase cases[] = {
      {"four finite non-zero bounds", {1, 3}, {2, 5},
       {{-3, -1, 1, -3, inf}, {-5, -2, 1, -10, inf}, {-5, -1, 1, -inf, -5}, {-3, -2, 1, -inf, -6}}, -inf, inf},
      {"zero lower bounds, no upper ones", {0, 0}, {inf, inf}, {}, 0.0, inf},
      {"one zero bound of a pair", {0, 2}, {inf, inf}, {{-2, 0, 1, 0, inf}}, -inf, inf},
      {"zero upper bounds", {-1, -1}, {0, 0}, {{1, 1, 1, -1, inf}, {0, 1, 1, -inf, 0}, {1, 0, 1, -inf, 0}}, 0.0, inf},
  };
  for (const EnvelopeCase &c : cases) {
    SCOPED_TRACE(c.what);
    NcvxParent parent(c.lo, c.up);
    ASSERT_EQ(ZV_add_obj_quadratic_term(parent.get(), 0, 1, 1.0), 0);
    parent.prepare(NCVX_LINEAR, 1);
    NcvxClone clone(parent.get());
    ASSERT_EQ(clone.n(), 3);
    ASSERT_EQ(clone.m(), static_cast<int>(c.rows.size()));
    EXPECT_EQ(clone.counts().envelopeRows, static_cast<int64_t>(c.rows.size()));
    EXPECT_NEAR(clone.objCoef(2), 1.0, kTol);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      const Row &r = c.rows[i];
      const int row = static_cast<int>(i);
      EXPECT_NEAR(clone.rowCoef(row, 0), r.x0, kTol) << i;
      EXPECT_NEAR(clone.rowCoef(row, 1), r.x1, kTol) << i;
      EXPECT_NEAR(clone.rowCoef(row, 2), r.w, kTol) << i;
      expectBound(clone.conLo(row), r.lo);
      expectBound(clone.conUp(row), r.up);
    }
    expectBound(clone.lo(2), c.wLo);
    expectBound(clone.up(2), c.wUp);
  }
}

// min x0^2 in mode 1: w is the only tie.
TEST(NcvxLifting, SquaresAreBoundedByTheirSquaredBounds) {
  const double inf = kNcvxInf;
  struct Case {
    double lo, up, wLo, wUp;
  };
  const Case cases[] = {{-3, 2, 0, 9}, {2, 5, 4, 25}, {-5, -2, 0, 25}, {-inf, 2, 0, inf}, {3, inf, 9, inf}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lo);
    NcvxParent parent({c.lo}, {c.up});
    ASSERT_EQ(ZV_add_obj_quadratic_term(parent.get(), 0, 0, 1.0), 0);
    parent.prepare(NCVX_LINEAR, 1);
    NcvxClone clone(parent.get());
    ASSERT_EQ(clone.n(), 2);
    EXPECT_EQ(clone.m(), 0);
    EXPECT_NEAR(clone.objCoef(1), 1.0, kTol);
    expectBound(clone.lo(1), c.wLo);
    expectBound(clone.up(1), c.wUp);
  }
}

// A lifted objective term 3 x0 x1 (objScale 3) in penalty and hybrid mode:
// the clone's objective and row as functions of (x0, x1, w).
TEST(NcvxLifting, PenaltyPairsTieTheProduct) {
  const double inf = kNcvxInf;
  struct Case {
    const char *what;
    int mode;
    double up1;
    double (*objective)(double x0, double x1, double w);
    double (*row)(double x0, double x1, double w);
    bool upperRow;  // row <= 0, else row >= 0
  };
  const Case cases[] = {
      {"penalty: c w + W (w - x0 x1), x0 x1 - w <= 0", NCVX_PENALTY, 2.0,
       [](double x0, double x1, double w) { return 3 * w + 3 * (w - x0 * x1); },
       [](double x0, double x1, double w) { return x0 * x1 - w; }, true},
      {"hybrid, an infinite bound: c w + W (x0 x1 - w), x0 x1 - w >= 0", NCVX_HYBRID, inf,
       [](double x0, double x1, double w) { return 3 * w + 3 * (x0 * x1 - w); },
       [](double x0, double x1, double w) { return x0 * x1 - w; }, false},
  };
  int32_t seed = 7;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    NcvxParent parent({1, 1}, {2, c.up1});
    ASSERT_EQ(ZV_add_obj_quadratic_term(parent.get(), 0, 1, 3.0), 0);
    parent.prepare(c.mode, 1);
    NcvxClone clone(parent.get());
    ASSERT_EQ(clone.n(), 3);
    ASSERT_EQ(clone.m(), 1);
    EXPECT_EQ(clone.counts().penaltyPairs, 1);
    EXPECT_EQ(clone.counts().envelopeRows, 0);
    for (int trial = 0; trial < 5; ++trial) {
      const std::vector<double> z = ncvxRandomPoint(&seed, 3);
      EXPECT_NEAR(clone.f(z), c.objective(z[0], z[1], z[2]), 1e-12);
      EXPECT_NEAR(clone.c(z)[0], c.row(z[0], z[1], z[2]), 1e-12);
    }
    expectBound(clone.conLo(0), c.upperRow ? -inf : 0.0);
    expectBound(clone.conUp(0), c.upperRow ? 0.0 : inf);
  }
}

// Objective terms x0 x1 and 2 x1 x2, the term 3 x0 x2 of row 0 and 4 x0^2 of
// row 1, all variables in [1, 2], mode 1: the w follow term order, objective
// first, and the products' rows follow them four by four.
TEST(NcvxLifting, NewVariablesAndRowsFollowTermOrder) {
  NcvxParent parent({1, 1, 1}, {2, 2, 2});
  ZV_context *zc = parent.get();
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 10.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 5.0), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 1, 2, 2.0), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 0, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 1, 0, 0, 4.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 0, 2, 3.0), 0);
  parent.prepare(NCVX_LINEAR, 1);
  NcvxClone clone(parent.get());
  const NcvxBuildCounts &k = clone.counts();
  EXPECT_EQ(k.kObj, 2);
  EXPECT_EQ(k.kCon, 2);
  EXPECT_EQ(k.envelopeRows, 12);
  EXPECT_EQ(k.penaltyPairs, 0);
  EXPECT_EQ(k.newEntries, k.kCon + k.penaltyPairs + 3 * k.envelopeRows);
  ASSERT_EQ(clone.n(), 3 + 4);
  ASSERT_EQ(clone.m(), 2 + 12);
  EXPECT_EQ(k.vars, clone.n());
  EXPECT_EQ(k.cons, clone.m());
  EXPECT_NEAR(clone.objCoef(3), 1.0, kTol);  // x0 x1
  EXPECT_NEAR(clone.objCoef(4), 2.0, kTol);  // x1 x2
  EXPECT_NEAR(clone.rowCoef(0, 5), 3.0, kTol);
  EXPECT_NEAR(clone.rowCoef(1, 6), 4.0, kTol);
  EXPECT_NEAR(clone.lo(6), 1.0, kTol);  // the square's bounds
  EXPECT_NEAR(clone.up(6), 4.0, kTol);
  for (int r = 0; r < 12; ++r) {
    for (int w = 3; w < 6; ++w) EXPECT_NEAR(clone.rowCoef(2 + r, w), w - 3 == r / 4 ? 1.0 : 0.0, kTol) << r;
  }
}

}  // namespace
}  // namespace altest
