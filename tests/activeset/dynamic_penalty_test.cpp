// The dynamic penalty mode on min (x0 - 1)^2 + (x1 - 2)^2 + (x2 - 3)^2
// s.t. x0 + x1 + x2 = 3 (linear), x0^2 + x1^2 <= 2: when the switch is due,
// and what the switch leaves in the LP and in the engine.
#include <gtest/gtest.h>

#include <vector>

#include "activeset/lp/lp_setup.h"
#include "activeset/step_bench.h"
#include "lp/clp_model.h"
#include "lp/lp_dynamic_penalty.h"
#include "lp/lp_subproblem.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using steptest::V;
using I = std::vector<int32_t>;
using Settings = std::vector<std::pair<int, int>>;

// Checks the one-way move from penalising the linear rows of the LP to keeping them as hard
// constraints. The tests build the small model below, enter the active-set state through
// runOnActiveSet and work on it inside a callback. One test asks only whether the switch is due.
// The other two perform it, once after an LP solve and once before any, and compare the LP arrays,
// the engine handle and the reload flag. Penalty mode 1 is the state before the switch, mode 2 the
// state after it.
void buildMixedModel(ZV_context *zc, const V &x0) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V(3, -10.0).data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, V(3, 10.0).data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, x0.data()), 0);
  const int vars[] = {0, 1, 2};
  // 14 = 1 + 4 + 9 completes the three squares, so the objective is 0 at (1, 2, 3).
  ASSERT_EQ(ZV_add_obj_constant(zc, 14.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 3, vars, V{-2, -4, -6}.data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, vars, vars, V{1, 1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  // Row 0 is the linear equality and row 1 the nonlinear inequality; the index checks in the tests
  // depend on this order.
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 3.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 2.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 3, 0, vars, V{1, 1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_con_quadratic_struct_one(zc, 2, 1, vars, vars, V{1, 1}.data()), 0);
}

// The column structure of the block's LP.
struct Structure {
  int32_t cols;
  int64_t nnz;
  std::vector<int64_t> starts;
  I rowIndex, colIndex, lengths;
  // Compares the sparsity pattern only; coefficient values take no part.
  bool operator==(const Structure &o) const {
    return cols == o.cols && nnz == o.nnz && starts == o.starts && rowIndex == o.rowIndex &&
           colIndex == o.colIndex && lengths == o.lengths;
  }
};

// Copies the arrays into vectors, so a later set-up that writes to the same memory cannot change a
// snapshot already taken. The starts have one entry more than there are columns, the last being
// the end of the final column.
Structure structureOf(const ActiveSetState &as) {
  return {as.lpCols,
          as.lpNnz,
          std::vector<int64_t>(as.lpMatStart, as.lpMatStart + as.lpCols + 1),
          I(as.lpMatIndex, as.lpMatIndex + as.lpNnz),
          I(as.lp.colIndex, as.lp.colIndex + as.lpNnz),
          I(as.lp.colLengths, as.lp.colLengths + as.lpCols)};
}

TEST(DynamicPenalty, SwitchIsDueOnceTheLinearRowsHold) {
  struct Case {
    const char *name;
    V x0;
    int penalty;
    double feastol;  // 0: the default
    int32_t mode;    // penalty mode set before the test; 0: as the set-up left it
    int crossover;
    bool due;
  } cases[] = {
      {"linear row satisfied", {1, 1, 1}, ZV_ACT_LPPENALTY_DYNAMIC, 0, 0, 0, true},
      {"linear row violated by 3", {0, 0, 0}, ZV_ACT_LPPENALTY_DYNAMIC, 0, 0, 0, false},
      {"violation 5e-7 below the tolerance 1e-6", {1, 1, 1 + 5e-7}, ZV_ACT_LPPENALTY_DYNAMIC, 1e-6, 0, 0, true},
      {"violation 5e-7 above the default tolerance", {1, 1, 1 + 5e-7}, ZV_ACT_LPPENALTY_DYNAMIC, 0, 0, 0, false},
      {"the nonlinear row violated does not matter", {2, 2, -1}, ZV_ACT_LPPENALTY_DYNAMIC, 0, 0, 0, true},
      {"every row penalised for good", {1, 1, 1}, ZV_ACT_LPPENALTY_ALL, 0, 0, 0, false},
      {"switched already", {1, 1, 1}, ZV_ACT_LPPENALTY_DYNAMIC, 0, 2, 0, false},
      {"crossover", {1, 1, 1}, ZV_ACT_LPPENALTY_DYNAMIC, 0, 0, 1, false},
  };
  // A new context per case keeps a changed tolerance or mode from reaching the next one. For (2,
  // 2, -1) the linear row sums to exactly 3 while the nonlinear row is 8 against a bound of 2, so
  // only the linear residual can decide the answer.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    buildMixedModel(zc.get(), c.x0);
    if (c.feastol > 0.0) {
      ASSERT_EQ(ZV_set_double_param(zc.get(), ZV_PARAM_ACT_LPFEASTOL, c.feastol), 0);
    }
    steptest::runOnActiveSet(
        zc.get(),
        [&](ZV_context *ctx, ActiveSetState &as) {
          // Both penalty options start in mode 1, so the mode alone cannot tell dynamic from
          // permanent penalties.
          EXPECT_EQ(as.lpPenaltyMode, 1);
          if (c.mode != 0) as.lpPenaltyMode = c.mode;
          ctx->crossoverMode = c.crossover;
          EXPECT_EQ(linearPenaltySwitchDue(ctx), c.due);
          // Crossover is on only for the query; it is cleared before control returns to the bench.
          ctx->crossoverMode = 0;
        },
        ZV_HESSOPT_EXACT, Settings{{ZV_PARAM_ACT_LPPENALTY, c.penalty}});
  }
  // Without linear constraints there is nothing to switch.
  zvtest::ContextFixture zc;
  // Both constraints of HS071 are nonlinear: a product and a sum of squares.
  zvtest::buildHs071(zc.get());
  steptest::runOnActiveSet(
      zc.get(), [&](ZV_context *ctx, ActiveSetState &) { EXPECT_FALSE(linearPenaltySwitchDue(ctx)); },
      ZV_HESSOPT_EXACT, Settings{{ZV_PARAM_ACT_LPPENALTY, ZV_ACT_LPPENALTY_DYNAMIC}});
}

TEST(DynamicPenalty, SwitchDropsTheLinearRowsElasticColumnsAndReloadsTheEngine) {
  zvtest::ContextFixture zc;
  buildMixedModel(zc.get(), {1, 1, 1});
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        const int32_t n = 3;
        setupLpSubproblem(ctx, as.lpPenaltyMode);
        solveLpSubproblem(ctx);
        ASSERT_EQ(as.lp.status, LP_STATUS_OPTIMAL);
        // No reload may be pending here, because a pending one makes the switch keep the engine
        // instead of replacing it.
        ASSERT_EQ(as.lpReload, 0);
        // Two elastic columns for the equality, one per direction of violation, and one for the
        // one-sided row: 3 + 3 = 6.
        EXPECT_EQ(as.lpCols, n + 3);
        const ClpHandle *before = ctx->lpClpHandle;
        // The old handle is used only here, ahead of the switch that replaces the engine model.
        ASSERT_EQ(clpcNumberColumns(before), n + 3);

        ASSERT_EQ(stopPenalizingLinearCons(ctx), 0);
        EXPECT_EQ(as.lpPenaltyMode, 2);
        EXPECT_EQ(as.lpReload, 1);
        // One elastic column, +1 in the nonlinear row (row 1); the Jacobian
        // has 3 + 2 entries.
        const Structure switched = structureOf(as);
        EXPECT_EQ(switched.cols, n + 1);
        EXPECT_EQ(switched.nnz, 6);
        // x0 and x1 appear in both rows, x2 only in the linear one, and the elastic column has a
        // single entry: 2 + 2 + 1 + 1 = 6.
        EXPECT_EQ(switched.lengths, (I{2, 2, 1, 1}));
        EXPECT_EQ(switched.rowIndex.back(), 1);
        EXPECT_EQ(switched.colIndex.back(), n);
        // A fresh, empty engine model.
        ASSERT_NE(ctx->lpClpHandle, nullptr);
        EXPECT_EQ(clpcNumberColumns(ctx->lpClpHandle), 0);
        // The point still satisfies the linear row, so it is mode 2 that makes the answer false.
        EXPECT_FALSE(linearPenaltySwitchDue(ctx));

        // The LP of mode 2 has the structure the switch left; its first
        // solve loads it whole.
        setupLpSubproblem(ctx, as.lpPenaltyMode);
        EXPECT_TRUE(structureOf(as) == switched);
        solveLpSubproblem(ctx);
        EXPECT_EQ(as.lp.loadMode, LP_LOAD_ALL);
        EXPECT_EQ(as.lp.status, LP_STATUS_OPTIMAL);
        EXPECT_EQ(as.lpReload, 0);
        EXPECT_EQ(clpcNumberColumns(ctx->lpClpHandle), n + 1);
      },
      ZV_HESSOPT_EXACT, Settings{{ZV_PARAM_ACT_LPPENALTY, ZV_ACT_LPPENALTY_DYNAMIC}});
}

TEST(DynamicPenalty, SwitchWithAReloadPendingOnlyRebuildsTheArrays) {
  zvtest::ContextFixture zc;
  buildMixedModel(zc.get(), {1, 1, 1});
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        setupLpSubproblem(ctx, as.lpPenaltyMode);
        ASSERT_EQ(as.lpReload, 1);  // nothing loaded yet
        const ClpHandle *engine = ctx->lpClpHandle;
        // Overwrites all the column starts with an impossible value, so the correct ones checked
        // below can only come from a rebuild by the switch.
        std::fill(as.lpMatStart, as.lpMatStart + as.lpCols + 1, int64_t{-1});
        ASSERT_EQ(stopPenalizingLinearCons(ctx), 0);
        // The engine has loaded nothing yet, so the same handle stays and the pending reload will
        // bring in the new structure.
        EXPECT_EQ(ctx->lpClpHandle, engine);
        EXPECT_EQ(as.lpReload, 1);
        EXPECT_EQ(as.lpPenaltyMode, 2);
        // Running sums of the column lengths 2, 2, 1, 1: five starts for four columns.
        EXPECT_EQ(std::vector<int64_t>(as.lpMatStart, as.lpMatStart + 5), (std::vector<int64_t>{0, 2, 4, 5, 6}));
      },
      ZV_HESSOPT_EXACT, Settings{{ZV_PARAM_ACT_LPPENALTY, ZV_ACT_LPPENALTY_DYNAMIC}});
}

}  // namespace
