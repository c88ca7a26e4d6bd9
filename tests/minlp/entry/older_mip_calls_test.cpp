// The older mixed-integer calls: the loader's mixed-integer form, the entry's
// call order and early endings, the per-variable strategy and priority
// setters and the getters of the mixed-integer results.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

// Exercises the ZVL_ calls on a context made by ZVL_new, with a model that is loaded in one call
// and never given evaluation callbacks. Because of that, a solve that gets past its early checks
// ends with -600, and the tests use this to see which path was taken and what state it left
// behind. Loading must come before solving or setting strategies and priorities, and calls made
// out of order are expected to return -515. The getter tests at the end use complete models or
// plain contexts instead.
struct Freed {
  // ZV_free takes the address of a context pointer. Here that is the deleter's own copy, which
  // unique_ptr does not look at again.
  void operator()(ZV_context *zc) const { ZV_free(&zc); }
};
using OlderContext = std::unique_ptr<ZV_context, Freed>;

OlderContext newOlder() { return OlderContext(ZVL_new()); }

// max sum x s.t. sum x <= 2 (one linear row over four variables in [0, 1]).
int load(ZV_context *zc, const int *types) {
  // All parts of the model except the types are fixed. The types may be null or invalid, since the
  // load itself is expected to deal with that, and its return code is passed on unchecked.
  const std::vector<double> lo(4, 0.0), up(4, 1.0), x0(4, 0.0);
  const int cType[] = {1}, jacVars[] = {0, 1, 2, 3}, jacCons[] = {0, 0, 0, 0};
  const double cLo[] = {-1e20}, cUp[] = {2.0};
  return ZVL_mip_init_problem(zc, 4, 1, 1, 0, types, lo.data(), up.data(), 1, cType, nullptr, cLo, cUp, 4, jacVars,
                              jacCons, 0, nullptr, nullptr, x0.data(), nullptr);
}

int solve(ZV_context *zc) {
  // There are five multipliers, one for the single constraint and one for each of the four
  // variables.
  std::vector<double> x(4), lambda(5);
  double f = 0.0;
  return ZVL_mip_solve(zc, x.data(), lambda.data(), 0, &f, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Three binaries followed by one continuous variable, so the setters can also be tried on a
// variable that is not integer.
const int kBinaries[] = {2, 2, 2, 0};

TEST(OlderMipLoad, TheLoadTimeLinesAndTheMixedIntegerForm) {
  // Each bad array has a single wrong entry, at index 1 and at index 2, and the message must name
  // that index and value.
  const int continuous[] = {0, 0, 0, 0}, badType[] = {1, 3, 0, 0}, badContinuous[] = {0, 0, -1, 0};
  struct Case {
    const int *types;
    int rc;
    const char *line;
  } cases[] = {
      {continuous, 0, "WARNING: There are no integer variables.  Switching to continuous solver.\n"},
      {nullptr, 0, "xType is set to NULL.  Solving the relaxed continuous problem.\n"},
      {badType, -527, "ERROR: Bad value 3 for variable type [1].\n"},
      {badContinuous, -527, "ERROR: Bad value -1 for variable type [2].\n"},
      {kBinaries, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    OlderContext zc = newOlder();
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(load(zc.get(), c.types), c.rc);
    EXPECT_EQ(out.text(), c.line);
    // A refused load leaves nothing further to compare, so the model flags are checked only for
    // the loads that succeeded.
    if (c.rc != 0) continue;
    // Compares addresses, which is enough to recognise the one case with integer variables.
    const bool integers = c.types == kBinaries;
    EXPECT_EQ(zc->integerModel, integers ? 1 : 0);
    EXPECT_EQ(zc->integerSolve, integers ? 1 : 0);
    if (integers) {
      // Before any search has run, both gaps read as 1e20.
      EXPECT_EQ(ZVL_get_mip_abs_gap(zc.get()), 1e20);
      EXPECT_EQ(ZVL_get_mip_rel_gap(zc.get()), 1e20);
    }
  }
  // A refused second load changes nothing and prints only its refusal,
  // whatever its types say.
  for (const int *second : {kBinaries, continuous, static_cast<const int *>(nullptr)}) {
    OlderContext zc = newOlder();
    ASSERT_EQ(load(zc.get(), kBinaries), 0);
    zvtest::OutputCapture out(zc.get());
    // The refusal comes before the types are looked at. Otherwise the continuous and null arrays
    // would print their own lines and could clear the integer flags.
    EXPECT_EQ(load(zc.get(), second), -515);
    EXPECT_EQ(out.text(), "ERROR: ZVL_mip_init_problem has already been called.\n");
    EXPECT_EQ(zc->integerModel, 1);
    EXPECT_EQ(zc->integerSolve, 1);
  }
}

TEST(OlderMipSolve, ContinuousModelsGoToTheContinuousSolve) {
  OlderContext zc = newOlder();
  ASSERT_EQ(load(zc.get(), nullptr), 0);
  zvtest::OutputCapture out(zc.get());
  // The code is the same as for the mixed-integer path without callbacks, so the message and the
  // absence of "MIP" in the output show which solve was entered.
  EXPECT_EQ(solve(zc.get()), -600);
  EXPECT_EQ(zc->integerSolve, 0);
  EXPECT_NE(out.text().find("ZV_ evaluation callbacks"), std::string::npos) << out.text();
  EXPECT_EQ(out.text().find("MIP"), std::string::npos) << out.text();
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

TEST(OlderMipSolve, EndsBeforeTheFirstEvaluationAndAFinishedSolveAnswersFive) {
  OlderContext zc = newOlder();
  // Nothing has been loaded yet, so the call is refused. This does not prevent the load that
  // follows.
  EXPECT_EQ(solve(zc.get()), -515);
  ASSERT_EQ(load(zc.get(), kBinaries), 0);
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(solve(zc.get()), -600);
  EXPECT_EQ(zc->inSolve, 0);
  // Even a solve that ended in an error counts as finished. Calling it again on the same context
  // gives 5 instead of trying once more.
  EXPECT_EQ(solve(zc.get()), 5);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

TEST(OlderMipSolve, DerivativeCheckWithoutCallbacksWarnsAndMayStop) {
  // With derivcheck_terminate at 1 the solve goes on after the skipped check and fails later for
  // lack of callbacks. With 2 it stops right there, although nothing was checked.
  for (const int terminate : {1, 2}) {
    SCOPED_TRACE(terminate);
    OlderContext zc = newOlder();
    ASSERT_EQ(load(zc.get(), kBinaries), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "derivcheck", 1), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "derivcheck_terminate", terminate), 0);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(solve(zc.get()), terminate == 2 ? -524 : -600);
    EXPECT_NE(out.text().find("WARNING: Zorvan derivative checker enabled, but no callback routine\n"
                              "         was provided for function evaluations.\n"
                              "         Skipping the derivative check.\n"),
              std::string::npos)
        << out.text();
    // Compares two conditions, so the exit line must appear for 2 and must be absent for 1.
    EXPECT_EQ(out.text().find("EXIT: Derivative check finished.\n") != std::string::npos, terminate == 2);
    EXPECT_EQ(zc->solveState, 5);
  }
}

TEST(OlderMipSetters, StrategyChecksItsArgumentsInOrder) {
  OlderContext empty = newOlder();
  {
    zvtest::OutputCapture out(empty.get());
    EXPECT_EQ(ZVL_mip_set_intvar_strategy(empty.get(), 0, 1), -515);
    EXPECT_EQ(ZVL_mip_set_branching_priorities(empty.get(), nullptr), -515);
    EXPECT_EQ(out.text(),
              "ERROR: Cannot call ZVL_mip_set_intvar_strategy before ZVL_mip_init_problem.\n"
              "ERROR: Cannot call ZVL_mip_set_branching_priorities before ZVL_mip_init_problem.\n");
  }
  OlderContext zc = newOlder();
  ASSERT_EQ(load(zc.get(), kBinaries), 0);
  // The cases share one context and run in order, and the state they leave together is checked
  // after the loop. The refused ones must not have changed anything.
  struct Case {
    int index, strategy, rc;
    const char *text;
  } cases[] = {
      {-1, 1, -515,
       "ERROR: A negative variable index was passed to ZVL_mip_set_intvar_strategy.\n       xIndex=-1.\n"},
      {4, 1, -515,
       "ERROR: Variable index passed to ZVL_mip_set_intvar_strategy is out of bounds\n"
       "       xIndex=4 (must be less than 4).\n"},
      {0, 3, -515, "ERROR: Invalid strategy value passed to ZVL_mip_set_intvar_strategy.\n       xStrategy=3.\n"},
      {0, -1, -515, "ERROR: Invalid strategy value passed to ZVL_mip_set_intvar_strategy.\n       xStrategy=-1.\n"},
      {3, 1, 0,
       "WARNING: Index 3 passed to ZVL_mip_set_intvar_strategy does not\n"
       "         correspond to an integer variable, ignoring.\n"},
      {1, 2, 0, ""},
      {2, 1, 0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZVL_mip_set_intvar_strategy(zc.get(), c.index, c.strategy), c.rc);
    EXPECT_EQ(out.text(), c.text);
  }
  // -1 marks a variable without a strategy of its own. x0 keeps it because its calls were refused,
  // and x3 because it is continuous and its call was only warned about.
  EXPECT_EQ(std::vector<int>(zc->app_xIntvarStrategies, zc->app_xIntvarStrategies + 4),
            (std::vector<int>{-1, 2, 1, -1}));
  // x2 was set to relax (1) and x1 to complementarity (2), so each counter stands at one.
  EXPECT_EQ(zc->mipRelaxCount, 1);
  EXPECT_EQ(zc->mipMpecCount, 1);
  // Set by hand to imitate a call made during a solve, and put back at the end of the test before
  // the context is released.
  zc->inSolve = 1;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(ZVL_mip_set_intvar_strategy(zc.get(), 0, 1), -515);
  EXPECT_EQ(ZVL_mip_set_branching_priorities(zc.get(), nullptr), -515);
  EXPECT_EQ(out.text(),
            "ERROR: Cannot call ZVL_mip_set_intvar_strategy while solving.\n"
            "ERROR: Cannot call ZVL_mip_set_branching_priorities while solving.\n");
  zc->inSolve = 0;
}

TEST(OlderMipSetters, PrioritiesKeepPositiveValuesOfIntegerVariables) {
  OlderContext zc = newOlder();
  ASSERT_EQ(load(zc.get(), kBinaries), 0);
  // 5 is kept, 0 stays, -2 becomes 0, and the 7 becomes 0 because x3 is continuous.
  const int priorities[] = {5, 0, -2, 7};
  ASSERT_EQ(ZVL_mip_set_branching_priorities(zc.get(), priorities), 0);
  EXPECT_EQ(std::vector<int>(zc->app_xPriorities, zc->app_xPriorities + 4), (std::vector<int>{5, 0, 0, 0}));
  EXPECT_EQ(zc->mipPrioritiesSet, 1);
  // A null array is a valid request here: it removes the stored priorities and clears the flag.
  ASSERT_EQ(ZVL_mip_set_branching_priorities(zc.get(), nullptr), 0);
  EXPECT_EQ(zc->app_xPriorities, nullptr);
  EXPECT_EQ(zc->mipPrioritiesSet, 0);
}

TEST(MipGetters, IncumbentAndValuesOfTheLastSearch) {
  // The getters that return a double have no separate status, so the error code itself comes back
  // as the value.
  EXPECT_EQ(ZVL_get_mip_incumbent_obj(nullptr), -516.0);
  EXPECT_EQ(ZVL_get_mip_relaxation_bnd(nullptr), -516.0);
  EXPECT_EQ(ZVL_get_mip_lastnode_obj(nullptr), -516.0);
  EXPECT_EQ(ZVL_get_mip_incumbent_x(nullptr, nullptr), -516);
  zvtest::ContextFixture zc;
  const zvtest::KnownMipModel model = zvtest::buildBinaryKnapsack21(zc.get());
  // The -1 entries show whether the array was written: without an incumbent the getter answers 0
  // and leaves them alone.
  std::vector<double> x(4, -1.0);
  EXPECT_EQ(ZVL_get_mip_incumbent_x(zc.get(), nullptr), -517);
  EXPECT_EQ(ZVL_get_mip_incumbent_x(zc.get(), x.data()), 0);
  EXPECT_EQ(x, std::vector<double>(4, -1.0));
  {
    zvtest::OutputCapture out(zc.get());
    ASSERT_EQ(ZV_solve(zc.get()), 0) << out.text();
  }
  // The answer changes from 0 to 1 once an incumbent exists, and only then is the array filled.
  EXPECT_EQ(ZVL_get_mip_incumbent_x(zc.get(), x.data()), 1);
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(x[j], model.optimum.x[j], 1e-6);
  EXPECT_NEAR(ZVL_get_mip_incumbent_obj(zc.get()), 21.0, 1e-6);
  // The model is a maximisation, so the relaxation bound lies at or above the incumbent's 21,
  // apart from the tolerance.
  EXPECT_GE(ZVL_get_mip_relaxation_bnd(zc.get()), 21.0 - 1e-6);
}

TEST(MipGetters, GapsReadBackAnySignedValue) {
  zvtest::ContextFixture zc;
  // Negative and infinite gaps must come back exactly as stored, neither clipped to zero nor
  // turned positive.
  for (const double gap : {-3.5, -std::numeric_limits<double>::infinity(), 0.25}) {
    SCOPED_TRACE(gap);
    zc->mipAbsGap = gap;
    zc->mipRelGap = gap;
    double abs = 0.0, rel = 0.0;
    EXPECT_EQ(ZV_get_mip_abs_gap(zc.get(), &abs), 0);
    EXPECT_EQ(ZV_get_mip_rel_gap(zc.get(), &rel), 0);
    EXPECT_EQ(abs, gap);
    EXPECT_EQ(rel, gap);
  }
  // With both arguments null the context is reported first. The missing result pointer gives -517
  // only when the context is valid.
  EXPECT_EQ(ZV_get_mip_abs_gap(nullptr, nullptr), -516);
  EXPECT_EQ(ZV_get_mip_abs_gap(zc.get(), nullptr), -517);
}

}  // namespace
