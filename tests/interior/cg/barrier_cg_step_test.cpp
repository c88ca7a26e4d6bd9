// The pieces of the barrier CG step on barrier states of real solves: the
// normal step on small systems (both variants, the slack bound, the reused
// Newton step, the complementarity row), the trust-radius rules alone and in
// the iteration, the tangential step's radius, hybrid mode, slack cuts and
// time limit, and the inertia probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "interior/cg/barrier_cg_states.h"
#include "interior/derivatives/barrier_hessian.h"
#include "interior/barrier_init.h"
#include "interior/multipliers/barrier_ls_multipliers.h"
#include "interior/barrier_script.h"
#include "interior/barrier_solve.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/linesearch/second_order_correction.h"
#include "interior/cg/cg_step_arrays.h"
#include "interior/cg/normal_step.h"
#include "interior/cg/normal_step_system.h"
#include "interior/cg/tangential_step.h"
#include "interior/cg/trust_radius.h"
#include "linalg/sparse_products.h"
#include "linsys/linsys_data.h"
#include "linsys/projected_cg.h"
#include "support/barrier_slot.h"
#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using Vec = std::vector<double>;

// Runs body after barrierInit with the AUG system factored, least-squares
// multipliers, the Hessian and the CG arrays in place (direct algorithm
// unless settings say otherwise).
void onCgState(ZV_context *zc, const zvtest::IntSettings &settings,
               const std::function<void(ZV_context *, BarrierState *)> &body) {
  int initRc = 1;
  zvtest::solveInBarrierSlot(zc, settings, [&](ZV_context *z) {
    initRc = barrierInit(z);
    if (initRc != 0) return;
    BarrierState *bs = z->barrierState;
    ASSERT_NE(factorBarrierAug(z), LINSYS_FACTOR_FAILED);
    bs->augFactored = 1;
    if (bs->numDual > 0) {
      barrierLsMultipliers(z);
      std::copy(bs->lambdaLS, bs->lambdaLS + bs->numDual, bs->lambda);
    }
    ASSERT_EQ(barrierEvalHessian(z, EVALH, bs->x, bs->lambda, bs->slackDiag), 0);
    allocCgStepArrays(z);
    bs->cgArraysReady = 1;
    body(z, bs);
  });
  ASSERT_EQ(initRc, 0);
}

// min |x|^2 s.t. x0 + x1 + x2 = 3, x0 + 2 x1 = 1: two rows, no slacks.
void buildTwoRows(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 3.0), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 1, 1.0), 0);
  const int cons[] = {0, 0, 0, 1, 1}, vars[] = {0, 1, 2, 0, 1};
  const double coefs[] = {1, 1, 1, 1, 2};
  ASSERT_EQ(ZV_add_con_linear_struct(zc, 5, cons, vars, coefs), 0);
  const int q[] = {0, 1, 2};
  const double ones[] = {1, 1, 1};
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, q, q, ones), 0);
}

double norm(const Vec &v) {
  double s = 0;
  for (double e : v) s += e * e;
  return std::sqrt(s);
}

// ||c + A v|| at the state's Jacobian and residual.
double linearResidual(ZV_context *zc, const double *v) {
  BarrierState *bs = zc->barrierState;
  Vec r(bs->numDual);
  cooMatVec(zc, 0, 0, bs->numDual, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, v, r.data());
  for (int32_t i = 0; i < bs->numDual; ++i) r[i] += bs->conResid[i];
  return norm(r);
}

struct NormalResult {
  Vec v;
  double normSq = 0, reduction = 0;
  int32_t type = 0;
};

NormalResult normalStep(ZV_context *zc, bool cgVariant, int compRow = 0) {
  BarrierState *bs = zc->barrierState;
  CgStepArrays *a = bs->cgArrays;
  NormalResult r;
  r.v.assign(bs->numPrimal, 0.0);
  if (cgVariant) {
    barrierNormalStepCg(zc, &a->maxAngle, r.v.data(), &r.normSq, a->newtonStep, &r.reduction, &r.type);
  } else {
    barrierNormalStep(zc, &a->maxAngle, r.v.data(), &r.normSq, a->newtonStep, &r.reduction, &r.type, compRow);
  }
  return r;
}

// The Cauchy step length ||A^T c||^3 / ||A A^T c||^2 at the state.
double cauchyLength(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  Vec g(bs->numPrimal), ag(bs->numDual);
  cooMatTransVec(zc, 0, bs->numPrimal, bs->numDual, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, bs->conResid,
                 g.data());
  cooMatVec(zc, 0, 0, bs->numDual, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, g.data(), ag.data());
  return std::pow(norm(g), 3) / (norm(ag) * norm(ag));
}

TEST(BarrierNormalStep, DoglegCasesOnTwoRows) {
  ContextFixture zc;
  buildTwoRows(zc.get());
  onCgState(zc.get(), {}, [](ZV_context *z, BarrierState *bs) {
    for (bool cg : {true, false}) {
      SCOPED_TRACE(cg ? "cg variant" : "direct variant");
      bs->lastRejected = bs->rejectCount = 0;
      // c = 0: nothing to reduce.
      bs->conResid[0] = bs->conResid[1] = 0.0;
      bs->trustRadius = 1.0;
      NormalResult r = normalStep(z, cg);
      EXPECT_EQ(r.type, NORMAL_ZERO);
      EXPECT_EQ(norm(r.v), 0.0);
      EXPECT_EQ(r.reduction, 0.0);

      // A Newton step well inside 0.8 radius solves the rows.
      bs->conResid[0] = 3.0;
      bs->conResid[1] = -2.0;
      const double cNorm = std::sqrt(13.0);
      bs->trustRadius = 100.0;
      r = normalStep(z, cg);
      EXPECT_EQ(r.type, NORMAL_NEWTON);
      EXPECT_NEAR(linearResidual(z, r.v.data()), 0.0, 1e-7);
      EXPECT_NEAR(r.reduction, cNorm, 1e-7);
      const double newtonLength = norm(r.v);
      const Vec newton = r.v;

      // Newton step longer than 0.8 radius, Cauchy point inside: the dogleg
      // point on the boundary (the direct variant may prefer the Newton
      // step truncated there by its model value).
      const double cauchy = cauchyLength(z);
      ASSERT_LT(cauchy, newtonLength);
      bs->trustRadius = (cauchy + newtonLength) / 2 / 0.8;
      r = normalStep(z, cg);
      if (cg) {
        EXPECT_EQ(r.type, NORMAL_DOGLEG);
      } else {
        EXPECT_TRUE(r.type == NORMAL_DOGLEG || r.type == NORMAL_NEWTON_TRUNCATED) << r.type;
      }
      EXPECT_NEAR(norm(r.v), 0.8 * bs->trustRadius, 1e-9);
      EXPECT_GT(r.reduction, 0.0);
      EXPECT_LT(r.reduction, cNorm);
      EXPECT_NEAR(r.reduction, cNorm - linearResidual(z, r.v.data()), 1e-9);

      // Cauchy point outside the region: a Cauchy or truncated Newton step.
      bs->trustRadius = cauchy / 4 / 0.8;
      r = normalStep(z, cg);
      EXPECT_TRUE(r.type == NORMAL_CAUCHY || r.type == NORMAL_CAUCHY_CUT || r.type == NORMAL_NEWTON_TRUNCATED)
          << r.type;
      EXPECT_LE(norm(r.v), 0.8 * bs->trustRadius * (1 + 1e-12));
      EXPECT_GT(r.reduction, 0.0);

      // After a rejection the kept Newton step is used, not recomputed: the
      // least-norm step plus a null-space part of A is taken as it is.
      CgStepArrays *a = bs->cgArrays;
      Vec marker = newton;
      const double nullSpace[] = {2.0, -1.0, -1.0};
      for (int j = 0; j < 3; ++j) marker[j] += 0.1 * nullSpace[j];
      std::copy(marker.begin(), marker.end(), a->newtonStep);
      bs->lastRejected = bs->rejectCount = 1;
      bs->trustRadius = 50.0;
      r = normalStep(z, cg);
      EXPECT_EQ(r.type, NORMAL_NEWTON);
      EXPECT_EQ(r.v, marker);
    }
  });
}

// A slack that the Newton step would push far below -tau/2: the direct
// variant keeps every slack component at -tau/2 or above, the cg one does not.
TEST(BarrierNormalStep, DirectVariantKeepsSlacksAboveHalfTau) {
  ContextFixture zc;
  zvtest::buildSmallQp(zc.get());
  onCgState(zc.get(), {}, [](ZV_context *z, BarrierState *bs) {
    ASSERT_EQ(bs->numSlacks, 1);
    const int32_t p = slackPosition(z, 0);
    const double tau = bs->fracToBoundary;
    bool cgBelow = false;
    for (double c : {10.0, -10.0}) {
      SCOPED_TRACE(c);
      bs->conResid[0] = c;
      bs->trustRadius = 1e3;
      const NormalResult direct = normalStep(z, false);
      EXPECT_GE(direct.v[p], -tau / 2 - 1e-12);
      EXPECT_GT(direct.reduction, 0.0);
      const NormalResult cg = normalStep(z, true);
      if (cg.v[p] < -tau / 2) cgBelow = true;
    }
    EXPECT_TRUE(cgBelow);
  });
}

// The masked direction: in the feasible mode the inequality and bound rows
// of A A^T c are taken out, the equality-type rows never are.
TEST(BarrierNormalStep, FeasibleModeMasksInequalityAndBoundRows) {
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get(), false, false, true);
  onCgState(zc.get(), {}, [](ZV_context *z, BarrierState *bs) {
    const int32_t np = bs->numPrimal, nd = bs->numDual;
    ASSERT_GT(bs->numEqRows, 0);
    for (int32_t i = 0; i < nd; ++i) bs->conResid[i] = 1.0 + i;
    Vec atc(np), s(nd), full(nd);
    bs->feasMode = 0;
    EXPECT_FALSE(normalStepMasked(z));
    maskedConstraintGradient(z, bs->conResid, atc.data(), full.data());
    for (int32_t i = 0; i < nd; ++i) EXPECT_NE(full[i], 0.0) << i;
    bs->feasMode = bs->feasModeAllowed = 1;
    maskedConstraintGradient(z, bs->conResid, atc.data(), s.data());
    for (int32_t i = 0; i < nd; ++i) {
      const bool ineqRow = i >= bs->numEqRows && i < bs->numEqRows + bs->numIneqRows;
      const bool slackRow = ineqRow || i >= bs->numConRows + bs->numFixed;
      EXPECT_EQ(s[i], slackRow ? 0.0 : full[i]) << i;
    }
  });
}

// The stacked complementarity row: the Newton step solves it too; a row in
// the span of A (b^T p = 0) gives a finite step instead of a division by 0.
TEST(BarrierNormalStep, ComplementarityRow) {
  EXPECT_EQ(compRowDenominator(0.0, 1e-6), 1e-6);
  EXPECT_EQ(compRowDenominator(0.0, 0.0), kCompRowDefaultShift);
  EXPECT_EQ(compRowDenominator(-1e-12, 1e-6), -1e-12 - 1e-6);
  EXPECT_EQ(compRowDenominator(1e-12, -1.0), 1e-12 + kCompRowDefaultShift);
  EXPECT_EQ(compRowDenominator(-0.5, 1e-6), -0.5);

  ContextFixture zc;
  buildTwoRows(zc.get());
  onCgState(zc.get(), {}, [](ZV_context *z, BarrierState *bs) {
    allocDoubles(z, &bs->compWork, static_cast<uint64_t>(z->pre_n));
    bs->conResid[0] = 0.5;
    bs->conResid[1] = -0.25;
    bs->compProduct = 0.75;
    bs->trustRadius = 100.0;
    const Vec rows[] = {{1.0, 0.0, 0.0}, {1.0, 1.0, 1.0}};
    for (const Vec &b : rows) {
      std::copy(b.begin(), b.end(), bs->compWork);
      const NormalResult r = normalStep(z, false, 1);
      for (double e : r.v) EXPECT_TRUE(std::isfinite(e));
      if (b[1] == 0.0) {
        EXPECT_EQ(r.type, NORMAL_NEWTON);
        EXPECT_NEAR(bs->cgArrays->residualAfterNormalComp, 0.0, 1e-7);
        double bv = 0;
        for (int j = 0; j < 3; ++j) bv += b[j] * r.v[j];
        EXPECT_NEAR(bs->compProduct + bv, 0.0, 1e-7);
      }
    }
  });
}

// After a rejected plain CG step the normal step is kept while it fits the
// smaller radius, and recomputed when it does not.
TEST(BarrierNormalStep, NormalStateReusesTheStepAfterARejection) {
  ContextFixture zc;
  buildTwoRows(zc.get());
  onCgState(zc.get(), {}, [](ZV_context *z, BarrierState *bs) {
    for (double kept : {0.01, 100.0}) {
      bs->stepState = BAR_STATE_CG_NORMAL;
      bs->lastRejected = 1;
      bs->stepKind = BAR_STEP_KIND_CG;
      bs->rejectCount = 1;
      bs->altNormalStep = 0;
      bs->trustRadius = 1.0;
      bs->measures.normalStepNormSq = kept;
      ASSERT_EQ(barrierCgStep(z), 0);
      const bool reused = kept < 0.64;
      EXPECT_EQ(bs->normalStepSkipped, reused ? 1 : 0);
      EXPECT_EQ(bs->stepState, reused ? BAR_STATE_CG_TANGENTIAL : BAR_STATE_CG_HESS_NORMAL);
    }
  });
}

TEST(TrustRadius, Table) {
  struct Accepted {
    double rho, radius;
    int32_t direct;
    double s, expected;
    int32_t flag;  // -1: untouched
  };
  const Accepted accepted[] = {
      {0.9, 1.0, 0, 1.0, 7.0, 0},   {0.9, 10.0, 0, 1.0, 10.0, 1}, {0.3, 1.0, 0, 1.0, 2.0, 0},
      {0.3, 5.0, 0, 1.0, 5.0, 1},   {0.29, 1.0, 0, 1.0, 1.0, -1}, {0.1, 9.0, 1, 1.0, 2.0, -1},
      {0.95, 1e300, 0, 1e308, 1.7976931348623157e308, 0},
  };
  for (const Accepted &c : accepted) {
    double radius = c.radius;
    int32_t flag = -1;
    updateTrustRadiusAccepted(c.rho, &radius, &flag, c.direct, c.s);
    EXPECT_EQ(radius, c.expected) << c.rho << " " << c.radius;
    EXPECT_EQ(flag, c.flag) << c.rho << " " << c.radius;
  }
  // Rejected trust-region steps: min(radius used, ||s||) halved up to the
  // sixth rejection in a row, quartered at the seventh; direct steps keep it.
  for (int32_t count = 1; count <= 8; ++count) {
    for (int32_t kind : {BAR_STEP_KIND_CG, BAR_STEP_KIND_CG_ALT_NORMAL}) {
      double radius = 3.0;
      int32_t flag = 1;
      updateTrustRadiusRejected(&radius, &flag, kind, count, 4.0, 2.0);
      const double factor = count <= 6 ? 0.5 : count == 7 ? 0.25 : 0.125;
      EXPECT_EQ(radius, factor * 2.0) << count;
      EXPECT_EQ(flag, 0);
    }
  }
  double radius = 3.0;
  int32_t flag = 1;
  updateTrustRadiusRejected(&radius, &flag, BAR_STEP_KIND_DIRECT, 1, 4.0, 2.0);
  EXPECT_EQ(radius, 3.0);
  EXPECT_EQ(flag, 0);
}

// The iteration applies the rules: a rejected direct step keeps the radius
// and the rejection count; a rejected CG step halves min(radius, ||s||); an
// accepted CG step with ratio 0.95 raises the radius to 7 ||s||.
TEST(TrustRadius, AppliedByTheIteration) {
  zvtest::BarrierScript script;
  std::vector<double> radiusAtCg;
  std::vector<int> rejectsAtCg;
  double radiusAtStart = -1;
  script.directStep = [&](ZV_context *z, int) {
    BarrierState *bs = z->barrierState;
    if (radiusAtStart < 0) radiusAtStart = bs->trustRadius;
    std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
    bs->stepDir[0] = 0.5;
    bs->directStepOk = 1;
    bs->directRetryRequest = 0;
  };
  // A CG step of norm 0.25 (after the radius it was computed with is noted).
  script.cgStep = [&](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    radiusAtCg.push_back(bs->trustRadius);
    rejectsAtCg.push_back(bs->rejectCount);
    std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
    bs->stepDir[0] = 0.25;
    bs->stepState = BAR_STATE_DIRECT_NORMS;
    return 0;
  };
  // Reject the direct step and the first CG step, accept the second with ratio 0.95.
  script.lineSearch = [&](ZV_context *z, int search) {
    if (search == 2) {
      z->barrierState->measures.redRatio = 0.95;
      zvtest::acceptPoint(z);
    }
    return 0;
  };
  double radiusAtEnd = 0;
  ContextFixture zc;
  zvtest::buildHs071Model(zc.get());
  EXPECT_EQ(zvtest::runScriptedBarrier(zc.get(), script, {},
                                       [&](ZV_context *, BarrierState *bs) { radiusAtEnd = bs->trustRadius; }),
            0);
  ASSERT_GE(radiusAtCg.size(), 2u);
  EXPECT_EQ(radiusAtCg[0], radiusAtStart);
  EXPECT_EQ(rejectsAtCg[0], 0);
  EXPECT_EQ(radiusAtCg[1], 0.5 * std::min(radiusAtStart, 0.25));
  EXPECT_EQ(rejectsAtCg[1], 1);
  EXPECT_EQ(radiusAtEnd, std::max(radiusAtCg[1], 7 * 0.25));
}

TEST(BarrierTangentialStep, NormalStepBeyondTheRadiusLeavesNoRoom) {
  ContextFixture zc;
  zvtest::buildHs035(zc.get());
  zvtest::OutputCapture out(zc.get());
  onCgState(zc.get(), {{ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM}, {ZV_PARAM_OUTLEV, 1}}, [](ZV_context *z, BarrierState *bs) {
    Vec v(bs->numPrimal, 0.0);
    v[0] = 2.0;
    bs->trustRadius = 1.0;
    ASSERT_EQ(barrierTangentialStep(z, bs->objGrad, v.data(), nullptr), 0);
    EXPECT_EQ(bs->cgArrays->tangentRadiusSq, 0.0);
    for (int32_t j = 0; j < bs->numPrimal; ++j) EXPECT_EQ(bs->tangentStep[j], 0.0) << j;
  });
  EXPECT_NE(out.text().find("ERROR: negative trust region radius for tangential step!\n"), std::string::npos);
}

// Hybrid mode on a model gradient in the range of A^T: the projected start
// residual is zero (CG status 1), so the step and the multiplier step are 0.
TEST(BarrierTangentialStep, HybridModeWithZeroProjectedGradient) {
  ContextFixture zc;
  zvtest::buildHs035(zc.get());
  onCgState(zc.get(), {}, [](ZV_context *z, BarrierState *bs) {
    Vec g(bs->numPrimal), v(bs->numPrimal, 0.0);
    cooMatTransVec(z, 0, bs->numPrimal, bs->numDual, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, bs->lambda,
                   g.data());
    std::fill(bs->dualStep, bs->dualStep + bs->numDual, 1.0);
    bs->dualStepOk = 1;
    bs->trustRadius = 10.0;
    ASSERT_EQ(barrierTangentialStep(z, g.data(), v.data(), nullptr), 0);
    EXPECT_EQ(bs->cgStatus, CG_STATUS_ZERO);
    for (int32_t j = 0; j < bs->numPrimal; ++j) EXPECT_EQ(bs->tangentStep[j], 0.0) << j;
    for (int32_t i = 0; i < bs->numDual; ++i) EXPECT_EQ(bs->dualStep[i], 0.0) << i;
  });
}

// A slack at -tau/2 after v that u and x1 push below -tau: the step is cut,
// and the cut step, the cut first iterate or the segment point with the
// lower model value is taken; the composite slack stays at -tau or above.
TEST(BarrierTangentialStep, SlackCutsTakeTheLowerModelValue) {
  ContextFixture zc;
  zvtest::buildHs035(zc.get());
  onCgState(zc.get(), {}, [](ZV_context *z, BarrierState *bs) {
    const int32_t np = bs->numPrimal, p = slackPosition(z, 0);
    const double tau = bs->fracToBoundary, M = 1e6;
    struct Case {
      double x1Slack;  // x1's slack entry
      double g0, g1;   // model gradient on x0 and x1
      int32_t kind;
      double u0, u1;   // the step taken on x0, x1
    };
    const Case cases[] = {
        {-0.75 * tau, -M, 0.0, 2, 0.5, 0.0},       // the cut step
        {-0.75 * tau, 0.0, -M, 1, 0.0, 2.0 / 3},   // the cut first iterate
        {0.0, 0.0, -M, 3, 0.5, 0.5},               // the segment point
        {0.0, -M, M, 2, 0.5, 0.0},                 // the cut step against the segment
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(c.kind);
      Vec v(np, 0.0), u(np, 0.0), x1(np, 0.0), g(np, 0.0);
      v[p] = -0.5 * tau;
      u[0] = 1.0;
      u[p] = -tau;
      x1[1] = 1.0;
      x1[p] = c.x1Slack;
      g[0] = c.g0;
      g[1] = c.g1;
      bs->cgStatus = CG_STATUS_TRUST_REGION;
      bs->cgIterations = 3;
      ASSERT_EQ(cutTangentialStep(z, g.data(), v.data(), u.data(), x1.data(), true), 0);
      EXPECT_EQ(bs->cgArrays->tangentialCutKind, c.kind);
      EXPECT_NEAR(u[0], c.u0, 1e-12);
      EXPECT_NEAR(u[1], c.u1, 1e-12);
      EXPECT_GE(v[p] + u[p], -tau - 1e-12);
    }
  });
}

// A projection through factors of another Jacobian is inaccurate: the CG
// asks for a new analysis and factorisation of the AUG system through the
// context's flag; the exact projection leaves the flag clear.
TEST(BarrierTangentialStep, InaccurateProjectionAsksForANewAugAnalysis) {
  for (double jacobianScale : {1.0, 50.0}) {
    SCOPED_TRACE(jacobianScale);
    ContextFixture zc;
    zvtest::buildHs035(zc.get());
    onCgState(zc.get(), {}, [&](ZV_context *z, BarrierState *bs) {
      ASSERT_EQ(bs->numEqRows + bs->numIneqRows, 1);
      for (int64_t k = 0; k < bs->jacNnz; ++k) {
        if (bs->jacCol[k] < bs->numVars) bs->jacValues[k] *= jacobianScale == 1.0 ? 1.0 : jacobianScale * (1 + bs->jacCol[k]);
      }
      bs->augAnalysisDue = 0;
      bs->trustRadius = 1e6;
      const Vec v(bs->numPrimal, 0.0);
      ASSERT_EQ(barrierTangentialStep(z, bs->objGrad, v.data(), nullptr), 0);
      EXPECT_EQ(bs->augAnalysisDue, jacobianScale != 1.0 ? 1 : 0);
    });
  }
}

TEST(BarrierTangentialStep, TimeLimitInsideTheCgStopsTheSolve) {
  for (int32_t feasible : {1, 0}) {
    ContextFixture zc;
    zvtest::buildHs035(zc.get());
    int rc = 0, result = 0;
    onCgState(zc.get(), {}, [&](ZV_context *z, BarrierState *bs) {
      Vec v(bs->numPrimal, 0.0);
      z->options.maxtime = z->options.maxtime_real = 0.0;
      bs->isFeasible = feasible;
      bs->trustRadius = 1e6;
      result = barrierTangentialStep(z, bs->objGrad, v.data(), nullptr);
      rc = z->returnCode;
      z->returnCode = 0;
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(rc, feasible ? -401 : -411);
  }
}

// In the shared storage the CG mode of the tangential step and the CG
// second-order correction factor the AUG matrix themselves. When that fails
// (MA57's analysis refused) nothing is solved on the absent factors: the
// step fails, the correction is not made, augFactored stays clear and -522
// is set.
TEST(BarrierTangentialStep, FailedSharedFactorisationIsNotUsed) {
  const zvtest::IntSettings shared{{ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_LOWMEM},
                                   {ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57}};
  for (bool correction : {false, true}) {
    SCOPED_TRACE(correction ? "second-order correction" : "tangential step");
    ContextFixture zc;
    zvtest::buildHs035(zc.get());
    onCgState(zc.get(), shared, [&](ZV_context *z, BarrierState *bs) {
      ASSERT_EQ(bs->linsysShared, 1);
      z->linsysData[LINSYS_KKT].icntl[5] = 4;  // an ordering MA57 refuses
      bs->kktNeedAnalysis = 1;
      bs->augFactored = 0;
      bs->trustRadius = 1e6;
      if (correction) {
        bs->directStepOk = 0;
        bs->dualStepOk = 1;
        bs->kktHoldsAug = 0;
        std::fill(bs->conResidTrial, bs->conResidTrial + bs->numDual, 1.0);
        std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 1.0);
        secondOrderCorrection(z);
        EXPECT_EQ(bs->socFailed, 1);
      } else {
        const Vec v(bs->numPrimal, 0.0);
        bs->dualStepOk = 0;
        EXPECT_EQ(barrierTangentialStep(z, bs->objGrad, v.data(), nullptr), 1);
        EXPECT_EQ(bs->cgIterations, 0);
      }
      EXPECT_EQ(bs->augFactored, 0);
      EXPECT_EQ(z->returnCode, -522);
      z->returnCode = 0;
    });
  }
}

TEST(HessianInertiaProbe, ConvexAndIndefiniteModels) {
  {
    ContextFixture zc;
    zvtest::buildHs035(zc.get());
    onCgState(zc.get(), {}, [](ZV_context *z, BarrierState *) { EXPECT_EQ(probeHessianInertia(z), 0); });
  }
  // min x0 x1 s.t. x0 + x1 = 1: negative curvature along (1, -1).
  ContextFixture zc;
  const int vars[] = {0, 1};
  const double ones[] = {1.0, 1.0};
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_con(zc.get(), nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc.get(), 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc.get(), 2, 0, vars, ones), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc.get(), 1, &vars[0], &vars[1], ones), 0);
  onCgState(zc.get(), {}, [](ZV_context *z, BarrierState *) { EXPECT_EQ(probeHessianInertia(z), 1); });
}

}  // namespace
