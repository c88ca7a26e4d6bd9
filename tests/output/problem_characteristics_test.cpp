/*
 * Checks the problem summary printed before a solve and the class counts it stores in the context.
 * Each test fills a ReportModel with bounds, types and sizes, prints through one helper, and
 * compares the text with lines assembled from labels and numbers. A presolved model adds a second
 * number in parentheses to each count line. The counts in probClass are checked as well, since
 * they are stored even when nothing is printed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "output/problem_characteristics.h"
#include "output/report_fixture.h"

namespace {

using zvtest::kInf;

// One count line: the label, then one or two right-aligned numbers.
std::string row(const char *label, long long app) {
  // The longest label with two 12-digit numbers stays far below 128 characters, so nothing is cut
  // off.
  char text[128];
  std::snprintf(text, sizeof text, "%s%12lld\n", label, app);
  return text;
}
std::string row(const char *label, long long app, long long pre) {
  char text[128];
  std::snprintf(text, sizeof text, "%s%12lld (%12lld)\n", label, app, pre);
  return text;
}

// The labels carry their own padding, so the numbers that follow line up in one column. A changed
// label in the printer has to be matched here, spaces included.
const char *const kVars = "Number of variables:                       ";
const char *const kBelow = "    bounded below only:                    ";
const char *const kAbove = "    bounded above only:                    ";
const char *const kBoth = "    bounded below and above:               ";
const char *const kFixed = "    fixed:                                 ";
const char *const kFree = "    free:                                  ";
const char *const kCons = "Number of constraints:                     ";
const char *const kLinEq = "    linear equalities:                     ";
const char *const kQuadEq = "    quadratic equalities:                  ";
const char *const kGenEq = "    gen. nonlinear equalities:             ";
const char *const kLin1 = "    linear one-sided inequalities:         ";
const char *const kQuad1 = "    quadratic one-sided inequalities:      ";
const char *const kGen1 = "    gen. nonlinear one-sided inequalities: ";
const char *const kLin2 = "    linear two-sided inequalities:         ";
const char *const kQuad2 = "    quadratic two-sided inequalities:      ";
const char *const kGen2 = "    gen. nonlinear two-sided inequalities: ";
const char *const kComp = "Number of complementarities:               ";
const char *const kJac = "Number of nonzeros in Jacobian:            ";
const char *const kHess = "Number of nonzeros in Hessian:             ";
const char *const kBin = "Number of binary variables:                ";
const char *const kInt = "Number of integer variables:               ";

// What printProblemCharacteristics prints for the model.
std::string characteristics(zvtest::ReportModel &m) {
  zvtest::OutputCapture out(m.zc.get());
  printProblemCharacteristics(m.zc.get());
  return out.text();
}

// Six variables and four linear constraints covering every bound kind,
// including the strict bndrange test and the relative equality test.
void fillLp(zvtest::ReportModel &m) {
  // In order: -1e20 counts as infinite, so the first variable is bounded above only; -1e19 is
  // finite, so the second has both bounds; the third is bounded below only. 1 + 1e-17 rounds to
  // exactly 1 and gives a fixed variable, 1 + 1e-12 does not and has both bounds, and the last is
  // free.
  m.vars({-1e20, -1e19, 0, 1, 1, -kInf}, {5, 5, kInf, 1 + 1e-17, 1 + 1e-12, kInf});
  // An equality, a one-sided row, a two-sided row and a row without bounds. The last is counted as
  // one-sided, and its type -1 as linear, which makes 2 one-sided rows.
  m.cons({1, -kInf, 0, -kInf}, {1, 3, 4, kInf}, {1, 1, 1, -1});
  m.zc->objType = 1;
  m.zc->app_nnzJ = 7;
  m.zc->pre_isLinear = 1;
}

TEST(ProblemCharacteristics, LpWithoutPresolveHasOneColumn) {
  zvtest::ReportModel m;
  fillLp(m);
  m.zc->options.presolve = 0;
  const std::string text = characteristics(m);
  const std::string expected =
      "\nProblem Characteristics\n-----------------------\n"
      "Objective goal:  Minimize\nObjective type:  linear\n" +
      row(kVars, 6) + row(kBelow, 1) + row(kAbove, 1) + row(kBoth, 2) + row(kFixed, 1) + row(kFree, 1) +
      row(kCons, 4) + row(kLinEq, 1) + row(kQuadEq, 0) + row(kGenEq, 0) + row(kLin1, 2) + row(kQuad1, 0) +
      row(kGen1, 0) + row(kLin2, 1) + row(kQuad2, 0) + row(kGen2, 0) + row(kJac, 7) + row(kHess, 0);
  EXPECT_EQ(text, expected);
  // Spelled out in full to pin the column width independently of the row helper.
  EXPECT_NE(text.find("Number of variables:                                  6\n"), std::string::npos);

  const ProblemClassCounts &c = m.zc->probClass;
  EXPECT_EQ(c.nBoundedBelow, 1);
  EXPECT_EQ(c.nBoundedAbove, 1);
  EXPECT_EQ(c.nBoundedBoth, 2);
  EXPECT_EQ(c.nFixed, 1);
  EXPECT_EQ(c.nFree, 1);
  EXPECT_EQ(c.nLinEq, 1);
  // Holds one-sided and two-sided rows together, 2 + 1. The two-sided row is also counted on its
  // own in nRanged.
  EXPECT_EQ(c.nLinIneq, 3);
  EXPECT_EQ(c.nEq, 1);
  EXPECT_EQ(c.nRanged, 1);
  EXPECT_EQ(c.nNonlinRanged, 0);
}

TEST(ProblemCharacteristics, QpWithPresolveShowsThePresolvedColumn) {
  zvtest::ReportModel m;
  m.vars({0, 0, -kInf}, {kInf, 10, kInf});
  // A quadratic equality, a quadratic two-sided row, a general one-sided row
  // and a general equality (type 0 and 3 both count as general).
  m.cons({2, -1, -kInf, 0}, {2, 1, 9, 0}, {2, 2, 0, 3});
  m.presolvedVars({0, 0}, {kInf, 10}, {});
  m.presolvedCons({-1, -kInf}, {1, 9}, {2, 0});
  m.zc->objGoal = 1;
  m.zc->objType = 2;
  m.zc->app_ncc = 0;
  // One complementarity after presolve is enough to show the line, although the application model
  // has none. The previous test, which sets neither count, expects no such line.
  m.zc->pre_ncc = 1;
  m.zc->app_nnzJ = 8;
  m.zc->pre_nnzJ = 4;
  m.zc->app_nnzH = 5;
  m.zc->pre_nnzH = 3;
  m.zc->options.presolve = 1;
  const std::string text = characteristics(m);
  const std::string expected =
      "\nProblem Characteristics                                 (   Presolved)\n"
      "-----------------------\nObjective goal:  Maximize\nObjective type:  quadratic\n" +
      row(kVars, 3, 2) + row(kBelow, 1, 1) + row(kAbove, 0, 0) + row(kBoth, 1, 1) + row(kFixed, 0, 0) +
      row(kFree, 1, 0) + row(kCons, 4, 2) + row(kLinEq, 0, 0) + row(kQuadEq, 1, 0) + row(kGenEq, 1, 0) +
      row(kLin1, 0, 0) + row(kQuad1, 0, 0) + row(kGen1, 1, 1) + row(kLin2, 0, 0) + row(kQuad2, 1, 1) +
      row(kGen2, 0, 0) + row(kComp, 0, 1) + row(kJac, 8, 4) + row(kHess, 5, 3);
  EXPECT_EQ(text, expected);
  // Quadratic and general rows are added up here: one equality of each kind, then the quadratic
  // two-sided row plus the general one-sided row.
  EXPECT_EQ(m.zc->probClass.nNonlinEq, 2);
  EXPECT_EQ(m.zc->probClass.nNonlinIneq, 2);
  EXPECT_EQ(m.zc->probClass.nNonlinRanged, 1);
}

TEST(ProblemCharacteristics, IntegerModelShowsPresolvedColumnOnlyForMipMethods1And3) {
  for (int mipMethod : {0, 1, 2, 3}) {
    zvtest::ReportModel m;
    // Binary and integer variables are counted by type, not by bounds: the third variable ranges
    // from 0 to 1 but has type 1 and counts as integer.
    m.vars({0, 0, 0, -5}, {1, 1, 1, 5}, {2, 2, 1, 0});
    // The last list has one flag per application variable. With the first one flagged, types 2, 1
    // and 0 remain, which gives one binary and one integer variable in the presolved column.
    m.presolvedVars({0, 0, -5}, {1, 1, 5}, {1, 0, 0, 0});  // the first binary was removed
    m.zc->integerModel = 1;
    m.zc->objType = 1;
    m.zc->pre_isLinear = 1;
    m.zc->options.presolve = 1;
    m.zc->options.mip_method = mipMethod;
    const std::string text = characteristics(m);
    const bool shown = mipMethod == 1 || mipMethod == 3;
    const std::string integerLines =
        shown ? row(kBin, 2, 1) + row(kInt, 1, 1) : row(kBin, 2) + row(kInt, 1);
    // Searching for the free-variable line together with the integer lines also proves that they
    // follow it directly.
    EXPECT_NE(text.find(shown ? row(kFree, 0, 0) + integerLines : row(kFree, 0) + integerLines),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("(   Presolved)") != std::string::npos, shown) << mipMethod;
    // The stored counts describe the application model, so they are the same for all four methods.
    EXPECT_EQ(m.zc->probClass.nBinary, 2);
    EXPECT_EQ(m.zc->probClass.nInteger, 1);
  }
}

TEST(ProblemCharacteristics, LeastSquaresModelShowsResidualsInsteadOfConstraints) {
  zvtest::ReportModel m;
  m.vars({-kInf, -kInf}, {kInf, kInf});
  m.zc->leastSquares = 1;
  m.zc->objType = -1;
  m.zc->rsd_n = 5;
  // The Jacobian line must show this residual count, 9, for a least-squares model.
  m.zc->rsd_nnzJ = 9;
  m.zc->app_nnzH = 3;
  m.zc->options.presolve = 0;
  const std::string text = characteristics(m);
  const std::string tail = row(kFree, 2) + row("Number of residuals:                       ", 5) +
                           row(kJac, 9) + row(kHess, 3);
  EXPECT_NE(text.find("Objective type:  constant\n"), std::string::npos);
  // Comparing the end of the text shows that the residual line follows the variable counts and
  // that nothing comes after the Hessian line.
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
  EXPECT_EQ(text.find("constraints"), std::string::npos);
}

TEST(ProblemCharacteristics, WarnsWhenEqualitiesOutnumberVariables) {
  struct Case {
    std::vector<double> xLo, xUp;
    bool warned;
  } cases[] = {
      {{1, 2, 3, 0}, {1, 2, 3, 1}, true},     // 3 fixed + 2 equalities > 4
      {{1, 2, 0, 0}, {1, 2, 1, 1}, false},    // 2 fixed + 2 equalities = 4
  };
  for (const Case &c : cases) {
    zvtest::ReportModel m;
    m.vars(c.xLo, c.xUp);
    // Both rows have equal bounds, so they add 2 equalities to the fixed variables in each case.
    m.cons({0, 1}, {0, 1}, {1, 1});
    const std::string text = characteristics(m);
    const std::string warning = "\nWARNING: Problem has more equality constraints than variables.\n";
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the warning.
    EXPECT_EQ(text.size() >= warning.size() && text.substr(text.size() - warning.size()) == warning, c.warned);
  }
}

TEST(ProblemCharacteristics, QuietOrSilentSolveStoresCountsWithoutPrinting) {
  // Either setting silences the report on its own: quietSolve with outlev 3, and outlev 0 without
  // quietSolve.
  for (int quiet : {1, 0}) {
    zvtest::ReportModel m;
    fillLp(m);
    m.zc->probClass.nInteger = 7;  // stale counts are reset
    m.zc->quietSolve = quiet;
    m.zc->options.outlev = quiet ? 3 : 0;
    const std::string text = characteristics(m);
    EXPECT_EQ(text, "");
    EXPECT_EQ(m.zc->probClass.nFixed, 1);
    EXPECT_EQ(m.zc->probClass.nInteger, 0);
  }
}

}  // namespace
