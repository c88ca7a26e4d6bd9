// The zero-half root driver: the constraints it selects, the gcd scaling
// and halving of each finite side, the sides net of a constraint's
// constant, the limit of 10000 examined constraints, the time limit and
// the family record.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "cuts/zerohalf_drivers.h"
#include "support/test_support.h"
#include "zerohalf_driver_support.h"
#include "zorvan.h"

namespace {

using kctest::Row;

constexpr int I = ZVL_VARTYPE_INTEGER;
constexpr int C = ZVL_VARTYPE_CONTINUOUS;
constexpr int32_t kFamily = 3;  // zero-half cuts
constexpr double kInf = cuttest::kInf;

// x0, x1 integer in [0, 5] (x1 continuous with continuous), one row.
cuttest::CutModel twoColumns(const cuttest::ModelRow &row, bool continuous = false) {
  return {{0, 0}, {5, 5}, {I, continuous ? C : I}, {row}};
}

Row stored(std::vector<double> coefs, double up) { return Row{{0, 1}, std::move(coefs), -DBL_MAX, up, kFamily}; }

TEST(ZeroHalfRoot, RowsOfSingleConstraints) {
  struct Case {
    const char *name;
    cuttest::CutModel model;
    int32_t examined;
    std::vector<Row> rows;
  };
  const std::vector<Case> cases = {
      {"2x + 4y <= 5 gives x + 2y <= 2", twoColumns({{0, 1}, {2, 4}, -kInf, 5}), 1, {stored({1, 2}, 2)}},
      {"3x + 6y >= 3 gives nothing (scaled by 3, -x - 2y <= -1)", twoColumns({{0, 1}, {3, 6}, 3, kInf}), 1, {}},
      {"a ranged row gives one row per side", twoColumns({{0, 1}, {2, 2}, -3, 3}), 1,
       {stored({-1, -1}, 1), stored({1, 1}, 1)}},
      {"an equality: both sides", twoColumns({{0, 1}, {2, -2}, 1, 1}), 1, {stored({-1, 1}, -1), stored({1, -1}, 0)}},
      {"a fractional side rounds up: <= 2.5 reads <= 3", twoColumns({{0, 1}, {2, 2}, -kInf, 2.5}), 1,
       {stored({1, 1}, 1)}},
      {"... and <= 3.5 reads <= 4, even", twoColumns({{0, 1}, {2, 2}, -kInf, 3.5}), 1, {}},
      {"a negative odd side rounds down: -2x - 2y <= -3", twoColumns({{0, 1}, {-2, -2}, -kInf, -3}), 1,
       {stored({-1, -1}, -2)}},
      {"the side net of the constant: 2x + 2y + 1 <= 4", twoColumns({{0, 1}, {2, 2}, -kInf, 4, 1}), 1,
       {stored({1, 1}, 1)}},
      {"... the lower side too: 2x + 2y - 1 >= 0", twoColumns({{0, 1}, {2, 2}, 0, kInf, -1}), 1,
       {stored({-1, -1}, -1)}},
      {"an odd coefficient", twoColumns({{0, 1}, {2, 3}, -kInf, 5}), 1, {}},
      {"a fractional coefficient: not examined", twoColumns({{0, 1}, {2, 2.5}, -kInf, 5}), 0, {}},
      {"a continuous column: not examined", twoColumns({{0, 1}, {2, 2}, -kInf, 3}, true), 0, {}},
      {"a coefficient beyond 32 bits: not examined", twoColumns({{0, 1}, {2, 6e9}, -kInf, 3}), 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture ctx;
    kctest::prepareModel(ctx.get(), c.model, {0, 0});
    const zhtest::RootRun run = zhtest::runRoot(ctx.get());
    EXPECT_EQ(run.examined, c.examined);
    EXPECT_EQ(run.derived, static_cast<int32_t>(c.rows.size()));
    EXPECT_EQ(run.stored, c.rows);
    EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_ZERO_HALF].cutsAtRoot, run.derived);
  }
}

TEST(ZeroHalfRoot, NonlinearConstraintsAndEmptyModels) {
  zvtest::ContextFixture ctx;
  kctest::prepareModel(ctx.get(), twoColumns({{0, 1}, {2, 2}, -kInf, 3}), {0, 0});
  ctx->app_cType[0] = 0;  // as if it had a nonlinear term
  zhtest::RootRun run = zhtest::runRoot(ctx.get());
  EXPECT_EQ(run.examined, 0);
  EXPECT_TRUE(run.stored.empty());
  zvtest::ContextFixture none;
  kctest::prepareModel(none.get(), {{0}, {1}, {I}, {}}, {0});
  run = zhtest::runRoot(none.get());
  EXPECT_EQ(run.examined, 0);
  EXPECT_EQ(run.derived, 0);
}

// 10002 constraints, one of them over a continuous column: the first 10000
// selected ones are examined, the 10000th gives x0 + x1 <= 1 and the
// 10001st, which would give x0 + x1 <= 0, is not looked at.
TEST(ZeroHalfRoot, AtMostTenThousandConstraintsAreExamined) {
  cuttest::CutModel model{{0, 0, 0}, {5, 5, 5}, {I, I, C}, {}};
  for (int i = 0; i < 9999; ++i) model.rows.push_back({{0, 1}, {1, 1}, -kInf, 4});
  model.rows.insert(model.rows.begin() + 17, {{0, 2}, {2, 2}, -kInf, 3});
  model.rows.push_back({{0, 1}, {2, 2}, -kInf, 3});
  model.rows.push_back({{0, 1}, {2, 2}, -kInf, 1});
  zvtest::ContextFixture ctx;
  kctest::prepareModel(ctx.get(), model, {0, 0, 0});
  const zhtest::RootRun run = zhtest::runRoot(ctx.get());
  EXPECT_EQ(run.examined, 10000);
  EXPECT_EQ(run.stored, (std::vector<Row>{stored({1, 1}, 1)}));
}

// At the time limit the driver stops before its first step; the rows an
// earlier call stored stay, and this call counts none.
TEST(ZeroHalfRoot, TimeLimitKeepsWhatWasStored) {
  zvtest::ContextFixture ctx;
  kctest::prepareModel(ctx.get(), twoColumns({{0, 1}, {2, 4}, -kInf, 5}), {0, 0});
  kctest::StoreHolder store(ctx.get());
  const zhtest::RootRun first = zhtest::runRoot(ctx.get(), store.get());
  ASSERT_EQ(first.derived, 1);
  ctx->options.mip_maxtime_real = 0.0;
  const zhtest::RootRun late = zhtest::runRoot(ctx.get(), store.get());
  EXPECT_EQ(late.examined, 0);
  EXPECT_EQ(late.derived, 0);
  EXPECT_EQ(late.stored, first.stored);
  EXPECT_EQ(ctx->cutFamilyStats[CUTS_STATS_ZERO_HALF].cutsAtRoot, 0);
}

}  // namespace
