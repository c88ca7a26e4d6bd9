/*
 * Compares the printed model table and feasibility report with exact text, and checks where the
 * larger reports place them. Each test builds a context, writes the point, types and scale factors
 * straight into its arrays, and captures what the print function sends out. No solve runs, so the
 * arrays hold just what the test or the model builder put there. Most expected strings include the
 * column spacing, so a changed width in the printer shows up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/final_report.h"
#include "output/model_fixture.h"
#include "output/model_table.h"
#include "output/problem_characteristics.h"

namespace {

using zvtest::fillArray;

// The writer model with names, types, a point and scalings for the table.
void prepareTable(ZV_context *zc) {
  // Has to come first: it finalises the model, and the copies below write into arrays that must
  // already exist with 4 and 5 entries.
  zvtest::buildWriterModel(zc);
  // The third name is longer than the 12 characters of a name cell and appears as "a_twenty_cha".
  // Null entries print as x1 and x3.
  zvtest::setNames(&zc->app_xNames, {"alpha", nullptr, "a_twenty_chars_name_", nullptr});
  zvtest::setNames(&zc->app_cNames, {nullptr, "balance", nullptr, nullptr, nullptr});
  // The point is chosen to violate bounds: x2 = 2e6 lies above 5, and x3 = 0.05 lies 0.95 below
  // its lower bound 1.
  std::copy_n(std::vector<double>{0.5, 123456, 2e6, 0.05}.data(), 4, zc->app_x);
  // Against the bounds, c0 = 6 misses 5 by 1 and c3 = -3 misses -1 by 2. The value 1e20 still
  // prints as a number, while 2e20 prints as +inf.
  std::copy_n(std::vector<double>{6, 2, 1e20, -3, 2e20}.data(), 5, zc->app_c);
  zc->app_f = -7.25;
  // Type 1 prints as INT and 2 as BIN; the other variables stay CONT.
  zc->app_xType[1] = 1;
  zc->app_xType[3] = 2;
  // The scale factors reach the quadratic coefficients but not the linear ones. In the objective 1
  // and 2 become 2 and 4, and the x0^2 term of c2 becomes 3, while linear entries such as 2.5 x2
  // print unchanged.
  zc->objScaleFactor = 2.0;
  fillArray<double>(zc, &zc->app_cScaleFactors, {1, 1, 3, 1, 1});
}

// A row is labelled #quad as soon as it has quadratic terms, and its linear entries are listed
// before them. The bounds of c0 appear as 1 and 5, with its constant still included, unlike in the
// model writer's output.
TEST(ModelTable, GoldenTable) {
  zvtest::ContextFixture zc;
  prepareTable(zc.get());
  zvtest::OutputCapture out(zc.get());
  printModelTable(zc.get());
  EXPECT_EQ(out.text(),
            "\n"
            "      Variable      Type         LoBnd          Init         UpBnd        Infeas\n"
            "      --------      ----         -----          ----         -----        ------\n"
            "         alpha      CONT   0.00000e+00      0.500000       10.0000   0.00000e+00\n"
            "            x1       INT  -1.00000e+20       123456.   1.00000e+20   0.00000e+00\n"
            "  a_twenty_cha      CONT  -1.00000e+20   2.00000e+06       5.00000   2.00000e+06\n"
            "            x3       BIN       1.00000   5.00000e-02   1.00000e+20      0.950000\n"
            "\n"
            "    Constraint         LoBnd          Init         UpBnd        Infeas\n"
            "        / Type        / Coef      / Var. 1      / Var. 2              \n"
            "    ----------        ------      --------      --------        ------\n"
            "           obj                    -7.25000                            \n"
            "         #quad       1.00000         alpha              \n"
            "                    -1.00000            x1              \n"
            "                     2.50000  a_twenty_cha              \n"
            "                     2.00000         alpha            x1\n"
            "                     4.00000            x1            x1\n"
            "            c0       1.00000       6.00000       5.00000       1.00000\n"
            "          #lin       1.00000         alpha              \n"
            "                     3.00000            x3              \n"
            "       balance       2.00000       2.00000       2.00000   0.00000e+00\n"
            "          #lin       1.00000         alpha              \n"
            "                     1.00000            x1              \n"
            "            c2  -1.00000e+20   1.00000e+20       4.00000   1.00000e+20\n"
            "         #quad       1.00000            x1              \n"
            "                     1.00000  a_twenty_cha              \n"
            "                     3.00000         alpha         alpha\n"
            "            c3      -1.00000      -3.00000   1.00000e+20       2.00000\n"
            "          #lin      -1.00000  a_twenty_cha              \n"
            "            c4  -1.00000e+20          +inf   1.00000e+20   1.00000e+20\n"
            "          #lin      0.500000            x3              \n");
}

// Computes nothing, because the test needs just the structure registered with the callback, not
// values from it.
int noEvaluation(ZV_context *, EvalCallback *, EvalRequest *, EvalResult *, void *) { return 0; }

// Entries that come from a callback carry the evaluator's name, f or g1, in place of a coefficient
// and precede the linear terms. In c1 the variable x3 therefore appears twice, once under g1 and
// once with 0.5. The row c0 is not evaluated by the callback and stays #lin.
TEST(ModelTable, CallbackEntriesOfGeneralRows) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 4, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  // The callback evaluates the objective (gradient on x0 and x2) and c1 (on x3).
  EvalCallback *cb = nullptr;
  const std::vector<int> con1{1}, objVars{0, 2}, jacVars{3};
  ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 1, con1.data(), noEvaluation, &cb), 0);
  ASSERT_EQ(ZV_set_cb_grad(zc.get(), cb, 2, objVars.data(), 1, con1.data(), jacVars.data(), nullptr), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 1, std::vector<int>{1}.data(), std::vector<double>{-1}.data()), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc.get(), 1, 1, jacVars.data(), std::vector<double>{0.5}.data()), 0);
  // The count of 1 means that just the first index in objVars, x0, is used.
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc.get(), 1, 0, objVars.data(), std::vector<double>{2}.data()), 0);
  zvtest::finalizeAsSolve(zc.get());
  zvtest::OutputCapture out(zc.get());
  printModelTable(zc.get());
  const std::string &text = out.text();
  const size_t objective = text.find("           obj ");
  ASSERT_NE(objective, std::string::npos);
  // Compares from the line after the objective row to the end of the text, so the variable part is
  // ignored but a surplus row would fail.
  EXPECT_EQ(text.substr(text.find('\n', objective) + 1),
            "      #general             f            x0              \n"
            "                                        x2              \n"
            "                    -1.00000            x1              \n"
            "            c0          -inf   0.00000e+00          +inf   0.00000e+00\n"
            "          #lin       2.00000            x0              \n"
            "            c1          -inf   0.00000e+00          +inf   0.00000e+00\n"
            "      #general            g1            x3              \n"
            "                    0.500000            x3              \n");
}

// Puts one value after another into the Init column of a single variable. 1e20 is still a number
// and 2e20 is infinite; 0.05 and 2e6 switch to exponent form, while 0.5 and 123456 do not.
TEST(ModelTable, NumberCells) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 0, 0.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc.get(), 0, 1.0), 0);
  const struct {
    double value;
    const char *cell;
  } cases[] = {
      {1e20, "1.00000e+20"}, {2e20, "+inf"},          {-2e20, "-inf"},      {0.5, "0.500000"},
      {123456, "123456."},   {0.05, "5.00000e-02"},   {0, "0.00000e+00"},   {2e6, "2.00000e+06"},
      {-0.25, "-0.250000"},  {-1.5e-300, "-1.50000e-30"},  // a longer number is cut to 12 characters
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.value);
    zc->app_x[0] = c.value;
    zvtest::OutputCapture out(zc.get());
    printModelTable(zc.get());
    char line[128];
    // The cell is right-aligned in 13 places, a space and 12 characters. For example,
    // -1.50000e-300 has 13 characters and loses its last digit. The pattern stops before the
    // Infeas column, which changes with the value.
    std::snprintf(line, sizeof line, "            x0      CONT   0.00000e+00 %13s       1.00000 ", c.cell);
    EXPECT_NE(out.text().find(line), std::string::npos) << out.text();
  }
}

// The table must also print from the plain arrays when the context has no model instance. No
// constraint values are supplied, and the row shows 0 for them.
TEST(ModelTable, ContextWithoutModelInstance) {
  ZV_context *zc = ZVL_new();
  ASSERT_NE(zc, nullptr);
  zc->options.outlev = 2;
  zc->app_m = 1;
  std::vector<double> lo{-1}, up{1};
  std::vector<int32_t> type{1};
  zc->app_cLoBnds = lo.data();
  zc->app_cUpBnds = up.data();
  zc->app_cType = type.data();
  {
    zvtest::OutputCapture out(zc);
    printModelTable(zc);
    EXPECT_NE(out.text().find("obj                 0.00000e+00                            \n"
                              "            c0      -1.00000   0.00000e+00       1.00000   0.00000e+00\n"),
              std::string::npos);
  }
  // The arrays belong to local vectors, so the context gives them up before it is freed.
  zc->app_m = 0;
  zc->app_cLoBnds = zc->app_cUpBnds = nullptr;
  zc->app_cType = nullptr;
  ZVL_free(&zc);
}

// The point and the constraint values are passed separately and need not agree with each other.
// Infinite bounds cannot be violated: in the second case x1 = 3e20 and c4 = -5e20 count for
// nothing. In the third, c2 and c3 both miss by 0.5 and again the lower index is named.
TEST(FeasibilityReport, LargestViolations) {
  zvtest::ContextFixture zc;
  zvtest::buildWriterModel(zc.get());
  const struct {
    std::vector<double> x;
    std::vector<double> c;
    const char *text;
  } cases[] = {
      {{1, 0, 0, 1}, {3, 2, 0, 0, 7},
       "Constraint feasibility error: 0 (all constraints fully satisfied)\n"
       "Variable feasibility error: 0 (all variable bounds fully satisfied)\n"},
      // c0 and c1 both miss by 1: the lower index is named; x3 is 0.5 below its bound.
      {{10, 3e20, 6, 0.5}, {6, 3, 4, -1, -5e20},
       "Constraint feasibility error: 1 (from constraint c0)\n"
       "Variable feasibility error: 1 (from variable x2)\n"},
      {{-0.25, 0, 0, 1}, {3, 2, 4.5, -1.5, 0},
       "Constraint feasibility error: 0.5 (from constraint c2)\n"
       "Variable feasibility error: 0.25 (from variable x0)\n"},
  };
  for (const auto &c : cases) {
    zvtest::OutputCapture out(zc.get());
    printFeasibilityReport(zc.get(), c.x.data(), c.c.data());
    EXPECT_EQ(out.text(), c.text);
  }
}

TEST(ModelDiagnostics, ReportsPrintThemOnRequest) {
  zvtest::ContextFixture zc;
  prepareTable(zc.get());
  // Two bits are set, one for the table and one for the application model. The presolved model is
  // not requested and must not appear.
  zc->options.outlev_internal = ZV_OUTLEV_INTERNAL_APP_TABLE | ZV_OUTLEV_INTERNAL_APP_LP_PROB;
  zvtest::OutputCapture out(zc.get());
  printProblemCharacteristics(zc.get());
  const std::string &text = out.text();
  const size_t table = text.find("      Variable      Type");
  const size_t model = text.find("Application LP problem:\nmin\nobj:");
  EXPECT_NE(table, std::string::npos);
  EXPECT_NE(model, std::string::npos);
  EXPECT_LT(text.find("Problem Characteristics"), table);
  EXPECT_LT(table, model);
  EXPECT_EQ(text.find("Presolved LP problem:"), std::string::npos);

  // Drops the first report, so the search below sees nothing but the final one.
  out.clear();
  zc->options.outlev_internal = ZV_OUTLEV_INTERNAL_FEAS_EXPLAIN;
  // The multipliers number 9, for 4 variables and 5 constraints. The point is the feasible one
  // from the report test above.
  const std::vector<double> x{1, 0, 0, 1}, c{3, 2, 0, 0, 7}, lambda(9, 0.0);
  printFinal(zc.get(), 0, 0, 4, 5, x.data(), 0.0, 0.0, 1.0, 0.0, 1.0, c.data(), lambda.data(), 1);
  EXPECT_NE(out.text().find("Constraint feasibility error: 0 (all constraints fully satisfied)\n"
                            "Variable feasibility error: 0 (all variable bounds fully satisfied)\n"
                            "\n==="),
            std::string::npos);
}

}  // namespace
