// Restart decisions, the switch into the feasibility problem and back, and
// the restart point of a run with cones, on real solves in the
// interior-point slot and on scripted barrier states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "interior/barrier_init.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/feasibility/barrier_restart.h"
#include "interior/barrier_script.h"
#include "interior/state/barrier_slacks.h"
#include "interior/barrier_solve.h"
#include "interior/state/barrier_state.h"
#include "interior/barrier_states.h"
#include "interior/cones/cone_restart_point.h"
#include "interior/feasibility/feas_switch.h"
#include "linsys/linsys_data.h"
#include "support/barrier_slot.h"
#include "support/model_builders.h"
#include "support/restart_models.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using zvtest::IntSettings;
using RunBody = std::function<void(ZV_context *, BarrierState *, int run)>;

bool holds(const std::string &log, const std::string &part) { return log.find(part) != std::string::npos; }

// Solves in the interior-point slot; run k of the solve (0 first) calls body.
int solveRuns(ZV_context *zc, const IntSettings &settings, const RunBody &body) {
  int run = 0;
  return zvtest::solveInBarrierSlot(zc, settings, [&](ZV_context *z) {
    const int k = run++;
    body(z, ensureBarrierState(z), k);
  });
}

// Ends a scripted run without a restart.
void endRun(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  bs->restartPending = 0;
  zc->restartRequested = 0;
  zc->returnCode = 0;
  zc->solveState = SOLVE_STATE_DONE;
}

std::vector<double> entries(const double *v, int64_t from, int64_t count) {
  return std::vector<double>(v + from, v + from + count);
}

TEST(BarrierRestart, Hs071RestartsOnItsBudgetAndStillSolves) {
  for (int restarts : {3, 0}) {
    ContextFixture zc;
    zvtest::buildHs071(zc.get());
    zvtest::OutputCapture out(zc.get());
    const IntSettings settings{{ZV_PARAM_OUTLEV, 2},
                               {ZV_PARAM_RESTARTS, restarts},
                               {ZV_PARAM_RESTARTS_MAXIT, 1},
                               {ZV_PARAM_DEBUG, 1}};
    const int rc = solveRuns(zc.get(), settings, [](ZV_context *z, BarrierState *, int) { barrierSolveRun(z, 0); });
    EXPECT_EQ(rc, 0) << out.text();
    double f = 0.0;
    ZV_get_obj_value(zc.get(), &f);
    EXPECT_NEAR(f, 17.0140173, 1e-6);
    EXPECT_EQ(zc->barrierState->restartCount, restarts);
    EXPECT_EQ(holds(out.text(), "Performing restart 3 of 3...\n"), restarts == 3) << out.text();
    EXPECT_EQ(holds(out.text(), "Performing restart"), restarts > 0);
  }
}

// barrierRestart on the first state of HS071 (non-convex, nonlinear
// constraints) after the run ended as infeasible.
TEST(BarrierRestart, InfeasibleEndRestartsOnlyNonConvexNonlinearModels) {
  struct Case {
    const char *name;
    int restarts;
    std::function<void(ZV_context *)> spoil;
    int want;
  };
  const std::vector<Case> cases = {
      {"non-convex", 2, nullptr, 1},
      {"known convex", 2, [](ZV_context *z) { z->convexFlag = 1; }, 0},
      {"linear constraints only", 2, [](ZV_context *z) { z->pre_isLinearlyConstrained = 1; }, 0},
      {"nearly feasible", 2, [](ZV_context *z) { z->barrierState->feasErr = 1e-5; }, 0},
      {"no restarts", 0, nullptr, 0},
      {"restarts used up", 2, [](ZV_context *z) { z->barrierState->restartCount = 2; }, 0},
  };
  for (const Case &c : cases) {
    ContextFixture zc;
    zvtest::buildHs071(zc.get());
    solveRuns(zc.get(), {{ZV_PARAM_RESTARTS, c.restarts}}, [&](ZV_context *z, BarrierState *bs, int) {
      ASSERT_EQ(barrierInit(z), 0);
      z->returnCode = -200;
      bs->feasErr = 1.0;
      if (c.spoil) c.spoil(z);
      const int before = bs->restartCount;
      EXPECT_EQ(barrierRestart(z), c.want) << c.name;
      EXPECT_EQ(bs->restartCount, before + c.want) << c.name;
      EXPECT_EQ(z->returnCode, c.want == 1 ? 0 : -200) << c.name;
      EXPECT_EQ(bs->restartPending, c.want) << c.name;
      endRun(z);
    });
  }
}

// The first restart keeps the kind of the run, later ones ask the driver
// for a perturbed start (7) unless feasible mode is on.
TEST(BarrierRestart, KindOfTheRestart) {
  ContextFixture zc;
  zvtest::buildHs071(zc.get());
  solveRuns(zc.get(), {{ZV_PARAM_RESTARTS, 5}}, [&](ZV_context *z, BarrierState *bs, int) {
    ASSERT_EQ(barrierInit(z), 0);
    const int32_t kinds[][2] = {{0, RESTART_MAIN_PROBLEM}, {1, 7}, {2, RESTART_MAIN_PROBLEM}};
    for (const auto &k : kinds) {
      bs->restartCount = k[0] == 0 ? 0 : 1;
      bs->feasMode = k[0] == 2 ? 1 : 0;
      bs->restartKind = RESTART_MAIN_PROBLEM;
      bs->restartPending = 0;
      z->returnCode = -201;
      bs->feasErr = 1.0;
      ASSERT_EQ(barrierRestart(z), 1);
      EXPECT_EQ(bs->restartKind, k[1]) << k[0];
      EXPECT_EQ(z->restartKind, k[1]) << k[0];
      EXPECT_EQ(z->restartRequested, 1);
    }
    endRun(z);
  });
}

// Five accepted steps with badly centred products and a residual large
// against the barrier-space complementarity error restart the run; the
// application-space complementarity error does not enter the test.
TEST(BarrierRestart, StagnationIsMeasuredInBarrierSpace) {
  struct Case {
    double compErrBarrier, compErr;
    int want;
  };
  for (const Case &c : {Case{1e-8, 1.0, 1}, Case{1.0, 1e-8, 0}}) {
    ContextFixture zc;
    zvtest::buildHs071(zc.get());
    solveRuns(zc.get(), {{ZV_PARAM_RESTARTS, 2}}, [&](ZV_context *z, BarrierState *bs, int) {
      ASSERT_EQ(barrierInit(z), 0);
      ASSERT_GE(bs->numSlacks, 2);
      for (int32_t i = 0; i < bs->numDual; ++i) bs->lambda[i] = 1.0;
      // One product far below the average: min / avg < 1e-4.
      bs->lambda[boundRowBegin(bs)] = 1e-12;
      int last = 0;
      for (int step = 0; step < 5; ++step) {
        z->returnCode = 0;
        z->nIters = 3 + step;
        bs->stepResult = 1;
        bs->feasErr = bs->optErr = 1.0;
        bs->maxAbsConResid = 1.0;
        bs->measures.statErrBarrier = 0.0;
        bs->term.compErrBarrier = c.compErrBarrier;
        bs->measures.compErr = c.compErr;
        last = barrierRestart(z);
        if (step < 4) {
          ASSERT_EQ(last, 0) << step;
        }
      }
      EXPECT_EQ(last, c.want) << c.compErrBarrier;
      EXPECT_EQ(bs->restartPending, c.want);
      endRun(z);
    });
  }
}

// A scripted state of HS071 at which the step just taken made no progress
// on the constraints: a zero step (b = a), the trial residual c = a.
struct SwitchCase {
  const char *name;
  int rule;
  bool directStep;
  int stepResult;
  std::function<void(ZV_context *)> spoil;
  std::vector<bool> results;  // of consecutive tests
};

void stalledStep(ZV_context *zc, const SwitchCase &c) {
  BarrierState *bs = zc->barrierState;
  zc->nIters = 5;
  bs->itersKind2 = 3;
  bs->stepResult = c.stepResult;
  bs->directStepOk = c.directStep ? 1 : 0;
  std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
  double a = 0.0;
  for (int32_t i = 0; i < bs->numDual; ++i) a += bs->conResid[i] * bs->conResid[i];
  bs->conResidNorm = bs->measures.conResidNormTrial = std::sqrt(a);
  bs->feasErr = 1.0;
  bs->isFeasible = 0;
}

TEST(FeasSwitch, SwitchRulesOnAStalledStep) {
  const std::vector<SwitchCase> cases = {
      {"aggressive, first stalled step", ZV_BAR_SWITCHRULE_AGGRESSIVE, true, 1, nullptr, {true}},
      {"moderate, second stalled step", ZV_BAR_SWITCHRULE_MODERATE, false, 1, nullptr, {false, true}},
      {"moderate, accepted direct step", ZV_BAR_SWITCHRULE_MODERATE, true, 1, nullptr, {false, false, false}},
      {"moderate, rejected direct step", ZV_BAR_SWITCHRULE_MODERATE, true, 2, nullptr, {false, false}},
      {"level 3, known convex", ZV_BAR_SWITCHRULE_MODERATE, false, 2,
       [](ZV_context *z) {
         z->convexFlag = 1;
         chooseSwitchRule(z);
       },
       {false, false, true}},
      {"level 3, linear constraints", ZV_BAR_SWITCHRULE_AGGRESSIVE, false, 1,
       [](ZV_context *z) {
         z->pre_isLinearlyConstrained = 1;
         chooseSwitchRule(z);
       },
       {false, false, true}},
      {"third iteration", ZV_BAR_SWITCHRULE_AGGRESSIVE, true, 1, [](ZV_context *z) { z->nIters = 3; }, {false}},
      {"two iterations of the run", ZV_BAR_SWITCHRULE_AGGRESSIVE, true, 1,
       [](ZV_context *z) { z->barrierState->itersKind2 = 2; }, {false, false}},
      {"penalty variables", ZV_BAR_SWITCHRULE_AGGRESSIVE, true, 1,
       [](ZV_context *z) { z->barrierState->numPenaltyVars = 1; }, {false}},
      {"nearly feasible", ZV_BAR_SWITCHRULE_AGGRESSIVE, true, 1,
       [](ZV_context *z) {
         z->barrierState->isFeasible = 1;
         z->barrierState->feasErr = 1e-5;
       },
       {false}},
      {"progress on the trial point", ZV_BAR_SWITCHRULE_AGGRESSIVE, true, 1,
       [](ZV_context *z) { z->barrierState->measures.conResidNormTrial *= 0.5; }, {false}},
      {"ten switches so far", ZV_BAR_SWITCHRULE_AGGRESSIVE, true, 1,
       [](ZV_context *z) { z->barrierState->switchCount = 10; }, {false}},
      {"in the switched problem", ZV_BAR_SWITCHRULE_AGGRESSIVE, true, 1,
       [](ZV_context *z) { z->barrierState->restartKind = RESTART_SWITCHED_PROBLEM; }, {false}},
  };
  for (const SwitchCase &c : cases) {
    ContextFixture zc;
    zvtest::buildHs071(zc.get());
    solveRuns(zc.get(), {{ZV_PARAM_BAR_SWITCHRULE, c.rule}}, [&](ZV_context *z, BarrierState *bs, int) {
      ASSERT_EQ(barrierInit(z), 0);
      ASSERT_EQ(bs->switchEnabled, 1);
      stalledStep(z, c);
      if (c.spoil) c.spoil(z);
      for (size_t k = 0; k < c.results.size(); ++k) {
        EXPECT_EQ(testSwitchToFeasProblem(z), c.results[k]) << c.name << ", test " << k;
      }
      endRun(z);
    });
  }
}

TEST(FeasSwitch, NoSwitchWithoutConstraints) {
  ContextFixture zc;
  zvtest::buildRosenbrock(zc.get());
  solveRuns(zc.get(), {{ZV_PARAM_BAR_SWITCHRULE, ZV_BAR_SWITCHRULE_AGGRESSIVE}},
            [&](ZV_context *z, BarrierState *bs, int) {
              ASSERT_EQ(barrierInit(z), 0);
              stalledStep(z, {"", 0, true, 1, nullptr, {}});
              bs->conResidNorm = bs->measures.conResidNormTrial = 1.0;
              EXPECT_FALSE(testSwitchToFeasProblem(z));
              EXPECT_EQ(bs->switchTestCount, 0);
              endRun(z);
            });
}

// Into the feasibility problem and back through the driver's restarts: the
// switched run starts from the switch point with all constraints penalised,
// the return puts back the options and the slacks of the switched run, and
// a second switch before any accepted step resumes the last switched point.
TEST(FeasSwitch, SwitchReturnAndResume) {
  ContextFixture zc;
  zvtest::buildHs071(zc.get());
  std::vector<double> switchPoint, returnPoint;
  int32_t mainIneqSlack = 0;
  const IntSettings settings{{ZV_PARAM_BAR_SWITCHRULE, ZV_BAR_SWITCHRULE_AGGRESSIVE},
                             {ZV_PARAM_BAR_MURULE, ZV_BAR_MURULE_QUALITY},
                             {ZV_PARAM_BAR_RELAXCONS, ZV_BAR_RELAXCONS_EQS}};
  int runs = 0;
  const int rc = solveRuns(zc.get(), settings, [&](ZV_context *z, BarrierState *bs, int run) {
    runs = run + 1;
    ASSERT_EQ(barrierInit(z), 0);
    const int32_t n = z->pre_n;
    switch (run) {
      case 0: {
        EXPECT_EQ(bs->numPenaltyVars, 0);
        EXPECT_EQ(bs->numRelaxedEq, 1);
        mainIneqSlack = bs->numVars;
        switchPoint.assign(bs->x, bs->x + bs->numPrimal);
        bs->mpcFlag = 3;
        bs->feasErr = 2.0;
        bs->mu = 1e-3;
        switchToFeasProblem(z);
        EXPECT_EQ(bs->restartKind, RESTART_INTO_FEAS_PROBLEM);
        EXPECT_EQ(z->restartRequested, 1);
        EXPECT_EQ(z->resolvedBarMurule, ZV_BAR_MURULE_DAMPMPC);
        EXPECT_EQ(z->resolvedBarFeasible, ZV_BAR_FEASIBLE_GET);
        EXPECT_EQ(z->options.bar_relaxcons, ZV_BAR_RELAXCONS_NONE);
        EXPECT_EQ(bs->switchMode, 1);
        break;
      }
      case 1: {
        EXPECT_EQ(bs->restartKind, RESTART_SWITCHED_PROBLEM);
        EXPECT_EQ(z->restartKind, RESTART_SWITCHED_PROBLEM);
        EXPECT_EQ(bs->switchCount, 1);
        EXPECT_EQ(bs->numRelaxedEq, 0);
        EXPECT_EQ(bs->numPenaltyVars, 3);  // one inequality, one equality (two variables)
        EXPECT_EQ(entries(bs->x, 0, n), entries(switchPoint.data(), 0, n));
        // The inequality slack of the switch point, at least as large as its violation.
        EXPECT_GE(bs->x[bs->numVars], switchPoint[mainIneqSlack]);
        for (int32_t j = n; j < bs->penaltyVarsEnd; ++j) EXPECT_GT(bs->x[j], 0.0);
        // The relaxation takes up the violation, so mu comes from the one saved.
        EXPECT_NEAR(bs->mu, 1e-3, 1e-9);
        for (int32_t j = n; j < bs->numPrimal; ++j) bs->x[j] = 0.25 + 0.01 * j;
        returnPoint.assign(bs->x, bs->x + bs->numPrimal);
        switchBackFromFeasProblem(z);
        EXPECT_EQ(bs->restartKind, RESTART_FROM_FEAS_PROBLEM);
        EXPECT_EQ(z->resolvedBarMurule, ZV_BAR_MURULE_QUALITY);
        EXPECT_EQ(z->options.bar_relaxcons, ZV_BAR_RELAXCONS_EQS);
        EXPECT_EQ(bs->switchMode, 0);
        EXPECT_EQ(bs->penaltyWeight, 1.0);
        break;
      }
      case 2: {
        EXPECT_EQ(bs->restartKind, RESTART_MAIN_PROBLEM);
        EXPECT_EQ(bs->numRelaxedEq, 1);
        EXPECT_EQ(bs->x[n], 0.0);  // the equality relaxation starts at 0
        const BarrierLayoutSnapshot &from = bs->restart.switchedLayout;
        EXPECT_EQ(bs->x[bs->numVars], returnPoint[from.numVars]);
        for (int32_t k = 0; k < z->pre_nFiniteBnds; ++k) {
          EXPECT_EQ(bs->x[bs->numVars + bs->numIneqRows + k], returnPoint[from.numVars + from.numIneqRows + k]);
        }
        if (z->linsysData != nullptr) {
          EXPECT_EQ(z->linsysData[LINSYS_AUG].form, bs->savedAugForm);
        }
        switchToFeasProblem(z);
        break;
      }
      default: {
        // The variables of the last switched point, relaxation variables
        // included (the slacks are reset at the start of a penalised run).
        EXPECT_EQ(bs->switchCount, 2);
        ASSERT_EQ(bs->numPrimal, static_cast<int32_t>(returnPoint.size()));
        EXPECT_EQ(entries(bs->x, 0, bs->numVars), entries(returnPoint.data(), 0, bs->numVars));
        endRun(z);
      }
    }
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(runs, 4);
  // The option the switch changed is the host's again after the solve.
  int relax = -1;
  ZV_get_int_param(zc.get(), ZV_PARAM_BAR_RELAXCONS, &relax);
  EXPECT_EQ(relax, ZV_BAR_RELAXCONS_EQS);
}

// In the switched problem (every row penalised) the switch residual is the
// residual of the rows without their relaxation: lower, upper (the ring)
// and equality rows (HS071).
TEST(FeasSwitch, SwitchResidualLeavesOutTheRelaxation) {
  for (int model = 0; model < 2; ++model) {
    ContextFixture zc;
    if (model == 0) {
      zvtest::buildInfeasibleRing(zc.get());
    } else {
      zvtest::buildHs071(zc.get());
    }
    int checked = 0;
    solveRuns(zc.get(), {{ZV_PARAM_BAR_SWITCHRULE, ZV_BAR_SWITCHRULE_AGGRESSIVE}},
              [&](ZV_context *z, BarrierState *bs, int run) {
                ASSERT_EQ(barrierInit(z), 0);
                if (run == 0) {
                  switchToFeasProblem(z);
                  return;
                }
                ASSERT_EQ(bs->numPenaltyCons, z->pre_m);
                const int32_t n = z->pre_n;
                for (int32_t j = n; j < bs->penaltyVarsEnd; ++j) bs->x[j] = 0.3 + 0.1 * j;
                std::vector<double> bare(bs->x, bs->x + bs->numPrimal), resid(bs->numDual);
                std::fill(bare.begin() + n, bare.begin() + bs->penaltyVarsEnd, 0.0);
                double fBar = 0.0;
                ASSERT_EQ(formfc(z, bare.data(), &fBar, resid.data()), 0);
                ASSERT_EQ(formfc(z, bs->x, &fBar, bs->conResid), 0);
                updateSwitchResid(z, bs->conResid, bs->x);
                for (int32_t i = 0; i < bs->numConRows; ++i) {
                  EXPECT_NEAR(bs->switchResid[i], resid[i], 1e-12) << model << " row " << i;
                  EXPECT_GT(std::fabs(bs->conResid[i] - resid[i]), 0.1) << model << " row " << i;
                }
                // Along a zero step the linearised residual is the residual itself.
                std::vector<double> zero(bs->numPrimal, 0.0);
                linearizedSwitchResid(z, zero.data());
                double sq = 0.0;
                for (int32_t i = 0; i < bs->numSwitchResid; ++i) sq += bs->switchResid[i] * bs->switchResid[i];
                EXPECT_NEAR(bs->restart.residLinNorm, std::sqrt(sq), 1e-12);
                ++checked;
                endRun(z);
              });
    EXPECT_EQ(checked, 1);
  }
}

// In the switched problem: a feasible iterate or a tenth of the first
// run's error asks for the return; otherwise the stall counter runs.
TEST(FeasSwitch, SwitchBackTests) {
  struct Case {
    const char *name;
    std::function<void(BarrierState *)> set;
    bool back;
  };
  const std::vector<Case> cases = {
      {"still infeasible", nullptr, false},
      {"feasible iterate", [](BarrierState *bs) { bs->isFeasible = 1; }, true},
      {"tenth of the first run's error", [](BarrierState *bs) { bs->feasErr = 0.09; }, true},
      {"linear model and error reduced", [](BarrierState *bs) {
         bs->restart.residLinNorm = 0.0;
         bs->restart.feasErrAtSwitch = 20.0;
       }, true},
  };
  for (const Case &c : cases) {
    ContextFixture zc;
    zvtest::buildHs071(zc.get());
    solveRuns(zc.get(), {{ZV_PARAM_BAR_SWITCHRULE, ZV_BAR_SWITCHRULE_AGGRESSIVE}},
              [&](ZV_context *z, BarrierState *bs, int) {
                ASSERT_EQ(barrierInit(z), 0);
                bs->restartKind = RESTART_SWITCHED_PROBLEM;
                bs->switchResid[0] = 3.0;
                bs->feasErr0 = 1.0;
                bs->feasErr = 0.5;
                bs->isFeasible = 0;
                bs->restart.feasErrAtSwitch = 1.0;
                bs->restart.residLinNorm = 3.0;
                if (c.set) c.set(bs);
                EXPECT_EQ(testSwitchBack(z), c.back) << c.name;
                endRun(z);
              });
  }
}

// min (x0 - 1)^2 + (x1 - 1)^2 s.t. x0^2 + x1 >= 0.5, 0 <= x0 _|_ x1 >= 0:
// a nonlinear row, so that the rules keep their own switch levels.
void buildSmallMpec(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  for (int j = 0; j < 2; ++j) {
    ASSERT_EQ(ZV_set_var_lobnd(zc, j, 0.0), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc, j, -2.0), 0);
    ASSERT_EQ(ZV_add_obj_quadratic_term(zc, j, j, 1.0), 0);
  }
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 0.5), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 0, 0, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc, 0, 1, 1.0), 0);
  ASSERT_EQ(ZV_add_compcon(zc, ZV_CCTYPE_VAR, 0, 1, nullptr), 0);
}

// The rows of the small MPEC hold at a point whose pair is (1, x1), reached
// by a zero CG step: only the complementarity of the pair is left to judge.
void rowsHoldPairOpen(ZV_context *zc, double x1) {
  BarrierState *bs = zc->barrierState;
  zc->nIters = 5;
  bs->itersKind2 = 3;
  bs->stepResult = BAR_STEP_ACCEPTED;
  bs->directStepOk = 0;
  std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
  if (bs->normalStep != nullptr) std::fill(bs->normalStep, bs->normalStep + bs->numPrimal, 0.0);
  std::fill(bs->conResid, bs->conResid + bs->numDual, 0.0);
  bs->conResidNorm = bs->measures.conResidNormTrial = 0.0;
  bs->x[0] = bs->xTrial[0] = 1.0;
  bs->x[1] = bs->xTrial[1] = x1;
  bs->feasErr = 1.0;
  bs->feasErr0 = 1.0;
  bs->isFeasible = 0;
}

// With complementarity pairs the switch tests combine every residual with
// the pairs' product sum: rows that hold do not stop a switch while the
// pair is apart, nor allow the return.
TEST(FeasSwitch, ComplementarityJoinsTheResidualsOfBothTests) {
  struct Case {
    const char *name;
    int rule;
    double x1;  // the pair is (1, x1)
    std::vector<bool> switches;  // of consecutive tests
    bool back;
  };
  const std::vector<Case> cases = {
      {"aggressive, pair apart", ZV_BAR_SWITCHRULE_AGGRESSIVE, 1.0, {true}, false},
      {"moderate, pair apart", ZV_BAR_SWITCHRULE_MODERATE, 1.0, {false, true}, false},
      {"aggressive, pair complementary", ZV_BAR_SWITCHRULE_AGGRESSIVE, 0.0, {false}, true},
      {"moderate, pair complementary", ZV_BAR_SWITCHRULE_MODERATE, 0.0, {false, false}, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    buildSmallMpec(zc.get());
    solveRuns(zc.get(), {{ZV_PARAM_BAR_SWITCHRULE, c.rule}}, [&](ZV_context *z, BarrierState *bs, int) {
      ASSERT_EQ(barrierInit(z), 0);
      ASSERT_EQ(z->pre_ncc, 1);
      ASSERT_EQ(bs->switchEnabled, 1);
      rowsHoldPairOpen(z, c.x1);
      for (size_t k = 0; k < c.switches.size(); ++k) EXPECT_EQ(testSwitchToFeasProblem(z), c.switches[k]) << k;
      // The switched problem at the same point after the same zero step.
      bs->restartKind = RESTART_SWITCHED_PROBLEM;
      updateSwitchResid(z, bs->conResid, bs->x);
      linearizedSwitchResid(z, bs->stepDir);
      EXPECT_EQ(testSwitchBack(z), c.back);
      endRun(z);
    });
  }
}

// A scripted run of the cone model whose steps are all rejected restarts
// without cone identification (a rejected step cannot fall back to CG).
// `saved` sees the state at the end of that run, `restarted` the state of
// the restarted run right after its barrierInit, with the cone blocks the
// first run ended with.
void coneRestart(int blocks, const std::function<void(ZV_context *, BarrierState *)> &saved,
                 const std::function<void(ZV_context *, BarrierState *, const std::vector<double> &)> &restarted) {
  ContextFixture zc;
  zvtest::buildConeRestart(zc.get(), blocks);
  zvtest::OutputCapture out(zc.get());
  std::vector<double> blocksAtRestart;
  bool sawRestart = false;
  zvtest::BarrierScript script;
  script.factorAug = [&](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    if (bs->restartKind == RESTART_CONE_REBUILD && !sawRestart) {
      sawRestart = true;
      restarted(z, bs, blocksAtRestart);
    }
    return defaultBarrierIterationRoutines().factorAug(z);
  };
  script.lineSearch = [](ZV_context *z, int) {
    // Interior cone blocks of their own, so that each restart block is told apart.
    const ConeData &cd = z->barrierState->cones;
    for (int32_t i = 0; i < cd.numCones; ++i) {
      double *b = cd.coneS + cd.coneStart[i];
      b[0] = 5.0 + i;
      b[1] = 0.1 * (i + 1);
      b[2] = -0.2 * (i + 1);
    }
    z->barrierState->stepState = BAR_STATE_BOOKKEEPING;
    z->barrierState->stepResult = BAR_STEP_REJECTED;
    return 0;
  };
  script.termination = [](ZV_context *z, int) {
    if (z->barrierState->restartKind == RESTART_CONE_REBUILD) zvtest::stopRun(z);
  };
  zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_OUTLEV, 1}}, [&](ZV_context *z, BarrierState *bs) {
    if (bs->restartPending == 0) return;
    EXPECT_TRUE(holds(out.text(), "WARNING: CG invoked when conic_enable=yes.\n"
                                  "         Restarting (without cone identification).\n"))
        << out.text();
    ASSERT_EQ(bs->restartKind, RESTART_CONE_REBUILD);
    ASSERT_EQ(bs->cones.numCones, blocks);
    EXPECT_EQ(bs->restartCount, 1);
    blocksAtRestart.assign(bs->cones.coneS, bs->cones.coneS + bs->cones.coneDim);
    if (saved) saved(z, bs);
  });
  EXPECT_TRUE(sawRestart);
}

TEST(ConeRestartPoint, RestartedRunHasNoConesAndStartsAtTheSavedBlocks) {
  for (int blocks : {1, 2}) {
    coneRestart(blocks, nullptr, [&](ZV_context *z, BarrierState *bs, const std::vector<double> &cones) {
      const ConeData &cd = bs->cones;
      EXPECT_EQ(cd.numCones, 0);
      EXPECT_EQ(z->numConesIdentified, 0);
      ASSERT_EQ(cd.numReformulated, blocks);
      ASSERT_EQ(cd.reformRows, 3 * blocks);
      const int32_t aux0 = bs->numVars - cd.reformRows;
      for (int32_t j = 0; j < blocks; ++j) {
        EXPECT_EQ(entries(bs->x, aux0 + cd.reformStart[j], 3), entries(cones.data(), 3 * j, 3)) << "block " << j;
      }
      EXPECT_EQ(bs->restartKind, RESTART_CONE_REBUILD);
    });
  }
}

TEST(ConeRestartPoint, SavedMuIsBroughtIntoRange) {
  for (const auto &c : std::vector<std::pair<double, double>>{{1e-9, 1e-6}, {5.0, 1.0}, {0.01, 0.01}}) {
    coneRestart(1, [&](ZV_context *, BarrierState *bs) { bs->restart.restartMu = c.first; },
                [&](ZV_context *, BarrierState *bs, const std::vector<double> &) {
                  EXPECT_DOUBLE_EQ(bs->mu, c.second) << c.first;
                });
  }
}

// Saved slacks of 0 (the cone constraint's determinant, t's upper bound)
// restart at mu, and the lower-bound row of the auxiliary t variable, which
// the save never wrote, starts from that variable's restored value.
TEST(ConeRestartPoint, RestoredSlacksStayInsideAndUnsavedRowsFollowTheFirstRunRule) {
  coneRestart(
      1,
      [](ZV_context *z, BarrierState *bs) {
        const int64_t n = z->pre_n, m = z->pre_m;
        double *p = bs->restart.restartPoint;
        p[n + 0] = 0.0;          // slack of the cone constraint
        p[2 * n + m + 2] = 0.0;  // slack of t <= 1
        EXPECT_GE(bs->restart.restartPointLen, 5 * n + 2 * m + 2 * bs->cones.coneDim);
        EXPECT_GE(bs->restart.restartPointLen, bs->switchSaveLen);
      },
      [](ZV_context *z, BarrierState *bs, const std::vector<double> &cones) {
        const int32_t slack0 = bs->numVars + bs->numIneqRows + bs->cones.coneDim;
        ASSERT_EQ(bs->numIneqRows, 1);
        EXPECT_DOUBLE_EQ(bs->x[bs->numVars], bs->mu);
        const int32_t auxT = bs->numVars - bs->cones.reformRows;
        bool sawUpperT = false, sawAuxT = false;
        for (int32_t k = 0; k < bs->numBoundRows; ++k) {
          if (bs->boundVar[k] == 2 && bs->boundSide[k] == 0) {
            sawUpperT = true;
            EXPECT_DOUBLE_EQ(bs->x[slack0 + k], bs->mu);
          }
          if (bs->boundVar[k] == auxT) {
            sawAuxT = true;
            EXPECT_DOUBLE_EQ(bs->x[slack0 + k], std::max(cones[0], z->resolvedBarSlackboundpush));
          }
        }
        EXPECT_TRUE(sawUpperT);
        EXPECT_TRUE(sawAuxT);
      });
}

// -s/z of the second block entries: not finite gives mu, like a NaN.
TEST(ConeRestartPoint, NonFiniteMultiplierQuotientGivesMu) {
  for (const auto &sz : std::vector<std::pair<double, double>>{{0.3, 0.0}, {0.0, 0.0}, {-0.4, 2.0}}) {
    coneRestart(1,
                [&](ZV_context *z, BarrierState *bs) {
                  ConeData &cd = bs->cones;
                  cd.coneS[1] = sz.first;
                  cd.coneZ[1] = sz.second;
                  saveConeRestartPoint(z);
                  const int64_t n = z->pre_n, m = z->pre_m;
                  const double q = -sz.first / sz.second;
                  const double want = std::isfinite(q) ? std::max(q, bs->mu) : bs->mu;
                  EXPECT_DOUBLE_EQ(bs->restart.restartPoint[3 * n + m], want) << sz.first << "/" << sz.second;
                  EXPECT_DOUBLE_EQ(z->pre_l[0], want);
                  EXPECT_EQ(bs->restartCount, 1);
                },
                [](ZV_context *, BarrierState *, const std::vector<double> &) {});
  }
}

// A restart of a run with cones that barrierRestart asks for (here the
// iteration budget) is the kind-8 restart and counts once.
TEST(ConeRestartPoint, BudgetRestartWithConesCountsOnce) {
  ContextFixture zc;
  zvtest::buildConeRestart(zc.get(), 1);
  zvtest::BarrierScript script;
  script.stopAt = 3;
  int kindAtEnd = 0, countAtEnd = 0;
  bool savedPoint = false;
  zvtest::runScriptedBarrier(zc.get(), script, {{ZV_PARAM_RESTARTS, 1}, {ZV_PARAM_RESTARTS_MAXIT, 1}},
                             [&](ZV_context *, BarrierState *bs) {
                               if (kindAtEnd != 0) return;
                               kindAtEnd = bs->restartKind;
                               countAtEnd = bs->restartCount;
                               savedPoint = bs->restart.restartPointKeep == 1;
                             });
  EXPECT_EQ(kindAtEnd, RESTART_CONE_REBUILD);
  EXPECT_EQ(countAtEnd, 1);
  EXPECT_TRUE(savedPoint);
  EXPECT_EQ(zc->barrierState->restartCount, 1);
}

}  // namespace
