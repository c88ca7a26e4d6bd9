// The penalty rules, the gradient check and the stop rules of the outer
// iteration, run inside a solve on the presolved problem.
#include <cmath>
#include <limits>

#include "auglag/auglag_function.h"
#include "auglag/auglag_lp_estimate.h"
#include "auglag/auglag_penalty.h"
#include "auglag/auglag_solve.h"
#include "auglag/auglag_termination.h"
#include "auglag_fixture.h"
#include "zorvan.h"

namespace altest {
namespace {

// x0 + x1 = 1 with min x0^2 + x1^2: optimum (0.5, 0.5), multiplier -1.
const SeparableModel kEquality{{0.0, 0.0}, 1.0, 1.0};

// The search resumes one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t occurrences(const std::string &text, const std::string &what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Starts a mode-5 run at the given point inside a solve and hands the state
// to the check; the state is released afterwards.
void runInside(ZV_context *zc, const std::vector<double> &x0,
               const std::function<void(ZV_context *, AugLagrState *)> &check) {
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_AL), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, x0.data()), 0);
  // A fatal assertion inside the lambda leaves only the lambda. The flag is set after the check
  // has returned, so a failed initialization or a callback that was never called is caught at the
  // end.
  bool ran = false;
  InsideSolve inside([&](ZV_context *z) {
    AugLagrState *al = augLagrStateOf(z);
    // The mode is set before augLagrInit so that the initialization already runs under it.
    al->mode = AUGLAG_MODE_PROJECTED_GRAD;
    ASSERT_EQ(augLagrInit(z), 0);
    check(z, al);
    ran = true;
    augLagrFreeState(z);
    // Some checks leave a code such as -502 or -202 in the context; it is cleared before control
    // goes back to the surrounding solve.
    z->returnCode = 0;
  });
  ZV_solve(zc);
  EXPECT_TRUE(ran);
}

TEST_F(AugLagrSolve, FirstPenaltyAndTolerances) {
  struct Case {
    double init, cap;
    double sigma;
    bool warned;
  };
  const Case cases[] = {
      {0.0, 1e8, 10.0, false},  // computed: feasible start with |f| <= 1
      {1e9, 1e6, 1e6, true},    // above the cap: warned and reset
      {1e4, 1e8, 1e4, false},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture local;
    zvtest::OutputCapture captured(local.get());
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
    ASSERT_EQ(ZV_set_double_param(local.get(), ZV_PARAM_AL_INITPENALTY, c.init), 0);
    ASSERT_EQ(ZV_set_double_param(local.get(), ZV_PARAM_AL_MAXPENALTY, c.cap), 0);
    buildSeparableModel(local.get(), kEquality);
    // The point (0.5, 0.5) meets the row exactly and has f = 0.5, which are the conditions for the
    // computed penalty of 10 in the first case.
    runInside(local.get(), {0.5, 0.5}, [&](ZV_context *, AugLagrState *al) {
      EXPECT_DOUBLE_EQ(al->sigma, c.sigma) << c.init;
      // For sigma = 10 this is 10^-0.1, about 0.794, and for 1e6 about 0.251. The limit 0.9 would
      // only take over for a sigma below about 2.87.
      EXPECT_DOUBLE_EQ(al->pTol, std::min(0.9, std::pow(c.sigma, -0.1)));
      // For sigma = 10 both terms are 0.1; for 1e4 the tolerance tightens to 1e-4.
      EXPECT_DOUBLE_EQ(al->dTol, std::min(0.1, 1.0 / c.sigma));
    });
    const std::string warning =
        "WARNING: Option al_initpenalty=1.000000e+09 is larger than al_maxpenalty=1.000000e+06.";
    // An exact count, so the warning may neither be repeated nor appear in the cases that stay
    // within the cap.
    EXPECT_EQ(occurrences(captured.text(), warning), c.warned ? 1u : 0u) << captured.text();
    EXPECT_EQ(occurrences(captured.text(), "         Resetting al_initpenalty=1.000000e+06."), c.warned ? 1u : 0u);
  }
}

TEST_F(AugLagrSolve, FailedIterationRaisesThePenaltyUpToTheCap) {
  struct Case {
    int mode;
    double cap;
    double sigma;
  };
  // From a penalty of 10 the projected gradient mode multiplies by 5 and gives 50, the elastic
  // mode multiplies by 10 and gives 100, and with a cap of 30 the 50 is cut to 30.
  const Case cases[] = {{AUGLAG_MODE_PROJECTED_GRAD, 1e8, 50.0},
                        {AUGLAG_MODE_ELASTIC_CLONE, 1e8, 100.0},
                        {AUGLAG_MODE_PROJECTED_GRAD, 30.0, 30.0}};
  for (const Case &c : cases) {
    zvtest::ContextFixture local;
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
    ASSERT_EQ(ZV_set_double_param(local.get(), ZV_PARAM_AL_INITPENALTY, 10.0), 0);
    ASSERT_EQ(ZV_set_double_param(local.get(), ZV_PARAM_AL_MAXPENALTY, c.cap), 0);
    buildSeparableModel(local.get(), kEquality);
    runInside(local.get(), {0.0, 0.0}, [&](ZV_context *z, AugLagrState *al) {
      ASSERT_DOUBLE_EQ(al->sigma, 10.0);
      // runInside has already initialized the state in the projected gradient mode, so the mode
      // under test is put in place only for the update.
      al->mode = c.mode;
      z->nIters = 1;
      // Together with the iteration number this poses as an outer iteration that ended at an
      // infeasible point, without solving anything.
      z->pointIsFeasible = 0;
      augLagrUpdatePenalty(z, al);
      EXPECT_DOUBLE_EQ(al->sigma, c.sigma) << c.mode << " " << c.cap;
      // The context holds its own copy of the penalty, which must follow the state's value.
      EXPECT_DOUBLE_EQ(z->alPenalty, al->sigma);
    });
  }
}

TEST_F(AugLagrSolve, UndefinedGradientEntryStopsWithOneMessage) {
  CallbackHost host;
  host.model = kEquality;
  buildCallbackModel(ctx(), &host);
  runInside(ctx(), {0.5, 0.5}, [&](ZV_context *z, AugLagrState *al) {
    // Switched on only here, so the initialization before it still gets a usable gradient.
    host.nanGradient = true;
    std::vector<double> g(al->pointLen);
    EXPECT_EQ(augLagrEvalGA(z, al->point, g.data(), nullptr, al->mult, al->sigma), 1);
    EXPECT_EQ(z->returnCode, -502);
  });
  EXPECT_EQ(occurrences(out(), "ERROR: Objective gradient element objGrad[1] is undefined at the current point."), 1u)
      << out();
  // The evaluation gives up at the objective gradient, so no Jacobian complaint may follow.
  EXPECT_EQ(occurrences(out(), "ERROR: Jacobian element"), 0u);
}

TEST_F(AugLagrSolve, BoundMultipliersFromTheGradient) {
  buildSeparableModel(ctx(), kEquality);
  // x0 has only a lower bound and x1 only an upper bound, both 0.5, so the start (0.5, 0.5) lies
  // on both; 1e30 stands for no bound.
  const double lo[2] = {0.5, -1e30}, up[2] = {1e30, 0.5};
  ASSERT_EQ(ZV_set_var_lobnds_all(ctx(), lo), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(ctx(), up), 0);
  runInside(ctx(), {0.5, 0.5}, [&](ZV_context *z, AugLagrState *) {
    struct Case {
      double x0, g0, g1;
      double lower, upper;  // expected multipliers of x0 (lower bound) and x1 (upper bound)
    };
    const Case cases[] = {
        {0.5, 2.0, -2.0, -2.0, 2.0},  // pushed against both bounds
        {0.5, -2.0, 2.0, 0.0, 0.0},   // pulled away from both
        {0.7, 2.0, 0.0, 0.0, 0.0},    // x0 off its bound
    };
    for (const Case &c : cases) {
      // The fill value 9 shows which entries are written: the row's entry must keep it, while both
      // bound entries must be overwritten, even when the result is 0.
      std::vector<double> lambda(3, 9.0);
      const double x[2] = {c.x0, 0.5}, g[2] = {c.g0, c.g1};
      boundMultiplierEstimate(z, lambda.data(), g, x);
      EXPECT_DOUBLE_EQ(lambda[0], 9.0);  // constraint part untouched
      // On the lower bound a positive gradient entry gives its negative, so g0 = 2 yields -2. At
      // x0 = 0.7 the same gradient yields 0, because the bound is not active.
      EXPECT_DOUBLE_EQ(lambda[1], c.lower) << c.x0 << " " << c.g0;
      EXPECT_DOUBLE_EQ(lambda[2], c.upper) << c.g1;
    }
  });
}

// A scripted multiplier estimate: counts its calls and writes one value.
int estimateCalls = 0;
double estimateValue = 0.0;
// Writes only the row's multiplier and reports success; the point and the other arguments play no
// part.
int scriptedEstimate(ZV_context *, const double *, double *lambda, int, int) {
  ++estimateCalls;
  lambda[0] = estimateValue;
  return 0;
}

// Swaps the estimate routine for the lifetime of the object and puts the previous one back in the
// destructor. Construction also resets the call counter, so each case counts from zero.
class ScriptedEstimate {
 public:
  explicit ScriptedEstimate(double value) : previous_(installLpMultiplierEstimate(scriptedEstimate)) {
    estimateCalls = 0;
    estimateValue = value;
  }
  ~ScriptedEstimate() { installLpMultiplierEstimate(previous_); }

 private:
  LpMultiplierEstimateRoutine previous_;
};

TEST_F(AugLagrSolve, StopRulesInOrder) {
  enum Setting { NONE, SIGMA_HUGE, AT_CAP_SUB_LIMIT, AT_CAP, CONVERGED_TWICE, FSTOPVAL, NO_TIME };
  struct Case {
    const char *name;
    std::vector<double> x;
    double lambda;
    Setting setting;
    double estimate;  // NaN: the estimate must not be asked
    int code;
    int optimal;
    double multAfter;
  };
  const double none = std::numeric_limits<double>::quiet_NaN();
  // At (0.5, 0.5) the objective gradient is (1, 1), so the multiplier -1 cancels it and 0 leaves a
  // residual of 1. An estimate of 5 raises the residual to 6 and is rejected; an estimate of -1
  // brings it to 0 and is kept.
  const Case cases[] = {
      {"feasible and optimal", {0.5, 0.5}, -1.0, NONE, none, 0, 1, -1.0},
      {"huge penalty, infeasible", {0.0, 0.0}, 0.0, SIGMA_HUGE, none, -202, 0, 0.0},
      {"huge penalty, past the time limit", {0.0, 0.0}, 0.0, NO_TIME, none, -411, 0, 0.0},
      {"cap with the sub-solve at its limit", {0.5, 0.5}, 0.0, AT_CAP_SUB_LIMIT, none, 0, 0, 0.0},
      {"cap, estimate worse", {0.5, 0.5}, 0.0, AT_CAP, 5.0, -102, 0, 0.0},
      {"converged twice, estimate better", {0.5, 0.5}, 0.0, CONVERGED_TWICE, -1.0, 0, 1, -1.0},
      {"converged twice, infeasible", {0.0, 0.0}, 0.0, CONVERGED_TWICE, none, -202, 0, 0.0},
      {"fstopval passed", {0.5, 0.5}, 0.0, FSTOPVAL, none, 0, 1, 0.0},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture local;
    ASSERT_EQ(ZV_set_int_param(local.get(), ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO), 0);
    buildSeparableModel(local.get(), kEquality);
    ScriptedEstimate estimate(std::isnan(c.estimate) ? 0.0 : c.estimate);
    runInside(local.get(), c.x, [&](ZV_context *z, AugLagrState *al) {
      double phi = 0;
      std::vector<double> g(al->pointLen);
      // The functions and the gradient are evaluated before the case changes the penalty or the
      // multiplier.
      ASSERT_EQ(augLagrEvalFC(z, al->point, &phi, nullptr), 0);
      ASSERT_EQ(augLagrEvalGA(z, al->point, g.data(), nullptr, al->mult, al->sigma), 0);
      // The multiplier is held in both the state and the context, so both copies are set here and
      // compared at the end.
      al->mult[0] = z->pre_l[0] = c.lambda;
      switch (c.setting) {
        case SIGMA_HUGE:
          al->sigma = 1e16;
          break;
        case NO_TIME:
          // The penalty is as huge as in the case that ends with -202; getting -411 instead shows
          // that the time limit takes precedence.
          al->sigma = 1e16;
          z->options.maxtime = 0.0;
          break;
        case AT_CAP_SUB_LIMIT:
          al->sigma = al->penaltyCap;
          al->lastSubStatus = -400;
          break;
        case AT_CAP:
          al->sigma = al->penaltyCap;
          break;
        case CONVERGED_TWICE:
          al->convergedCount = 2;
          break;
        case FSTOPVAL:
          // The objective at (0.5, 0.5) is 0.5, already below 1, so the run ends although the
          // multiplier 0 is not optimal.
          z->options.fstopval = 1.0;
          break;
        case NONE:
          break;
      }
      EXPECT_EQ(augLagrCheckTermination(z), c.code) << c.name;
      EXPECT_EQ(z->returnCode, c.code) << c.name;
      // Code 0 alone is ambiguous: it also comes back when the run is to go on, as in the case
      // with the sub-solve at its limit. The flag tells the two apart.
      EXPECT_EQ(z->terminationFlag, c.optimal) << c.name;
      EXPECT_EQ(z->fstopvalReached, c.setting == FSTOPVAL ? 1 : 0) << c.name;
      EXPECT_EQ(estimateCalls, std::isnan(c.estimate) ? 0 : 1) << c.name;
      // A rejected estimate must be undone: after trying 5 the multiplier has to be 0 again.
      EXPECT_DOUBLE_EQ(al->mult[0], c.multAfter) << c.name;
      EXPECT_DOUBLE_EQ(z->pre_l[0], c.multAfter) << c.name;
      // The second pass measures again without counting the test twice.
      EXPECT_EQ(al->consecFeasible, z->pointIsFeasible != 0 ? 1 : 0) << c.name;
    });
  }
}

}  // namespace
}  // namespace altest
