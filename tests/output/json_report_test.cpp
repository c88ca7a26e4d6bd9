/*
 * Builds JSON report blocks from a small model and checks their member names, order and values.
 * The fixture creates the report root in the context; the `jsonAdd...` functions attach blocks to
 * it or to an object passed in, and a test then either renders and parses the root in memory or
 * writes it to a scratch file and reads that back. Checking parsed text shows what a reader gets,
 * including numbers that turn into null. The fixture's destructor releases whatever root is left.
 */
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "output/json_report.h"
#include "output/report_fixture.h"

namespace {

namespace fs = std::filesystem;
using zvtest::kInf;

using JsonPtr = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The root rendered and parsed back, as a file reader would see it.
JsonPtr renderAndParse(const ZV_context *zc) {
  // The printed text is a separate allocation that must go back through `cJSON_free`. The parsed
  // tree is independent of the context's root, so it can outlive changes to it.
  char *text = cJSON_Print(static_cast<cJSON *>(zc->jsonReport));
  JsonPtr parsed(cJSON_Parse(text), cJSON_Delete);
  cJSON_free(text);
  return parsed;
}

// Follows the sibling chain, so names come in insertion order and duplicates are kept. A null
// object gives an empty list. Array elements carry no name, so this is for objects only.
std::vector<std::string> memberNames(const cJSON *object) {
  std::vector<std::string> names;
  for (const cJSON *item = object != nullptr ? object->child : nullptr; item != nullptr; item = item->next) {
    names.push_back(item->string);
  }
  return names;
}

double number(const cJSON *object, const char *key) {
  const cJSON *item = cJSON_GetObjectItemCaseSensitive(object, key);
  EXPECT_TRUE(cJSON_IsNumber(item)) << key;
  // A missing or non-numeric member records a failure and gives NAN, which equals nothing, so the
  // caller's comparison fails too instead of passing by chance.
  return cJSON_IsNumber(item) ? item->valuedouble : NAN;
}

// Sends the written report into a new scratch directory, which it returns.
fs::path redirectReport(ZV_context *zc) {
  // `mkdtemp` writes the final name into its argument, hence a writable array and not a string
  // literal.
  char pattern[] = "/tmp/zv_json_XXXXXX";
  const fs::path dir = mkdtemp(pattern);
  // The option holds a heap string that is released with `free`, so its replacement must come from
  // `strdup`.
  std::free(zc->options.out_jsonname);
  zc->options.out_jsonname = strdup((dir / "report.json").c_str());
  return dir;
}

// The report written there; the directory is removed.
std::string readReport(const fs::path &dir) {
  std::ifstream in(dir / "report.json");
  std::stringstream text;
  text << in.rdbuf();
  // The content is already in memory here. A second call for the same directory would find no
  // file.
  fs::remove_all(dir);
  return text.str();
}

class JsonReport : public ::testing::Test {
 protected:
  JsonReport() {
    ZV_context *zc = m.zc.get();
    // Must be set before `jsonReportCreate` below, which makes no root while the option is off.
    zc->options.out_jsoninfo = 1;
    // Variables: free (the bndrange test is strict for -1e20), fixed at 1 and
    // the next double, ranged, below only, above only, ranged; the second is
    // binary, the last integer.
    m.vars({-1e20, 1, 1, -5, -kInf, 0}, {kInf, std::nextafter(1.0, 2.0), 1.001, kInf, 3, 5},
           {0, 2, 0, 0, 0, 1});
    // Constraints: linear equality, linear with no finite bound, type -1
    // two-sided, quadratic two-sided, general equality.
    m.cons({0, -kInf, 0, -1, 2}, {0, kInf, 1, 1, 2}, {1, 1, -1, 2, 0});
    zc->objGoal = 1;
    zc->objType = 2;
    zc->app_ncc = 1;
    zc->app_nnzJ = 9;
    zc->app_nnzH = 7;
    jsonReportCreate(zc);
  }
  // Runs before the member `m` is destroyed, so the context still exists when its root is
  // released.
  ~JsonReport() override { jsonReportRelease(m.zc.get()); }

  zvtest::ReportModel m;
};

TEST_F(JsonReport, ApplicationModelBlock) {
  jsonAddApplicationModel(m.zc.get());
  JsonPtr root = renderAndParse(m.zc.get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(memberNames(root.get()), std::vector<std::string>{"ApplicationModel"});
  const cJSON *block = cJSON_GetObjectItemCaseSensitive(root.get(), "ApplicationModel");
  EXPECT_EQ(memberNames(block), (std::vector<std::string>{"ObjectiveGoal", "ObjectiveType", "Variables",
                                                          "Constraints"}));
  EXPECT_EQ(number(block, "ObjectiveGoal"), 1);
  EXPECT_EQ(number(block, "ObjectiveType"), 2);
  const cJSON *vars = cJSON_GetObjectItemCaseSensitive(block, "Variables");
  EXPECT_EQ(memberNames(vars),
            (std::vector<std::string>{"NumberOfVariables", "BoundedBelowOnly", "BoundedAboveOnly",
                                      "BoundedBelowAndAbove", "Fixed", "Free", "NumberOfBinaryVariables",
                                      "NumberOfIntegerVariables"}));
  // In the order of the names above. Bound classes add up to the total: 1 below, 1 above, 2
  // ranged, 1 fixed and 1 free make 6. The binary variable is not counted again among the
  // integers.
  const std::vector<double> varCounts = {6, 1, 1, 2, 1, 1, 1, 1};
  for (size_t i = 0; i < varCounts.size(); ++i) {
    EXPECT_EQ(number(vars, memberNames(vars)[i].c_str()), varCounts[i]) << memberNames(vars)[i];
  }
  const cJSON *cons = cJSON_GetObjectItemCaseSensitive(block, "Constraints");
  // Each constraint falls into one class, so the five ones add up to 5; the linear one without
  // finite bounds counts as one-sided. The Jacobian density is 9 / (6 * 5) = 0.3, and the Hessian
  // density 7 of the 21 entries in a 6 by 6 triangle, or 1/3.
  const std::vector<std::pair<std::string, double>> conCounts = {
      {"NumberOfConstraints", 5},
      {"LinearEqualities", 1},
      {"QuadraticEqualities", 0},
      {"GeneralNonlinearEqualities", 1},
      {"LinearOneSidedInequalities", 1},
      {"QuadraticOneSidedInequalities", 0},
      {"GeneralNonlinearOneSidedInequalities", 0},
      {"LinearTwoSidedInequalities", 1},
      {"QuadraticTwoSidedInequalities", 1},
      {"GeneralNonlinearTwoSidedInequalities", 0},
      {"NumberOfComplementarities", 1},
      {"NumberOfNonZerosInJacobian", 9},
      {"JacobianDensity", 9.0 / 6 / 5},
      {"NumberOfNonZerosInHessian", 7},
      {"HessianDensity", 2.0 * 7 / 6 / 7},
  };
  std::vector<std::string> expectedNames;
  for (const auto &[name, value] : conCounts) {
    expectedNames.push_back(name);
    EXPECT_DOUBLE_EQ(number(cons, name.c_str()), value) << name;
  }
  // The names were collected in table order, so this also fails on an extra or misplaced member.
  EXPECT_EQ(memberNames(cons), expectedNames);
}

TEST_F(JsonReport, PresolvedModelCountsIntegersThatPresolveKept) {
  ZV_context *zc = m.zc.get();
  // The last list has one entry per application variable, and its 1 marks the second. Types still
  // come from the application model: the binary drops out, leaving 0, and the integer at index 5
  // stays, giving 1.
  m.presolvedVars({0, 0}, {1, 5}, {0, 1, 0, 0, 0, 0});  // the binary was removed
  m.presolvedCons({}, {}, {});
  zc->pre_objGoal = 0;
  zc->pre_objType = 1;
  zc->pre_nnzJ = 0;
  zc->pre_nnzH = 0;
  jsonAddPresolvedModel(zc);
  jsonAddPresolvedModel(zc);  // a second call adds a second member of the same name
  JsonPtr root = renderAndParse(zc);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(memberNames(root.get()), (std::vector<std::string>{"PresolvedModel", "PresolvedModel"}));
  const cJSON *block = root->child;
  const cJSON *vars = cJSON_GetObjectItemCaseSensitive(block, "Variables");
  EXPECT_EQ(number(vars, "NumberOfVariables"), 2);
  EXPECT_EQ(number(vars, "BoundedBelowAndAbove"), 2);
  EXPECT_EQ(number(vars, "NumberOfBinaryVariables"), 0);
  EXPECT_EQ(number(vars, "NumberOfIntegerVariables"), 1);
  const cJSON *cons = cJSON_GetObjectItemCaseSensitive(block, "Constraints");
  // No constraints: the density 0/0 is not a number and renders as null.
  EXPECT_TRUE(cJSON_IsNull(cJSON_GetObjectItemCaseSensitive(cons, "JacobianDensity")));
  EXPECT_EQ(number(cons, "HessianDensity"), 0);
}

TEST_F(JsonReport, LeastSquaresModelHasNoConstraintsObject) {
  ZV_context *zc = m.zc.get();
  zc->leastSquares = 1;
  zc->rsd_n = 4;
  // Differs from the fixture's `app_nnzJ` of 9, which shows that the residual Jacobian count is
  // the one reported.
  zc->rsd_nnzJ = 10;
  // Without variables the Hessian density becomes 0/0 and renders as null, as checked at the end.
  m.vars({}, {});
  zc->app_nnzH = 0;
  jsonAddApplicationModel(zc);
  JsonPtr root = renderAndParse(zc);
  ASSERT_NE(root, nullptr);
  const cJSON *block = cJSON_GetObjectItemCaseSensitive(root.get(), "ApplicationModel");
  EXPECT_EQ(memberNames(block), (std::vector<std::string>{"ObjectiveGoal", "ObjectiveType", "Variables"}));
  const cJSON *vars = cJSON_GetObjectItemCaseSensitive(block, "Variables");
  const std::vector<std::string> names = memberNames(vars);
  // Guards the step to `begin() + 8` below: eight members shared with other models, then four for
  // least squares.
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 8, names.end()),
            (std::vector<std::string>{"NumberOfResiduals", "NumberOfNonZerosInJacobian",
                                      "NumberOfNonZerosInHessian", "HessianDensity"}));
  EXPECT_EQ(number(vars, "NumberOfResiduals"), 4);
  EXPECT_EQ(number(vars, "NumberOfNonZerosInJacobian"), 10);
  EXPECT_TRUE(cJSON_IsNull(cJSON_GetObjectItemCaseSensitive(vars, "HessianDensity")));
}

// The `ProblemType` text is built from the class flags, with linear winning over linearly
// constrained. Convexity 1 or -1 adds a prefix for quadratic, quadratically constrained and
// general models, but not for linear or linearly constrained ones. The integer flag adds
// "MixedInteger" to some names, while MPEC and bound-constrained stay as they are.
TEST_F(JsonReport, ProblemTypeBlock) {
  struct Case {
    int linear, quadratic, qcqp, mpec, bound, unconstrained, linCons, convexity, integer, lsq, linLsq;
    const char *type;
  } cases[] = {
      {1, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, "Linear"},
      {1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, "MixedIntegerLinear"},
      {0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, "ConvexQuadratic"},
      {0, 1, 0, 0, 0, 0, 1, -1, 1, 0, 0, "NonConvexMixedIntegerQuadratic"},
      {0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, "Quadratic"},
      {0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, "ConvexMixedIntegerQuadraticallyConstrainedQuadratic"},
      {0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, "NonConvexQuadraticallyConstrainedQuadratic"},
      {0, 0, 1, 0, 0, 0, 0, 2, 1, 0, 0, "MixedIntegerQuadraticallyConstrainedQuadratic"},
      {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, "MPEC"},
      {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, "BoundConstrainedLinearLeastSquare"},
      {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, "BoundConstrainedLeastSquare"},
      {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, "BoundConstrained"},
      {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, "UnconstrainedLinearLeastSquare"},
      {0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, "UnconstrainedLeastSquare"},
      {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, "Unconstrained"},
      {0, 0, 0, 0, 0, 0, 1, -1, 0, 0, 0, "LinearlyConstrained"},
      {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, "ConvexGeneralNonlinear"},
      {0, 0, 0, 0, 0, 0, 0, -1, 1, 0, 0, "NonConvexGeneralMixedIntegerNonLinear"},
      {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, "GeneralMixedIntegerNonLinear"},
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "GeneralNonlinear"},
  };
  for (const Case &c : cases) {
    ZV_context *zc = m.zc.get();
    // A new root for each case: blocks of the same name pile up in one root, and the lookup below
    // would find the first.
    jsonReportCreate(zc);
    // The context is shared by all cases, so every flag is set each time and none carries over.
    zc->pre_isLinear = c.linear;
    zc->pre_isQuadratic = c.quadratic;
    zc->pre_isQcqp = c.qcqp;
    zc->pre_isMpec = c.mpec;
    zc->pre_isBoundConstrained = c.bound;
    zc->pre_isUnconstrained = c.unconstrained;
    zc->pre_isLinearlyConstrained = c.linCons;
    zc->pre_convexity = c.convexity;
    zc->integerModel = c.integer;
    zc->leastSquares = c.lsq;
    zc->pre_isLinearLeastSquares = c.linLsq;
    jsonAddProblemType(zc);
    JsonPtr root = renderAndParse(zc);
    ASSERT_NE(root, nullptr);
    const cJSON *block = cJSON_GetObjectItemCaseSensitive(root.get(), "ProblemType");
    EXPECT_EQ(memberNames(block),
              (std::vector<std::string>{"IsLinear", "IsLinearlyConstrained", "IsQuadratic",
                                        "IsQuadraticallyConstrainedQuadratic", "IsUnconstrained",
                                        "IsBoundConstrained", "IsMixedInteger", "Convexity", "ProblemType"}));
    EXPECT_EQ(number(block, "IsQuadratic"), c.quadratic);
    EXPECT_EQ(number(block, "IsMixedInteger"), c.integer);
    // Values other than 1 and -1, such as 0 and 2 in the table, read as "Uncertain".
    const char *convexity = c.convexity == 1 ? "Convex" : c.convexity == -1 ? "NonConvex" : "Uncertain";
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(block, "Convexity")), convexity);
    EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(block, "ProblemType")), c.type);
  }
}

TEST_F(JsonReport, PointBlocksAndTheWrittenFile) {
  ZV_context *zc = m.zc.get();
  const fs::path dir = redirectReport(zc);
  zc->app_f = 4.0;
  zc->absFeasError = 1e-3;
  zc->feasErrorScale = 4.0;
  jsonAddApplicationModel(zc);
  jsonAddInitialPoint(zc);
  jsonAddProblemType(zc);
  cJSON *output = cJSON_CreateObject();
  // Changed after the initial point was added. That block must still show 4.0 and the solution
  // 2.0, so each block has to take its values when it is added.
  zc->app_f = 2.0;
  zc->absFeasError = 1e-8;
  jsonAddSolution(zc, output);
  // From here the root owns `output`, and the test must not delete it.
  cJSON_AddItemToObject(static_cast<cJSON *>(zc->jsonReport), "Output", output);
  jsonReportWrite(zc);
  EXPECT_EQ(zc->jsonReport, nullptr);

  const std::string text = readReport(dir);
  JsonPtr root(cJSON_Parse(text.c_str()), cJSON_Delete);
  ASSERT_NE(root, nullptr) << text;
  EXPECT_EQ(memberNames(root.get()),
            (std::vector<std::string>{"ApplicationModel", "InitialPoint", "ProblemType", "Output"}));
  const cJSON *start = cJSON_GetObjectItemCaseSensitive(root.get(), "InitialPoint");
  EXPECT_EQ(memberNames(start), (std::vector<std::string>{"ObjectiveValue", "AbsoluteFeasibilityError",
                                                          "RelativeFeasibilityError"}));
  EXPECT_EQ(number(start, "ObjectiveValue"), 4.0);
  // 1e-3 divided by the error scale 4 gives 2.5e-4.
  EXPECT_DOUBLE_EQ(number(start, "RelativeFeasibilityError"), 2.5e-4);
  const cJSON *solution =
      cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(root.get(), "Output"), "Solution");
  EXPECT_EQ(number(solution, "ObjectiveValue"), 2.0);
  EXPECT_DOUBLE_EQ(number(solution, "AbsoluteFeasibilityError"), 1e-8);
}

// The largest doubles read back as themselves, not as an overflow; other
// numbers keep cJSON's short form.
TEST_F(JsonReport, TheWrittenFileKeepsTheLargestDoubles) {
  ZV_context *zc = m.zc.get();
  const fs::path dir = redirectReport(zc);
  // With 15 significant digits `DBL_MAX` would be written as 1.79769313486232e+308, which is
  // larger than any double and reads back as infinity. The neighbour just below it and 1e308 test
  // values close to that edge.
  const double values[] = {DBL_MAX, -DBL_MAX, std::nextafter(DBL_MAX, 0.0), 1e308, 0.1, 2.0};
  cJSON *root = static_cast<cJSON *>(zc->jsonReport);
  // Puts the values two levels down, so the number handling has to reach nested items as well as
  // the root's own members.
  cJSON *list = cJSON_AddArrayToObject(cJSON_AddObjectToObject(root, "Nested"), "Values");
  for (double v : values) cJSON_AddItemToArray(list, cJSON_CreateNumber(v));
  cJSON_AddNumberToObject(root, "Largest", DBL_MAX);
  jsonReportWrite(zc);
  const std::string text = readReport(dir);
  JsonPtr read(cJSON_Parse(text.c_str()), cJSON_Delete);
  ASSERT_NE(read, nullptr) << text;
  EXPECT_EQ(number(read.get(), "Largest"), DBL_MAX);
  const cJSON *back = cJSON_GetObjectItem(cJSON_GetObjectItem(read.get(), "Nested"), "Values");
  ASSERT_EQ(cJSON_GetArraySize(back), 6);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(cJSON_GetArrayItem(back, k)->valuedouble, values[k]) << k;
  // With 17 digits this would read 0.10000000000000001; the comma proves that the number stops
  // after `0.1`.
  EXPECT_NE(text.find("0.1,"), std::string::npos) << text;
}

TEST_F(JsonReport, NothingIsBuiltWhileTheOptionIsOff) {
  ZV_context *zc = m.zc.get();
  // The constructor has already made a root with the option on, so it is removed before creation
  // is tried again.
  jsonReportRelease(zc);
  zc->options.out_jsoninfo = 0;
  jsonReportCreate(zc);
  EXPECT_EQ(zc->jsonReport, nullptr);
  // A root left from an earlier solve gets no blocks while the option is off.
  zc->jsonReport = cJSON_CreateObject();
  cJSON *parent = cJSON_CreateObject();
  jsonAddApplicationModel(zc);
  jsonAddPresolvedModel(zc);
  jsonAddProblemType(zc);
  jsonAddInitialPoint(zc);
  jsonAddSolution(zc, parent);
  EXPECT_EQ(static_cast<cJSON *>(zc->jsonReport)->child, nullptr);
  EXPECT_EQ(parent->child, nullptr);
  // `parent` was never attached to the root, so the test still owns it. The root stays in the
  // context for the destructor.
  cJSON_Delete(parent);
}

}  // namespace
