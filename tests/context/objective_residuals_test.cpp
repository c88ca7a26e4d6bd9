/*
 * Checks the calls that declare an objective's curvature, goal, constant, scaling and name, and
 * those that add residuals and their constants. The tests call the C interface on a fresh context,
 * then compare return codes with the context's own fields and the text it printed. Error cases are
 * mostly listed in tables of call, code and message, which expectBuilderErrors runs after a set-up
 * function. finalizeAsSolve serves as that set-up, or is called directly, wherever the outcome
 * depends on a solve having happened.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "context/model_instance.h"
#include "support/call_cases.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using zvtest::CallCase;
using zvtest::finalizeAsSolve;

const double kInf = std::numeric_limits<double>::infinity();

// Set-up for error tables whose calls must meet a context to which nothing has been added.
void noSetUp(ZV_context *) {}

TEST(Objective, PropertyDeclaresCurvature) {
  struct Case {
    int value;
    int rc;
    int fnType;  // starting from 0
  };
  // Bit 0 wins over bit 1: 1, 3 and 127 all give type 1, while 2, with bit 1 alone, gives -1. A
  // value with neither bit, such as 4, leaves the starting type 0. 127 is accepted; 128 and -1 are
  // refused and change nothing in the type.
  const Case cases[] = {{1, 0, 1}, {3, 0, 1}, {2, 0, -1}, {4, 0, 0}, {127, 0, 1}, {128, -529, 0}, {-1, -529, 0}};
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_set_obj_property(zc.get(), c.value), c.rc) << c.value;
    EXPECT_EQ(zc->objFnType, c.fnType) << c.value;
    if (c.rc != 0) {
      EXPECT_EQ(out.text(),
                "ERROR: Bad value for parameter objProperty passed to ZV_set_obj_property().\n"
                "       The value of objProperty should be less than 127 and non-negative.\n");
      EXPECT_EQ(zc->stickyError, 1);
    }
  }
  // Bits 2 to 6 keep what was declared before.
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_set_obj_property(zc.get(), 2), 0);
  ASSERT_EQ(ZV_set_obj_property(zc.get(), 64), 0);
  EXPECT_EQ(zc->objFnType, -1);
}

TEST(Objective, CallErrorsGiveCodeAndMessage) {
  int goal = 0;
  const std::vector<CallCase> cases = {
      {"goal", [](ZV_context *c) { return ZV_set_obj_goal(c, 2); }, -529, "ERROR: Bad value for objective goal.\n"},
      {"goal without variables", [&](ZV_context *c) { return ZV_get_obj_goal(c, &goal); }, -515,
       "ERROR: ZV_add_var*() must be called before ZV_get_obj_goal().\n"},
      {"constant", [](ZV_context *c) { return ZV_add_obj_constant(c, std::nan("")); }, -529,
       "ERROR: Objective constant passed to ZV_add_obj_constant() is undefined.\n"},
      {"delete constant before a solve", [](ZV_context *c) { return ZV_del_obj_constant(c); }, -515,
       "ERROR: ZV_del_obj_constant() can only be called to modify the existing problem\n"
       "       after an initial solve has been performed.\n"},
      {"change constant before a solve", [](ZV_context *c) { return ZV_chg_obj_constant(c, 1.0); }, -515,
       "ERROR: ZV_chg_obj_constant() can only be called to modify the existing problem\n"
       "       after an initial solve has been performed.\n"},
      {"scaling", [](ZV_context *c) { return ZV_set_obj_scaling(c, kInf); }, -529,
       "ERROR: objScaleFactor is undefined.\n"},
  };
  zvtest::expectBuilderErrors(cases, noSetUp);
  // These two calls need a context past a solve. Before one, ZV_chg_obj_constant returns -515 even
  // for 1.0, as the table above shows, and ZV_set_obj_property is accepted rather than refused.
  zvtest::expectBuilderErrors(
      {{"change constant", [](ZV_context *c) { return ZV_chg_obj_constant(c, -kInf); }, -529,
        "ERROR: Objective constant passed to ZV_chg_obj_constant() is undefined.\n"},
       {"property after a solve", [](ZV_context *c) { return ZV_set_obj_property(c, 1); }, -515,
        "ERROR: ZV_set_obj_property() cannot be called to modify the existing problem\n"
        "       after a solve.\n"}},
      finalizeAsSolve);
}

TEST(Objective, GoalMayChangeAfterASolve) {
  zvtest::ContextFixture zc;
  // ZV_get_obj_goal returns -515 on a context without variables, so one is added before the goal
  // is read back.
  ASSERT_EQ(ZV_add_vars(zc.get(), 1, nullptr), 0);
  finalizeAsSolve(zc.get());
  ASSERT_EQ(ZV_set_obj_goal(zc.get(), 1), 0);
  int goal = 0;
  ASSERT_EQ(ZV_get_obj_goal(zc.get(), &goal), 0);
  EXPECT_EQ(goal, 1);
}

TEST(Objective, ConstantBeforeAndAfterASolve) {
  zvtest::ContextFixture zc;
  const ModelInstance *m = zc->model;
  ASSERT_EQ(ZV_add_obj_constant(zc.get(), 1.0), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc.get(), 2.0), 0);
  // Before the first solve additions go straight into the model and add up: 1.0 + 2.0 = 3.0.
  EXPECT_EQ(*m->cste, 3.0);
  finalizeAsSolve(zc.get());

  ASSERT_EQ(ZV_chg_obj_constant(zc.get(), 5.0), 0);
  EXPECT_EQ(*m->cste, 3.0);  // until the next solve
  // The new constant waits outside the model, with modelChangeLevel at -1, until finalizeAsSolve
  // carries it over.
  EXPECT_EQ(zc->modelChangeLevel, -1);
  finalizeAsSolve(zc.get());
  EXPECT_EQ(*m->cste, 5.0);
  // With no call in between, a further finalize must leave the constant as it is.
  finalizeAsSolve(zc.get());
  EXPECT_EQ(*m->cste, 5.0);

  // An addition made after the solve survives a later change.
  ASSERT_EQ(ZV_add_obj_constant(zc.get(), 0.5), 0);
  ASSERT_EQ(ZV_chg_obj_constant(zc.get(), 2.0), 0);
  finalizeAsSolve(zc.get());
  // The change replaces the 5.0 of the last solve but not the later addition: 2.0 + 0.5 = 2.5.
  EXPECT_EQ(*m->cste, 2.5);
  // Deleting drops the whole constant, the added 0.5 included, and like a change it is seen in the
  // model after the next finalize.
  ASSERT_EQ(ZV_del_obj_constant(zc.get()), 0);
  finalizeAsSolve(zc.get());
  EXPECT_EQ(*m->cste, 0.0);
}

TEST(Objective, NonPositiveScalingWarnsAndUsesTheDefault) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_set_obj_scaling(zc.get(), 2.5), 0);
  EXPECT_EQ(zc->objScalingSet, 1);
  EXPECT_EQ(zc->objScaleFactor, 2.5);
  for (double factor : {0.0, -3.0}) {
    out.clear();
    // The call with 2.5 has set the flag to 1. It is cleared by hand so that the 0 expected below
    // proves that a non-positive factor does not set it again.
    zc->objScalingSet = 0;
    // A non-positive factor is no error: the call returns 0, stores 1.0 instead and prints a
    // warning.
    ASSERT_EQ(ZV_set_obj_scaling(zc.get(), factor), 0);
    EXPECT_EQ(out.text(), "WARNING: objScaleFactor is non-positive.  The default scaling will be used.\n");
    EXPECT_EQ(zc->objScaleFactor, 1.0);
    EXPECT_EQ(zc->objScalingSet, 0);
  }
}

TEST(Objective, NameIsCopiedAndReplaced) {
  zvtest::ContextFixture zc;
  // A NULL name is accepted and stores nothing, so namesSet stays 0.
  ASSERT_EQ(ZV_set_obj_name(zc.get(), nullptr), 0);
  EXPECT_EQ(zc->objName, nullptr);
  EXPECT_EQ(zc->namesSet, 0);
  std::string name = "a rather long objective name";
  ASSERT_EQ(ZV_set_obj_name(zc.get(), name.c_str()), 0);
  // The caller's buffer is altered after the call; the context must still show the old first
  // letter.
  name[0] = 'X';
  EXPECT_STREQ(zc->objName, "a rather long objective name");
  ASSERT_EQ(ZV_set_obj_name(zc.get(), "cost"), 0);
  EXPECT_STREQ(zc->objName, "cost");
  EXPECT_EQ(zc->namesSet, 1);
}

TEST(Residuals, AddingNumbersConsecutivelyWithZeroConstants) {
  zvtest::ContextFixture zc;
  int first[2] = {-1, -1};
  int more[3] = {-1, -1, -1};
  // Numbers run on from the current count: the first two residuals get 0 and 1, the next three 2
  // to 4 and the single one 5. The arrays start at -1 so that a number left unwritten would show.
  ASSERT_EQ(ZV_add_rsds(zc.get(), 2, first), 0);
  ASSERT_EQ(ZV_add_rsds(zc.get(), 3, more), 0);
  int one = -1;
  ASSERT_EQ(ZV_add_rsd(zc.get(), &one), 0);
  EXPECT_EQ(std::vector<int>(first, first + 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(std::vector<int>(more, more + 3), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(one, 5);
  int n = 0;
  ASSERT_EQ(ZV_get_number_rsds(zc.get(), &n), 0);
  EXPECT_EQ(n, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(zc->rsd_constants[i], 0.0);
    EXPECT_EQ(zc->rsd_type[i], -1);
  }
}

TEST(Residuals, ConstantsAddUpInEveryShape) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_rsds(zc.get(), 3, nullptr), 0);
  ASSERT_EQ(ZV_add_rsd_constant(zc.get(), 1, 1.5), 0);
  ASSERT_EQ(ZV_add_rsd_constant(zc.get(), 1, 1.5), 0);
  const int idx[2] = {2, 0};
  const double values[2] = {-1.0, 4.0};
  ASSERT_EQ(ZV_add_rsd_constants(zc.get(), 2, idx, values), 0);
  const double all[3] = {1.0, 1.0, 1.0};
  ASSERT_EQ(ZV_add_rsd_constants_all(zc.get(), all), 0);
  // Residual 0 holds 4.0 + 1.0 = 5.0, residual 1 holds 1.5 + 1.5 + 1.0 = 4.0 and residual 2 holds
  // -1.0 + 1.0 = 0.0.
  EXPECT_EQ(std::vector<double>(zc->rsd_constants, zc->rsd_constants + 3), (std::vector<double>{5.0, 4.0, 0.0}));
  // The entries before a bad one stay added.
  const int bad[2] = {0, 3};
  // The first entry adds -1.0 to residual 0, taking it from 5.0 to 4.0, before index 3 is refused.
  // A caller that gets -532 cannot assume that its constants are unchanged.
  EXPECT_EQ(ZV_add_rsd_constants(zc.get(), 2, bad, values), -532);
  EXPECT_EQ(out.text(),
            "ERROR: Residual index 3 outside of range.\n"
            "       The index should be less than 3 and non-negative.\n");
  EXPECT_EQ(zc->rsd_constants[0], 4.0);
}

TEST(Residuals, CallErrorsGiveCodeAndMessage) {
  const int i0[1] = {0};
  // Some entries break two rules at once and so fix the order of the checks: a count of -1 with
  // NULL constants reports the count, and two NULL arrays report indexRsds.
  const std::vector<CallCase> withResiduals = {
      {"negative count", [&](ZV_context *c) { return ZV_add_rsd_constants(c, -1, i0, nullptr); }, -526,
       "ERROR: The number of residuals passed to ZV_add_rsd_constants() must be non-negative.\n"},
      {"NULL indexRsds", [](ZV_context *c) { return ZV_add_rsd_constants(c, 1, nullptr, nullptr); }, -517,
       "ERROR: Parameter indexRsds passed to ZV_add_rsd_constants() is NULL.\n"},
      {"NULL constants", [&](ZV_context *c) { return ZV_add_rsd_constants(c, 1, i0, nullptr); }, -517,
       "ERROR: Parameter constants passed to ZV_add_rsd_constants() is NULL.\n"},
      {"undefined constant", [](ZV_context *c) { return ZV_add_rsd_constant(c, 1, kInf); }, -531,
       "ERROR: constants[0] corresponding to residual 1 is undefined.\n"},
      {"bad size", [](ZV_context *c) { return ZV_add_rsds(c, -1, nullptr); }, -526,
       "ERROR: ZV_add_rsds given a bad problem size.\n"},
  };
  zvtest::expectBuilderErrors(withResiduals, [](ZV_context *c) { ASSERT_EQ(ZV_add_rsds(c, 2, nullptr), 0); });
  // The calls for a single residual report under the plural names: ZV_add_rsd_constant names
  // ZV_add_rsd_constants() here, and ZV_add_rsd names ZV_add_rsds() below.
  zvtest::expectBuilderErrors({{"no residuals", [](ZV_context *c) { return ZV_add_rsd_constant(c, 0, 1.0); }, -515,
                                "ERROR: ZV_add_rsd*() must be called before ZV_add_rsd_constants().\n"}},
                              noSetUp);
  zvtest::expectBuilderErrors({{"after a solve", [](ZV_context *c) { return ZV_add_rsd(c, nullptr); }, -515,
                                "ERROR: ZV_add_rsds() cannot be called to modify the existing problem\n"
                                "       after a solve.\n"}},
                              finalizeAsSolve);
}

TEST(Residuals, CountZeroOpensTheResidualSetters) {
  zvtest::ContextFixture zc;
  // Adding zero residuals still sets rsdsAdded, so the constant setters no longer return -515.
  // With no entries to read they also accept NULL arrays.
  ASSERT_EQ(ZV_add_rsds(zc.get(), 0, nullptr), 0);
  EXPECT_EQ(zc->model->rsdsAdded, 1);
  EXPECT_EQ(zc->rsd_n, 0);
  EXPECT_EQ(ZV_add_rsd_constants_all(zc.get(), nullptr), 0);
  EXPECT_EQ(ZV_add_rsd_constants(zc.get(), 0, nullptr, nullptr), 0);
}

}  // namespace
