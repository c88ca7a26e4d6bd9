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
void runMode(int mode, int alMethod, int hessopt, const std::function<void(ZV_context *, AugLagrState *)> &check) {
  zvtest::ContextFixture local;
  zvtest::OutputCapture captured(local.get());
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_AL_METHOD, alMethod), 0);
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_HESSOPT, hessopt), 0);
  ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_MAXFEVALS, -1), 0);
  buildSeparableModel(local.get(), kEquality);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(local.get(), std::vector<double>{2.0, 0.0}.data()), 0);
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

}  // namespace
}  // namespace altest
