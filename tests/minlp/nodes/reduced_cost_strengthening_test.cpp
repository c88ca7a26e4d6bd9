// Reduced-cost bound strengthening: the bounds of prepared relaxations, the
// two inconsistencies and the log line; on the root relaxation of a model
// with large costs the bound stays the variable's own and the node stays
// feasible, and on p0033 every bound found cuts off only LP points no better
// than the cutoff.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/integrality.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/node_nlpbb.h"
#include "minlp/nodes/reduced_cost_strengthening.h"
#include "prepared_presolve.h"
#include "solve/problem_scaling.h"
#include "solved_node_fixture.h"
#include "support/model_builders.h"

namespace {

using minlptest::PreparedPresolve;
using zorvan::BoundChange;
using Changes = std::vector<BoundChange>;

constexpr double kNoIncumbent = std::numeric_limits<double>::infinity();

// One variable of the relaxation (presolved values) and its reduced cost.
struct Variable {
  double lo, up, x, rc;
};

// A relaxation of the variables with objective f, every variable integer
// with model bounds equal to its presolved ones (1e20 for a missing one).
struct Relaxation {
  explicit Relaxation(const std::vector<Variable> &variables, double f = 0.0)
      : p(static_cast<int>(variables.size()), std::vector<int>(variables.size(), ZVL_VARTYPE_INTEGER)) {
    for (std::size_t j = 0; j < variables.size(); ++j) {
      const Variable &v = variables[j];
      p.x.push_back(v.x);
      p.lower.push_back(v.lo);
      p.upper.push_back(v.up);
      p.l.push_back(v.rc);
      EXPECT_EQ(ZV_set_var_lobnd(p.context.get(), static_cast<int>(j), v.lo), 0);
      EXPECT_EQ(ZV_set_var_upbnd(p.context.get(), static_cast<int>(j), std::min(v.up, 1e20)), 0);
    }
    p.f = f;
  }
  // Strengthens with cutoff (host orientation) into node.
  void strengthen(double cutoff) {
    ZV_context *solved = p.install();
    zorvan::strengthen_bounds_by_reduced_costs(solved, node, solved, cutoff);
  }
  PreparedPresolve p;
  zorvan::NodeNLPBB node;
};

TEST(ReducedCostStrengthening, BoundsOfPreparedRelaxations) {
  struct Case {
    const char *name;
    Variable v;
    double f, cutoff;
    Changes upper, lower;
    std::function<void(Relaxation &)> tweak;
  };
  const Variable at_lower{0.0, 10.0, 0.0, -2.0};
  const Variable at_upper{0.0, 10.0, 10.0, 2.0};
  const std::vector<Case> cases = {
      {"at the lower bound, gap 5: u = 2.5", at_lower, 0.0, 5.0, {{0, 2.0}}, {}, nullptr},
      {"at the lower bound, gap 6: u = 3 exactly", at_lower, 0.0, 6.0, {{0, 2.0}}, {}, nullptr},
      {"at the upper bound, gap 6: o = 3", at_upper, 0.0, 6.0, {}, {{0, 8.0}}, nullptr},
      {"range 2 within u = 2.5", {0.0, 2.0, 0.0, -2.0}, 0.0, 5.0, {}, {}, nullptr},
      {"no incumbent", at_lower, 0.0, kNoIncumbent, {}, {}, nullptr},
      {"reduced cost below the tolerance", {0.0, 10.0, 0.0, -5e-7}, 0.0, 1e-6, {}, {}, nullptr},
      {"continuous", at_lower, 0.0, 5.0, {}, {},
       [](Relaxation &r) { EXPECT_EQ(ZV_set_var_type(r.p.context.get(), 0, ZVL_VARTYPE_CONTINUOUS), 0); }},
      {"removed by presolve", at_lower, 0.0, 5.0, {}, {},
       [](Relaxation &r) {
         r.p.removed = {1};
         r.p.presolved_index = {-1};
       }},
      {"fixed in the sub-problem", at_lower, 0.0, 5.0, {}, {},
       [](Relaxation &r) { EXPECT_EQ(ZV_set_var_upbnd(r.p.context.get(), 0, 0.0), 0); }},
      {"equal presolved bounds", {3.0, 3.0, 3.0, -2.0}, 0.0, 5.0, {}, {}, nullptr},
      {"no upper bound, u beyond 2147483647", {0.0, DBL_MAX, 0.0, -1.0}, 0.0, 3e9, {{0, 2999999999.0}}, {}, nullptr},
      {"gap in (-tol, 0): one unit beyond at both bounds", {0.0, 10.0, 0.0, -2.0}, 0.0, -5e-7, {{0, -1.0}}, {},
       nullptr},
      {"gap in (-tol, 0) at the upper bound", at_upper, 0.0, -5e-7, {}, {{0, 11.0}}, nullptr},
      {"positive gap below presolve_tol units: the bound itself", {0.0, 5.0, 0.0, -1e7}, 1.5, 3.0, {{0, 0.0}}, {},
       nullptr},
      {"maximised: cutoff and objective in the host's orientation", at_lower, -10.0, -15.0, {{0, 2.0}}, {},
       [](Relaxation &r) {
         r.p.context->objGoal = 1;
         r.p.l = {2.0};  // the multiplier of the maximisation
       }},
      {"objective value left scaled by the solve", at_lower, 0.1, 15.0, {{0, 2.0}}, {},
       [](Relaxation &r) {
         r.p.scale_factors = {0.01};
         r.p.transform_state = TRANSFORM_FACTORS | TRANSFORM_OBJECTIVE;
       }},
  };
  for (const Case &t : cases) {
    SCOPED_TRACE(t.name);
    Relaxation r({t.v}, t.f);
    if (t.tweak) t.tweak(r);
    zvtest::OutputCapture out(r.p.context.get());
    r.strengthen(t.cutoff);
    EXPECT_EQ(r.node.rc_upper_bounds, t.upper);
    EXPECT_EQ(r.node.rc_lower_bounds, t.lower);
    const std::size_t count = t.upper.size() + t.lower.size();
    EXPECT_EQ(out.text(), count == 0 ? "" : "Reduced cost strengthened 1 variable bounds.\n");
  }
}

TEST(ReducedCostStrengthening, InconsistentRelaxationsThrowAndKeepTheBoundsFoundBefore) {
  {
    Relaxation r({{0.0, 10.0, 0.0, -2.0}}, 10.0);
    minlptest::expect_error<std::logic_error>([&] { r.strengthen(9.0); },
                                              "reduced_costs - cutoff_pre: 9.000000; pre_objValue: 10.000000");
  }
  const std::string wrong_at_lower =
      "reduced_costs - variable_id: 1; lb: 0.000000; x: 0.000000; ub: 10.000000; rc: 2.000000; relobj: 0.000000; "
      "tol: 0.000001; cutoff: 5.000000.";
  const std::string wrong_at_upper =
      "reduced_costs - variable_id: 1; lb: 0.000000; x: 10.000000; ub: 10.000000; rc: -2.000000; relobj: 0.000000; "
      "tol: 0.000001; cutoff: 5.000000.";
  for (const auto &[wrong, message] :
       {std::pair{Variable{0.0, 10.0, 0.0, 2.0}, wrong_at_lower}, std::pair{Variable{0.0, 10.0, 10.0, -2.0}, wrong_at_upper}}) {
    SCOPED_TRACE(message);
    Relaxation r({{0.0, 10.0, 0.0, -2.0}, wrong, {0.0, 10.0, 0.0, -2.0}});
    zvtest::OutputCapture out(r.p.context.get());
    minlptest::expect_error<std::logic_error>([&] { r.strengthen(5.0); }, message);
    EXPECT_EQ(r.node.rc_upper_bounds, (Changes{{0, 2.0}}));
    EXPECT_TRUE(r.node.rc_lower_bounds.empty());
    EXPECT_EQ(out.text(), "");
  }
}

TEST(ReducedCostStrengthening, LogCountsEveryBound) {
  Relaxation r({{0.0, 10.0, 0.0, -2.0}, {0.0, 10.0, 10.0, 2.0}, {0.0, 10.0, 0.0, -4.0}});
  zvtest::OutputCapture out(r.p.context.get());
  r.strengthen(5.0);
  EXPECT_EQ(r.node.rc_upper_bounds, (Changes{{0, 2.0}, {2, 1.0}}));
  EXPECT_EQ(r.node.rc_lower_bounds, (Changes{{1, 8.0}}));
  EXPECT_EQ(out.text(), "Reduced cost strengthened 3 variable bounds.\n");
}

// min 1e7 y + 1e7 z + x1 + x2, 2 x1 + 3 x2 + y + z >= 4.5, x1, x2 in Z[0, 3],
// y in Z[0, 5], z in [0, 0.25]: root LP 1.5 at x2 = 1.5, reduced cost of y
// about -1e7; optimum 2.
void build_large_costs(ZV_context *zc) {
  drivertest::add_typed_variables(zc, {ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER,
                                       ZVL_VARTYPE_CONTINUOUS},
                                  0.0, 3.0);
  ASSERT_EQ(ZV_set_var_upbnd(zc, 2, 5.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc, 3, 0.25), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 4.5), 0);
  zvtest::linearRow(zc, 0, {0, 1, 2, 3}, {2.0, 3.0, 1.0, 1.0});
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 4, std::vector<int>{0, 1, 2, 3}.data(),
                                     std::vector<double>{1.0, 1.0, 1e7, 1e7}.data()),
            0);
}

using SolvedStrengthening = minlptest::SolvedNodeTest;

// With the incumbent 3 the gap 1.5 pays for 1.5e-7 units of y: y keeps its
// own bound 0 (one unit below would leave the node and every later
// sub-problem of it infeasible), and the node's next sub-problem still
// reaches the relaxation's value.
TEST_F(SolvedStrengthening, LargeCostsFixAVariableAtItsBoundAndTheNodeStaysFeasible) {
  start(build_large_costs, ZV_LP_ALG_DUALSIMPLEX);
  auto root = factorytest::child(nullptr, 0, 0);
  {
    factorytest::Built b;
    ASSERT_EQ(solve_node(b, root), 0);
    ASSERT_NEAR(b.zc->app_f, 1.5, 1e-9);
    zorvan::strengthen_bounds_by_reduced_costs(main.get(), *root, b.zc, 3.0);
  }
  EXPECT_EQ(root->rc_upper_bounds, (Changes{{2, 0.0}}));
  EXPECT_TRUE(root->rc_lower_bounds.empty());
  factorytest::Built next;
  ASSERT_EQ(solve_node(next, root), 0);
  EXPECT_EQ(upper_bounds(next.zc)[2], 0.0);
  EXPECT_NEAR(next.zc->app_f, 1.5, 1e-9);
}

// Every bound found on the root of p0033 (LP 2520.57) with the cutoff 2600
// holds for every LP point better than the cutoff: the relaxation with the
// variable one unit beyond the new bound is infeasible or no better.
TEST_F(SolvedStrengthening, P0033BoundsCutOffOnlyPointsNoBetterThanTheCutoff) {
  constexpr double kCutoff = 2600.0;
  start([](ZV_context *zc) { minlptest::load_miplib(zc, "p0033"); }, ZV_LP_ALG_DUALSIMPLEX);
  auto root = factorytest::child(nullptr, 0, 0);
  factorytest::Built b;
  ASSERT_EQ(solve_node(b, root), 0);
  zorvan::strengthen_bounds_by_reduced_costs(main.get(), *root, b.zc, kCutoff);
  ASSERT_GE(root->rc_upper_bounds.size() + root->rc_lower_bounds.size(), 3u);
  zorvan::relax_integrality(b.zc);
  const auto beyond = [&](int i, int (*set)(ZV_context *, int, double), double value, double restore) {
    SCOPED_TRACE(testing::Message() << "variable " << i << " at " << value);
    ASSERT_EQ(set(b.zc, i, value), 0);
    const int code = drivertest::solve_quietly(b.zc);
    if (code == 0) EXPECT_GE(b.zc->app_f, kCutoff - 1e-6);
    else EXPECT_EQ(code, -200) << "a code other than infeasible";
    ASSERT_EQ(set(b.zc, i, restore), 0);
  };
  for (const BoundChange &c : root->rc_upper_bounds)
    beyond(static_cast<int>(c.first), ZV_set_var_lobnd, c.second + 1.0, lower_bounds(b.zc)[c.first]);
  for (const BoundChange &c : root->rc_lower_bounds)
    beyond(static_cast<int>(c.first), ZV_set_var_upbnd, c.second - 1.0, upper_bounds(b.zc)[c.first]);
}

}  // namespace
