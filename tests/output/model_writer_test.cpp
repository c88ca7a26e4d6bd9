/*
 * Checks the LP-like text written for the application model, the presolved model, an LP subproblem
 * and single rows. The larger tests start from the shared small model and compare the full output,
 * so the order of sections, the signs and the tabs in the bounds all count. Presolved data is
 * filled in by hand, because no presolve runs here. Both row printers are also called directly for
 * cases that the small model does not contain.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/model_fixture.h"
#include "output/model_writer.h"
#include "presolve/problem/presolve_linear_terms.h"

namespace {

using zvtest::fillArray;
using zvtest::kFree;

// Returns a copy of the text, since the capture itself ends with this function.
std::string printed(ZV_context *zc, void (*print)(ZV_context *)) {
  zvtest::OutputCapture out(zc);
  print(zc);
  return out.text();
}

TEST(ModelWriter, ApplicationModel) {
  zvtest::ContextFixture zc;
  zvtest::buildWriterModel(zc.get());
  // The constant 1 of c0 is moved into its bounds, turning 1 and 5 into 0 and 4, while the
  // objective constant is written as a last term. A row without finite bounds, c4, is written with
  // <= +inf.
  EXPECT_EQ(printed(zc.get(), printApplicationModel),
            "min\n"
            "obj: [ + x0 * x1 +2 x1^2 ] + x0 - x1 + 2.5 x2 +3\n"
            "\nSubject To\n"
            "c0: 0 <= + x0 + 3 x3 <= 4\n"
            "c1: + x0 + x1 = 2\n"
            "c2: [ + x0^2 ] + x1 + x2 <= 4\n"
            "c3: - x2 >= -1\n"
            "c4: + 0.5 x3 <= +inf\n"
            "cc0#compcon: x0 \u27c2 x3\n"
            "\nBounds\n"
            "0 <= x0 <= 10\n"
            "\t     x1 free\t\n"
            "\t     x2 <= 5\n"
            "1 <= x3    \t\n"
            "\nEnd\n");
  zc->options.outlev = 0;
  EXPECT_EQ(printed(zc.get(), printApplicationModel), "");
}

TEST(ModelWriter, PresolvedModel) {
  zvtest::ContextFixture zc;
  zvtest::buildWriterModel(zc.get());
  // Presolved rows: 0 from c0 (x3 renumbered 2), 1 from the quadratic c2 with
  // scale factor 0.5, 2 from c3 without Jacobian entries.
  ZV_context *c = zc.get();
  c->pre_n = 3;
  c->pre_m = 3;
  c->pre_objType = 1;
  fillArray<double>(c, &c->pre_objGrad, {1, -1, 2.5});
  newPresolveLinearTerms(c)->objConstant = 3.0;
  c->pre_nnzJ = 4;
  // The Jacobian is stored as triplets: row 0 holds 1 on x0 and 3 on x2, and row 1 holds 1 on x1
  // and on x2.
  fillArray<int32_t>(c, &c->pre_jacIndexCons, {0, 0, 1, 1});
  fillArray<int32_t>(c, &c->pre_jacIndexVars, {0, 2, 1, 2});
  fillArray<double>(c, &c->pre_jac, {1, 3, 1, 1});
  fillArray<int32_t>(c, &c->pre_cType, {1, 2, 1});
  fillArray<double>(c, &c->pre_cLoBnds, {0, -kFree, -1});
  fillArray<double>(c, &c->pre_cUpBnds, {4, 4, kFree});
  fillArray<double>(c, &c->pre_cScaleFactors, {1, 0.5, 1});
  // Maps application rows to presolved rows, with -1 for a row that is gone. Through it, presolved
  // row 1 finds the quadratic term of c2 and scales x0^2 by 0.5. Row 2 has no entries and does not
  // appear in the output.
  fillArray<int32_t>(c, &c->app_cPresolveIndex, {0, -1, 1, 2, -1});
  fillArray<double>(c, &c->pre_xLoBnds, {0, -kFree, -kFree});
  fillArray<double>(c, &c->pre_xUpBnds, {10, kFree, 5});
  EXPECT_EQ(printed(c, printPresolvedModel),
            "min\n"
            "obj: +3 + x0 - x1 + 2.5 x2\n"
            "\nSubject To\n"
            "c0: 0 <= + x0 + 3 x2 <= 4\n"
            "c1: [ +0.5 x0^2 ] + x1 + x2 <= 4\n"
            "\nBounds\n"
            "0 <= x0 <= 10\n"
            "\t     x1 free\t\n"
            "\t     x2 <= 5\n"
            "\nEnd\n");
  // Any other objective type lists the gradient of every variable.
  c->pre_objType = 2;
  c->pre_objGoal = 1;
  // rfind with position 0 returns 0 when the text starts with the pattern, so just the beginning
  // is compared.
  EXPECT_EQ(printed(c, printPresolvedModel).rfind("max\nobj_grad: x0: 1, x1: -1, x2: 2.5\n\nSubject To\n", 0), 0u);
}

TEST(ModelWriter, GeneralObjectiveAndRows) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  zvtest::finalizeAsSolve(zc.get());
  zc->objType = 0;
  zc->objGoal = 1;
  // The zero entry is listed as well, unlike a zero coefficient in a linear objective.
  fillArray<double>(zc.get(), &zc->app_objGrad, {1, 0});
  EXPECT_EQ(printed(zc.get(), printApplicationModel).rfind("max\nobj_grad: x0: 1, x1: 0\n\nSubject To\n", 0), 0u);

  zvtest::OutputCapture out(zc.get());
  const std::vector<int32_t> vars{3, 7};
  const std::vector<double> coefs{1.0, 1.0};
  // A general row lists its variables without coefficients, and an empty one gives "c()". Indices
  // 3 and 7 exceed the two variables of this model and are still named from the index.
  printModelRow(zc.get(), 0, 0, 0, 0, 2, -kFree, 4, 0, vars.data(), coefs.data(), nullptr);
  printModelRow(zc.get(), 0, 0, 0, 0, 0, -kFree, 4, 0, vars.data(), coefs.data(), nullptr);
  printModelRow(zc.get(), 0, 2, 1, 0, 1, 1, 5, 1, vars.data(), coefs.data(), nullptr);  // bounds less the constant
  EXPECT_EQ(out.text(), "c0: c(x3, x7) <= 4\nc0: c() <= 4\nc2: 0 <= + x3 <= 4\n");
}

// The matrix is stored by columns and must be regrouped by rows. Column 0 lists row 1 before row
// 0, so the entries of a column need no order. The zero objective coefficient of x1 is left out,
// and the final -1.0 in the view makes it a max problem.
TEST(ModelWriter, LpSubproblemIsWrittenByRows) {
  zvtest::ContextFixture zc;
  // Columns: x0 in rows 0 and 1, x1 in row 1, x2 in row 0.
  const std::vector<int64_t> starts{0, 2, 3};
  // The starts have no closing entry, so the lengths tell where a column ends: column 0 covers
  // entries 0 and 1, column 1 entry 2, column 2 entry 3.
  const std::vector<int32_t> lengths{2, 1, 1};
  const std::vector<int32_t> rows{1, 0, 1, 0};
  const std::vector<double> elements{2, 1, -1, 4};
  const std::vector<double> colLo{0, 0, -kFree}, colUp{kFree, 3, kFree};
  const std::vector<double> rowLo{-kFree, 1}, rowUp{6, 1};
  const std::vector<double> objective{1, 0, -2};
  const LpColumnView lp{3,           2,           starts.data(), lengths.data(), rows.data(),      elements.data(),
                        colLo.data(), colUp.data(), rowLo.data(),  rowUp.data(),   objective.data(), -1.0};
  zvtest::OutputCapture out(zc.get());
  printLpSubproblem(zc.get(), lp);
  EXPECT_EQ(out.text(),
            "max\nobj: + x0 - 2 x2\n"
            "\nSubject To\n"
            "c0: + x0 + 4 x2 <= 6\n"
            "c1: + 2 x0 - x1 = 1\n"
            "\nBounds\n"
            "0 <= x0    \t\n"
            "0 <= x1 <= 3\n"
            "\t     x2 free\t\n"
            "\nEnd\n");
}

TEST(ModelWriter, PresolveRowUsesNamesAndSkipsRemovedVariables) {
  zvtest::ContextFixture zc;
  zvtest::buildWriterModel(zc.get());
  zvtest::setNames(&zc->app_xNames, {"alpha", nullptr, "gamma", "delta"});
  zvtest::setNames(&zc->app_cNames, {"cap", nullptr, nullptr, nullptr, nullptr});
  // Marks x3 as removed, so its term 3 x3 vanishes from the first row. The bounds 1 and 5 are
  // printed as passed in, without taking off the row's constant.
  const std::vector<int32_t> removed{0, 0, 0, 1};
  zvtest::OutputCapture out(zc.get());
  const std::vector<int32_t> vars0{0, 3};
  const std::vector<double> coefs0{1, 3};
  printConstraintRow(zc.get(), 0, ConstraintRowView{2, vars0.data(), coefs0.data(), 1, 5, removed.data()});
  const std::vector<int32_t> vars2{0, 1, 2};
  // The zero linear coefficient of alpha is skipped, yet alpha^2 still appears because the
  // quadratic terms come from the model in the context.
  const std::vector<double> coefs2{0, 1, 1};
  printConstraintRow(zc.get(), 2, ConstraintRowView{3, vars2.data(), coefs2.data(), -kFree, 4, nullptr});
  EXPECT_EQ(out.text(), "cap: 1 <= + alpha <= 5\nc2: [ + alpha^2 ] + x1 + gamma <= 4\n");
}

TEST(ModelWriter, BoundTypeNames) {
  const char *const names[] = {"free", "lower", "upper", "range", "equality", "socone", "conetoquad", "unknown"};
  // Kind 7 is the first value past the known names, and -1 covers the lower side.
  for (int kind = 0; kind <= 7; ++kind) EXPECT_STREQ(boundTypeName(kind), names[kind]);
  EXPECT_STREQ(boundTypeName(-1), "unknown");
}

// Without a model instance the section headings are still written, each with an empty body.
// Objective type 1 selects the "obj:" form instead of the gradient list.
TEST(ModelWriter, ContextWithoutModelInstance) {
  ZV_context *zc = ZVL_new();
  ASSERT_NE(zc, nullptr);
  zc->options.outlev = 2;
  zc->objType = 1;
  {
    zvtest::OutputCapture out(zc);
    printApplicationModel(zc);
    EXPECT_EQ(out.text(), "min\nobj:\n\nSubject To\n\nBounds\n\nEnd\n");
  }
  ZVL_free(&zc);
}

}  // namespace
