// The root knapsack separator on models with known optima: the stored rows
// keep the optima of two small binary knapsacks, and on p0033 (MIPLIB 3)
// they raise the LP bound without passing the optimum.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "knapsack_cover_support.h"
#include "linalg/timers.h"
#include "lp/clp_handle.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"
#include "support/model_builders.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using kctest::Row;

constexpr int B = ZVL_VARTYPE_BINARY;
// Absorbs the rounding of the LP solver when a bound is compared with the integer optimum.
constexpr double kLpTol = 1e-6;

TEST(KnapsackModels, RowsKeepTheOptimaOfSmallKnapsacks) {
  struct Case {
    std::vector<double> weights;
    double capacity;
    std::vector<double> optimum;
  };
  // Both optima use the whole capacity, 4 + 6 = 10 and 7 + 4 + 3 = 14, so they lie on the boundary
  // of the row, where a cut that is too tight shows first.
  const std::vector<Case> cases = {
      {{4, 6, 3, 5}, 10, {1, 1, 0, 0}},  // max 10 x1 + 13 x2 + 7 x3 + 8 x4: 23
      {{5, 7, 4, 3}, 14, {0, 1, 1, 1}},  // max 8 x1 + 11 x2 + 6 x3 + 4 x4: 21
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture ctx;
    const cuttest::CutModel model{{0, 0, 0, 0}, {1, 1, 1, 1}, {B, B, B, B}, {{{0, 1, 2, 3}, c.weights, -DBL_MAX,
                                                                            c.capacity}}};
    kctest::prepareModel(ctx.get(), model, c.optimum);
    const kctest::RootRun run = kctest::runRoot(ctx.get());
    EXPECT_FALSE(run.stored.empty());
    for (const Row &row : run.stored) EXPECT_TRUE(row.holds(c.optimum)) << row;
  }
}

const std::string kMiplibDir = std::string(ZV_TEST_DATA_DIR) + "/miplib3";
const std::vector<double> kP0033Optimum{1, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0, 0, 0,
                                        0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0};
constexpr double kP0033Relaxation = 2520.57;
constexpr double kP0033Optimum_f = 3089.0;

// Lets unique_ptr free the model through the C interface on every way out of the function.
struct HandleDeleter {
  void operator()(ClpHandle *handle) const { clpcDeleteModel(handle); }
};

// The context writes an absent bound as 1e20 or more in size, whereas the LP gets DBL_MAX with the
// matching sign.
double clpBound(double v) { return v >= 1e20 ? DBL_MAX : v <= -1e20 ? -DBL_MAX : v; }

// min c.x over 0 <= x <= 1, the model's rows and extra rows; the optimum.
double relaxationOptimum(ZV_context *zc, const std::vector<Row> &extra) {
  const int n = zc->app_n;
  // The extra element keeps data() usable when there are no variables or no Jacobian entries. Only
  // cost is used further on; the rows below take their coefficients from app_jac, which must be
  // filled before the call.
  std::vector<double> cost(static_cast<size_t>(n) + 1, 0.0), jac(static_cast<size_t>(zc->app_nnzJ) + 1, 0.0);
  evalLinearGA(zc->model->linear, cost.data(), jac.data());
  std::unique_ptr<ClpHandle, HandleDeleter> lp(clpcNewModel());
  clpcSetLogLevel(lp.get(), 0);
  // All column starts are 0 because the problem is loaded without rows; they are appended one by
  // one below.
  const std::vector<int> starts(static_cast<size_t>(n) + 1, 0);
  const std::vector<double> lo(n, 0.0), up(n, 1.0);
  EXPECT_EQ(clpcLoadProblem(lp.get(), n, 0, starts.data(), nullptr, nullptr, lo.data(), up.data(), cost.data(),
                            nullptr, nullptr),
            0);
  std::vector<Row> rows;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    Row r{{}, {}, clpBound(zc->app_cLoBnds[i]), clpBound(zc->app_cUpBnds[i]), 0};
    for (int64_t p = zc->app_jacRowStarts[i]; p < zc->app_jacRowStarts[i + 1]; ++p) {
      r.cols.push_back(zc->app_jacIndexVars[p]);
      r.coefs.push_back(zc->app_jac[p]);
    }
    rows.push_back(r);
  }
  rows.insert(rows.end(), extra.begin(), extra.end());
  for (const Row &r : rows) {
    const int rowStarts[2] = {0, static_cast<int>(r.cols.size())};
    clpcAddRows(lp.get(), 1, &r.lo, &r.up, rowStarts, r.cols.data(), r.coefs.data());
  }
  // Status 0 means that Clp proved optimality; without it the objective value would be no bound to
  // compare.
  EXPECT_EQ(clpcInitialDualSolve(lp.get()), 0);
  EXPECT_EQ(clpcStatus(lp.get()), 0);
  return clpcObjectiveValue(lp.get());
}

TEST(KnapsackModels, P0033RowsRaiseTheBoundUpToTheOptimum) {
  zvtest::ScratchDir dir;
  const std::string path = dir.path("p0033.mps");
  ASSERT_TRUE(zvtest::gunzipFile(kMiplibDir + "/p0033.mps.gz", path));
  zvtest::ContextFixture ctx;
  ASSERT_EQ(ZV_load_mps_file(ctx.get(), path.c_str()), 0);
  zvtest::finalizeAsSolve(ctx.get());
  ASSERT_EQ(ctx->app_n, 33);
  // relaxationOptimum gives every variable the bounds 0 and 1, which is right only if all of them
  // are binary.
  for (int32_t j = 0; j < ctx->app_n; ++j) ASSERT_EQ(ctx->app_xType[j], B) << j;
  // Must come after finalizeAsSolve and before the separator and the LP, since both read the
  // Jacobian values of the context.
  cuttest::setPointValues(ctx.get(), kP0033Optimum);
  timerStart(ctx->timers, 23);
  const kctest::RootRun run = kctest::runRoot(ctx.get());
  EXPECT_GT(run.candidates, 0);
  ASSERT_FALSE(run.stored.empty());
  for (const Row &row : run.stored) EXPECT_TRUE(row.holds(kP0033Optimum)) << row;

  // Solving without cuts first shows that the LP built here reproduces the known relaxation, so a
  // higher bound below can only come from the stored rows.
  EXPECT_NEAR(relaxationOptimum(ctx.get(), {}), kP0033Relaxation, 0.01);
  const double bound = relaxationOptimum(ctx.get(), run.stored);
  EXPECT_GT(bound, kP0033Relaxation + 1.0);
  // The LP minimises, and rows that hold at an optimal point cannot push its minimum above that
  // point's objective, 3089.
  EXPECT_LE(bound, kP0033Optimum_f + kLpTol);
}

}  // namespace
