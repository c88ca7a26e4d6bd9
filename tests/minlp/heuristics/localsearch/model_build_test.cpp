// The local-search model of host models built through the exported calls:
// rows by their bounds, merged terms, skipped rows, tolerances, the
// objective cutoff row and the errors of the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "host_model.h"
#include "minlp/heuristics/localsearch/local_search_model.h"
#include "model_invariants.h"

namespace {

using lstest::HostModel;
using zorvan::LocalSearchModel;
using zorvan::LocalSearchParameters;

// As a row bound this means the side is absent: row(-kMax, 4) has only an upper side. As an
// incumbent it means there is no cutoff row.
constexpr double kMax = DBL_MAX;

using Term = std::tuple<std::int64_t, std::int64_t, double>;  // first, second (-1 linear), coefficient

// An expected row of the model. The cases fix the meaning of type: 0 is an equality, 1 an upper
// row (terms <= rhs) and 2 a lower row (terms >= rhs).
struct Row {
  int type;
  double rhs;
  std::vector<Term> terms;
};

// Brings a row's terms into one order so that rows compare by content. A product is stored with
// its smaller index first, so y*x and x*y both read (0, 1). Equal terms are not merged here: 2x
// and 3x left apart by the build stay two entries and fail against an expected 5x.
std::vector<Term> sorted_terms(const zorvan::Constraint &row) {
  std::vector<Term> terms;
  for (const auto &t : row.terms) {
    const bool product = t.second != -1;
    terms.emplace_back(product ? std::min(t.first, t.second) : t.first, product ? std::max(t.first, t.second) : -1,
                       t.coefficient);
  }
  std::sort(terms.begin(), terms.end());
  return terms;
}

// Compares row by row, so the order of the model's rows is part of what is tested while the order
// of terms within a row is not. The expected rows are taken by value because their terms are
// sorted in place.
testing::AssertionResult rows_are(const LocalSearchModel &model, std::vector<Row> expected) {
  if (model.constraints.size() != expected.size()) {
    return testing::AssertionFailure() << model.constraints.size() << " rows, expected " << expected.size();
  }
  for (std::size_t r = 0; r < expected.size(); ++r) {
    const zorvan::Constraint &row = model.constraints[r];
    std::sort(expected[r].terms.begin(), expected[r].terms.end());
    // Only the right-hand side gets a tolerance, since it may come out of arithmetic such as -90 -
    // 1.8 + 100. Coefficients must match exactly, so the cases use values whose sums are exact in
    // binary, such as 1.5 + 1.5.
    if (row.type != expected[r].type || std::fabs(row.rhs - expected[r].rhs) > 1e-12 * (1 + std::fabs(row.rhs)) ||
        sorted_terms(row) != expected[r].terms) {
      testing::AssertionResult failure = testing::AssertionFailure();
      failure << "row " << r << ": type " << row.type << ", rhs " << row.rhs << ", terms";
      for (const auto &[a, b, c] : sorted_terms(row)) failure << " (" << a << ", " << b << ", " << c << ")";
      return failure;
    }
  }
  return testing::AssertionSuccess();
}

// Only its registration matters: attaching it to a row or to the objective makes that a general
// nonlinear one for the build. It writes nothing to the result.
int no_evaluation(ZV_context_ptr, EvalCallback *, EvalRequest *, EvalResult *, void *) { return 0; }

// One host model and the rows expected from it. make runs after the two variables have been added
// and may refer to them by index; printed is the exact text the build must output, empty when
// nothing is skipped.
struct RowCase {
  const char *name;
  std::function<void(HostModel &)> make;  // on variables x = 0, y = 1 in [-10, 10]
  bool splitEqualities;
  std::vector<Row> rows;
  std::string printed;
};

TEST(LocalSearchModelBuild, RowsFromTheHostRows) {
  const std::vector<RowCase> cases = {
      {"1 <= x + y <= 1 is one equality",
       [](HostModel &h) {
         int r = h.row(1, 1);
         h.linear(r, 0, 1);
         h.linear(r, 1, 1);
       },
       false,
       {{0, 1, {{0, -1, 1}, {1, -1, 1}}}},
       ""},
      {"split equality: a lower then an upper row",
       [](HostModel &h) {
         int r = h.row(1, 1);
         h.linear(r, 0, 1);
         h.linear(r, 1, 1);
       },
       true,
       {{2, 1, {{0, -1, 1}, {1, -1, 1}}}, {1, 1, {{0, -1, 1}, {1, -1, 1}}}},
       ""},
      {"-1 <= x + 2y <= 1: lower then upper row, each with every term",
       [](HostModel &h) {
         int r = h.row(-1, 1);
         h.linear(r, 0, 1);
         h.linear(r, 1, 2);
       },
       false,
       {{2, -1, {{0, -1, 1}, {1, -1, 2}}}, {1, 1, {{0, -1, 1}, {1, -1, 2}}}},
       ""},
      {"free rows leave no trace",
       [](HostModel &h) {
         // Neither side is bounded, so no model row may appear, whether the terms come from the
         // linear or the quadratic pass.
         int f = h.row(-kMax, kMax);
         h.linear(f, 0, 1);
         h.linear(f, 1, 4);
         h.quadratic(f, 0, 1, 3);
         h.quadratic(f, 1, 1, 2);
         int g = h.row(-1e21, 1e21);  // beyond bndrange
         h.quadratic(g, 0, 0, 1);
         // This is host row 2 but must become model row 0: skipped rows leave no gap in the
         // numbering.
         int r = h.row(-kMax, 3);
         h.linear(r, 0, 1);
       },
       false,
       {{1, 3, {{0, -1, 1}}}},
       ""},
      {"2x + 3x <= 4 is 5x <= 4",
       [](HostModel &h) {
         int r = h.row(-kMax, 4);
         h.linear(r, 0, 2);
         h.linear(r, 0, 3);
       },
       false,
       {{1, 4, {{0, -1, 5}}}},
       ""},
      {"x - x <= 1 has no terms",
       [](HostModel &h) {
         // The coefficients cancel to 0 and the term disappears, but the row itself stays, with an
         // empty term list.
         int r = h.row(-kMax, 1);
         h.linear(r, 0, 1);
         h.linear(r, 0, -1);
       },
       false,
       {{1, 1, {}}},
       ""},
      {"a square term added as 2x^2 enters as 2x^2",
       [](HostModel &h) {
         int r = h.row(-kMax, 3);
         h.quadratic(r, 0, 0, 2);
       },
       false,
       {{1, 3, {{0, 0, 2}}}},
       ""},
      {"a ranged row of linear, square and bilinear terms: both rows hold all",
       [](HostModel &h) {
         int r = h.row(-2, 5);
         h.linear(r, 1, -1);
         // The same product is added in both index orders and must merge into one term: 1.5 + 1.5
         // = 3 on (0, 1).
         h.quadratic(r, 0, 1, 1.5);
         h.quadratic(r, 1, 0, 1.5);
         h.quadratic(r, 1, 1, 4);
       },
       false,
       {{2, -2, {{1, -1, -1}, {0, 1, 3}, {1, 1, 4}}}, {1, 5, {{1, -1, -1}, {0, 1, 3}, {1, 1, 4}}}},
       ""},
      {"a row with only a product is made by the quadratic pass",
       [](HostModel &h) {
         // Host row 0 ends up as model row 1. Rows with linear terms are made first, so the order
         // of model rows can differ from that of the host rows.
         int q = h.row(1, kMax);
         h.quadratic(q, 0, 1, 1);
         int r = h.row(-kMax, 2);
         h.linear(r, 1, 1);
       },
       false,
       {{1, 2, {{1, -1, 1}}}, {2, 1, {{0, 1, 1}}}},
       ""},
      {"a general nonlinear row with two quadratic terms is ignored",
       [](HostModel &h) {
         // The linear term alone must not create a row either, as that would impose only part of
         // the constraint. The message is expected twice, matching the two quadratic terms.
         int r = h.row(-kMax, 1);
         h.linear(r, 1, 1);
         h.quadratic(r, 0, 1, 1);
         h.quadratic(r, 0, 0, 1);
         EvalCallback *cb = nullptr;
         EXPECT_EQ(ZV_add_eval_callback(h.get(), 0, 1, &r, no_evaluation, &cb), 0);
       },
       false,
       {},
       "Ignoring constraint 0 \nIgnoring constraint 0 \n"},
      {"a row constant moves to the right-hand sides",
       [](HostModel &h) {
         int r = h.row(2, 8);
         h.linear(r, 0, 1);
         // 2 <= x + 5 <= 8 becomes -3 <= x <= 3, so the constant is subtracted from both sides.
         EXPECT_EQ(ZV_add_con_constant(h.get(), r, 5), 0);
       },
       false,
       {{2, -3, {{0, -1, 1}}}, {1, 3, {{0, -1, 1}}}},
       ""},
  };
  // Each case gets a fresh host, so variable and row indices start at 0 again.
  for (const RowCase &c : cases) {
    SCOPED_TRACE(c.name);
    HostModel host;
    host.variable(-10, 10);
    host.variable(-10, 10);
    c.make(host);
    LocalSearchParameters parameters;
    parameters.splitEqualities = c.splitEqualities;
    std::string printed;
    // The incumbent DBL_MAX adds no cutoff row, which leaves just the rows made from the host's
    // constraints.
    const LocalSearchModel model = host.build(parameters, DBL_MAX, &printed);
    EXPECT_EQ(printed, c.printed);
    EXPECT_TRUE(rows_are(model, c.rows));
    EXPECT_TRUE(lstest::model_invariants_hold(model));
  }
}

TEST(LocalSearchModelBuild, VariablesAndTolerances) {
  HostModel host;
  // A lower bound of -1e25 lies beyond the bound range and must arrive as -DBL_MAX, while the
  // finite upper bound 3 is kept.
  host.variable(-1e25, 3, 1);
  host.variable(0, 1, 2);
  host.variable(-2, 1e20);
  int a = host.row(-kMax, 1);
  host.linear(a, 0, 1);
  int b = host.row(-kMax, 1);
  host.linear(b, 1, 1);
  int c = host.row(-kMax, 1);
  host.linear(c, 2, 1);
  // Only row b gets its own tolerance; a and c must fall back to the value the host has resolved.
  ASSERT_EQ(ZV_set_con_feastol(host.get(), b, 1e-3), 0);
  const LocalSearchModel model = host.build();
  ASSERT_EQ(model.variables.size(), 3u);
  EXPECT_EQ(model.variables[0].type, 1);
  EXPECT_EQ(model.variables[0].lowerBound, -DBL_MAX);
  EXPECT_EQ(model.variables[0].upperBound, 3.0);
  EXPECT_EQ(model.variables[1].type, 2);
  EXPECT_EQ(model.variables[2].lowerBound, -2.0);
  EXPECT_EQ(model.variables[2].upperBound, DBL_MAX);  // at bndrange
  ASSERT_EQ(model.constraints.size(), 3u);
  EXPECT_EQ(model.constraints[0].feasibilityTolerance, host.get()->resolvedFeastol);
  EXPECT_EQ(model.constraints[1].feasibilityTolerance, 1e-3);
  EXPECT_EQ(model.constraints[2].feasibilityTolerance, host.get()->resolvedFeastol);
  // Ensures that the comparisons with resolvedFeastol above were made against a real, positive
  // tolerance and not against 0.
  EXPECT_GT(host.get()->resolvedFeastol, 0.0);
  for (const zorvan::Constraint &row : model.constraints) EXPECT_EQ(row.weightFactor, 1.0);
}

// goal 0 minimises and gives an upper cutoff row, goal 1 maximises and gives a lower one.
struct CutoffCase {
  int goal;
  double incumbent;
  std::vector<Row> rows;  // after the row x + y <= 20 of the model
};

// Objective x + 2y - 2x + 2x (terms of one variable summed) and, when
// quadratic, 1.5 y^2 added as 3 y^2 / 2.
TEST(LocalSearchModelBuild, ObjectiveCutoffRow) {
  const std::vector<Term> objective = {{0, -1, 1}, {1, -1, 2}};
  const Row base{1, 20, {{0, -1, 1}, {1, -1, 1}}};
  // The cutoff asks for an improvement of 2% of the incumbent's absolute value, or of 0.02 when it
  // is 0. Minimising from 100 gives 100 - 2 = 98 and from -100 gives -102; maximising from -100
  // gives -98. An incumbent of DBL_MAX size, an infinity or NaN gives no row.
  const std::vector<CutoffCase> cases = {
      {0, 100, {base, {1, 98, objective}}},   {0, -100, {base, {1, -102, objective}}},
      {0, 0, {base, {1, -0.02, objective}}},  {1, 100, {base, {2, 102, objective}}},
      {1, -100, {base, {2, -98, objective}}}, {1, 0, {base, {2, 0.02, objective}}},
      {0, DBL_MAX, {base}},                   {1, -DBL_MAX, {base}},
      {0, std::numeric_limits<double>::infinity(), {base}},
      {0, -std::numeric_limits<double>::infinity(), {base}},
      {0, std::numeric_limits<double>::quiet_NaN(), {base}},
  };
  for (const CutoffCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "goal " << c.goal << ", incumbent " << c.incumbent);
    HostModel host;
    host.variable(0, 10);
    host.variable(0, 10);
    int r = host.row(-kMax, 20);
    host.linear(r, 0, 1);
    host.linear(r, 1, 1);
    host.objective_linear(0, 1);
    host.objective_linear(1, 2);
    host.objective_linear(0, -2);
    host.objective_linear(0, 2);
    ASSERT_EQ(ZV_set_obj_goal(host.get(), c.goal), 0);
    const LocalSearchModel model = host.build({}, c.incumbent);
    EXPECT_TRUE(rows_are(model, c.rows));
    EXPECT_TRUE(lstest::model_invariants_hold(model));
    // Only the cases with a usable incumbent have a second row. Its tolerance must be 0, so the
    // required improvement is not softened by the feasibility tolerance.
    if (model.constraints.size() == 2) {
      EXPECT_EQ(model.constraints[1].feasibilityTolerance, 0.0);
      EXPECT_EQ(model.variables[0].rows.back().row, 1);  // the cutoff row last
    }
  }
}

// minimise x - 100 + 1.5 y^2 with incumbent -90: x + 1.5 y^2 - 100 <= -91.8.
TEST(LocalSearchModelBuild, CutoffRowHoldsTheObjectiveConstantAndSquares) {
  HostModel host;
  host.variable(0, 20);
  host.variable(-1, 1);
  host.objective_linear(0, 1);
  host.objective_quadratic(1, 1, 1.5);
  ASSERT_EQ(ZV_add_obj_constant(host.get(), -100), 0);
  const LocalSearchModel model = host.build({}, -90);
  // The required improvement is 0.02 * 90 = 1.8, so the objective must reach -91.8. Moving the
  // constant -100 across gives -91.8 + 100 = 8.2. The square keeps its coefficient 1.5 unchanged.
  EXPECT_TRUE(rows_are(model, {{1, 8.2, {{0, -1, 1}, {1, 1, 1.5}}}}));
  EXPECT_TRUE(lstest::model_invariants_hold(model));
  EXPECT_FALSE(model.constraints[0].linear);
}

// The incumbent 10 is finite and would give a cutoff row for the linear part alone; the callback
// on the objective must prevent that.
TEST(LocalSearchModelBuild, NoCutoffRowForAGeneralObjective) {
  HostModel host;
  host.variable(0, 20);
  host.objective_linear(0, 1);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(host.get(), 1, 0, nullptr, no_evaluation, &cb), 0);
  const LocalSearchModel model = host.build({}, 10);
  // objType still reads 0 with the callback attached, so this field alone does not tell that the
  // objective is general.
  EXPECT_EQ(host.get()->objType, 0);
  EXPECT_TRUE(model.constraints.empty());
}

TEST(LocalSearchModelBuild, CountChecksRejectAModelThatIsNotEmpty) {
  HostModel host;
  host.variable(0, 1);
  int r = host.row(-kMax, 1);
  host.linear(r, 0, 1);
  // The build is called directly below and not through host.build, so the test runs the update
  // itself.
  ASSERT_EQ(ZV_update(host.get()), 0);
  struct Case {
    std::function<void(LocalSearchModel &)> spoil;
    const char *message;
  };
  // The host has one variable and one row, so one added beforehand makes the count 2 after
  // copying. The second case leaves the variable count right, so that the error must come from the
  // constraint count.
  const std::vector<Case> cases = {
      {[](LocalSearchModel &m) { m.add_variable(0, 0, 1); },
       "Feasibility Jump: : Number of variable copied does not match the number of variable in the zorvan "
       "context."},
      {[](LocalSearchModel &m) { m.add_constraint(1, 0, 0); },
       "Feasibility Jump: Number of constraints doesnot match when copying the problem from the zorvan context."},
  };
  for (const Case &c : cases) {
    LocalSearchModel model;
    c.spoil(model);
    // An exception of another type is not caught here and fails the test as well.
    try {
      zorvan::build_local_search_model(model, {}, host.get(), host.get(), DBL_MAX);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::invalid_argument &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(LocalSearchModel, TermsWithInvalidIndicesAreRefused) {
  LocalSearchModel model;
  model.add_variable(0, 0, 1);
  model.add_variable(0, 0, 1);
  // With two variables and one row, the valid ids are 0 and 1 for variables and 0 for the row.
  model.add_constraint(1, 1, 0);
  struct Case {
    std::function<void()> add;
    const char *message;
  };
  // Variable ids come first, then the row, then the coefficient. Each call has exactly one invalid
  // index, so the message shows which check refused it.
  const std::vector<Case> cases = {
      {[&] { model.add_linear_term(0, 1, 1.0); },
       "Wrong constraint id when adding a single variable inside the constraint"},
      {[&] { model.add_linear_term(0, -1, 1.0); },
       "Wrong constraint id when adding a single variable inside the constraint"},
      {[&] { model.add_linear_term(2, 0, 1.0); },
       "Wrong variable id when adding a single variable inside the constraint"},
      {[&] { model.add_quadratic_term(0, 1, 3, 1.0); },
       "Wrong constraint id when adding a single variable inside the constraint"},
      {[&] { model.add_quadratic_term(-1, 1, 0, 1.0); },
       "Wrong variable id_1 when adding a single variable inside the constraint"},
      {[&] { model.add_quadratic_term(1, 2, 0, 1.0); },
       "Wrong variable id_2 when adding a single variable inside the constraint"},
  };
  for (const Case &c : cases) {
    try {
      c.add();
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const std::invalid_argument &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  // All cases share one model, so these checks cover every refused call: an index must be rejected
  // before a term is stored, the linear flag cleared or a counter raised.
  EXPECT_TRUE(model.constraints[0].terms.empty());
  EXPECT_TRUE(model.constraints[0].linear);
  EXPECT_EQ(model.linearTermCount + model.quadraticTermCount, 0);
}

}  // namespace
