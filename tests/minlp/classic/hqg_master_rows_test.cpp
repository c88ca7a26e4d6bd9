// Rows of the hybrid method's master on the convex MINLP and a linear
// knapsack: the linear rows once, outer approximations that are tight at
// their point and below the convex objective elsewhere, rows only for
// nonzero multipliers and for violated constraints, and the bounds of a
// maximised objective.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "cuts/linear_row_store.h"
#include "eval/app_evaluations.h"
#include "eval/eval_callback.h"
#include "eval/findiff_gradients.h"
#include "context/model_instance.h"
#include "minlp/classic/hqg_method.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace classictest {
namespace {

constexpr double kTol = 1e-9;

struct Row {
  double lo, up;
  std::map<int32_t, double> coefs;
  double at(const std::vector<double> &y) const {
    double s = 0.0;
    for (const auto &[j, a] : coefs) s += a * y[static_cast<size_t>(j)];
    return s;
  }
};

std::vector<Row> rowsOf(const MINLPlincons *store) {
  std::vector<Row> rows(static_cast<size_t>(store->numRows));
  for (int32_t r = 0; r < store->numRows; ++r) rows[static_cast<size_t>(r)] = {store->rowLo[r], store->rowUp[r], {}};
  for (int64_t k = 0; k < store->numNonzeros; ++k) {
    rows[static_cast<size_t>(store->rowIndex[k])].coefs[store->colIndex[k]] = store->coef[k];
  }
  return rows;
}

// The model evaluated at points: f, c, gradient and Jacobian.
class MasterRowsTest : public ::testing::Test {
 protected:
  void build(void (*builder)(ZV_context *)) {
    builder(zc.get());
    zvtest::finalizeAsSolve(zc.get());
    zc->model->anyExactGradient = 1;
    for (int k = 0; k < zc->model->nCallbacks; ++k) zc->model->callbacks[k]->gradopt = CB_GRADOPT_EXACT;
    hqg.pCtx = zc.get();
  }
  void evaluate(const std::vector<double> &at) {
    x = at;
    c.assign(static_cast<size_t>(zc->app_m) + 1, 0.0);
    g.assign(static_cast<size_t>(zc->app_n) + 1, 0.0);
    jac.assign(static_cast<size_t>(zc->app_nnzJ) + 1, 0.0);
    ASSERT_EQ(callbackForFC(zc.get(), 1, x.data(), &f, c.data(), nullptr), 0);
    ASSERT_EQ(callbackForGAFinDiff(zc.get(), x.data(), nullptr, g.data(), jac.data(), nullptr), 0);
  }
  double objectiveAt(const std::vector<double> &y) {
    double value = 0.0;
    std::vector<double> cy(static_cast<size_t>(zc->app_m) + 1, 0.0);
    EXPECT_EQ(callbackForFC(zc.get(), 1, y.data(), &value, cy.data(), nullptr), 0);
    return value;
  }
  ~MasterRowsTest() override { LINCONSfree(master); }

  zvtest::ContextFixture zc;
  MINLPhqg hqg{};
  MINLPlincons *master = nullptr;
  std::vector<double> x, c, g, jac;
  double f = 0.0;
};

void convexMinlp(ZV_context *ctx) { zvtest::buildConvexMinlp6009759(ctx); }
void knapsack(ZV_context *ctx) { zvtest::buildBinaryKnapsack21(ctx); }

// Rows 0 and 1 of the convex MINLP are nonlinear, rows 2 to 5 linear.
TEST_F(MasterRowsTest, LinearizationsAreOuterApproximations) {
  build(convexMinlp);
  evaluate({1.0, 0.5, 0.5, 0.0, 1.0, 0.0});
  master = HQGcreateMaster(f, zc.get(), &hqg, x.data(), g.data(), jac.data());
  const std::vector<Row> linear = rowsOf(master);
  ASSERT_EQ(linear.size(), 4u);
  EXPECT_EQ(hqg.nNumNonlinCons, 2);
  EXPECT_EQ(hqg.nNumNonlinNnz, static_cast<int32_t>(zc->app_nnzJ) - 9);
  EXPECT_EQ(linear[0].coefs, (std::map<int32_t, double>{{0, -1.0}, {1, 1.0}}));  // x2 - x1 <= 0
  EXPECT_EQ(linear[3].coefs, (std::map<int32_t, double>{{3, 1.0}, {4, 1.0}}));   // y1 + y2 <= 1
  EXPECT_LE(linear[3].lo, -1e20);
  EXPECT_EQ(linear[3].up, 1.0);

  std::vector<double> lambda(static_cast<size_t>(zc->app_m + zc->app_n), 0.0);
  lambda[1] = 0.7;  // constraint 0 has multiplier 0: no row
  HQGaddLinearizations(f, zc.get(), &hqg, 0, x.data(), lambda.data(), c.data(), g.data(), jac.data(), master);
  const std::vector<Row> rows = rowsOf(master);
  ASSERT_EQ(rows.size(), 6u);
  const Row &objective = rows[4], &constraint1 = rows[5];
  EXPECT_EQ(objective.coefs.at(6), -1.0);
  EXPECT_EQ(objective.lo, -DBL_MAX);
  std::vector<double> point = x;
  point.push_back(f);  // eta = f: tight at the point
  EXPECT_NEAR(objective.at(point), objective.up, kTol);
  // eta >= f + g (y - x) stays below the convex objective elsewhere.
  const std::vector<double> y = {1.300976, 0.0, 1.0, 0.0, 1.0, 0.0};
  std::vector<double> yEta = y;
  yEta.push_back(0.0);
  EXPECT_LE(-(objective.up - objective.at(yEta)), objectiveAt(y) + kTol);
  // c1 + J1 (y - x) >= -2 at y = x means c1(x) >= -2.
  EXPECT_NEAR(constraint1.at(point) - constraint1.lo, c[1] + 2.0, kTol);
  EXPECT_EQ(constraint1.up, DBL_MAX);
  EXPECT_EQ(constraint1.coefs.at(5), -2.0);  // the row's linear term -2 y3
}

TEST_F(MasterRowsTest, FeasibilityCutsOnlyForViolatedRows) {
  build(convexMinlp);
  // x3 = 1 with x1 = x2 = 0: 0.8 ln(x2+1) + 0.96 ln(x1-x2+1) - 0.8 x3 = -0.8 < 0.
  evaluate({0.0, 0.0, 1.0, 0.0, 0.0, 0.0});
  ASSERT_LT(c[0], 0.0);
  ASSERT_GE(c[1], -2.0);
  master = LINCONScreate(zc->app_n + 1, zc->app_m, zc.get());
  HQGaddFeasibilityCuts(f, zc.get(), &hqg, 1, x.data(), nullptr, c.data(), g.data(), jac.data(), master);
  const std::vector<Row> rows = rowsOf(master);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].coefs.count(6), 0u);  // no objective row
  std::vector<double> point = x;
  point.push_back(0.0);
  EXPECT_NEAR(rows[0].at(point) - rows[0].lo, c[0], kTol);  // violated at its point
}

// Maximised linear objective: the row starts the master with bounds
// [r, +inf]; a NaN gradient entry counts as nonzero.
TEST_F(MasterRowsTest, MaximisedObjectiveRow) {
  build(knapsack);
  evaluate({1.0, 1.0, 0.5, 0.0});
  master = HQGcreateMaster(f, zc.get(), &hqg, x.data(), g.data(), jac.data());
  const std::vector<Row> rows = rowsOf(master);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].up, DBL_MAX);
  EXPECT_NEAR(rows[0].lo, 8.0 + 11.0 + 3.0 - f, kTol);  // eta <= f + g (y - x)
  EXPECT_EQ(rows[0].coefs, (std::map<int32_t, double>{{0, 8.0}, {1, 11.0}, {2, 6.0}, {3, 4.0}, {4, -1.0}}));
  EXPECT_EQ(rows[1].up, 14.0);
  EXPECT_EQ(hqg.nNumNonlinCons, 0);
  EXPECT_EQ(hqg.nNumNonlinNnz, 0);
  LINCONSfree(master);
  g[1] = 0.0;
  g[3] = std::numeric_limits<double>::quiet_NaN();
  master = HQGcreateMaster(f, zc.get(), &hqg, x.data(), g.data(), jac.data());
  const std::vector<Row> nan = rowsOf(master);
  EXPECT_EQ(nan[0].coefs.count(1), 0u);
  EXPECT_EQ(nan[0].coefs.count(3), 1u);
}

}  // namespace
}  // namespace classictest
