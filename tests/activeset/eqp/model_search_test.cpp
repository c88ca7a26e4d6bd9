// The Cauchy step, the projected model search, the EQP line search and the
// trial-step routines on HS035 (min f, 3 - (x0 + x1 + 2 x2) >= 0, x >= 0)
// with LP steps and directions set by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "activeset/eqp/cauchy_step.h"
#include "activeset/eqp/eqp_step.h"
#include "activeset/penalty_merit.h"
#include "activeset/penalty_quadratic_model.h"
#include "activeset/step_bench.h"
#include "activeset/trial_step.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using steptest::V;

// The quadratic penalty model of the step s at the iterate.
double penaltyModel(ZV_context *zc, ActiveSetState &as, const V &s) {
  V hd(zc->pre_n), rows(as.rows.nRows);
  double lin = 0.0, quad = 0.0, infeas = 0.0;
  EXPECT_EQ(penaltyQuadraticModel(zc, as, zc->penaltyParam, zc->pre_n, presolvedHessian(zc), s.data(), as.gradient,
                                  as.rowValues, hd.data(), rows.data(), &lin, &quad, &infeas),
            0);
  return quad;
}

void runOnHs035(const V &start, const steptest::Body &body) {
  zvtest::ContextFixture zc;
  zvtest::buildHs035(zc.get());
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), start.data()), 0);
  steptest::runOnActiveSet(zc.get(), body);
}

// From (1, 1, 0.5), on the constraint's plane, the step to the optimum.
const V kOnPlane{1.0, 1.0, 0.5};
const V kToOptimum{1.0 / 3.0, -2.0 / 9.0, -1.0 / 18.0};

TEST(CauchyStep, BacktracksFromTheLpStepScale) {
  struct Case {
    const char *name;
    double stepFactor;  // LP step = factor times the step to the optimum
    double scale;       // lpStepScale
    double alpha;
  };
  // Along k d* the test passes while alpha k <= 1.8.
  const Case cases[] = {{"full step passes", 1.0, 1.0, 1.0},
                        {"scaled step passes", 1.0, 0.5, 0.5},
                        {"halved twice from 0.5", 8.0, 0.5, 0.125},
                        {"halved once from 0.3", 8.0, 0.3, 0.15},
                        {"model rises all along", -1.0, 1.0, 0.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    runOnHs035(kOnPlane, [&](ZV_context *zc, ActiveSetState &as) {
      ASSERT_NEAR(as.infeasCurrent, 0.0, 1e-14);
      V p(3);
      for (int j = 0; j < 3; ++j) p[j] = as.lpStep[j] = c.stepFactor * kToOptimum[j];
      as.lpStepScale = c.scale;
      as.lpStepNormInf = c.stepFactor * kToOptimum[0];
      ASSERT_EQ(multipleLpCauchyStep(zc), 0);
      EXPECT_DOUBLE_EQ(as.cauchyAlpha, c.alpha);
      for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(as.cauchyStep[j], c.alpha * p[j]);
      EXPECT_DOUBLE_EQ(as.cauchyStepNorm, c.alpha * as.lpStepNormInf);
      const V s = steptest::point(as.cauchyStep, 3);
      EXPECT_NEAR(as.quadModelAtLp, penaltyModel(zc, as, s), 1e-12);
      EXPECT_LE(as.quadModelAtLp, as.modelAtZero);
      if (c.alpha > 0.0) {
        EXPECT_LT(as.quadModelAtLp, as.modelAtZero);
      }
    });
  }
}

TEST(CauchyStep, ReducesThePenaltyModelAtAnInfeasiblePoint) {
  // (1, 1, 1) violates the row by 1; the LP step is the least-norm step back.
  runOnHs035({1.0, 1.0, 1.0}, [&](ZV_context *zc, ActiveSetState &as) {
    ASSERT_NEAR(as.infeasCurrent, 1.0, 1e-14);
    const V p{-1.0 / 6.0, -1.0 / 6.0, -2.0 / 6.0};
    std::copy(p.begin(), p.end(), as.lpStep);
    as.lpStepScale = 1.0;
    ASSERT_EQ(multipleLpCauchyStep(zc), 0);
    EXPECT_DOUBLE_EQ(as.modelAtZero, zc->penaltyParam);
    EXPECT_GT(as.cauchyAlpha, 0.0);
    EXPECT_LT(as.quadModelAtLp, as.modelAtZero);
    EXPECT_NEAR(as.quadModelAtLp, penaltyModel(zc, as, steptest::point(as.cauchyStep, 3)), 1e-12);
    // An SQP iteration with its QP step takes the whole step without a search.
    zc->resolvedAlgorithm = ZV_ALG_ACT_SQP;
    as.sqpQpStep = 1;
    for (int j = 0; j < 3; ++j) as.lpStep[j] = -p[j];
    ASSERT_EQ(multipleLpCauchyStep(zc), 0);
    EXPECT_EQ(as.cauchyAlpha, 1.0);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(as.cauchyStep[j], -p[j]);
    // Without an LP step the model stays at its value at zero.
    as.skipLp = 1;
    ASSERT_EQ(multipleLpCauchyStep(zc), 0);
    EXPECT_EQ(as.cauchyAlpha, 0.0);
    EXPECT_DOUBLE_EQ(as.qCauchy, as.modelAtZero);
  });
}

TEST(ProjectedModelSearch, KeepsCrossingComponentsOnTheirBound) {
  // From (1, 1, 0) the direction also pushes x2 below its bound 0; the
  // minimiser of the face x2 = 0 is (5/3, 2/3, 0), reached at alpha 1.
  runOnHs035({1.0, 1.0, 0.0}, [&](ZV_context *zc, ActiveSetState &as) {
    const V p{2.0 / 3.0, -1.0 / 3.0, -1.0}, z(3, 0.0);
    as.tauEqp = 0.0;  // the bound is reached at once
    double alpha = -1.0, model = 0.0;
    ASSERT_EQ(projectedModelSearch(zc, 0.0, 0.1, 0.0, p.data(), z.data(), &alpha, &model), 0);
    EXPECT_DOUBLE_EQ(alpha, 1.0);
    EXPECT_EQ(as.modelSearchImproved, 1);
    V s(3);
    projectedTrialStep(zc, as.x, z.data(), p.data(), alpha, s.data());
    EXPECT_EQ(as.x[2] + s[2], 0.0);
    EXPECT_NEAR(as.x[0] + s[0], 5.0 / 3.0, 1e-14);
    EXPECT_NEAR(as.x[1] + s[1], 2.0 / 3.0, 1e-14);
    EXPECT_NEAR(model, penaltyModel(zc, as, s), 1e-12);
    EXPECT_LT(model, 0.0);
    // Through the EQP line search: from the Cauchy point 0 along that direction.
    std::fill(as.cauchyStep, as.cauchyStep + 3, 0.0);
    std::copy(p.begin(), p.end(), as.eqpMinusCauchy);
    as.alphaMax = as.tauEqp;
    as.quadModelAtLp = 0.0;
    double searched = -1.0, searchedModel = 1.0;
    ASSERT_EQ(eqpLineSearch(zc, &searched, &searchedModel), 0);
    EXPECT_DOUBLE_EQ(searched, 1.0);
    EXPECT_DOUBLE_EQ(searchedModel, model);
  });
}

TEST(ProjectedModelSearch, HalvesWhenTheFirstTrialFails) {
  runOnHs035(kOnPlane, [&](ZV_context *zc, ActiveSetState &as) {
    V p(3);
    for (int j = 0; j < 3; ++j) p[j] = 8.0 * kToOptimum[j];
    const V z(3, 0.0);
    as.tauEqp = 1.0;
    double alpha = 0.0, model = 0.0;
    ASSERT_EQ(projectedModelSearch(zc, 0.0, 0.1, 1.0, p.data(), z.data(), &alpha, &model), 0);
    EXPECT_DOUBLE_EQ(alpha, 0.125);
    EXPECT_EQ(as.modelSearchTrials, 4);
    for (double &v : p) v = -v;
    ASSERT_EQ(projectedModelSearch(zc, 0.0, 0.1, 1.0, p.data(), z.data(), &alpha, &model), 0);
    EXPECT_EQ(alpha, 0.0);
    EXPECT_EQ(model, 0.0);
  });
}

TEST(TrialStep, SecondOrderCorrectionRestoresTheLinearisedRow) {
  struct Case {
    const char *name;
    V xTrial;
    double alpha;  // share of the least-norm correction kept
  };
  // The row 3 - (x0 + x1 + 2 x2) is -1 at both points: the correction is
  // -(1, 1, 2) / 6, which leaves x2 = 0 through its bound.
  const Case cases[] = {{"inside the bounds", {2.0, 1.0, 0.5}, 1.0}, {"at a bound pointing out", {2.0, 2.0, 0.0}, 0.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    runOnHs035(kOnPlane, [&](ZV_context *zc, ActiveSetState &as) {
      steptest::setWorkingSet(zc, as, {0}, {});
      std::copy(c.xTrial.begin(), c.xTrial.end(), as.xTrial);
      as.rowValuesTrial[0] = 3.0 - (c.xTrial[0] + c.xTrial[1] + 2.0 * c.xTrial[2]);
      ASSERT_EQ(activeset::secondOrderCorrection(zc), 0);
      const V expect{-1.0 / 6.0, -1.0 / 6.0, -2.0 / 6.0};
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(as.socStep[j], c.alpha * expect[j], 1e-12) << j;
      for (int j = 0; j < 3; ++j) EXPECT_GE(as.xTrial[j] + as.socStep[j], 0.0);
    });
  }
}

// In MISQP mode the correction leaves the integer x0 alone and restores the
// row with the continuous variables: -(1, 2) / 5 on (x1, x2).
TEST(TrialStep, MisqpSecondOrderCorrectionMovesOnlyContinuousVariables) {
  runOnHs035(kOnPlane, [&](ZV_context *zc, ActiveSetState &as) {
    ASSERT_NE(zc->pre_xType, nullptr);
    zc->pre_xType[0] = ZVL_VARTYPE_INTEGER;
    as.misqpMode = 1;
    steptest::setWorkingSet(zc, as, {0}, {});
    const V xTrial{2.0, 1.0, 0.5};
    std::copy(xTrial.begin(), xTrial.end(), as.xTrial);
    as.rowValuesTrial[0] = -1.0;
    ASSERT_EQ(activeset::secondOrderCorrection(zc), 0);
    const V expect{0.0, -1.0 / 5.0, -2.0 / 5.0};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(as.socStep[j], expect[j], 1e-12) << j;
    // The full system is back: a correction outside MISQP mode is least-norm over all.
    as.misqpMode = 0;
    zc->pre_xType[0] = 0;
    ASSERT_EQ(activeset::secondOrderCorrection(zc), 0);
    EXPECT_NEAR(as.socStep[0], -1.0 / 6.0, 1e-12);
  });
}

TEST(TrialStep, CombineClipsTheDirectionIntoTheBounds) {
  zvtest::ContextFixture zc;
  zvtest::buildHs035(zc.get());
  steptest::runOnActiveSet(zc.get(), [&](ZV_context *ctx, ActiveSetState &) {
    // Give x0 an upper bound 2 and sit on it.
    ctx->pre_xUpBnds[0] = 2.0;
    const V x{2.0, 1.0, 0.5}, b{0.0, 0.5, -0.25}, d{1.0, -4.0, 1.0}, q{1.0, 1.0, 1.0};
    V out(3);
    combineTrialStep(ctx, 3, x.data(), b.data(), out.data(), q.data(), 0.5, b.data(), d.data(), 0);
    // x0: at its upper bound the share is 0; x1: clipped to the lower bound.
    EXPECT_EQ(out[0], 0.0);
    EXPECT_EQ(x[1] + out[1], 0.0);
    EXPECT_DOUBLE_EQ(out[2], 0.25);
    combineTrialStep(ctx, 3, x.data(), b.data(), out.data(), q.data(), 0.5, b.data(), d.data(), 1);
    EXPECT_EQ(out, (V{0.5, 0.75, 0.375}));
  });
}

}  // namespace
