// Strengthened bounds and their multipliers: the postsolve of one record,
// the record's row snapshot, the final sweep that drops or imposes implied
// bounds on a small QP whose presolved optimum (worked out by hand) must come
// back as the application optimum, and the solves that presolve ends.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "eval/dispatchers.h"
#include "options/option_resolve.h"
#include "presolve/postsolve/postsolve.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/presolve_map.h"
#include "presolve/problem/scaling_bracket.h"
#include "presolve/postsolve/var_bound_records.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;
constexpr double kTol = 1e-9;

// c0: 2 x0 + x1 - 3 x2 <= 8, c1: x0 + x2 >= 0.
const Model kThreeTerms{{0, 0, 0}, {10, 10, 10}, {{{2, 1, -3}, -kInf, 8}, {{1, 0, 1}, 0, kInf}}};

// The record says that c0, where x0 has coefficient 2, implies x0's bound of 4. Every case starts
// from the multipliers {0.5, 0, z, 1, 1}. A move adds t = z / 2 to c0 and takes t times the
// coefficient from each variable of c0. With z = 6, t is 3: c0 becomes 0.5 + 3 = 3.5, x0 becomes 6
// - 6 = 0, x1 becomes 1 - 3 = -2 and x2 becomes 1 + 9 = 10.
struct PostsolveCase {
  const char *name;
  int goal;
  int32_t side;
  double z;        // the bound multiplier of x0
  double x0;       // its value; the record's bound is 4
  bool clone;      // a clone records its snapshot all the same
  bool snapshot;   // false: the record's snapshot is taken away
  V lambda;        // c0, c1 | x0, x1, x2 after the postsolve
};

// A move must keep a_j * lambda(c0) + z_j for every variable, or stationarity would be lost. For
// x2 that is -3 * 0.5 + 1 = -0.5 before and -3 * 3.5 + 10 = -0.5 after. The sign of z has to fit
// the side of the bound, and maximising reverses which sign fits; a multiplier that does not fit
// stays on the variable.
TEST(VarBoundRecords, PostsolveHandsTheImpliedBoundMultiplierToTheRow) {
  const std::vector<PostsolveCase> cases{
      {"minimising, upper, z = 6", 0, 1, 6, 4, false, true, {3.5, 0, 0, -2, 10}},
      {"minimising, upper, z = -6", 0, 1, -6, 4, false, true, {0.5, 0, -6, 1, 1}},
      {"minimising, lower, z = -6", 0, -1, -6, 4, false, true, {-2.5, 0, 0, 4, -8}},
      {"maximising, upper, z = -6", 1, 1, -6, 4, false, true, {-2.5, 0, 0, 4, -8}},
      {"maximising, upper, z = 6", 1, 1, 6, 4, false, true, {0.5, 0, 6, 1, 1}},
      {"a side that is no side", 0, 0, 6, 4, false, true, {0.5, 0, 6, 1, 1}},
      {"a clone", 0, 1, 6, 4, true, true, {3.5, 0, 0, -2, 10}},
      {"x0 within the tolerance of the bound", 0, 1, 6, 4 - 1e-6, false, true, {3.5, 0, 0, -2, 10}},
      {"x0 below the bound: the multiplier is not the bound's", 0, 1, 6, 3.5, false, true, {0.5, 0, 6, 1, 1}},
      {"no snapshot: the other terms are unknown", 0, 1, 6, 4, false, false, {0.5, 0, 6, 1, 1}},
  };
  for (const PostsolveCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, kThreeTerms));
    PresolveData *pd = startPresolve(zc, 2);
    zc->objGoal = c.goal;
    if (c.clone) zc->cloneKind = CLONE_MULTISTART;
    zc->options.presolve_dbg = 2;
    zvtest::OutputCapture out(zc);
    addVarBoundRecord(zc, pd, 0, 0, c.side, 4.0, 2.0);
    ASSERT_EQ(recordCount(pd, RECORDS_VAR_BOUND), 1);
    VarBoundRecord rec = recordAt<VarBoundRecord>(pd, RECORDS_VAR_BOUND, 0);
    EXPECT_GE(rec.snapshot, 0);
    // rec is a copy, so clearing its snapshot index leaves the stored record as it was.
    if (!c.snapshot) rec.snapshot = -1;
    zc->app_x[0] = c.x0;
    V lambda{0.5, 0, c.z, 1, 1};
    postsolveVarBound(zc, pd, &rec, lambda.data());
    EXPECT_EQ(lambda, c.lambda);
    // A null record must be a no-op: the multipliers, moved or not by the first call, have to stay
    // as they are.
    postsolveVarBound(zc, pd, nullptr, lambda.data());
    EXPECT_EQ(lambda, c.lambda);
    if (c.side == 1) {
      EXPECT_NE(out.text().find("  ->Upper bound update: x0 from c0: 4 (a=2 x="), std::string::npos) << out.text();
    }
  }
}

TEST(VarBoundRecords, RecordsOfOneRowShareItsSnapshot) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, kThreeTerms));
  PresolveData *pd = startPresolve(zc, 2);
  zc->options.presolve_dbg = 2;
  zvtest::OutputCapture out(zc);
  // The two leading records of c0 share snapshot 0 and c1 takes 1, but the last record of c0 gets
  // a new snapshot 2 instead of going back to 0. Sharing therefore holds for consecutive records
  // of one row.
  for (const int32_t row : {0, 0, 1, 0}) addVarBoundRecord(zc, pd, row == 0 ? 1 : 2, row, 1, 3.0, 1.0);
  ASSERT_EQ(recordCount(pd, RECORDS_VAR_BOUND), 4);
  std::vector<int32_t> snapshots, types;
  for (int32_t k = 0; k < 4; ++k) snapshots.push_back(recordAt<VarBoundRecord>(pd, RECORDS_VAR_BOUND, k).snapshot);
  // top is the index of the last entry, so the loop includes it; one stack entry per record is
  // expected.
  for (int32_t k = 0; k <= pd->opStack->top; ++k) types.push_back(pd->opStack->entries[k].type);
  EXPECT_EQ(snapshots, (std::vector<int32_t>{0, 0, 1, 2}));
  EXPECT_EQ(types, (std::vector<int32_t>(4, PRESOLVE_OP_VAR_BOUND)));
  EXPECT_NE(out.text().find("      ->Resizing var bound strengthening vector: 2 -> 4\n"), std::string::npos);
}

// min (x0 - 8)^2 + x1, x0 + x1 <= 4, x in [0, 10]: x = (4, 0), f = 16, the
// row's multiplier 8 and x1's lower-bound multiplier -9.
void buildBoundedQp(ZV_context *zc) {
  // (x0 - 8)^2 = x0^2 - 16 x0 + 64 is split over the linear terms, the quadratic term and the
  // constant. At x0 = 4 the slope is 8 - 16 = -8, which the row's multiplier 8 cancels; for x1 the
  // slope 1 + 8 = 9 leaves -9 for its lower bound.
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0}, {10, 10}, {{{1, 1}, -kInf, 4}}, {}, {}, false, {-16, 1}}));
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 0, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc, 64.0), 0);
}

// With both lower bounds at 0 the row implies an upper bound of 4 - 0 = 4 for either variable. The
// two cases differ in whether that 4 reaches the presolved model, yet both must lead back to the
// same application multipliers.
struct SweepCase {
  const char *name;
  int drop;        // presolveop_varbnd_drop_redundant
  V preUp;         // the presolved upper bounds
  V preL;          // a presolved optimum's multipliers
};

TEST(VarBoundStrengthening, ImpliedBoundsKeepTheOptimumAndItsMultipliers) {
  const std::vector<SweepCase> cases{
      {"final: the implied bounds are dropped", 1, {kInf, kInf}, {8, 0, -9}},
      {"tight: they become bounds, the bound shares the row's multiplier", 3, {4, 4}, {3, 5, -4}},
  };
  for (const SweepCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildBoundedQp(zc));
    // With scaling off, the hand-worked point and multipliers can be written straight into the
    // presolved arrays.
    zc->options.scale = ZV_SCALE_NEVER;
    zc->options.presolveop_varbnd_drop_redundant = c.drop;
    zc->options.presolveop_singvar = 0;  // x1's upper bound is left to the sweep
    zc->options.presolve_dbg = 2;
    prepareModel(zc);
    resolvePresolveOptions(zc, 0);
    zvtest::OutputCapture out(zc);
    ASSERT_EQ(presolveAnalyze(zc), 1) << out.text();
    EXPECT_NE(out.text().find("    ->Zorvan presolve strengthened new 2 variable bounds.\n"), std::string::npos);
    ASSERT_EQ(zc->pre_n, 2);
    EXPECT_EQ(asVector(zc->pre_xUpBnds, 2), c.preUp);
    EXPECT_EQ(asVector(zc->app_xUpTight, 2), (V{4, 4}));

    setValues(zc->pre_x, {4, 0});
    // In the tight case 5 sits on x0's bound. Since x0 has coefficient 1 in the row, postsolve
    // adds 5 to the row, 3 + 5 = 8, and takes 5 from x1, -4 - 5 = -9.
    setValues(zc->pre_l, c.preL);
    unscaleSolution(zc, zc->presolveData);
    EXPECT_EQ(presolveExpandPoint(zc, zc->presolveData, zc->app_x), 0);
    EXPECT_EQ(asVector(zc->app_x, 2), (V{4, 0}));
    const EvalArraySet arrays = getEvalArrays(zc);
    ASSERT_EQ(evalCode(evalFCGA(zc, arrays, nullptr, 0, 1, 1, 0)), 0);
    EXPECT_NEAR(zc->app_f, 16.0, kTol);
    presolvePostProcess(zc, zc->presolveData);
    const V lambda = asVector(zc->app_l, 3), expected{8, 0, -9};
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(lambda[k], expected[k], kTol) << "multiplier " << k;
  }
}

// In the first model x0 >= 3 - 1 = 2 meets an upper bound of 1, hence the violation 2 - 1 = 1. In
// the second, x1 has cost -1, no bounds and no part in the row, so it can grow without limit.
struct FailedSolve {
  const char *name;
  Model model;
  int code;
  std::vector<std::string> lines;
  int component, index;
  double violation;
};

TEST(VarBoundStrengthening, PresolveEndsSolvesItProvesInfeasibleOrUnbounded) {
  const std::vector<FailedSolve> cases{
      {"bounds that cross",
       {{0, 0}, {1, 1}, {{{1, 1}, 3, kInf}}, {}, {}, false, {1, 1}},
       -205,
       {"ERROR: Infeasible variable bound deduced from presolve.\n", "       Variable: x[0]\n",
        "       deduced upper bound =     1.00000000000000e+00 is less than\n",
        "       deduced lower bound =     2.00000000000000e+00\n"},
       1, 0, 1.0},
      {"a free variable that improves the objective",
       {{0, -kInf}, {kInf, kInf}, {{{1, 0}, -kInf, 5}}, {}, {}, false, {1, -1}},
       -301,
       {"ERROR: Unbounded variable deduced from presolve.\n", "       Problem is unbounded if feasible.\n"},
       1, 1, 0.0},
  };
  for (const FailedSolve &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, c.model));
    zvtest::OutputCapture out(zc);
    EXPECT_EQ(ZV_solve(zc), c.code);
    for (const std::string &line : c.lines) EXPECT_NE(out.text().find(line), std::string::npos) << line;
    // None of these start values is an expected result, so an output that is not written fails the
    // checks.
    int component = 0, index = -1, error = 0;
    double violation = -1.0;
    EXPECT_EQ(ZV_get_presolve_error(zc, &component, &index, &error, &violation), 1);
    EXPECT_EQ(component, c.component);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(error, c.code);
    EXPECT_EQ(violation, c.violation);
  }
}

}  // namespace
}  // namespace presolvetest
