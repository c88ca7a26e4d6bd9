/*
 * Checks the step that turns the host's option settings into the values a solve works with. Each
 * test puts options or model facts into a context, runs one resolver or checker, and compares the
 * resulting fields and, where messages matter, the captured output. Tolerances and presolve
 * options are resolved into fields of their own, while the algorithm and Gomory checks also
 * rewrite some options in place. The tables set context fields directly, so a row can describe a
 * state without running a solve.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "context/model_instance.h"
#include "eval/eval_callback.h"
#include "options/option_resolve.h"
#include "support/test_support.h"

namespace {

// A tolerance the host has not set depends on the LP algorithm and on whether the run is an
// integer one. With lp_algorithm 4 the relative pair loosens from 1e-6 to 1e-4 and the absolute
// pair from 1e-3 to 1e-2. An integer model or a node clone instead gets 1e-6 for the absolute
// feasibility tolerance, but keeps the absolute optimality tolerance of its algorithm.
TEST(AutoTolerances, FollowTheLpAlgorithmAndIntegerRuns) {
  struct Tolerances {
    double feastol, opttol, feastolAbs, opttolAbs;
  };
  const struct {
    const char *what;
    std::function<void(ZV_context *)> setUp;
    Tolerances expected;
  } cases[] = {
      {"defaults", [](ZV_context *) {}, {1e-6, 1e-6, 1e-3, 1e-3}},
      {"pdlp", [](ZV_context *zc) { zc->options.lp_algorithm = 4; }, {1e-4, 1e-4, 1e-2, 1e-2}},
      {"pdlp on a node clone",
       [](ZV_context *zc) {
         // Both facts apply at once: the node takes 1e-6 for feastolAbs, while the other three
         // values still follow lp_algorithm 4.
         zc->options.lp_algorithm = 4;
         zc->isNodeSubproblem = 1;
       },
       {1e-4, 1e-4, 1e-6, 1e-2}},
      {"integer model", [](ZV_context *zc) { zc->integerModel = 1; }, {1e-6, 1e-6, 1e-6, 1e-3}},
      {"host settings",
       [](ZV_context *zc) {
         // Set values win over the looser ones of lp_algorithm 4. An opttol of 0.0 counts as set,
         // so zero must not be taken for "unset"; that mark is -1.
         zc->options.lp_algorithm = 4;
         zc->options.feastol = 1e-9;
         zc->options.opttol = 0.0;
         zc->options.feastol_abs = 2e-5;
         zc->options.opttol_abs = 3e-5;
       },
       {1e-9, 0.0, 2e-5, 3e-5}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    c.setUp(zc.get());
    // The copy is taken after setUp, so it holds the row's own settings and any write by the
    // resolver into the option slots shows up below.
    const SolverOptions before = zc->options;
    resolveAutoTolerances(zc.get());
    EXPECT_EQ(zc->resolvedFeastol, c.expected.feastol);
    EXPECT_EQ(zc->resolvedOpttol, c.expected.opttol);
    EXPECT_EQ(zc->resolvedFeastolAbs, c.expected.feastolAbs);
    EXPECT_EQ(zc->resolvedOpttolAbs, c.expected.opttolAbs);
    // The host's settings stay in the option slots.
    EXPECT_EQ(zc->options.feastol, before.feastol);
    EXPECT_EQ(zc->options.opttol, before.opttol);
    EXPECT_EQ(zc->options.feastol_abs, before.feastol_abs);
    EXPECT_EQ(zc->options.opttol_abs, before.opttol_abs);
  }
}

// Resolving a second time must start from the options, not from the earlier result. After the
// switch to lp_algorithm 4, feastol goes from 1e-6 to 1e-4, which could not happen if the first
// value had been kept as a setting. The host still reads back -1.
TEST(AutoTolerances, EverySolveResolvesAfresh) {
  zvtest::ContextFixture zc;
  resolveAutoTolerances(zc.get());
  EXPECT_EQ(zc->resolvedFeastol, 1e-6);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_LP_ALGORITHM, 4), 0);
  resolveAutoTolerances(zc.get());
  EXPECT_EQ(zc->resolvedFeastol, 1e-4);
  EXPECT_EQ(zc->resolvedOpttolAbs, 1e-2);
  double feastol = 0.0;
  EXPECT_EQ(ZV_get_double_param(zc.get(), ZV_PARAM_FEASTOL, &feastol), 0);
  EXPECT_EQ(feastol, -1.0);
}

// The linear flag raises the automatic tighten value from 1 to 4 and dualfix from 2 to 6. Other
// facts act on single fields: a linearMipNode gets tighten 4 without the linear flag, but its
// dualfix stays at 2. Presolve off or level 1 sets tighten to 0 and leaves substitution at 2.
TEST(PresolveOptions, AutoValuesFollowTheModel) {
  struct Resolved {
    int level, initpt, tighten, substitution, dualfix;
  };
  const struct {
    const char *what;
    std::function<void(ZV_context *)> setUp;
    int linear;
    Resolved expected;
  } cases[] = {
      {"nonlinear", [](ZV_context *) {}, 0, {2, 2, 1, 2, 2}},
      {"linear", [](ZV_context *) {}, 1, {2, 2, 4, 2, 6}},
      {"presolve off", [](ZV_context *zc) { zc->options.presolve = 0; }, 0, {0, 2, 0, 2, 2}},
      {"general constraint", [](ZV_context *zc) { zc->app_cType[1] = 0; }, 0, {2, 2, 1, 0, 2}},
      {"L2-norm constraint", [](ZV_context *zc) { zc->app_cType[0] = 3; }, 0, {2, 2, 1, 0, 2}},
      {"active set, substitution all",
       [](ZV_context *zc) {
         // Substitution is cleared under this algorithm even though the host asked for 2, so this
         // setting is not kept like the explicit ones in the last row.
         zc->options.nlp_algorithm = 3;
         zc->options.presolveop_substitution = 2;
       },
       0, {2, 2, 1, 0, 2}},
      {"sqp", [](ZV_context *zc) { zc->options.nlp_algorithm = 4; }, 1, {2, 2, 0, 0, 6}},
      {"level 1", [](ZV_context *zc) { zc->options.presolve_level = 1; }, 1, {1, 2, 0, 2, 6}},
      {"node of an integer root, lift-and-project on",
       [](ZV_context *zc) {
         // Here lift-and-project brings tighten down to 0, although the linear flag alone would
         // give 4.
         zc->integerModel = 1;  // the fixture's context is its own root
         zc->isNodeSubproblem = 1;
       },
       1, {2, 2, 0, 2, 6}},
      {"node of an integer root, lift-and-project off",
       [](ZV_context *zc) {
         // With mip_liftproject at 0 the node resolves exactly like the plain nonlinear row, with
         // tighten 1.
         zc->integerModel = 1;
         zc->isNodeSubproblem = 1;
         zc->options.mip_liftproject = 0;
       },
       0, {2, 2, 1, 2, 2}},
      {"linear MIP node", [](ZV_context *zc) { zc->linearMipNode = 1; }, 0, {2, 2, 4, 2, 2}},
      {"explicit settings",
       [](ZV_context *zc) {
         // The linear flag is on, so automatic values would have been tighten 4 and dualfix 6; the
         // explicit 1 and 4 must survive it.
         zc->options.presolve_initpt = 0;
         zc->options.presolveop_tighten = 1;
         zc->options.presolveop_substitution = 1;
         zc->options.presolveop_dualfix = 4;
       },
       1, {2, 0, 1, 1, 4}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    // Two constraints have to exist before setUp runs, because some rows write app_cType[0] or
    // app_cType[1].
    ASSERT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
    c.setUp(zc.get());
    resolvePresolveOptions(zc.get(), c.linear);
    EXPECT_EQ(zc->resolvedPresolveLevel, c.expected.level);
    EXPECT_EQ(zc->resolvedPresolveInitpt, c.expected.initpt);
    EXPECT_EQ(zc->resolvedPresolveopTighten, c.expected.tighten);
    EXPECT_EQ(zc->resolvedPresolveopSubstitution, c.expected.substitution);
    EXPECT_EQ(zc->resolvedPresolveopDualfix, c.expected.dualfix);
  }
}

// Model facts of checkAlgorithmOptions: a callback record that leaves its
// gradient to finite differences (forward, central or both) or supplies it.
void useCallback(ZV_context *zc, int fdKinds, int exact) {
  newEvalCallback(zc, zc->model);
  // The kinds combine as bits: 1 is forward, 2 is central and 3 is both.
  zc->model->fdGradientKinds = fdKinds;
  zc->model->anyExactGradient = exact;
}

// The same four fields serve as the state before the check and as the state expected after it, in
// the order in which the rows list them.
struct Choice {
  int algorithm, hessopt, linsolver, penaltycons;
};

// Corrections run in sequence, and a later one sees the result of an earlier one. The L2-norm row
// starts at algorithm 4 with hessopt 5: the algorithm becomes 1 first, then hessopt becomes 6.
// Without the norm, algorithm 1 with hessopt 5 keeps its Hessian and moves to algorithm 2 instead.
// The output is compared whole, so an extra, missing or reordered warning fails the row.
TEST(AlgorithmOptions, CorrectionsAndWarnings) {
  const struct {
    const char *what;
    Choice start;
    std::function<void(ZV_context *)> setUp;
    Choice expected;
    std::string text;
  } cases[] = {
      {"product Hessian with combined evaluations", {2, 4, 0, 2},
       [](ZV_context *zc) { zc->options.eval_fcga = 1; }, {2, 6, 0, 2},
       "WARNING: Option hessopt=4 not valid when eval_fcga=1.\n"
       "         Changing hessopt to 6 (LBFGS).\n"},
      {"platform linear solver", {1, 1, 9, 2}, [](ZV_context *) {}, {1, 1, 0, 2},
       "WARNING: Option linsolver=9 is only available for the Apple Silicon platform MacOS 13+.\n"
       "         Changing to linsolver=0.\n"},
      {"L2-norm model under SQP with product Hessian", {4, 5, 0, 2},
       [](ZV_context *zc) { zc->model->nL2Norms = 1; }, {1, 6, 0, 2},
       "WARNING: This model has L2 norm (e.g. conic) structure.\n"
       "         Switching to Interior/Direct algorithm.\n"
       "WARNING: Option hessopt=5 not valid for model with L2 norm structure.\n"
       "         Changing hessopt to 6 (LBFGS).\n"},
      {"product Hessian under Interior/Direct", {1, 5, 0, 2}, [](ZV_context *) {}, {2, 5, 0, 2},
       "WARNING: Option hessopt=5 not valid for Interior/Direct algorithm.\n"
       "         Switching to Interior/CG algorithm.\n"},
      {"product Hessian under SQP", {4, 4, 0, 2}, [](ZV_context *) {}, {3, 4, 0, 2},
       "WARNING: Option hessopt=4 not valid for Active-Set/SQP algorithm.\n"
       "         Switching to Active-Set/CG algorithm.\n"},
      {"active set with barrier-only settings", {3, 1, 7, 2},
       [](ZV_context *zc) {
         // Only the linear solver settings are changed here: linsolver_ooc goes to 0 and linsolver
         // from 7 to 0. For bar_feasible the message announces no change.
         zc->options.linsolver_ooc = 1;
         zc->resolvedBarFeasible = 1;
       },
       {3, 1, 0, 2},
       "WARNING: Option linsolver_ooc=1 not valid for Active-Set algorithms.\n"
       "         Setting linsolver_ooc=0.\n"
       "WARNING: Option bar_feasible not valid for Active-Set algorithms.\n"
       "WARNING: Option linsolver=7 not available for Active-Set algorithms.\n"
       "         Switching to linsolver=AUTO.\n"},
      {"inexact and out-of-core off the parallel solver", {1, 1, 2, 2},
       [](ZV_context *zc) {
         // These two settings are only reported as inactive for linsolver 2, and the solver choice
         // stays. The next row shows that linsolver 6 accepts the inexact setting without a
         // message.
         zc->options.linsolver_inexact = 1;
         zc->options.linsolver_ooc = 1;
       },
       {1, 1, 2, 2},
       "WARNING: Option linsolver_inexact=1 is not active for linsolver=2.\n"
       "WARNING: Option linsolver_ooc=1 is not active for linsolver=2.\n"},
      {"inexact with the parallel solver", {1, 1, 6, 2},
       [](ZV_context *zc) { zc->options.linsolver_inexact = 1; }, {1, 1, 6, 2}, ""},
      {"finite-difference gradients", {2, 4, 0, 2},
       [](ZV_context *zc) {
         // Both difference kinds and no exact gradient set off all four warnings: hessopt falls
         // from 4 to 6 and derivcheck is cleared.
         useCallback(zc, 3, 0);
         zc->resolvedBarFeasible = 1;
         zc->resolvedHonorbnds = 1;
         zc->options.derivcheck = 1;
       },
       {2, 6, 0, 2},
       "WARNING: Option bar_feasible=1 not guaranteed when using finite difference gradients.\n"
       "         Use exact gradients to ensure feasibility stays satisfied.\n"
       "WARNING: Option honorbnds not guaranteed when using central difference gradients.\n"
       "         Use exact gradients or forward differences to ensure feasibility.\n"
       "WARNING: Option hessopt=4 not valid when using finite difference gradients.\n"
       "         Changing hessopt to 6 (LBFGS).\n"
       "WARNING: Unable to perform a derivative check when using finite difference gradients.\n"
       "         No derivative check will be performed.\n"},
      {"some callback supplies its gradient", {2, 4, 0, 2},
       [](ZV_context *zc) {
         // One exact gradient is enough to keep hessopt 4 and derivcheck 1 and to silence the
         // bar_feasible warning. The honorbnds warning depends on central differences alone, so it
         // remains.
         useCallback(zc, 2, 1);
         zc->resolvedBarFeasible = 1;
         zc->resolvedHonorbnds = 1;
         zc->options.derivcheck = 1;
       },
       {2, 4, 0, 2},
       "WARNING: Option honorbnds not guaranteed when using central difference gradients.\n"
       "         Use exact gradients or forward differences to ensure feasibility.\n"},
      // Without callbacks every derivative comes from the model's terms.
      {"no callbacks", {2, 4, 0, 2},
       [](ZV_context *zc) {
         zc->resolvedBarFeasible = 1;
         zc->options.derivcheck = 1;
       },
       {2, 4, 0, 2}, ""},
      {"multistart settings while it is off", {1, 1, 0, 2},
       [](ZV_context *zc) {
         // The warnings come in the checker's own order, with ms_seed last, and not in the order
         // of these assignments.
         zc->options.ms_seed = 5;
         zc->options.ms_maxsolves = 3;
         zc->options.ms_maxbndrange = 10.0;
       },
       {1, 1, 0, 2},
       "WARNING: Option ms_maxsolves was set, but option ms_enable='no'.\n"
       "WARNING: Option ms_maxbndrange was set, but option ms_enable='no'.\n"
       "WARNING: Option ms_seed was set, but option ms_enable='no'.\n"},
      {"multistart settings while it is on", {1, 1, 0, 2},
       [](ZV_context *zc) {
         zc->options.ms_enable = 1;
         zc->options.ms_seed = 5;
       },
       {1, 1, 0, 2}, ""},
      {"feasible mode without penalised constraints", {2, 1, 0, 0},
       [](ZV_context *zc) { zc->resolvedBarFeasible = 3; }, {2, 1, 0, 2},
       "WARNING: Option bar_feasible=3 requires bar_penaltycons=2 (all).\n"
       "         Changing bar_penaltycons to 2.\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    // The starting choice is written straight into the resolved fields, so no resolver runs first
    // and the check begins from exactly the row's values.
    zc->resolvedAlgorithm = c.start.algorithm;
    zc->resolvedHessopt = c.start.hessopt;
    zc->resolvedLinsolver = c.start.linsolver;
    zc->resolvedBarPenaltycons = c.start.penaltycons;
    c.setUp(zc.get());
    // Read after setUp and before the check, since the check may clear it.
    const int derivcheck = zc->options.derivcheck;
    checkAlgorithmOptions(zc.get());
    zc->model->nL2Norms = 0;  // the L2-norm case has no structure to release
    EXPECT_EQ(out.text(), c.text);
    EXPECT_EQ(zc->resolvedAlgorithm, c.expected.algorithm);
    EXPECT_EQ(zc->resolvedHessopt, c.expected.hessopt);
    EXPECT_EQ(zc->resolvedLinsolver, c.expected.linsolver);
    EXPECT_EQ(zc->resolvedBarPenaltycons, c.expected.penaltycons);
    // The expected text decides which rows must lose derivcheck: a row whose text mentions the
    // derivative check expects 0, and the others expect their own setting back.
    EXPECT_EQ(zc->options.derivcheck, c.text.find("derivative check") != std::string::npos ? 0 : derivcheck);
    if (c.text.find("Setting linsolver_ooc") != std::string::npos) {
      EXPECT_EQ(zc->options.linsolver_ooc, 0);
    }
  }
}

TEST(AlgorithmOptions, SettingsLeftAloneOrTurnedOffQuietly) {
  zvtest::ContextFixture zc;
  // Forward differences only and no exact gradient: with derivcheck at 1 this would print a
  // warning and clear the option, as in the table above.
  useCallback(zc.get(), 1, 0);
  zc->options.derivcheck = 2;  // second derivatives can still be checked
  zc->options.debug = 1;
  zc->options.outlev = 0;  // debugging is turned off, with its warning unprinted
  zvtest::OutputCapture out(zc.get());
  checkAlgorithmOptions(zc.get());
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->options.derivcheck, 2);
  EXPECT_EQ(zc->options.debug, 0);

  // A context of the older interface has no model to read.
  ZV_context *older = ZVL_new();
  // This context comes from ZVL_new and not from the fixture, so the test has to release it
  // itself. Its settings, algorithm 2 with hessopt 4 and derivcheck 1, match the finite-difference
  // row, yet nothing may change.
  ASSERT_NE(older, nullptr);
  older->resolvedAlgorithm = 2;
  older->resolvedHessopt = 4;
  older->options.derivcheck = 1;
  checkAlgorithmOptions(older);
  EXPECT_EQ(older->resolvedHessopt, 4);
  EXPECT_EQ(older->options.derivcheck, 1);
  ZVL_free(&older);
}

// The cut option is cleared only when three things hold together: the model is not linear, the
// root algorithm is not 1 and mip_gomory is positive. Thus root 3 with gomory 1 becomes 0, while 0
// and -1 stay as they are and print nothing.
TEST(MipGomoryOption, OffForNonlinearModelsWithoutADirectRoot) {
  const struct {
    int rootAlgorithm, gomory, linear, expected;
    bool warned;
  } cases[] = {
      {3, 1, 0, 0, true}, {2, 2, 0, 0, true}, {4, 1, 0, 0, true}, {3, 1, 1, 1, false},
      {1, 1, 0, 1, false}, {3, 0, 0, 0, false}, {3, -1, 0, -1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.rootAlgorithm << " " << c.gomory << " " << c.linear);
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    zc->options.mip_root_nlpalg = c.rootAlgorithm;
    zc->options.mip_gomory = c.gomory;
    checkMipGomoryOption(zc.get(), c.linear);
    EXPECT_EQ(zc->options.mip_gomory, c.expected);
    // The message quotes the value before the change, so it is built from the row and not from the
    // option, which is 0 by now.
    const std::string warning = "WARNING: For MINLP, option mip_gomory=" + std::to_string(c.gomory) +
                                " requires mip_root_nlpalg=1.\n         Changing mip_gomory to 0.\n";
    EXPECT_EQ(out.text(), c.warned ? warning : "");
  }
}

}  // namespace
