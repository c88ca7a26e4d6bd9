// Direct step on states barrierInit builds: the Newton step solves the
// linearised barrier KKT conditions, keeps slacks and inequality multipliers
// inside the fraction to the boundary, and is labelled by its length.
#include "interior/barrier_direct_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "interior/barrier_init.h"
#include "interior/barrier_state.h"
#include "interior/barrier_steplength.h"
#include "linsys/linsys_data.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using Vec = std::vector<double>;

// K [d; -dl] + [objGrad - J^T lambda; conResid] over the dense unreduced
// matrix (Hessian + shift, slack diagonal, Jacobian), relative to the rhs.
double barrierKktResidual(const ZV_context *z, const Vec &d, const Vec &dl) {
  const BarrierState *bs = z->barrierState;
  const int nv = bs->numVars, np = bs->numPrimal, n = np + bs->numDual;
  Vec m(static_cast<size_t>(n) * n, 0.0), x(d), b(n, 0.0);
  auto at = [&](int i, int j) -> double & { return m[static_cast<size_t>(i) * n + j]; };
  for (int j = 0; j < nv; ++j) at(j, j) = bs->hessShift;
  for (int64_t k = 0; k < z->pre_nnzH; ++k) {
    const int i = z->pre_hessIndexVars1[k], j = z->pre_hessIndexVars2[k];
    at(i, j) += z->pre_hess[k];
    if (i != j) at(j, i) += z->pre_hess[k];
  }
  for (int32_t i = 0; i < bs->numSlacks; ++i) at(slackPosition(z, i), slackPosition(z, i)) = bs->slackDiag[i];
  for (int j = 0; j < np; ++j) b[j] = bs->objGrad[j];
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    at(np + bs->jacRow[k], bs->jacCol[k]) += bs->jacValues[k];
    at(bs->jacCol[k], np + bs->jacRow[k]) += bs->jacValues[k];
    b[bs->jacCol[k]] -= bs->jacValues[k] * bs->lambda[bs->jacRow[k]];
  }
  for (int i = 0; i < bs->numDual; ++i) b[np + i] = bs->conResid[i];
  for (double v : dl) x.push_back(-v);
  double r2 = 0.0, b2 = 0.0;
  for (int i = 0; i < n; ++i) {
    double r = b[i];
    for (int j = 0; j < n; ++j) r += at(i, j) * x[j];
    r2 += r * r;
    b2 += b[i] * b[i];
  }
  return std::sqrt(r2) / std::max(1.0, std::sqrt(b2));
}

// The barrier example (an equality, an inequality, two finite bounds) with
// x0^2 + x1^2 + x2^2 added to its objective.
void buildSmallQp(ZV_context *zc) {
  zvtest::buildBarrierExample(zc);
  const std::vector<int> vars{0, 1, 2};
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, vars.data(), vars.data(), std::vector<double>(3, 1.0).data()), 0);
}

// Multipliers on the central path (lambda s = mu; 0.5 on equality rows) and
// the slack terms lambda s and s / lambda they give.
void seedMultipliers(ZV_context *z) {
  BarrierState *bs = z->barrierState;
  for (int32_t i = 0; i < bs->numDual; ++i) bs->lambda[i] = 0.5;
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const double s = bs->x[slackPosition(z, i)];
    bs->lambda[slackMultiplierIndex(z, i)] = bs->mu / s;
    bs->slackDiag[i] = bs->mu;
    bs->slackDiagInv[i] = s / bs->lambda[slackMultiplierIndex(z, i)];
  }
}

TEST(DirectStep, NewtonStepSolvesBarrierKktOnEveryForm) {
  for (int form : {ZV_BAR_LINSYS_COMPACT1, ZV_BAR_LINSYS_COMPACT2, ZV_BAR_LINSYS_ELIMINATE_INEQS}) {
    SCOPED_TRACE(form);
    zvtest::ContextFixture zc;
    buildSmallQp(zc.get());
    const zvtest::IntSettings settings{{ZV_PARAM_BAR_LINSYS, form}, {ZV_PARAM_BAR_MURULE, ZV_BAR_MURULE_MONOTONE}};
    const int rc = zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
      ASSERT_EQ(barrierInit(z), 0);
      BarrierState *bs = z->barrierState;
      ASSERT_GT(bs->numSlacks, 1);
      ASSERT_GT(bs->numEqRows, 0);
      const double tau = fractionToBoundary(z, bs->mu);
      bs->fracToBoundary = tau;
      bs->initialPointPhase = 0;  // past the set-up of the start point
      seedMultipliers(z);
      barrierDirectStep(z, 0);
      ASSERT_EQ(bs->directStepOk, 1) << bs->directLabel;
      EXPECT_EQ(std::string(bs->directLabel).substr(0, 4), "TRY_");
      const double aP = bs->stepFracP, aD = bs->stepFracD;
      ASSERT_GT(aP, 0.0);
      ASSERT_GT(aD, 0.0);
      Vec d(bs->stepDir, bs->stepDir + bs->numPrimal), dl(bs->dualStep, bs->dualStep + bs->numDual);
      for (double &v : d) v /= aP;
      for (double &v : dl) v /= aD;
      EXPECT_LE(barrierKktResidual(z, d, dl), 1e-10);
      for (int32_t i = 0; i < bs->numSlacks; ++i) {
        EXPECT_GE(1.0 + bs->stepDir[slackPosition(z, i)], 1.0 - tau - 1e-15);
        const int32_t q = slackMultiplierIndex(z, i);
        EXPECT_GE(bs->lambda[q] + bs->dualStep[q], (1.0 - tau) * bs->lambda[q] - 1e-15);
      }
    });
    EXPECT_EQ(rc, 0);
  }
}

// Damped Mehrotra rule: the predictor and its correctors make the step, mu
// takes the corrector target, and the step keeps slacks and multipliers
// inside the fraction to the boundary.
TEST(DirectStep, PredictorCorrectorStepSetsMuToTheTarget) {
  zvtest::ContextFixture zc;
  buildSmallQp(zc.get());
  const zvtest::IntSettings settings{{ZV_PARAM_BAR_MURULE, ZV_BAR_MURULE_DAMPMPC}};
  const int rc = zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
    ASSERT_EQ(barrierInit(z), 0);
    BarrierState *bs = z->barrierState;
    bs->initialPointPhase = 0;
    seedMultipliers(z);
    bs->muPrev = bs->mu;
    barrierDirectStep(z, 0);
    ASSERT_EQ(bs->directStepOk, 1) << bs->directLabel;
    EXPECT_EQ(bs->pcActive, 1);
    EXPECT_GE(bs->directRetryRequest, 1);
    EXPECT_EQ(bs->mu, bs->muTarget);
    EXPECT_EQ(bs->fracToBoundary, fractionToBoundary(z, bs->mu));
    for (int32_t i = 0; i < bs->numSlacks; ++i) {
      EXPECT_GE(1.0 + bs->stepDir[slackPosition(z, i)], 0.004);
      const int32_t q = slackMultiplierIndex(z, i);
      EXPECT_GT(bs->lambda[q] + bs->dualStep[q], 0.0);
    }
  });
  EXPECT_EQ(rc, 0);
}


// A factorisation that fails (MA57 analysis with ICNTL(6) 4) is never read as
// the right inertia, and an exempt model (here marked linear) does not step
// from it either.
TEST(DirectStep, FailedFactorisationRejectsTheStep) {
  zvtest::ContextFixture zc;
  buildSmallQp(zc.get());
  const zvtest::IntSettings settings{{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57},
                                     {ZV_PARAM_BAR_MURULE, ZV_BAR_MURULE_MONOTONE}};
  const int rc = zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
    ASSERT_EQ(barrierInit(z), 0);
    BarrierState *bs = z->barrierState;
    bs->initialPointPhase = 0;
    seedMultipliers(z);
    z->linsysData[LINSYS_KKT].icntl[5] = 4;
    bs->kktNeedAnalysis = 1;
    z->pre_isLinear = 1;
    barrierDirectStep(z, 0);
    EXPECT_EQ(bs->directStepOk, 0);
    EXPECT_STREQ(bs->directLabel, "REJ_INERT");
    EXPECT_EQ(bs->lastInertiaOk, 0);
  });
  EXPECT_EQ(rc, 0);
}


TEST(DirectStep, LabelFollowsTheStepLengths) {
  struct {
    bool tryStep;
    double alpha, alphaP, alphaD;
    const char *label;
  } cases[] = {
      {true, 1.0, 1.0, 1.0, "TRY_FULL "}, {true, 0.5, 0.5, 1.0, "TRY_CUT_S"}, {true, 0.5, 1.0, 0.5, "TRY_CUT_L"},
      {true, 0.2, 0.5, 0.6, "TRY_FULL "}, {false, 1e-11, 1e-11, 1.0, "REJ_CUT_S"},
      {false, 1e-11, 1.0, 1e-11, "REJ_CUT_L"}, {false, 1e-12, 1.0, 1.0, "REJ_CUT"},
  };
  for (const auto &c : cases) EXPECT_STREQ(directStepLabel(c.tryStep, c.alpha, c.alphaP, c.alphaD), c.label);
}

}  // namespace
