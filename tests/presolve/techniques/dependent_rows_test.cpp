// Dependent equality rows: a row that is a combination of others, its
// right-hand side included, goes; rows whose sides contradict, rows of a
// re-solve with a non-LDL' linear solver and inequalities stay; the test
// uses the working sides after fixed variables moved into them.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "presolve/presolve_fixture.h"
#include "presolve/presolve_techniques.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;

struct DependentCase {
  const char *name;
  Model model;
  bool fixFirst;     // run the fixed-variable removal before the detection
  int32_t linsolver; // the resolved choice of an earlier solve
  int removed;
  int32_t removedVar = -1;  // marked removed before the detection
};

TEST(DependentRows, RemovesExactlyTheCombinations) {
  const Model triple{{0, 0, 0}, {10, 10, 10}, {{{1, 1, 0}, 1, 1}, {{0, 1, 1}, 2, 2}, {{1, 2, 1}, 3, 3}}};
  const std::vector<DependentCase> cases{
      {"the sum of two rows", triple, false, 0, 1},
      {"the same after a solve on ma57", triple, false, 5, 1},
      {"a re-solve after a solve on ma86", triple, false, 7, 0},
      {"same left-hand sides, other right-hand sides", {{0, 0}, {10, 10}, {{{1, 1}, 1, 1}, {{1, 1}, 2, 2}}},
       false, 0, 0},
      {"the same rows as inequalities", {{0, 0, 0}, {10, 10, 10},
                                         {{{1, 1, 0}, -kInf, 1}, {{0, 1, 1}, -kInf, 2}, {{1, 2, 1}, -kInf, 3}}},
       false, 0, 0},
      {"an emptied row with a zero side", {{0, 0, 0}, {10, 10, 10}, {{{1, 1, 0}, 1, 1}, {{0, 0, 1}, 0, 0}}},
       false, 0, 1, 2},
      // x3 fixed at 1 moves into the first side: x0 + x1 = 3 against the
      // model's 4, and the third row (x0 + 2 x1 + x2 = 7) then contradicts
      // the sum of the other two instead of repeating it.
      {"working sides after a fixed variable",
       {{0, 0, 0, 1}, {10, 10, 10, 1}, {{{1, 1, 0, 1}, 4, 4}, {{0, 1, 1, 0}, 3, 3}, {{1, 2, 1, 0}, 7, 7}}},
       true, 0, 0},
  };
  for (const DependentCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, c.model));
    PresolveData *pd = startPresolve(zc, 0);
    if (c.fixFirst) {
      ASSERT_EQ(presolveFixedVars(zc, pd, -1, nullptr), 0);
    }
    if (c.removedVar >= 0) zc->app_xPresolveRemoved[c.removedVar] = 1;
    zc->resolvedLinsolver = c.linsolver;
    const int32_t ops = pd->opStack->top;
    const auto m = static_cast<int32_t>(c.model.rows.size());
    const std::vector<int32_t> before = asVector(zc->app_cPresolveRemoved, m);
    std::vector<int32_t> flags(m, 9);
    EXPECT_EQ(presolveDependentRows(zc, pd, flags.data(), 0), c.removed);
    const std::vector<int32_t> after = asVector(zc->app_cPresolveRemoved, m);
    int newlyRemoved = 0;
    for (int32_t i = 0; i < m; ++i) {
      newlyRemoved += after[i] - before[i];
      if (c.removed > 0) {
        EXPECT_EQ(flags[i], after[i] - before[i]) << "row " << i;
      }
    }
    EXPECT_EQ(newlyRemoved, c.removed);
    EXPECT_EQ(pd->opStack->top, ops);  // nothing to postsolve
  }
}

}  // namespace
}  // namespace presolvetest
