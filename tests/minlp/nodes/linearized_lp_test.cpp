// The LP built for a node without a wrapped Clp model, on presolved data
// prepared by hand: the linearised rows and their bounds, the epigraph
// column and row, the column solution, the integer marks of the kept
// variables, and the same LP whatever scaling and sign the solve left on
// the arrays.
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include <coin/CoinPackedMatrix.hpp>

#include "minlp/nodes/node_lp_relaxation.h"
#include "prepared_presolve.h"
#include "solve/problem_scaling.h"
#include "eval/max_sign.h"

namespace {

using minlptest::PreparedPresolve;

constexpr double kInf = DBL_MAX;

struct DenseRow {
  std::vector<double> values;
  double lower, upper;
};

// What the test reads back of a built LP.
struct Layout {
  std::vector<double> column_lower, column_upper, cost;
  std::vector<DenseRow> rows;
  std::vector<double> solution;
};

Layout layout_of(const OsiClpSolverInterface &lp) {
  Layout l;
  const int n = lp.getNumCols();
  l.column_lower.assign(lp.getColLower(), lp.getColLower() + n);
  l.column_upper.assign(lp.getColUpper(), lp.getColUpper() + n);
  l.cost.assign(lp.getObjCoefficients(), lp.getObjCoefficients() + n);
  l.solution.assign(lp.getColSolution(), lp.getColSolution() + n);
  const CoinPackedMatrix *by_row = lp.getMatrixByRow();
  for (int i = 0; i < lp.getNumRows(); ++i) {
    DenseRow row{std::vector<double>(static_cast<std::size_t>(n), 0.0), lp.getRowLower()[i], lp.getRowUpper()[i]};
    const CoinShallowPackedVector v = by_row->getVector(i);
    for (int k = 0; k < v.getNumElements(); ++k) row.values[static_cast<std::size_t>(v.getIndices()[k])] = v.getElements()[k];
    l.rows.push_back(row);
  }
  return l;
}

void expect_layout(const Layout &got, const Layout &want) {
  EXPECT_EQ(got.column_lower, want.column_lower);
  EXPECT_EQ(got.column_upper, want.column_upper);
  EXPECT_EQ(got.cost, want.cost);
  EXPECT_EQ(got.solution, want.solution);
  ASSERT_EQ(got.rows.size(), want.rows.size());
  for (std::size_t i = 0; i < want.rows.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    EXPECT_EQ(got.rows[i].values, want.rows[i].values);
    EXPECT_EQ(got.rows[i].lower, want.rows[i].lower);
    EXPECT_EQ(got.rows[i].upper, want.rows[i].upper);
  }
}

// Two variables in [0, 4] at x* = (1, 1).
void two_variables(PreparedPresolve &p) {
  p.x = {1.0, 1.0};
  p.lower = {0.0, 0.0};
  p.upper = {4.0, 4.0};
}

// 1 <= x0^2 + x1^2 <= 4 at x* = (1, 1): c = 2, J = (2, 2).
void add_circle_row(PreparedPresolve &p) {
  p.c.push_back(2.0);
  p.c_lower.push_back(1.0);
  p.c_upper.push_back(4.0);
  p.c_type.push_back(2);
  const auto row = static_cast<std::int32_t>(p.c.size() - 1);
  p.jac.insert(p.jac.end(), {2.0, 2.0});
  p.jac_cons.insert(p.jac_cons.end(), {row, row});
  p.jac_vars.insert(p.jac_vars.end(), {0, 1});
}

// A linear row a0 x0 + a1 x1 in [lo, up] at x* = (1, 1).
void add_linear_row(PreparedPresolve &p, double a0, double a1, double lo, double up) {
  p.c.push_back(a0 + a1);
  p.c_lower.push_back(lo);
  p.c_upper.push_back(up);
  p.c_type.push_back(1);
  const auto row = static_cast<std::int32_t>(p.c.size() - 1);
  p.jac.insert(p.jac.end(), {a0, a1});
  p.jac_cons.insert(p.jac_cons.end(), {row, row});
  p.jac_vars.insert(p.jac_vars.end(), {0, 1});
}

// Convex: the circle row and f = x0^2 + x1 (general) at x*: f = 2, g = (2, 1).
void convex_model(PreparedPresolve &p) {
  two_variables(p);
  add_circle_row(p);
  p.f = 2.0;
  p.gradient = {2.0, 1.0};
  p.convex = 1;
}

// Its LP: 3 <= 2 x0 + 2 x1 <= 6 and 2 x0 + x1 - t <= 2 + 1 - 2.
const Layout kConvexLayout{{0.0, 0.0, -kInf}, {4.0, 4.0, kInf}, {0.0, 0.0, 1.0},
                           {{{2.0, 2.0, 0.0}, 3.0, 6.0}, {{2.0, 1.0, -1.0}, -kInf, 1.0}}, {1.0, 1.0, 2.0}};

// f = 2 x0 + 3 at x* = (1), f = 5: the row 2 x0 - t <= -3.
void linear_objective(PreparedPresolve &p) {
  p.x = {1.0};
  p.lower = {-2.0};
  p.upper = {4.0};
  p.f = 5.0;
  p.gradient = {2.0};
  p.objective_type = 1;
}
const Layout kLinearObjectiveLayout{{-2.0, -kInf}, {4.0, kInf}, {0.0, 1.0}, {{{2.0, -1.0}, -kInf, -3.0}}, {1.0, 5.0}};

TEST(LinearizedLp, LayoutsOfPreparedPresolvedProblems) {
  struct Case {
    const char *name;
    int variables;
    std::function<void(PreparedPresolve &)> prepare;
    Layout want;
  };
  const std::vector<Case> cases = {
      {"linear objective: epigraph row", 1, linear_objective, kLinearObjectiveLayout},
      {"maximised linear objective, not yet negated", 1,
       [](PreparedPresolve &p) {
         linear_objective(p);
         p.context->objGoal = 1;
         p.f = -5.0;
         p.gradient = {-2.0};
       },
       kLinearObjectiveLayout},
      {"maximised linear objective, negated by the solve", 1,
       [](PreparedPresolve &p) {
         linear_objective(p);
         p.context->objGoal = 1;
         p.transform_state = SIGN_OBJECTIVE | SIGN_OBJ_GRADIENT;
       },
       kLinearObjectiveLayout},
      {"upper-bounded row keeps its missing lower bound", 2,
       [](PreparedPresolve &p) {
         two_variables(p);
         add_linear_row(p, 1.0, 1.0, -kInf, 4.0);
       },
       {{0.0, 0.0}, {4.0, 4.0}, {0.0, 0.0}, {{{1.0, 1.0}, -kInf, 4.0}}, {1.0, 1.0}}},
      {"equality keeps equal bounds", 2,
       [](PreparedPresolve &p) {
         two_variables(p);
         add_linear_row(p, 2.0, -1.0, 1.0, 1.0);
       },
       {{0.0, 0.0}, {4.0, 4.0}, {0.0, 0.0}, {{{2.0, -1.0}, 1.0, 1.0}}, {1.0, 1.0}}},
      {"convex: nonlinear row linearised, objective row of a general objective", 2, convex_model, kConvexLayout},
      {"convex, arrays left scaled by the solve", 2,
       [](PreparedPresolve &p) {
         convex_model(p);
         // Row factor 0.5 and objective factor 0.1 applied to values,
         // derivatives and row bounds.
         p.scale_factors = {0.5, 0.1};
         p.c = {1.0};
         p.c_lower = {0.5};
         p.c_upper = {2.0};
         p.jac = {1.0, 1.0};
         p.f = 0.2;
         p.gradient = {0.2, 0.1};
         p.transform_state = TRANSFORM_FACTORS | TRANSFORM_OBJECTIVE | TRANSFORM_CONSTRAINTS |
                             TRANSFORM_DERIVATIVES | TRANSFORM_CON_BOUNDS | TRANSFORM_VAR_BOUNDS;
       },
       kConvexLayout},
      {"convex, bounds scaled but values and derivatives not", 2,
       [](PreparedPresolve &p) {
         convex_model(p);
         p.scale_factors = {0.5, 0.1};
         p.c_lower = {0.5};
         p.c_upper = {2.0};
         p.transform_state = TRANSFORM_FACTORS | TRANSFORM_CON_BOUNDS | TRANSFORM_VAR_BOUNDS;
       },
       kConvexLayout},
      {"not convex, only nonlinear rows and objective: no rows, no objective", 2,
       [](PreparedPresolve &p) {
         two_variables(p);
         add_circle_row(p);
         p.f = 2.0;
         p.gradient = {2.0, 1.0};
       },
       {{0.0, 0.0}, {4.0, 4.0}, {0.0, 0.0}, {}, {1.0, 1.0}}},
      {"not convex: the nonlinear row left out, the linear one kept", 2,
       [](PreparedPresolve &p) {
         two_variables(p);
         add_circle_row(p);
         add_linear_row(p, 1.0, 3.0, 2.0, kInf);
       },
       {{0.0, 0.0}, {4.0, 4.0}, {0.0, 0.0}, {{{1.0, 3.0}, 2.0, kInf}}, {1.0, 1.0}}},
  };
  for (const Case &t : cases) {
    SCOPED_TRACE(t.name);
    PreparedPresolve p(t.variables);
    t.prepare(p);
    ZV_context *solved = p.install();
    const zorvan::NodeLpRelaxation r = zorvan::make_lp_relaxation(solved, solved);
    ASSERT_NE(r.solver_, nullptr);
    ASSERT_NE(r.clp_model_, nullptr);
    EXPECT_FALSE(r.is_sub_solve_lp_);
    EXPECT_EQ(r.solver_->getModelPtr(), r.clp_model_.get());
    expect_layout(layout_of(*r.solver_), t.want);
  }
}

// Model variables integer, integer (removed by presolve), continuous,
// integer: the kept ones take columns 0, 1, 2 and the marks follow the
// host's types, not the sub-problem's (relaxed) ones.
TEST(LinearizedLp, KeptVariablesTakeTheColumnsInOrderAndTheHostsIntegerMarks) {
  const std::vector<int> types = {ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_CONTINUOUS,
                                  ZVL_VARTYPE_BINARY};
  PreparedPresolve host(4, types);
  PreparedPresolve sub(4);
  sub.x = {1.0, 0.5, 1.0};
  sub.lower = {0.0, 0.0, 0.0};
  sub.upper = {4.0, 4.0, 1.0};
  sub.removed = {0, 1, 0, 0};
  sub.presolved_index = {0, -1, 1, 2};
  const zorvan::NodeLpRelaxation r = zorvan::make_lp_relaxation(host.context.get(), sub.install());
  ASSERT_EQ(r.solver_->getNumCols(), 3);
  EXPECT_TRUE(r.solver_->isInteger(0));
  EXPECT_FALSE(r.solver_->isInteger(1));
  EXPECT_TRUE(r.solver_->isInteger(2));
  EXPECT_EQ(std::vector<double>(r.solver_->getColSolution(), r.solver_->getColSolution() + 3), sub.x);
}

}  // namespace
