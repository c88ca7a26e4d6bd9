// The crossover's first working set and radius on the block of a real
// set-up: the routine runs in the active-set slot after activeSetInit, sets
// the distances, point and multipliers a finished interior-point run would
// leave, and reads the set and radius the crossover start builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "activeset/active_set_init.h"
#include "activeset/active_set_state.h"
#include "activeset/crossover/crossover_start.h"
#include "activeset/lp/lp_setup.h"
#include "activeset/crossover/lp_start_basis.h"
#include "support/algorithm_slot.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using V = std::vector<double>;
using I = std::vector<int>;
using Body = std::function<void(ZV_context *, ActiveSetState *)>;

// Solves with `body` run on the block after a successful set-up.
void runAfterInit(ZV_context *zc, const Body &body) {
  for (const auto &s : std::vector<std::pair<int, int>>{{ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO},
                                                         {ZV_PARAM_OUTLEV, 0},
                                                         {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG},
                                                         {ZV_PARAM_LP_ALGORITHM, 0}}) {
    ASSERT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
  }
  bool ran = false;
  zvtest::AlgorithmSlotRoutine slot(ALGORITHM_ACTIVE_SET, [&](ZV_context *c) {
    if (activeSetInit(c) != 1) return;
    ran = true;
    body(c, c->activeSetState);
  });
  ZV_solve(zc);
  EXPECT_TRUE(ran);
}

// Variables x0 in [0, 10], x1 >= 0, x2 <= 5, x3 = 1, x4 free; constraints
// c0: x0 + x1 = 1, c1: x0 + 2 x2 >= 0, c2: x1 - x2 <= 4 and c3: the
// constant row 0 <= 1 (no Jacobian entries), one row each in this order.
void buildMixedModel(ZV_context *zc) {
  zvtest::variables(zc, {0, 0, -1e20, 1, -1e20}, {10, 1e20, 5, 1, 1e20}, {1, 1, 1, 1, 1});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 5, I{0, 1, 2, 3, 4}.data(), V{1, 1, 1, 1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 1, 0.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 2, 4.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 3, 1.0), 0);
  zvtest::linearRow(zc, 0, {0, 1}, {1, 1});
  zvtest::linearRow(zc, 1, {0, 2}, {1, 2});
  zvtest::linearRow(zc, 2, {1, 2}, {1, -1});
}

// What a finished interior-point run leaves: row distances (4 rows), the
// point, multipliers (4 constraints, then 5 bounds); and the sets expected.
struct SetCase {
  const char *name;
  V rowValues, x, lambda;
  I wsRow, wsVar;
};

TEST(CrossoverStart, WorkingSetFromDistancesAndMultipliers) {
  const V mid = {5, 7, 2, 1, 0};  // every bounded variable far from its bounds
  const V none = V(9, 0.0);
  const SetCase cases[] = {
      // Far rows and bounds with small multipliers stay out; the equality
      // row, the constant row and the fixed variable (marked fixed) join.
      {"far", {0.5, 3, 2, 1}, mid, none, {1, 0, 0, 2}, {0, 0, 0, -2, 0}},
      // Exactly 1e-4 from a bound counts as on it (x2 is well inside 1e-4
      // of its upper bound); once five entries are in, x3 stays out.
      {"rows on bound", {0.5, 1e-4, 1e-4, 1}, mid, none, {1, 2, 3, 4}, {0, 0, 0, -2, 0}},
      {"bounds on bound", {0.5, 3, 2, 1}, {1e-4, 1e-4, 5 - 5e-5, 1, 0}, none, {1, 0, 0, 2}, {-1, -1, 1, 0, 0}},
      // A multiplier of exactly 0.001 keeps nothing in; just above it does.
      {"multiplier 0.001", {0, 3, 2, 1}, mid, {0, 0.001, 0.001, 0, 0.001, 0.001, 0.001, 0, 0}, {1, 0, 0, 2},
       {0, 0, 0, -2, 0}},
      {"multiplier above", {0, 3, 2, 1}, mid, {0, 0.0011, 0, 0, -0.0011, 0, 0.0011, 0, 0}, {1, 2, 0, 3},
       {-1, 0, 1, 0, 0}},
      // Once n = 5 entries are in, everything after stays out.
      {"full", {0, 0, 0, 1}, {0, 0, 5, 1, 0}, none, {1, 2, 3, 4}, {-1, 0, 0, 0, 0}},
  };
  for (const SetCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture ctx;
    buildMixedModel(ctx.get());
    runAfterInit(ctx.get(), [&](ZV_context *zc, ActiveSetState *as) {
      ASSERT_EQ(as->rows.nRows, 4);
      ASSERT_EQ(zc->pre_n, 5);
      std::copy(c.rowValues.begin(), c.rowValues.end(), as->rowValues);
      std::copy(c.x.begin(), c.x.end(), as->x);
      std::copy(c.lambda.begin(), c.lambda.end(), zc->pre_l);
      crossoverActiveSet(zc);
      EXPECT_EQ(I(as->wsRow, as->wsRow + 4), c.wsRow);
      EXPECT_EQ(I(as->wsVar, as->wsVar + 5), c.wsVar);
      const int rows = static_cast<int>(std::count_if(c.wsRow.begin(), c.wsRow.end(), [](int k) { return k != 0; }));
      const int bounds = static_cast<int>(std::count_if(c.wsVar.begin(), c.wsVar.end(), [](int k) { return k != 0; }));
      EXPECT_EQ(as->nActiveEq, 1);
      EXPECT_EQ(as->nActiveIneq, rows - 1);
      EXPECT_EQ(as->nActiveBounds, bounds);
      EXPECT_EQ(as->nActive, rows + bounds);
    });
  }
}

// x0 + x1 = 1, x0 - x1 = 0, 2 x0 + x1 = 1.5, x0 + x1 >= 0 on x in [0, 1]:
// three equality rows for two variables.
void buildManyEqualities(ZV_context *zc) {
  zvtest::variables(zc, {0, 0}, {1, 1}, {0.5, 0.5});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, I{0, 1}.data(), V{1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 1, 0.0), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 2, 1.5), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 3, 0.0), 0);
  zvtest::linearRow(zc, 0, {0, 1}, {1, 1});
  zvtest::linearRow(zc, 1, {0, 1}, {1, -1});
  zvtest::linearRow(zc, 2, {0, 1}, {2, 1});
  zvtest::linearRow(zc, 3, {0, 1}, {1, 1});
}

TEST(CrossoverStart, EqualityRowsBeyondNStayOut) {
  zvtest::ContextFixture ctx;
  buildManyEqualities(ctx.get());
  runAfterInit(ctx.get(), [](ZV_context *zc, ActiveSetState *as) {
    ASSERT_EQ(as->rows.nRows, 4);
    // The inequality row and both variables sit on their bounds.
    std::fill(as->rowValues, as->rowValues + 4, 0.0);
    as->x[0] = as->x[1] = 0.0;
    std::fill(zc->pre_l, zc->pre_l + 6, 1.0);
    crossoverActiveSet(zc);
    EXPECT_EQ(I(as->wsRow, as->wsRow + 4), (I{1, 2, 0, 0}));
    EXPECT_EQ(I(as->wsVar, as->wsVar + 2), (I{0, 0}));
    EXPECT_EQ(as->nActiveEq, 2);
    EXPECT_EQ(as->nActive, 2);
  });
}

struct RadiusCase {
  const char *name;
  V rowValues, x;
  double stepNorm, radius;
};

TEST(CrossoverStart, InitialRadiusKeepsWhatIsLeftOutOutOfReach) {
  const RadiusCase cases[] = {
      // Rows 1 (norm 3) and 2 (norm 2) and the bounds of x0, x1, x2 are
      // out; the nearest is row 1 at 0.3 / 3.
      {"rows", {0, 0.3, 2, 1}, {5, 7, 2, 1, 0}, 0.0, 0.9 * 0.1},
      // x2 at 0.05 below its upper bound (the rows are farther).
      {"bound", {0, 3, 2, 1}, {5, 7, 4.95, 1, 0}, 0.0, 0.9 * 0.05},
      // The step norm of the block keeps the radius from shrinking below
      // 1.2 times it.
      {"step norm", {0, 0.3, 2, 1}, {5, 7, 2, 1, 0}, 1.0, 1.2},
      // Distances below 1e-10 give the floor.
      {"floor", {0, 1e-3, 2, 1}, {5, 7, 5 - 1e-12, 1, 0}, 0.0, 1e-10},
  };
  for (const RadiusCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture ctx;
    buildMixedModel(ctx.get());
    runAfterInit(ctx.get(), [&](ZV_context *zc, ActiveSetState *as) {
      std::copy(c.rowValues.begin(), c.rowValues.end(), as->rowValues);
      std::copy(c.x.begin(), c.x.end(), as->x);
      std::fill(zc->pre_l, zc->pre_l + 9, 0.0);
      // Only the equality row, the constant row and the fixed variable are in.
      std::fill(as->wsRow, as->wsRow + 4, 0);
      std::fill(as->wsVar, as->wsVar + 5, 0);
      as->wsRow[0] = 1;
      as->wsRow[3] = 2;
      as->wsVar[3] = -2;
      as->stepNorm = c.stepNorm;
      EXPECT_NEAR(crossoverInitialRadius(zc), c.radius, 1e-12 * c.radius);
    });
  }
}

TEST(CrossoverStart, NothingLeftOutGivesTheLargestRadius) {
  for (const double s : {0.0, 1e13}) {
    SCOPED_TRACE(s);
    zvtest::ContextFixture ctx;
    zvtest::variables(ctx.get(), {0}, {1}, {0.5});
    ASSERT_EQ(ZV_add_obj_linear_struct(ctx.get(), 1, I{0}.data(), V{1}.data()), 0);
    runAfterInit(ctx.get(), [&](ZV_context *zc, ActiveSetState *as) {
      as->x[0] = 0.0;
      zc->pre_l[0] = 1.0;
      crossoverActiveSet(zc);
      ASSERT_EQ(as->wsVar[0], -1);
      as->stepNorm = s;
      EXPECT_DOUBLE_EQ(crossoverInitialRadius(zc), std::max(1.2 * s, 1e12));
    });
  }
}

}  // namespace

namespace {

struct BasisCase {
  const char *name;
  I wsRow;
  double x3BoundMultiplier;
  I basis;  // 4 step columns, p and q of the equality row, s of the inequality row, 2 rows
};

// HS071 from (1, 5, 5, 1) with an LP box of 0.8: x0 at its lower bound in
// the working set; the gradient (12, 1, 2, 11) points every other step
// column down, x3 already at its lower bound.
TEST(CrossoverStart, LpStartBasisFromTheWorkingSetAndTheLagrangianGradient) {
  const BasisCase cases[] = {
      // Six non-basic entries: one more step column, the cheapest that can
      // reach the side of the box, x2 (key 4 / 2 against 4 / 1 for x1).
      {"both rows", {1, 2}, 0.0, {0, 3, 0, 3, 0, 0, 0, 0, 0}},
      // With the inequality row basic two more: x2, then x1.
      {"equality row", {1, 0}, 0.0, {0, 0, 0, 3, 0, 0, 0, 0, 3}},
      // A large bound multiplier turns the gradient of x3 up: the cheapest,
      // at the upper side of the box.
      {"pulled up", {1, 2}, -1e3, {0, 3, 3, 1, 0, 0, 0, 0, 0}},
  };
  for (const BasisCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture ctx;
    zvtest::buildHs071(ctx.get());
    ASSERT_EQ(ZV_set_int_param(ctx.get(), ZV_PARAM_ACT_LPPENALTY, ZV_ACT_LPPENALTY_ALL), 0);
    ASSERT_EQ(ZV_set_double_param(ctx.get(), ZV_PARAM_DELTA, 1.0), 0);
    runAfterInit(ctx.get(), [&](ZV_context *zc, ActiveSetState *as) {
      ASSERT_EQ(as->rows.nRows, 2);
      ASSERT_EQ(as->rows.nEq, 1);
      setupLpSubproblem(zc, 1);
      ASSERT_EQ(as->lpCols, 7);
      std::fill(as->wsVar, as->wsVar + 4, 0);
      as->wsVar[0] = -1;
      std::copy(c.wsRow.begin(), c.wsRow.end(), as->wsRow);
      std::fill(zc->pre_l, zc->pre_l + 6, 0.0);
      zc->pre_l[2 + 3] = c.x3BoundMultiplier;
      buildLpStartBasis(zc);
      EXPECT_EQ(I(as->lpBasis, as->lpBasis + 9), c.basis);
    });
  }
}

}  // namespace
