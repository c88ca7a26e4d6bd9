// The subproblem clone of modes 1 and 4, built and solved inside a solve:
// the options it is given, the per-try limits, and what a step hands back.
#include <cmath>
#include <functional>
#include <vector>

#include "auglag/auglag_solve.h"
#include "auglag/auglag_subproblem.h"
#include "auglag_fixture.h"
#include "zorvan.h"

namespace altest {
namespace {

const SeparableModel kEquality{{0.0, 0.0}, 1.0, 1.0};

int intParam(ZV_context *zc, int id) {
  int v = -99;
  EXPECT_EQ(ZV_get_int_param(zc, id, &v), 0) << id;
  return v;
}

// Starts a run of the given mode inside a solve of the equality model and
// hands the state to the check.
struct RunSetup {
  SeparableModel model = kEquality;
  std::vector<double> start{2.0, 0.0};
  double initPenalty = 0.0;  // computed
  double varUp = 1e30;       // upper bound of both variables
};

void runMode(int mode, int alMethod, int hessopt, const std::function<void(ZV_context *, AugLagrState *)> &check,
             const RunSetup &setup = RunSetup()) {
  zvtest::ContextFixture local;
  zvtest::OutputCapture captured(local.get());
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_AL_METHOD, alMethod), 0);
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_HESSOPT, hessopt), 0);
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_MAXFEVALS, -1), 0);
  ASSERT_EQ(ZV_set_double_param(local.get(), ZV_PARAM_AL_INITPENALTY, setup.initPenalty), 0);
  ASSERT_EQ(ZV_set_double_param(local.get(), ZV_PARAM_AL_MAXPENALTY, 1e16), 0);
  buildSeparableModel(local.get(), setup.model);
  if (setup.varUp < 1e20) {
    ASSERT_EQ(ZV_set_var_lobnds_all(local.get(), std::vector<double>{0.0, 0.0}.data()), 0);
    ASSERT_EQ(ZV_set_var_upbnds_all(local.get(), std::vector<double>(2, setup.varUp).data()), 0);
  }
  ASSERT_EQ(ZV_set_var_primal_init_values_all(local.get(), setup.start.data()), 0);
  bool ran = false;
  InsideSolve inside([&](ZV_context *z) {
    AugLagrState *al = augLagrStateOf(z);
    al->mode = mode;
    ASSERT_EQ(augLagrInit(z), 0);
    check(z, al);
    ran = true;
    if (al->subContext != nullptr) ZV_free(&al->subContext);
    augLagrFreeRunVectors(z, al);
    augLagrFreeState(z);
    z->returnCode = 0;
  });
  ZV_solve(local.get());
  EXPECT_TRUE(ran) << captured.text();
}

TEST(AugLagrSubproblem, CloneOptionsByMode) {
  struct Case {
    const char *what;
    int mode, alMethod, hessopt;
    int algorithm, cloneAlMethod, cloneHessopt;
  };
  const Case cases[] = {
      {"elastic on the interior point", 4, ZV_AL_METHOD_AUTO, ZV_HESSOPT_EXACT, ZV_ALG_BAR_DIRECT, -99,
       ZV_HESSOPT_EXACT},
      {"bounds only on L-BFGS-B", 1, ZV_AL_METHOD_AUTO, ZV_HESSOPT_EXACT, ZV_ALG_AL, ZV_AL_METHOD_BC_LBFGSB, -99},
      {"bounds only on the active set", 1, ZV_AL_METHOD_BC_TRNEWTON, ZV_HESSOPT_EXACT, ZV_ALG_ACT_CG, -99,
       ZV_HESSOPT_LBFGS},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    runMode(c.mode, c.alMethod, c.hessopt, [&](ZV_context *, AugLagrState *al) {
      ASSERT_EQ(augLagrBuildSubproblem(al->callbackData->parent), 0);
      ZV_context *sub = al->subContext;
      ASSERT_NE(sub, nullptr);
      EXPECT_EQ(sub->cloneKind, CLONE_AUGLAG_SUBPROBLEM);
      EXPECT_EQ(intParam(sub, ZV_PARAM_PRESOLVE), 0);
      EXPECT_EQ(intParam(sub, ZV_PARAM_SCALE), 0);
      EXPECT_EQ(intParam(sub, ZV_PARAM_OUTLEV), 0);
      EXPECT_EQ(intParam(sub, ZV_PARAM_HONORBNDS), ZV_HONORBNDS_ALWAYS);
      EXPECT_EQ(intParam(sub, ZV_PARAM_BAR_MAXCROSSIT), 1);
      EXPECT_EQ(intParam(sub, ZV_PARAM_NLP_ALGORITHM), c.algorithm);
      if (c.cloneAlMethod != -99) {
        EXPECT_EQ(intParam(sub, ZV_PARAM_AL_METHOD), c.cloneAlMethod);
      }
      if (c.cloneHessopt != -99) {
        EXPECT_EQ(intParam(sub, ZV_PARAM_HESSOPT), c.cloneHessopt);
      }
      int nV = 0, nC = -1;
      ZV_get_number_vars(sub, &nV);
      ZV_get_number_cons(sub, &nC);
      EXPECT_EQ(nV, al->pointLen);
      EXPECT_EQ(nC, c.mode == 4 ? 1 : 0);
    });
  }
}

TEST(AugLagrSubproblem, ElasticStepLimitsAndResult) {
  struct Case {
    int maxit, iterations;
    int cloneMaxit;
  };
  const Case cases[] = {{10000, 0, 1000}, {10, 9, 1}, {10, 40, 1}, {50, 20, 30}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.maxit);
    runMode(4, ZV_AL_METHOD_AUTO, ZV_HESSOPT_EXACT, [&](ZV_context *z, AugLagrState *al) {
      z->resolvedMaxit = c.maxit;
      z->nIters = c.iterations;
      const int rc = augLagrSolveSubproblem(z);
      ASSERT_NE(al->subContext, nullptr);
      EXPECT_EQ(intParam(al->subContext, ZV_PARAM_MAXIT), c.cloneMaxit);
      EXPECT_EQ(intParam(al->subContext, ZV_PARAM_MAXFEVALS), 0);
      double opttol = 0.0;
      ZV_get_double_param(al->subContext, ZV_PARAM_OPTTOL, &opttol);
      EXPECT_DOUBLE_EQ(opttol, std::fmax(al->dTol, std::fmin(1e-6, z->options.opttol)));
      if (c.cloneMaxit == 1000) {
        // A full solve of the elastic subproblem from (2, 0): it moves the
        // point towards the row and its multiplier towards -1.
        EXPECT_EQ(rc, 0);
        EXPECT_GT(al->stepNorm, 0.5);
        EXPECT_NEAR(al->point[0] + al->point[1] + al->point[2], 1.0, 1e-6);
        EXPECT_LT(al->mult[0], 0.0);
      }
    });
  }
}

// x0 + x1 = 1 with 0 <= x <= 0.1 cannot be met: every subproblem ends at
// least 0.8 away from the row, beyond the drift limit 0.01 (the start counts
// as feasible), so the step retries with ten times the penalty until its try
// count runs out; the last retry raises sigma without a solve.
RunSetup infeasibleRow() {
  RunSetup s;
  s.start = {0.05, 0.05};
  s.initPenalty = 1.0;
  s.varUp = 0.1;
  return s;
}

TEST(AugLagrSubproblem, DriftingSubproblemsAreRetriedWithLargerPenalties) {
  const RunSetup far = infeasibleRow();
  struct Case {
    int iteration;
    double sigma;  // 10^(solves)
  };
  const Case cases[] = {{1, 1e9}, {3, 1e4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.iteration);
    runMode(
        4, ZV_AL_METHOD_AUTO, ZV_HESSOPT_EXACT,
        [&](ZV_context *z, AugLagrState *al) {
          z->nIters = c.iteration;
          z->absFeasError = 0.0;
          al->prevFeasErr = 1e6;  // no stop for rising infeasibility
          al->sigma = 1.0;
          augLagrSolveSubproblem(z);
          EXPECT_DOUBLE_EQ(al->sigma, c.sigma);
        },
        far);
  }
}

// A clone stopped by its iteration limit is not retried, and its point is
// taken because the augmented Lagrangian fell.
TEST(AugLagrSubproblem, LimitedCloneIsAcceptedWithoutRetry) {
  const RunSetup far = infeasibleRow();
  runMode(
      4, ZV_AL_METHOD_AUTO, ZV_HESSOPT_EXACT,
      [&](ZV_context *z, AugLagrState *al) {
        z->nIters = 3;
        z->resolvedMaxit = 4;  // the clone gets one iteration
        z->absFeasError = 0.0;
        al->sigma = 1000.0;
        al->prevFeasErr = 1e6;
        // A predictor-corrector step solves this small subproblem at once; the
        // monotone barrier rule makes the clone need several iterations.
        ASSERT_EQ(augLagrBuildSubproblem(z), 0);
        ASSERT_EQ(ZV_set_int_param(al->subContext, ZV_PARAM_BAR_MURULE, ZV_BAR_MURULE_MONOTONE), 0);
        const int rc = augLagrSolveSubproblem(z);
        int cloneMaxit = 0;
        ZV_get_int_param(al->subContext, ZV_PARAM_MAXIT, &cloneMaxit);
        EXPECT_EQ(cloneMaxit, 1);
        EXPECT_TRUE(rc == -400 || rc == -410) << rc;
        EXPECT_EQ(al->lastSubStatus, rc);
        EXPECT_DOUBLE_EQ(al->sigma, 1000.0);
        EXPECT_GT(al->stepNorm, 0.0);
      },
      far);
}

TEST(AugLagrSubproblem, RisingInfeasibilityStopsTheClone) {
  struct Case {
    const char *what;
    double lastFeas;  // the start point's infeasibility is 1
    int riseCount;
    double sigma;
    int rc;
    int countAfter;
  };
  const Case cases[] = {
      {"fifth rise far above the start", 0.5, 4, 10.0, -504, 5},
      {"fourth rise", 0.5, 3, 10.0, 0, 4},
      {"no rise resets the count", 2.0, 4, 10.0, 0, 0},
      {"penalty at its cap", 0.5, 4, 1e16, 0, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    runMode(4, ZV_AL_METHOD_AUTO, ZV_HESSOPT_EXACT, [&](ZV_context *z, AugLagrState *al) {
      al->prevFeasErr = 1e-3;
      al->lastSubFeasErr = c.lastFeas;
      al->feasRiseCount = c.riseCount;
      al->sigma = c.sigma;
      const int iters = z->nIters;
      EXPECT_EQ(augLagrSubNewPoint(nullptr, nullptr, nullptr, al->callbackData), c.rc);
      EXPECT_EQ(al->feasRiseCount, c.countAfter);
      EXPECT_EQ(z->nIters, iters + 1);
      EXPECT_DOUBLE_EQ(al->lastSubFeasErr, 1.0);
    });
  }
}

// Mode 1 keeps the constraint multipliers and takes the bound multipliers
// from the clone's variable duals.
TEST(AugLagrSubproblem, BoundStepChangesOnlyBoundMultipliers) {
  RunSetup bounded;
  bounded.model = {{-1.0, 0.0}, -1e30, 1.0};
  bounded.start = {0.5, 0.5};
  runMode(
      1, ZV_AL_METHOD_BC_LBFGSB, ZV_HESSOPT_EXACT,
      [&](ZV_context *z, AugLagrState *al) {
        al->mult[0] = 0.25;
        for (int32_t j = 0; j < z->pre_n; ++j) al->mult[z->pre_m + j] = 7.0;
        augLagrSolveSubproblem(z);
        EXPECT_DOUBLE_EQ(al->mult[0], 0.25);
        // Free variables: their duals are 0.
        for (int32_t j = 0; j < z->pre_n; ++j) EXPECT_NEAR(al->mult[z->pre_m + j], 0.0, 1e-12) << j;
        EXPECT_GT(al->stepNorm, 0.0);
      },
      bounded);
}

}  // namespace
}  // namespace altest
