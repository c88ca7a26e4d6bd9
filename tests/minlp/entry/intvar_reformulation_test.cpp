// The reformulated clone of the integer-variable strategies and the two
// start-point shifts of the mixed-integer entry, checked on the clone and
// the point they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minlp/driver/intvar_strategy.h"
#include "minlp/driver/mip_problem_class.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

// max sum x  s.t.  sum x <= 4; x0, x1, x3 binary, x2 and x4 integer in [0, 3].
void buildMixedTypes(ZV_context *zc) {
  // The binaries sit at 0, 1 and 3 with integers between and after them, so a clone that assumed
  // the binaries to be contiguous would fail the index checks.
  zvtest::variables(zc, {0, 0, 0, 0, 0}, {1, 1, 3, 1, 3}, {});
  const std::vector<int> types{ZVL_VARTYPE_BINARY, ZVL_VARTYPE_BINARY, ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_BINARY,
                               ZVL_VARTYPE_INTEGER};
  ASSERT_EQ(ZV_set_var_types_all(zc, types.data()), 0);
  ASSERT_EQ(ZV_set_obj_goal(zc, 1), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 5, std::vector<int>{0, 1, 2, 3, 4}.data(),
                                     std::vector<double>(5, 1.0).data()),
            0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 4.0), 0);
  zvtest::linearRow(zc, 0, {0, 1, 2, 3, 4}, std::vector<double>(5, 1.0));
}

// Builds the clone of zc and hands it to check before releasing it.
template <typename Check>
void withClone(ZV_context *zc, std::string &output, Check check) {
  // The capture has to exist before the strategy is applied, since the text printed on the way is
  // what the caller inspects.
  zvtest::OutputCapture out(zc);
  MINLPintvarData *data = MINLPintvarCreate(zc);
  ASSERT_EQ(zc->mipIntvarData, data);
  const int rc = MINLPapplyIntvarStrategy(zc, data);
  // Copied before rc is asserted, so that a failing strategy shows its own messages in the test
  // report.
  output = out.text();
  ASSERT_EQ(rc, 0) << output;
  // The clone is reached through data, so the check runs while the reformulation object is still
  // held. The release below also clears the context's pointer to it.
  check(data->clone);
  releaseIntvarObject(zc);
  EXPECT_EQ(zc->mipIntvarData, nullptr);
}

// Runs once without and once with a start point, because the clone must extend a given start to
// the new variables but must not pretend to have one otherwise.
TEST(IntvarReformulation, BinariesGetPartnersAndRowsWhileIntegersStay) {
  for (const bool start : {false, true}) {
    SCOPED_TRACE(start);
    zvtest::ContextFixture zc;
    buildMixedTypes(zc.get());
    if (start) {
      ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), std::vector<double>{1, 0, 2, 1, 1}.data()), 0);
    }
    zvtest::finalizeAsSolve(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_intvar_strategy", 2), 0);
    ASSERT_EQ(MINLPcheckIntvarStrategy(zc.get()), 1);
    std::string output;
    withClone(zc.get(), output, [&](ZV_context *clone) {
      // Five variables plus one partner for each of the three binaries make 8. The original row
      // plus one new row for each pair makes 4.
      ASSERT_EQ(clone->app_n, 8);
      ASSERT_EQ(clone->app_m, 4);
      EXPECT_EQ(clone->cloneKind, CLONE_INTVAR_REFORMULATION);
      // The option is switched off in the clone, so solving it does not ask for the same
      // reformulation again.
      EXPECT_EQ(clone->options.mip_intvar_strategy, 0);
      const std::vector<int> types(clone->app_xType, clone->app_xType + 8);
      // The former binaries and their partners are continuous (0), while x2 and x4 keep the
      // integer type (1).
      EXPECT_EQ(types, (std::vector<int>{0, 0, 1, 0, 1, 0, 0, 0}));
      // Maps the t-th pair to its original variable. The third binary is variable 3, so its
      // partner is variable 7 and its row is row 3.
      const int partnerOf[] = {0, 1, 3};
      for (int t = 0; t < 3; ++t) {
        // Equal lower and upper bounds make each added row an equality with right-hand side 1. Row
        // 0 is the model's own constraint, so the new rows start at 1.
        EXPECT_EQ(clone->app_cLoBnds[1 + t], 1.0);
        EXPECT_EQ(clone->app_cUpBnds[1 + t], 1.0);
        EXPECT_EQ(clone->app_xLoBnds[5 + t], 0.0);
        EXPECT_EQ(clone->app_xUpBnds[5 + t], 1.0);
        EXPECT_EQ(clone->app_ccIndexList1[t], partnerOf[t]);
        EXPECT_EQ(clone->app_ccIndexList2[t], 5 + t);
        EXPECT_EQ(clone->app_xMpecAux[5 + t], 1);
        EXPECT_EQ(clone->app_xContinuousFlags[5 + t], 1);
      }
      EXPECT_EQ(clone->app_ncc, 3);
      EXPECT_EQ(clone->primalInitMissing, start ? 0 : 1);
      if (start) {
        const std::vector<double> x(clone->app_x, clone->app_x + 8);
        // The first five values are the given start. Each partner starts at one minus its binary:
        // 1, 0 and 1 give 0, 1 and 0.
        EXPECT_EQ(x, (std::vector<double>{1, 0, 2, 1, 1, 0, 1, 0}));
      }
    });
    EXPECT_NE(output.find("Transforming 3 binary variables to complementarity constraints.\n"), std::string::npos)
        << output;
    EXPECT_EQ(output.find("Relaxing"), std::string::npos) << output;
  }
}

// x2 and x4 remain integer after the binaries are replaced, so the clone is still a mixed-integer
// model and the search must report at least one node.
TEST(IntvarReformulation, ReformulatedCloneStillReachesTheMixedIntegerSearch) {
  zvtest::ContextFixture zc;
  buildMixedTypes(zc.get());
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_intvar_strategy", 2), 0);
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out.text();
  double f = 0.0;
  ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
  // The row limits the sum to 4 although the upper bounds alone would allow 9.
  EXPECT_NEAR(f, 4.0, 1e-6);
  int nodes = 0;
  ASSERT_EQ(ZV_get_mip_number_nodes(zc.get(), &nodes), 0);
  EXPECT_GE(nodes, 1);
}

TEST(IntvarReformulation, LeastSquaresIgnoresComplementarityWithTwoWarnings) {
  zvtest::ContextFixture zc;
  zvtest::buildSmallLeastSquares(zc.get());
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_intvar_strategy", 2), 0);
  zc->leastSquares = 1;
  zvtest::OutputCapture out(zc.get());
  // A return of 0 means that there is no strategy to apply. The option itself is reset too, as the
  // last check shows.
  EXPECT_EQ(MINLPcheckIntvarStrategy(zc.get()), 0);
  EXPECT_EQ(out.text(),
            "WARNING: Option mip_intvar_strategy=2 is not valid when solving a least-squares model.\n"
            "         This option setting will be ignored.\n");
  EXPECT_EQ(zc->options.mip_intvar_strategy, 0);
}

// Bounds are [0, 2.2] for integer x0, [-1, 1] for continuous x1 and [0, 5] for integer x2. Only
// the MISQP variant rounds, and only moves made to satisfy a bound are counted in the message.
TEST(MipStartShift, BoundMovesAreCountedAndMisqpRoundsIntegers) {
  zvtest::ContextFixture zc;
  zvtest::variables(zc.get(), {0.0, -1.0, 0.0}, {2.2, 1.0, 5.0}, {});
  ASSERT_EQ(ZV_set_var_types_all(zc.get(), std::vector<int>{1, 0, 1}.data()), 0);
  zvtest::finalizeAsSolve(zc.get());
  struct Case {
    std::vector<double> start, expected;
    // In the first case x0 goes from 2.5 to its bound 2.2 and then to 2.0, which counts once. x2
    // goes from 1.5 to 1.0 by rounding alone and is not counted.
    bool misqp;
    const char *line;
  } cases[] = {
      {{2.5, 0.3, 1.5}, {2.0, 0.3, 1.0}, true, "MISQP solver shifted start point to satisfy bounds (1 variable).\n"},
      {{2.5, -3.0, 0.5}, {2.2, -1.0, 0.5}, false,
       "MINLP solver shifted start point to satisfy bounds (2 variables).\n"},
      {{0.0, 0.0, 4.7}, {0.0, 0.0, 5.0}, true, ""},
  };
  // The reference is not const because the shift writes the new point into c.start.
  for (Case &c : cases) {
    SCOPED_TRACE(c.line);
    zvtest::OutputCapture out(zc.get());
    if (c.misqp) zorvan::misqp_shift_start_point(zc.get(), c.start.data());
    else zorvan::shift_start_point(zc.get(), c.start.data());
    EXPECT_EQ(c.start, c.expected);
    EXPECT_EQ(out.text(), c.line);
  }
}

}  // namespace
