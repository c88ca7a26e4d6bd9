// The plain-text MINLP reader: every model of tests/data/minlp matches its
// catalogue and has exact derivatives, expressions split into the right
// linear and nonlinear parts, bad input gets a line-numbered message, and a
// model built through the C interface solves to its known optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/minlp_derivative_check.h"
#include "support/minlp_text_model.h"
#include "support/test_support.h"

namespace {

using zvtest::MinlpModel;

const std::string kDir = std::string(ZV_TEST_DATA_DIR) + "/minlp";

struct Catalogue {
  int continuous = 0, integer = 0, binary = 0, rows = 0;
  double optimum = 0.0;
  bool convex = false;
};

// The README's table: | name | vars c / i / b | rows | functions | convex | optimum | ...
std::map<std::string, Catalogue> readCatalogue() {
  std::ifstream in(kDir + "/README.md");
  std::map<std::string, Catalogue> table;
  for (std::string line; std::getline(in, line);) {
    // A row starts with '|', so cells[0] is the empty text before it and the name is in cells[1].
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '|');) cells.push_back(cell);
    Catalogue c;
    char slash = 0;
    std::string name;
    // Prose lines drop out here. The optimum is read from cells[6], so a usable row needs at least
    // seven cells.
    if (cells.size() < 7 || !(std::istringstream(cells[1]) >> name)) continue;
    std::istringstream vars(cells[2]);
    // The table's heading and the dashes under it stop here, because their vars cell does not
    // start with a number. For "2 / 0 / 3" the two slashes are read into slash and the counts
    // become 2, 0 and 3.
    if (!(vars >> c.continuous >> slash >> c.integer >> slash >> c.binary)) continue;
    std::istringstream(cells[3]) >> c.rows;
    c.convex = cells[5].find("yes") != std::string::npos;
    std::istringstream(cells[6]) >> c.optimum;
    // A name listed twice keeps its last row only, which leaves the table one entry short in the
    // size comparison of the test below.
    table[name] = c;
  }
  return table;
}

MinlpModel parsed(const std::string &text) {
  MinlpModel m;
  std::string error;
  // EXPECT rather than ASSERT, since a function that returns a value cannot use ASSERT. After a
  // failure the caller goes on with whatever the parser left in m.
  EXPECT_TRUE(zvtest::parseMinlpText(text, m, error)) << error;
  return m;
}

TEST(MinlpTextReader, EveryModelMatchesItsCatalogueAndHasExactDerivatives) {
  const auto catalogue = readCatalogue();
  const auto names = zvtest::minlpModelNames(kDir);
  // The fixed count keeps the loop from passing on an empty or partly read directory. With equal
  // sizes and at() throwing for an unlisted name, no catalogue row can be left without its model
  // file.
  ASSERT_EQ(names.size(), 20u);
  ASSERT_EQ(catalogue.size(), names.size());
  for (const std::string &name : names) {
    SCOPED_TRACE(name);
    MinlpModel m;
    std::string error;
    ASSERT_TRUE(zvtest::readMinlpFile(kDir + "/" + name + ".txt", m, error)) << error;
    const Catalogue &c = catalogue.at(name);
    std::map<zvtest::MinlpVarType, int> kinds;
    for (const auto &v : m.vars) ++kinds[v.type];
    // operator[] gives 0 for a type the model does not use, which matches a 0 in the catalogue.
    EXPECT_EQ(kinds[zvtest::MinlpVarType::Continuous], c.continuous);
    EXPECT_EQ(kinds[zvtest::MinlpVarType::Integer], c.integer);
    EXPECT_EQ(kinds[zvtest::MinlpVarType::Binary], c.binary);
    EXPECT_EQ(m.m(), c.rows);
    EXPECT_TRUE(m.hasOptimum);
    // Compared exactly, as both numbers are read from text and not computed; the model file and
    // the README have to state the same value.
    EXPECT_EQ(m.optimum, c.optimum);
    EXPECT_EQ(m.convex == "yes", c.convex);
    const zvtest::MinlpDerivativeCheck check = zvtest::checkMinlpDerivatives(m);
    EXPECT_LE(check.worstError, zvtest::kMinlpDerivativeTolerance);
    // The worst error alone would also look good if nothing had been compared, so the two counts
    // require that no derivative was left out and that at least one was checked.
    EXPECT_EQ(check.unchecked, 0);
    EXPECT_GT(check.checked, 0);
  }
}

TEST(MinlpTextReader, SplitsLinearTermsFromTheNonlinearRest) {
  struct Case {
    const char *objective;
    double x, y;
    double value;
    // Variable index to coefficient, with 0 for x and 1 for y in the order of their declaration.
    std::map<int, double> linear;
    double constant;
    size_t nonlinearVars;
  };
  // Constants are folded and products with a constant expanded: x/2 - (y - 1)*3 becomes 0.5x - 3y
  // + 3, which is -2.5 at (1, 2). A variable can be in both parts: in -2*x*y + y the product makes
  // x and y nonlinear, while the lone y keeps its linear coefficient 1.
  const Case cases[] = {
      {"3*x - 2*y + 4", 1.5, 2.0, 4.5, {{0, 3.0}, {1, -2.0}}, 4.0, 0},
      {"x/2 - (y - 1)*3", 1.0, 2.0, -2.5, {{0, 0.5}, {1, -3.0}}, 3.0, 0},
      {"2^2*x - -y", 1.0, 2.0, 6.0, {{0, 4.0}, {1, 1.0}}, 0.0, 0},
      {"-x^2 + 2*x", 3.0, 0.0, -3.0, {{0, 2.0}}, 0.0, 1},  // ^ binds tighter than unary minus
      {"-2*x*y + y", 2.0, 3.0, -9.0, {{1, 1.0}}, 0.0, 2},
      {"exp(x) + log(y) + sqrt(x) + x^(-1) - (x)^2.5", 1.0, 2.0, std::exp(1.0) + std::log(2.0) + 1.0 + 1.0 - 1.0, {},
       0.0, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.objective);
    const MinlpModel m = parsed(std::string("variables\n x continuous -inf inf\n y integer 0 10\nminimize\n") +
                                c.objective + "\nend\n");
    const double point[] = {c.x, c.y};
    double value = 0.0;
    ASSERT_TRUE(zvtest::minlpObjective(m, point, value));
    EXPECT_NEAR(value, c.value, 1e-12);
    // Copied into a map so that the order in which the reader stores the terms does not matter.
    // The coefficients are compared exactly, which works because those in the table are exact in
    // binary.
    const std::map<int, double> linear(m.objective.linear.begin(), m.objective.linear.end());
    EXPECT_EQ(linear, c.linear);
    EXPECT_EQ(m.objective.constant, c.constant);
    EXPECT_EQ(m.objective.nonlinearVars.size(), c.nonlinearVars);
  }
}

TEST(MinlpTextReader, ReadsRowsAndReportsDomainErrors) {
  // One row for each form: one-sided, a range and an equality. The remarks in brackets after the
  // optimum and the convexity are not part of the values read.
  const MinlpModel m = parsed(
      "# optimum: -1.5 (by hand)\n# convex: no (judgement)\nvariables\n  x continuous 0 4\n  b binary 0 1\n"
      "maximize\n  x - b\nconstraints\n  r1: log(1 + x - b) >= -2\n  r2: x + b in [1, 3]\n  r3: 2*x = 1\nend\n");
  EXPECT_TRUE(m.maximize);
  EXPECT_EQ(m.optimum, -1.5);
  EXPECT_EQ(m.convex, "no");
  ASSERT_EQ(m.m(), 3);
  EXPECT_EQ(m.rows[0].lower, -2.0);
  // The side a one-sided relation leaves open is infinite, whereas the equality r3 sets both sides
  // to 1.
  EXPECT_EQ(m.rows[0].upper, zvtest::kMinlpInfinity);
  EXPECT_EQ(m.rows[1].lower, 1.0);
  EXPECT_EQ(m.rows[1].upper, 3.0);
  EXPECT_EQ(m.rows[2].lower, 1.0);
  EXPECT_EQ(m.rows[2].upper, 1.0);
  double value = 0.0;
  const double outside[] = {0.0, 1.0};  // log(0)
  EXPECT_FALSE(zvtest::nonlinearValue(m.rows[0].f, outside, value));
  // A row that cannot be evaluated counts as infinitely violated, so such a point can never pass a
  // tolerance check.
  EXPECT_EQ(zvtest::minlpViolation(m, outside), HUGE_VAL);
  // At (0.5, 0) r1 holds, as log(1.5) is about 0.41, and r3 holds with 2 * 0.5 = 1, so r2 alone
  // makes up the violation.
  const double inside[] = {0.5, 0.0};
  EXPECT_NEAR(zvtest::minlpViolation(m, inside), 0.5, 1e-15);  // r2: 0.5 below 1
}

TEST(MinlpTextReader, RejectsBadInputWithTheLine) {
  const std::string head = "variables\n x continuous 0 1\nminimize\n";
  struct Case {
    std::string text, message;
  };
  // The whole message has to match, line number included. A missing 'end' is reported at the last
  // line of the text, and a duplicate variable at its second declaration.
  const Case cases[] = {
      {head + "x + z\nend\n", "line 4: unknown variable 'z'"},
      {head + "x^2^2\nend\n", "line 4: chained '^'"},
      {head + "(x + 1\nend\n", "line 4: missing ')'"},
      {head + "x\nconstraints\n c1: x <= 1\n", "line 6: missing 'end'"},
      {head + "x\nconstraints\n c1: x\nend\n", "line 6: row without a relation"},
      {head + "x\nconstraints\n c1: x in [2, 1]\nend\n", "line 6: row bounds cross"},
      {head + "x\nend\nx\n", "line 6: text after 'end'"},
      {"variables\n x real 0 1\nminimize\n x\nend\n", "line 2: unknown variable type 'real'"},
      {"variables\n x continuous 0 1\n x integer 0 1\nminimize\n x\nend\n", "line 3: duplicate variable"},
      {"variables\n x continuous 2 1\nminimize\n x\nend\n", "line 2: lower bound above upper bound"},
  };
  for (const Case &c : cases) {
    MinlpModel m;
    std::string error;
    EXPECT_FALSE(zvtest::parseMinlpText(c.text, m, error)) << c.text;
    EXPECT_EQ(error, c.message) << c.text;
  }
}

// Solves a model built by the loader and returns the objective (in the model's sense) and violation.
void solveLoaded(const MinlpModel &m, double &objective, double &violation) {
  // A failed ASSERT leaves only this helper. The caller carries on with the values it passed in,
  // but the test is already marked as failed.
  zvtest::ContextFixture zc;
  // Held until the function ends, so that what the loader hands back lasts through the solve.
  std::shared_ptr<void> callbackData;
  ASSERT_EQ(zvtest::loadMinlpModel(zc.get(), m, callbackData), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "outlev", 0), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0);
  std::vector<double> x(static_cast<size_t>(m.n()));
  ASSERT_EQ(ZV_get_var_primal_values_all(zc.get(), x.data()), 0);
  // Objective and violation are recomputed from x by the text model's own evaluator, which makes
  // them a check independent of the solver's figures.
  ASSERT_TRUE(zvtest::minlpObjective(m, x.data(), objective));
  violation = zvtest::minlpViolation(m, x.data());
  double reported = 0.0;
  ASSERT_EQ(ZV_get_obj_value(zc.get(), &reported), 0);
  // The tolerance is relative above magnitude 1 and absolute below it: for an objective of 1.84 it
  // is 1.84e-6. A sign lost in a maximisation model would show up here.
  EXPECT_NEAR(reported, objective, 1e-6 * std::max(1.0, std::fabs(objective)));
}

TEST(MinlpTextReader, LoadedModelsSolveToTheirOptimum) {
  // max -(x - 1.4)^2 - 3*b + 2 with x integer, 1 + x + 0.5*b^2 >= 1.2 and b binary: x = 1, b = 0.
  const MinlpModel small = parsed(
      "variables\n x integer -5 5\n b binary 0 1\nmaximize\n -(x - 1.4)^2 - 3*b + 2\n"
      "constraints\n r: 1 + x + 0.5*b^2 >= 1.2\nend\n");
  double objective = 0.0, violation = 0.0;
  solveLoaded(small, objective, violation);
  // x = 1 costs (1 - 1.4)^2 = 0.16, less than the 0.36 of x = 2, and its row value 2 is well above
  // 1.2.
  EXPECT_NEAR(objective, 2.0 - 0.16, 1e-6);
  EXPECT_LE(violation, 1e-6);

  MinlpModel synthes1;
  std::string error;
  ASSERT_TRUE(zvtest::readMinlpFile(kDir + "/synthes1.txt", synthes1, error)) << error;
  solveLoaded(synthes1, objective, violation);
  EXPECT_NEAR(objective, synthes1.optimum, 1e-4 * std::fabs(synthes1.optimum));
  EXPECT_LE(violation, 1e-6);
}

// synthes1 with BFGS Hessians, mixed-integer and relaxed: its barrier runs
// restart with penalty variables, which grows the step arrays, and the
// restart's first termination test reads the step (under valgrind: no
// uninitialised entry). The relaxation bounds the optimum from below.
TEST(MinlpTextReader, Synthes1WithQuasiNewtonHessians) {
  MinlpModel synthes1;
  std::string error;
  ASSERT_TRUE(zvtest::readMinlpFile(kDir + "/synthes1.txt", synthes1, error)) << error;
  for (const bool relaxed : {false, true}) {
    SCOPED_TRACE(relaxed ? "relaxed" : "mixed-integer");
    // A new context for each pass, so the continuous types of the relaxed run cannot reach another
    // one.
    zvtest::ContextFixture zc;
    std::shared_ptr<void> callbackData;
    ASSERT_EQ(zvtest::loadMinlpModel(zc.get(), synthes1, callbackData), 0);
    // The types are overwritten after loading and before the solve; the rest of the model is the
    // same in both passes.
    if (relaxed) {
      const std::vector<int> continuous(static_cast<size_t>(synthes1.n()), ZVL_VARTYPE_CONTINUOUS);
      ASSERT_EQ(ZV_set_var_types_all(zc.get(), continuous.data()), 0);
    }
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "outlev", 0), 0);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_HESSOPT, ZV_HESSOPT_BFGS), 0);
    ASSERT_EQ(ZV_solve(zc.get()), 0);
    std::vector<double> x(static_cast<size_t>(synthes1.n()));
    ASSERT_EQ(ZV_get_var_primal_values_all(zc.get(), x.data()), 0);
    double objective = 0.0;
    ASSERT_TRUE(zvtest::minlpObjective(synthes1, x.data(), objective));
    if (relaxed) {
      // Strictly below: if the change of types had no effect, the solve would end at the
      // mixed-integer optimum and fail here.
      EXPECT_LT(objective, synthes1.optimum);
    } else {
      EXPECT_LE(zvtest::minlpViolation(synthes1, x.data()), 1e-6);
      EXPECT_NEAR(objective, synthes1.optimum, 1e-4 * std::fabs(synthes1.optimum));
    }
  }
}

}  // namespace
