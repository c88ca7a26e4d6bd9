// The multiplier LP and the dynamic penalty switch on the CPLEX and Xpress
// stub: LP2's settings and data, which multipliers it leaves, and the
// elastic columns of the linear rows the switch deletes from the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "activeset/lp/lp_setup.h"
#include "activeset/lp/multiplier_lp.h"
#include "activeset/step_bench.h"
#include "lp/lp_dynamic_penalty.h"
#include "lp/lp_subproblem.h"
#include "lp/stub_lp_access.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using stublp::countCalls;
using stublp::lastDouble;
using stublp::lastInt;
using stublp::resetStub;
using stublp::stub;
using steptest::V;
using Settings = std::vector<std::pair<int, int>>;

// Any engine other than CPLEX sets the Xpress library name. A failed assertion here returns from
// this helper only; the calling test goes on.
void useStub(ZV_context *zc, int engine) {
  ASSERT_EQ(ZV_set_char_param(zc, engine == ZV_ACT_LPSOLVER_CPLEX ? ZV_PARAM_CPLEXLIB : ZV_PARAM_XPRESSLIB,
                              ZV_STUB_LP_FULL),
            0);
}

// LP2 on HS071 at its optimum: the engine's settings, and the multipliers
// it gives when optimal; any other outcome leaves the method's own.
TEST(EngineLp2, SettingsAndTheMultipliersItLeaves) {
  struct Case {
    int engine;
    int status;           // scripted engine status
    const char *failing;  // entry point that fails
    // Whether the engine's answer is expected to replace the preset multipliers.
    bool taken;
  };
  // Status 1 is optimal for both engines; 10 for CPLEX and 4 for Xpress are the codes the LP path
  // tests expect as LP_STATUS_LIMIT. The failing entry points cover the load, the solve and the
  // fetch of the solution.
  const std::vector<Case> cases = {
      {ZV_ACT_LPSOLVER_CPLEX, 1, "", true},          {ZV_ACT_LPSOLVER_CPLEX, 10, "", false},
      {ZV_ACT_LPSOLVER_CPLEX, 1, "CPXLlpopt", false}, {ZV_ACT_LPSOLVER_CPLEX, 1, "CPXLgetx", false},
      {ZV_ACT_LPSOLVER_XPRESS, 1, "", true},         {ZV_ACT_LPSOLVER_XPRESS, 4, "", false},
      {ZV_ACT_LPSOLVER_XPRESS, 1, "XPRSloadlp64", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.engine) + " " + std::to_string(c.status) + " " + c.failing);
    // The reset zeroes the whole record, script included, so the script has to be written after
    // it.
    resetStub();
    StubLpEngine &s = stub();
    s.nStatus = 1;
    s.status[0] = c.status;
    std::strcpy(s.failing, c.failing);
    // One value for each of the 14 columns of LP2, 2 + 3 * 4. The first six are the ones that can
    // reach rowMultipliers, and the -0.25 at index 1 is there to be cleared.
    const V answer{0.5, -0.25, 0.125, 0.75, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(answer.begin(), answer.end(), s.x);
    zvtest::ContextFixture zc;
    zvtest::buildHs071(zc.get());
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), V{1.0, 4.742999643, 3.821149981, 1.379408293}.data()), 0);
    useStub(zc.get(), c.engine);
    steptest::runOnActiveSet(
        zc.get(),
        [&](ZV_context *ctx, ActiveSetState &as) {
          // Preset values that differ from the engine's in every entry but the fifth, so the
          // comparison tells an untouched array from an overwritten or a half-written one.
          const V mine{0.25, 0.5, 0.75, 0, 0, 1.5};
          std::copy(mine.begin(), mine.end(), as.rows.rowMultipliers);
          solveMultiplierLp(ctx);
          const V got(as.rows.rowMultipliers, as.rows.rowMultipliers + 6);
          // The inequality row's negative value is cleared.
          const V taken{0.5, 0.0, 0.125, 0.75, 0, 0};
          EXPECT_EQ(got, c.taken ? taken : mine);
        },
        ZV_HESSOPT_EXACT, Settings{{ZV_PARAM_ACT_LPSOLVER, c.engine}});
    // The record lives in the stub library, which stub() keeps open, so it can still be read after
    // the solve. The row count is checked in every case, even when the load itself is told to
    // fail.
    EXPECT_EQ(s.nrows, 4);
    // A failing CPXLgetx stays in, because the solution is fetched only after the settings and the
    // data have gone to the engine.
    if (c.failing[0] != '\0' && std::strcmp(c.failing, "CPXLgetx") != 0) continue;
    EXPECT_EQ(s.ncols, 2 + 3 * 4);
    EXPECT_EQ(std::string(s.senses, 4), "EEEE");
    // Twice 14 is 28, so the floor of 100 decides.
    EXPECT_EQ(lastInt(c.engine == ZV_ACT_LPSOLVER_CPLEX ? 1020 : 8007), 100);  // max(100, 2 max(4, 14))
    if (c.engine == ZV_ACT_LPSOLVER_CPLEX) {
      // The first load of the LP subproblem expects 0 for this parameter in the path tests; LP2
      // differs from it here.
      EXPECT_EQ(lastInt(1056), 1);
      EXPECT_EQ(lastInt(1062), 2);
      EXPECT_EQ(lastDouble(1016), 1e-9);
      EXPECT_EQ(lastDouble(1014), 1e-9);
      EXPECT_EQ(s.hasRange, 1);
    } else {
      EXPECT_EQ(std::string(s.lastFlags), "");
      EXPECT_EQ(lastDouble(7003), 1e-10);
      EXPECT_EQ(lastDouble(7006), 1e-10);
      EXPECT_EQ(s.hasRange, 0);
    }
  }
}

// min (x0 - 1)^2 + (x1 - 2)^2 + (x2 - 3)^2  s.t.  x0 + x1 + x2 = 3 (linear),
// x0^2 + x1^2 <= 2, x0 - x1 <= 5 (linear), from (1, 1, 1).
void buildMixedModel(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, V(3, -10.0).data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, V(3, 10.0).data()), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, V{1, 1, 1}.data()), 0);
  const int vars[] = {0, 1, 2};
  // The squares expand to the constant 1 + 4 + 9 = 14 and the linear terms -2, -4 and -6, with
  // unit coefficients on the squared variables.
  ASSERT_EQ(ZV_add_obj_constant(zc, 14.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 3, vars, V{-2, -4, -6}.data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, vars, vars, V{1, 1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 3.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 2.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 2, 5.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 3, 0, vars, V{1, 1, 1}.data()), 0);
  // The count of 2 takes only the first two entries of vars. This quadratic row sits between the
  // two linear ones, so the linear rows are not simply the leading constraints.
  ASSERT_EQ(ZV_add_con_quadratic_struct_one(zc, 2, 1, vars, vars, V{1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc, 2, 2, vars, V{1, -1}.data()), 0);
}

// The switch deletes the two columns of the linear equality row and the one
// of the linear inequality row, nothing else; a failed delete ends with -501.
TEST(EngineLpSwitch, DeletesTheLinearRowsElasticColumns) {
  struct Case {
    int engine;
    bool fail;
  };
  for (const Case &c : std::vector<Case>{{ZV_ACT_LPSOLVER_CPLEX, false}, {ZV_ACT_LPSOLVER_XPRESS, false},
                                          {ZV_ACT_LPSOLVER_CPLEX, true}, {ZV_ACT_LPSOLVER_XPRESS, true}}) {
    SCOPED_TRACE(std::to_string(c.engine) + (c.fail ? " failing" : ""));
    resetStub();
    zvtest::ContextFixture zc;
    buildMixedModel(zc.get());
    useStub(zc.get(), c.engine);
    std::vector<int32_t> expected;
    steptest::runOnActiveSet(
        zc.get(),
        [&](ZV_context *ctx, ActiveSetState &as) {
          // The columns are the n step columns, two elastics for each equality row, then one for
          // each inequality row: 3 + 2 + 2 = 7 here.
          const int32_t n = 3, nEq = as.rows.nEq;
          ASSERT_EQ(nEq, 1);
          setupLpSubproblem(ctx, as.lpPenaltyMode);
          solveLpSubproblem(ctx);
          // A failed engine call would leave 1 here, so 0 shows that the engine holds the LP whose
          // columns are to be deleted.
          ASSERT_EQ(as.lpReload, 0);
          ASSERT_EQ(as.lpCols, n + 2 * nEq + (as.rows.nRows - nEq));
          expected = {n, n + 1};
          for (int32_t i = nEq; i < as.rows.nRows; ++i) {
            const int32_t con = as.rows.rowToCon[i];
            // Inequality row i has its elastic at n + 2 nEq + (i - nEq), which is n + nEq + i; row
            // 1 gives 3 + 1 + 1 = 5. The constraint type is looked up through rowToCon because i
            // counts rows, not constraints.
            if (ctx->pre_cType[con] == 1) expected.push_back(n + nEq + i);
          }
          // Armed only now, so that the set-up and the solve above succeed and just the delete
          // fails.
          if (c.fail) std::strcpy(stub().failing, c.engine == ZV_ACT_LPSOLVER_CPLEX ? "CPXLdelsetcols" : "XPRSdelcols");
          const int rc = stopPenalizingLinearCons(ctx);
          EXPECT_EQ(rc, c.fail ? -1 : 0);
          EXPECT_EQ(ctx->returnCode, c.fail ? -501 : ctx->returnCode);
          // What stays is the three step columns and the elastic of the quadratic row. The count
          // drops to 4 even when the engine's delete fails.
          EXPECT_EQ(as.lpCols, n + 1);
          // The rest of the solve and the teardown run without a scripted failure.
          stub().failing[0] = '\0';
        },
        ZV_HESSOPT_EXACT,
        Settings{{ZV_PARAM_ACT_LPPENALTY, ZV_ACT_LPPENALTY_DYNAMIC}, {ZV_PARAM_ACT_LPSOLVER, c.engine}});
    // The list is filled inside the body, so a wrong size also reveals a body that never ran or
    // stopped at an assertion.
    ASSERT_EQ(expected.size(), 3u);
    const StubLpEngine &s = stub();
    // This holds in the failing cases too: the stub records the requested columns even though it
    // reports an error.
    EXPECT_EQ(std::vector<int32_t>(s.deletedIndex, s.deletedIndex + s.deletedCols), expected);
  }
}

}  // namespace
