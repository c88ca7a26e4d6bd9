// Barrier line search on barrier states of real solves: Newton's method
// with the search solves Rosenbrock's problem; the cut schedule, unusable
// trials, evaluation limits and negative predictions; the second-order
// correction of a step that only the infeasibility spoils; small steps, the
// watchdog, weak Wolfe and the trial of a CG step.
#include "interior/linesearch/barrier_line_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "interior/derivatives/barrier_derivs.h"
#include "interior/direct/barrier_direct_step.h"
#include "interior/derivatives/barrier_hessian.h"
#include "interior/barrier_init.h"
#include "interior/state/barrier_slacks.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/second_order_correction.h"
#include "interior/linesearch/watchdog.h"
#include "support/barrier_slot.h"
#include "support/barrier_state_fixture.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// What the Rosenbrock routines record and how they misbehave.
struct RosenbrockHost {
  std::vector<std::vector<double>> points;  // x of every value request
  double undefinedAbove = 1e300;            // values at x0 above it are NaN
  double undefinedBelow = -1e300;           // and below this one
  bool failValues = false;
  bool failGradient = false;
};
RosenbrockHost host;

int rosenbrockFc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  host.points.push_back({x[0], x[1]});
  if (host.failValues) return -1;
  const bool undefined = x[0] > host.undefinedAbove || x[0] < host.undefinedBelow;
  *rs->obj = undefined ? kNaN : 100 * std::pow(x[1] - x[0] * x[0], 2) + std::pow(1 - x[0], 2);
  return 0;
}

int rosenbrockGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  if (host.failGradient) return -1;
  const double *x = rq->x;
  rs->objGrad[0] = -400 * x[0] * (x[1] - x[0] * x[0]) - 2 * (1 - x[0]);
  rs->objGrad[1] = 200 * (x[1] - x[0] * x[0]);
  return 0;
}

int rosenbrockH(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x, s = *rq->sigma;
  const double h[3] = {s * (1200 * x[0] * x[0] - 400 * x[1] + 2), -400 * s * x[0], 200 * s};
  if (rq->evalType == EVALHV || rq->evalType == EVALHV_NO_F) {
    rs->hessVec[0] = h[0] * rq->vec[0] + h[1] * rq->vec[1];
    rs->hessVec[1] = h[1] * rq->vec[0] + h[2] * rq->vec[1];
    return 0;
  }
  std::copy(h, h + 3, rs->hess);
  return 0;
}

// min 100 (x1 - x0^2)^2 + (1 - x0)^2 from (-1.2, 1); minimum 0 at (1, 1).
void buildRosenbrock(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, std::vector<double>{-1.2, 1.0}.data()), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, rosenbrockFc, &cb), 0);
  const int gv[] = {0, 1}, h1[] = {0, 0, 1}, h2[] = {0, 1, 1};
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 2, gv, 0, nullptr, nullptr, rosenbrockGa), 0);
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, 3, h1, h2, rosenbrockH), 0);
}

// min -x0 s.t. x0^2 + x1^2 = 1: the Newton step from a point of the circle
// lowers the objective but leaves the circle, so the merit rises.
void buildCircleEquality(ZV_context *zc) {
  const std::vector<int> vars{0, 1};
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 1, vars.data(), std::vector<double>{-1.0}.data()), 0);
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_struct_one(zc, 2, 0, vars.data(), vars.data(), std::vector<double>{1.0, 1.0}.data()),
            0);
}

double norm2(const double *v, int32_t n) {
  double s = 0;
  for (int32_t i = 0; i < n; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}

// The iterate moves to x: values, residual, gradient and Jacobian there.
void moveTo(ZV_context *z, const std::vector<double> &x) {
  BarrierState *bs = z->barrierState;
  std::copy(x.begin(), x.end(), bs->x);
  ASSERT_EQ(formfc(z, bs->x, &bs->fBar, bs->conResid), 0);
  bs->conResidNorm = norm2(bs->conResid, bs->numDual);
  bs->xNorm = norm2(bs->x, bs->numVars);
  double g0 = 0;
  ASSERT_EQ(barrierEvalDerivs(z, bs->x, bs->objGrad, &g0, bs->jacValues, bs->jacRowNorms), 0);
}

// What the barrier loop sets before a search.
void prepareSearch(BarrierState *bs) {
  bs->stepScale = 1.0;
  bs->lsCuts = bs->socTried = bs->socWanted = 0;
  bs->descentOk = 1;
  bs->stepState = 0;
  bs->stepDirNorm = norm2(bs->stepDir, bs->numPrimal);
  bs->stepFracP = 1.0;
}

// A direct Newton step at the iterate, ready for the search.
void prepareNewtonStep(ZV_context *z) {
  BarrierState *bs = z->barrierState;
  ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
  barrierDirectStep(z, 0);
  ASSERT_EQ(bs->directStepOk, 1);
  prepareSearch(bs);
  ASSERT_EQ(barrierHessVecProduct(z, bs->x, bs->lambda, bs->stepDir, bs->hessProduct), 0);
}

// A direct step d the merit model promises to be good (gradient -d / |d|^2,
// no curvature) while the true objective may say otherwise.
void scriptStep(BarrierState *bs, const std::vector<double> &d) {
  std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
  std::fill(bs->hessProduct, bs->hessProduct + bs->numPrimal, 0.0);
  std::fill(bs->dualStep, bs->dualStep + bs->numDual, 0.0);
  std::copy(d.begin(), d.end(), bs->stepDir);
  const double dd = norm2(d.data(), static_cast<int32_t>(d.size()));
  for (int32_t i = 0; i < bs->numPrimal; ++i) bs->objGrad[i] = -bs->stepDir[i] / (dd * dd);
  bs->directStepOk = 1;
  bs->stepKind = 2;
  bs->feasErr = bs->optErr = 1.0;  // far from a solution: no small steps
  prepareSearch(bs);
}

// Step scales of the trials recorded since `from`, along d from x.
std::vector<double> trialScales(size_t from, const std::vector<double> &x, const std::vector<double> &d) {
  std::vector<double> a;
  for (size_t k = from; k < host.points.size(); ++k) a.push_back((host.points[k][0] - x[0]) / d[0]);
  return a;
}

// Runs body on the barrier state of Rosenbrock's problem, whose step
// schedule is not raised for linear constraints. A failing evaluation in
// body may end the solve with its error.
void onRosenbrock(const zvtest::IntSettings &settings, const std::function<void(ZV_context *, BarrierState *)> &body) {
  host = RosenbrockHost();
  ContextFixture zc;
  buildRosenbrock(zc.get());
  bool ran = false;
  zvtest::IntSettings all{{ZV_PARAM_SCALE, 0}};
  all.insert(all.end(), settings.begin(), settings.end());
  const int rc = zvtest::solveInBarrierSlot(zc.get(), all, [&](ZV_context *z) {
    ASSERT_EQ(barrierInit(z), 0);
    z->pre_isLinearlyConstrained = 0;
    ran = true;
    body(z, z->barrierState);
  });
  EXPECT_TRUE(ran);
  if (!host.failValues && !host.failGradient) {
    EXPECT_EQ(rc, 0);
  }
}

TEST(BarrierLineSearch, NewtonSearchSolvesRosenbrock) {
  for (int variant : {ZV_LINESEARCH_BACKTRACK, ZV_LINESEARCH_INTERPOLATE, ZV_LINESEARCH_WEAKWOLFE}) {
    SCOPED_TRACE(variant);
    std::vector<double> x;
    int cutIterations = 0, iterations = 0;
    onRosenbrock({}, [&](ZV_context *z, BarrierState *bs) {
      z->resolvedLinesearch = variant;
      for (; iterations < 100 && norm2(bs->objGrad, 2) > 1e-10; ++iterations) {
        prepareNewtonStep(z);
        ASSERT_EQ(barrierLineSearch(z), 0);
        ASSERT_EQ(bs->stepState, 12);
        ASSERT_EQ(bs->stepResult, 1);
        if (bs->lsCuts > 0) ++cutIterations;
        moveTo(z, std::vector<double>(bs->xTrial, bs->xTrial + 2));
      }
      x.assign(bs->x, bs->x + 2);
    });
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 1.0, 1e-8);
    EXPECT_NEAR(x[1], 1.0, 1e-8);
    EXPECT_LT(iterations, 100);
    EXPECT_GT(cutIterations, 0);  // the full Newton step overshoots on the way
  }
}

TEST(BarrierLineSearch, RejectedStepsAreCutOverTheTrialBudget) {
  struct Case {
    std::string name;
    int variant, maxTrials;
    std::function<void(ZV_context *, BarrierState *)> set;
    std::vector<double> scales;  // empty: interpolated, checked by its bounds
  };
  auto none = [](ZV_context *, BarrierState *) {};
  const std::vector<Case> cases = {
      {"no cut allowed", ZV_LINESEARCH_BACKTRACK, 0, none, {1.0}},
      {"halving", ZV_LINESEARCH_BACKTRACK, 3, none, {1.0, 0.5, 0.25, 0.125}},
      {"convex model gets 6 cuts", ZV_LINESEARCH_BACKTRACK, 0,
       [](ZV_context *z, BarrierState *) { z->convexFlag = 1; }, {1, 0.5, 0.25, 0.125, 0.0625, 0.03125, 0.015625}},
      {"first cut after a CG step", ZV_LINESEARCH_BACKTRACK, 2,
       [](ZV_context *, BarrierState *bs) {
         bs->stepKind = 1;
         bs->trustRadius = 0.1 * bs->stepDirNorm;
       }, {1.0, 0.1, 0.05}},
      {"CG step: one trial", ZV_LINESEARCH_BACKTRACK, 3,
       [](ZV_context *, BarrierState *bs) { bs->directStepOk = 0; }, {1.0}},
      {"interpolation", ZV_LINESEARCH_INTERPOLATE, 3, none, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> a, x0, d{0.3, 0.4};
    int state = -1;
    onRosenbrock({{ZV_PARAM_LINESEARCH_MAXTRIALS, c.maxTrials}}, [&](ZV_context *z, BarrierState *bs) {
      z->resolvedLinesearch = c.variant;
      z->convexFlag = 0;
      x0.assign(bs->x, bs->x + 2);
      const double gx = bs->objGrad[0], gy = bs->objGrad[1], g = std::hypot(gx, gy);
      d = {0.5 * gx / g, 0.5 * gy / g};  // uphill
      scriptStep(bs, d);
      c.set(z, bs);
      const size_t from = host.points.size();
      ASSERT_EQ(barrierLineSearch(z), 0);
      a = trialScales(from, x0, d);
      state = bs->stepState;
    });
    EXPECT_EQ(state, 0);
    if (!c.scales.empty()) {
      ASSERT_EQ(a.size(), c.scales.size());
      for (size_t k = 0; k < a.size(); ++k) EXPECT_NEAR(a[k], c.scales[k], 1e-12) << k;
    } else {
      ASSERT_EQ(a.size(), 4u);
      EXPECT_NEAR(a[1], 0.5, 1e-12);
      for (size_t k = 2; k < a.size(); ++k) {
        EXPECT_GE(a[k], 0.01 * a[k - 1] * (1 - 1e-12));
        EXPECT_LE(a[k], 0.9 * a[k - 1] * (1 + 1e-12));
      }
    }
  }
}

TEST(BarrierLineSearch, UnusableTrialsAreCutAndFailuresEndTheSearch) {
  struct Case {
    std::string name;
    std::function<void(ZV_context *, BarrierState *, const std::vector<double> &)> set;
    int rc, state, evaluations;
    double acceptedScale;
  };
  const std::vector<Case> cases = {
      // The full step reaches undefined values; half of it is a good step.
      {"undefined values", [](ZV_context *, BarrierState *, const std::vector<double> &x) {
         host.undefinedAbove = x[0] + 0.075;
       }, 0, 12, 2, 0.5},
      // The full step crosses an upper bound x0 must honour: it is not evaluated.
      {"outside honoured bounds", [](ZV_context *z, BarrierState *bs, const std::vector<double> &x) {
         z->pre_xUpBnds[0] = x[0] + 0.075;
         bs->varHonorBounds[0] = 1;
         z->resolvedHonorbnds = ZV_HONORBNDS_ALWAYS;
       }, 0, 12, 1, 0.5},
      {"step beyond the bound range", [](ZV_context *, BarrierState *bs, const std::vector<double> &) {
         for (int i = 0; i < 2; ++i) bs->stepDir[i] *= 1e22;
       }, 0, 0, 4, 0.0},
      {"evaluation limit", [](ZV_context *z, BarrierState *, const std::vector<double> &x) {
         host.undefinedAbove = x[0] + 0.075;
         z->options.maxfevals = z->nFCEvals + 1;
       }, 0, 0, 1, 0.0},
      {"failed evaluation", [](ZV_context *, BarrierState *, const std::vector<double> &) {
         host.failValues = true;
       }, -1, 0, 1, 0.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int rc = 1, state = -1;
    size_t evaluations = 0;
    double scale = 0;
    onRosenbrock({{ZV_PARAM_LINESEARCH_MAXTRIALS, 3}}, [&](ZV_context *z, BarrierState *bs) {
      z->resolvedLinesearch = ZV_LINESEARCH_BACKTRACK;
      const std::vector<double> x(bs->x, bs->x + 2);
      // A true descent step: 0.1 along the negative gradient, which raises x0.
      const double g = std::hypot(bs->objGrad[0], bs->objGrad[1]);
      scriptStep(bs, {-0.1 * bs->objGrad[0] / g, -0.1 * bs->objGrad[1] / g});
      ASSERT_GT(bs->stepDir[0], 0.09);
      c.set(z, bs, x);
      const size_t from = host.points.size();
      rc = barrierLineSearch(z);
      evaluations = host.points.size() - from;
      state = bs->stepState;
      scale = bs->stepScale;
    });
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(state, c.state);
    EXPECT_EQ(evaluations, static_cast<size_t>(c.evaluations));
    if (c.state == 12) {
      EXPECT_EQ(scale, c.acceptedScale);
    }
  }
}

TEST(BarrierLineSearch, NegativePredictionStopsBeforeAnyEvaluation) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  int rc = 1, descent = -1, state = -1, evals = -1;
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    scriptStep(bs, {0.01, 0.0, 0.0, 0.0});
    bs->objGrad[0] = 1.0;  // uphill for the model
    std::fill(bs->conResid, bs->conResid + bs->numDual, 0.0);
    const int32_t before = z->nFCEvals;
    rc = barrierLineSearch(z);
    evals = z->nFCEvals - before;
    descent = bs->descentOk;
    state = bs->stepState;
  });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(descent, 0);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(evals, 0);
}

// From (cos t, sin t) with the optimal multiplier the Newton step is tangent
// to the circle: the objective falls, the residual rises to sin^2 t and the
// merit with a large penalty rises. The correction brings the trial back
// to the circle, and it is accepted as the step.
TEST(SecondOrderCorrection, RepairsTheStepThatLeavesTheCircle) {
  for (int soc : {ZV_SOC_NO, ZV_SOC_MAYBE}) {
    SCOPED_TRACE(soc);
    ContextFixture zc;
    buildCircleEquality(zc.get());
    int state = -1, cuts = -1;
    double plainResid = 0, trialResid = 0, stepDiff = 1;
    zvtest::IntSettings settings{{ZV_PARAM_SCALE, 0}, {ZV_PARAM_SOC, soc}, {ZV_PARAM_LINESEARCH_MAXTRIALS, 0}};
    for (const auto &s : settings) ASSERT_EQ(ZV_set_int_param(zc.get(), s.first, s.second), 0);
    zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
      ASSERT_EQ(bs->numDual, 1);
      const double t = 0.3;
      bs->lambda[0] = -0.5;  // grad f - J^T lambda = 0 at (1, 0)
      moveTo(z, {std::cos(t), std::sin(t)});
      prepareNewtonStep(z);
      z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_SINGLE;
      bs->penaltyFloor = bs->penaltyFloorAlt = 10.0;
      bs->stepCount = 1;
      const std::vector<double> plain{bs->x[0] + bs->stepDir[0], bs->x[1] + bs->stepDir[1]};
      plainResid = std::fabs(plain[0] * plain[0] + plain[1] * plain[1] - 1);
      ASSERT_EQ(barrierLineSearch(z), 0);
      state = bs->stepState;
      cuts = bs->lsCuts;
      trialResid = std::fabs(bs->xTrial[0] * bs->xTrial[0] + bs->xTrial[1] * bs->xTrial[1] - 1);
      stepDiff = std::hypot(bs->stepDir[0] - bs->secondStep[0], bs->stepDir[1] - bs->secondStep[1]);
    });
    EXPECT_NEAR(plainResid, std::pow(std::sin(0.3), 2), 1e-8);
    if (soc == ZV_SOC_NO) {
      EXPECT_EQ(state, 0);
    } else {
      EXPECT_EQ(state, 12);
      EXPECT_EQ(cuts, 0);
      EXPECT_LT(trialResid, plainResid * plainResid);  // second order
      EXPECT_EQ(stepDiff, 0.0);  // the corrected step is the step taken
    }
  }
}

TEST(SecondOrderCorrection, DecisionAndLengthLimit) {
  struct Case {
    std::string name;
    int soc;
    double aredMerit, fBarTrial;  // fBar is 1
    int32_t linear, defined, direct;
    int wanted;
  };
  const std::vector<Case> cases = {
      {"merit rose, objective fell", ZV_SOC_MAYBE, -1.0, 0.5, 0, 1, 1, 1},
      {"objective rose too", ZV_SOC_MAYBE, -1.0, 1.5, 0, 1, 1, 0},
      {"merit fell", ZV_SOC_MAYBE, 1.0, 0.5, 0, 1, 1, 0},
      {"always", ZV_SOC_YES, 1.0, 1.5, 0, 1, 1, 1},
      {"linear constraints", ZV_SOC_YES, -1.0, 0.5, 1, 1, 1, 0},
      {"undefined trial", ZV_SOC_YES, -1.0, 0.5, 0, 0, 1, 0},
      {"CG step, long normal step", ZV_SOC_MAYBE, -1.0, 0.5, 0, 1, 0, 0},
  };
  ContextFixture zc;
  buildCircleEquality(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_SCALE, 0), 0);
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      z->options.soc = c.soc;
      z->pre_isLinearlyConstrained = c.linear;
      bs->evalDefined = c.defined;
      bs->directStepOk = c.direct;
      bs->measures.aredMerit = c.aredMerit;
      bs->fBar = 1.0;
      bs->fBarTrial = c.fBarTrial;
      bs->measures.normalStepNormSq = 1e6;
      bs->trustRadius = 1.0;
      decideSecondOrderCorrection(z);
      EXPECT_EQ(bs->socWanted, c.wanted);
    }
    z->pre_isLinearlyConstrained = 0;
    // A correction more than twice as long as the step is refused.
    bs->lambda[0] = -0.5;
    moveTo(z, {std::cos(0.3), std::sin(0.3)});
    prepareNewtonStep(z);
    std::copy(bs->lambda, bs->lambda + bs->numDual, bs->lambdaLS);
    std::fill(bs->hessProduct, bs->hessProduct + bs->numPrimal, 0.0);
    for (int32_t i = 0; i < bs->numDual; ++i) bs->conResidTrial[i] = 1e6;
    secondOrderCorrection(z);
    EXPECT_EQ(bs->socFailed, 1);
  });
}

TEST(BarrierLineSearch, SmallStepsAreAcceptedAtMostFiveTimesPerSolve) {
  std::vector<int> states;
  std::vector<int32_t> counts;
  onRosenbrock({{ZV_PARAM_LINESEARCH_MAXTRIALS, 0}}, [&](ZV_context *z, BarrierState *bs) {
    z->resolvedLinesearch = ZV_LINESEARCH_BACKTRACK;
    moveTo(z, {1.001, 1.002});
    const double g = std::hypot(bs->objGrad[0], bs->objGrad[1]);
    for (int k = 0; k < 7; ++k) {
      scriptStep(bs, {1e-9 * bs->objGrad[0] / g, 1e-9 * bs->objGrad[1] / g});  // a tiny rise
      for (int i = 0; i < 2; ++i) bs->objGrad[i] = -bs->stepDir[i] / 1e-9;  // predicted reduction 1
      bs->feasErr = bs->optErr = 0.0;
      ASSERT_EQ(barrierLineSearch(z), 0);
      states.push_back(bs->stepState);
      counts.push_back(bs->smallStepAcceptCount);
      moveTo(z, {1.001, 1.002});
    }
  });
  EXPECT_EQ(states, (std::vector<int>{12, 12, 12, 12, 12, 0, 0}));
  EXPECT_EQ(counts, (std::vector<int32_t>{1, 2, 3, 4, 5, 5, 5}));
}

TEST(Watchdog, SavedOnlyAfterALongRunOfWeakSteps) {
  struct Case {
    std::string name;
    int32_t linear, direct, trigger, count, iters;
    int32_t saved;
  };
  const std::vector<Case> cases = {
      {"after 5 weak steps", 0, 1, 5, 9, 3, 1},  {"after 4", 0, 1, 4, 0, 3, 0},
      {"ten in the run", 0, 1, 5, 10, 3, 0},     {"CG step", 0, 0, 5, 0, 3, 0},
      {"linear constraints", 1, 1, 5, 0, 3, 0}, {"first iteration", 0, 1, 5, 0, 0, 0},
  };
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_BAR_WATCHDOG, ZV_BAR_WATCHDOG_YES), 0);
  zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
    for (int32_t i = 0; i < bs->numPrimal; ++i) bs->stepDir[i] = 0.01 * (i + 1);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      z->pre_isLinearlyConstrained = c.linear;
      bs->directStepOk = c.direct;
      bs->watchdogTrigger = c.trigger;
      bs->watchdogCount = c.count;
      z->nIters = c.iters;
      std::fill(bs->secondStep, bs->secondStep + bs->numPrimal, 0.0);
      EXPECT_EQ(watchdogSave(z), c.saved);
      EXPECT_EQ(bs->watchdogCount, c.count + c.saved);
      EXPECT_EQ(bs->watchdogTrigger, c.saved ? 0 : c.trigger);
      if (c.saved) {
        EXPECT_TRUE(std::equal(bs->x, bs->x + bs->numPrimal, bs->wdX));
        EXPECT_TRUE(std::equal(bs->stepDir, bs->stepDir + bs->numPrimal, bs->secondStep));
        EXPECT_EQ(bs->measures.fBarWatch, bs->fBar);
      }
    }
    // A rejected step after a long run of weak steps is taken as a watchdog step.
    z->pre_isLinearlyConstrained = 0;
    z->nIters = 3;
    bs->watchdogCount = 0;
    bs->watchdogState = 0;
    scriptStep(bs, {0.0, 0.0, 0.3, 0.0});  // raises the objective
    bs->watchdogTrigger = 5;
    z->options.soc = ZV_SOC_NO;
    ASSERT_EQ(barrierLineSearch(z), 0);
    EXPECT_LT(bs->measures.redRatio, 1e-8);
    EXPECT_EQ(bs->watchdogState, 1);
    EXPECT_EQ(bs->stepState, 12);
  });
}

// The first trial is accepted and shows too steep a slope, so the search
// doubles the step into undefined values: the accepted trial is handed on
// with its own objective value (not the undefined one of the later trial).
TEST(WeakWolfe, HandsOnTheLastAcceptedTrial) {
  for (bool failGradient : {false, true}) {
    SCOPED_TRACE(failGradient);
    int rc = 1, state = -1, defined = -1;
    double scale = 0, objective = 0, evalObjective = 0;
    size_t evaluations = 0;
    std::vector<double> trial, expected;
    onRosenbrock({{ZV_PARAM_LINESEARCH_MAXTRIALS, 1}}, [&](ZV_context *z, BarrierState *bs) {
      z->resolvedLinesearch = ZV_LINESEARCH_WEAKWOLFE;
      const double g = std::hypot(bs->objGrad[0], bs->objGrad[1]);
      const std::vector<double> grad(bs->objGrad, bs->objGrad + 2);
      scriptStep(bs, {-1e-4 * grad[0] / g, -1e-4 * grad[1] / g});
      std::copy(grad.begin(), grad.end(), bs->objGrad);  // the true gradient
      bs->hessProduct[0] = bs->hessProduct[1] = 0.0;
      expected = {bs->x[0] + bs->stepDir[0], bs->x[1] + bs->stepDir[1]};
      host.undefinedAbove = bs->x[0] + 1.5 * bs->stepDir[0];
      host.failGradient = failGradient;
      const size_t from = host.points.size();
      rc = barrierLineSearch(z);
      evaluations = host.points.size() - from;
      state = bs->stepState;
      scale = bs->stepScale;
      trial.assign(bs->xTrial, bs->xTrial + 2);
      objective = z->pre_f;
      evalObjective = bs->objEvalValue;
      defined = bs->evalDefined;
    });
    EXPECT_EQ(evaluations, failGradient ? 1u : 2u);
    if (failGradient) {
      EXPECT_EQ(rc, -1);
      continue;
    }
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(state, 12);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(trial, expected);
    const double f = 100 * std::pow(expected[1] - expected[0] * expected[0], 2) + std::pow(1 - expected[0], 2);
    EXPECT_DOUBLE_EQ(objective, f);
    EXPECT_DOUBLE_EQ(evalObjective, f);
    EXPECT_EQ(defined, 1);
  }
}

// A CG step gets one trial at the full step; with a normal step to fall
// back on and a trial residual far above the current one, a second trial
// along the normal step, which then is the step taken.
TEST(BarrierLineSearch, CgStepIsTestedOnceOrRetriedWithTheNormalStep) {
  for (bool retry : {false, true}) {
    SCOPED_TRACE(retry);
    ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_SOC, ZV_SOC_NO), 0);
    int evals = -1;
    double scale = 0, fromNormal = 1;
    zvtest::onBarrierState(zc.get(), [&](ZV_context *z, BarrierState *bs) {
      scriptStep(bs, {0.0, 0.0, 0.3, 0.0});  // raises the objective
      bs->directStepOk = 0;
      bs->stepKind = 1;
      bs->altNormalStep = 0;
      bs->switchMode = 0;
      allocDoubles(z, &bs->normalStep, static_cast<uint64_t>(bs->numPrimal));
      // Half the step for the merit model, but it keeps the objective.
      for (int32_t i = 0; i < bs->numPrimal; ++i) bs->normalStep[i] = i == 2 ? 0.15 : 0.0;
      bs->measures.normalStepNormSq = retry ? 1.0 : 0.0;
      bs->conResidNorm = 0.0;
      const int32_t before = z->nFCEvals;
      ASSERT_EQ(barrierLineSearch(z), 0);
      evals = z->nFCEvals - before;
      scale = bs->stepScale;
      fromNormal = 0;
      for (int32_t i = 0; i < bs->numPrimal; ++i) fromNormal += std::fabs(bs->stepDir[i] - bs->normalStep[i]);
    });
    EXPECT_EQ(evals, retry ? 2 : 1);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(fromNormal == 0.0, retry);
  }
}

}  // namespace

namespace {

// CG steps on the circle: the dense-QR correction of a tangent step is
// accepted and becomes the step; when a long step's correction is refused
// and the normal-step retry is accepted instead, the retried step stays the
// step taken.
TEST(SecondOrderCorrection, CgStepCorrectionAndRetry) {
  for (bool longStep : {false, true}) {
    SCOPED_TRACE(longStep);
    ContextFixture zc;
    buildCircleEquality(zc.get());
    int state = -1;
    int32_t failed = -1;
    double resid = 1, fromCorrected = 1, fromNormal = 1;
    const zvtest::IntSettings settings{{ZV_PARAM_SCALE, 0},
                                       {ZV_PARAM_SOC, ZV_SOC_YES},
                                       {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG},
                                       {ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}};
    bool ran = false;
    EXPECT_EQ(zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
      ASSERT_EQ(barrierInit(z), 0);
      ran = true;
      BarrierState *bs = z->barrierState;
      const double t = 0.3, c = std::cos(t), s = std::sin(t);
      bs->lambda[0] = -0.5;
      moveTo(z, {c, s});
      const double k = longStep ? 5.0 : 1.0;
      const std::vector<double> d = longStep ? std::vector<double>{k * s, -k * c} : std::vector<double>{s * s, -s * c};
      std::copy(d.begin(), d.end(), bs->stepDir);
      // The Lagrangian's Hessian is I; the long step is taken as if the model were linear.
      for (int i = 0; i < 2; ++i) bs->hessProduct[i] = longStep ? 0.0 : d[i];
      prepareSearch(bs);
      bs->directStepOk = bs->dualStepOk = 0;
      bs->stepKind = 1;
      bs->altNormalStep = bs->switchMode = 0;
      bs->measures.normalPredRed = 0.0;
      bs->measures.normalStepNormSq = 1.0;
      z->resolvedBarPenaltyrule = ZV_BAR_PENRULE_SINGLE;
      bs->penaltyFloor = bs->penaltyFloorAlt = 10.0;
      bs->stepCount = 1;
      bs->feasErr = bs->optErr = 1.0;
      allocDoubles(z, &bs->normalStep, 2);
      bs->normalStep[0] = 1e-3 * s;  // a short step towards the solution (1, 0)
      bs->normalStep[1] = -1e-3 * c;
      ASSERT_EQ(barrierLineSearch(z), 0);
      state = bs->stepState;
      failed = bs->socFailed;
      resid = std::fabs(bs->xTrial[0] * bs->xTrial[0] + bs->xTrial[1] * bs->xTrial[1] - 1);
      fromCorrected = std::hypot(bs->stepDir[0] - bs->secondStep[0], bs->stepDir[1] - bs->secondStep[1]);
      fromNormal = std::hypot(bs->stepDir[0] - bs->normalStep[0], bs->stepDir[1] - bs->normalStep[1]);
    }), 0);
    ASSERT_TRUE(ran);
    EXPECT_EQ(state, 12);
    EXPECT_EQ(failed, longStep ? 1 : 0);
    if (longStep) {
      EXPECT_EQ(fromNormal, 0.0);
    } else {
      EXPECT_LT(resid, std::pow(std::sin(0.3), 4));
      EXPECT_EQ(fromCorrected, 0.0);
    }
  }
}

}  // namespace

namespace {

// Before the cone kernels are set up the first usable trial is taken
// whatever its merit; an undefined one is still cut.
TEST(BarrierLineSearch, ConesNotReadyTakeTheFirstUsableTrial) {
  for (bool undefinedFirst : {false, true}) {
    SCOPED_TRACE(undefinedFirst);
    int state = -1;
    size_t evaluations = 0;
    double scale = 0;
    onRosenbrock({{ZV_PARAM_LINESEARCH_MAXTRIALS, 3}}, [&](ZV_context *z, BarrierState *bs) {
      z->resolvedLinesearch = ZV_LINESEARCH_BACKTRACK;
      const double g = std::hypot(bs->objGrad[0], bs->objGrad[1]);
      scriptStep(bs, {0.1 * bs->objGrad[0] / g, 0.1 * bs->objGrad[1] / g});  // uphill
      if (undefinedFirst) host.undefinedBelow = bs->x[0] + 0.75 * bs->stepDir[0];
      bs->cones.numCones = 1;
      bs->cones.coneReady = 0;
      const size_t from = host.points.size();
      ASSERT_EQ(barrierLineSearch(z), 0);
      bs->cones.numCones = 0;
      evaluations = host.points.size() - from;
      state = bs->stepState;
      scale = bs->stepScale;
    });
    EXPECT_EQ(state, 12);
    EXPECT_EQ(evaluations, undefinedFirst ? 2u : 1u);
    EXPECT_EQ(scale, undefinedFirst ? 0.5 : 1.0);
  }
}

}  // namespace
