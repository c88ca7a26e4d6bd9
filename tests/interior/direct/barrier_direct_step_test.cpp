// Direct step on states barrierInit builds: the Newton step solves the
// linearised barrier KKT conditions, keeps slacks and inequality multipliers
// inside the fraction to the boundary, and is labelled by its length.
#include "interior/direct/barrier_direct_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "interior/barrier_init.h"
#include "interior/state/barrier_state.h"
#include "interior/linesearch/barrier_steplength.h"
#include "interior/barrier_parameter/mu_rules.h"
#include "interior/direct/reduced_hessian.h"
#include "interior/direct/sigma_search.h"
#include "linsys/linsys_data.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using Vec = std::vector<double>;

// K [d; -dl] + [objGrad - J^T lambda; conResid] over the dense unreduced
// matrix (Hessian + shift, slack diagonal, Jacobian), relative to the rhs.
// primalShift (numPrimal^2) replaces the shift of the variable diagonal;
// solves for `rhs` give K [d; -dl] - rhs instead.
double barrierKktResidual(const ZV_context *z, const Vec &d, const Vec &dl, const Vec *primalShift = nullptr,
                          const Vec *rhs = nullptr) {
  const BarrierState *bs = z->barrierState;
  const int nv = bs->numVars, np = bs->numPrimal, n = np + bs->numDual;
  Vec m(static_cast<size_t>(n) * n, 0.0), x(d), b(n, 0.0);
  auto at = [&](int i, int j) -> double & { return m[static_cast<size_t>(i) * n + j]; };
  for (int j = 0; j < nv; ++j) at(j, j) = bs->hessShift;
  if (primalShift) {
    for (int i = 0; i < np; ++i)
      for (int j = 0; j < np; ++j) at(i, j) = (*primalShift)[static_cast<size_t>(i) * np + j];
  }
  for (int64_t k = 0; k < z->pre_nnzH; ++k) {
    const int i = z->pre_hessIndexVars1[k], j = z->pre_hessIndexVars2[k];
    at(i, j) += z->pre_hess[k];
    if (i != j) at(j, i) += z->pre_hess[k];
  }
  for (int32_t i = 0; i < bs->numSlacks; ++i) at(slackPosition(z, i), slackPosition(z, i)) += bs->slackDiag[i];
  for (int j = 0; j < np; ++j) b[j] = bs->objGrad[j];
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    at(np + bs->jacRow[k], bs->jacCol[k]) += bs->jacValues[k];
    at(bs->jacCol[k], np + bs->jacRow[k]) += bs->jacValues[k];
    b[bs->jacCol[k]] -= bs->jacValues[k] * bs->lambda[bs->jacRow[k]];
  }
  for (int i = 0; i < bs->numDual; ++i) b[np + i] = bs->conResid[i];
  if (rhs)
    for (int i = 0; i < n; ++i) b[i] = -(*rhs)[i];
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

// The Mehrotra target of the predictor (dx, dl) worked out from its
// definition on a state with slacks only and no honoured bounds: the
// affine lengths to the boundary (tau 1), the complementarity at the affine
// point with slacks and multipliers cut at 0, sigma = (S_aff / S)^3 times
// the average S / numSlacks, clamped to muPrev's band. *alphaP: the primal
// length.
double handMehrotraTarget(const ZV_context *z, const Vec &dx, const Vec &dl, double *alphaP) {
  const BarrierState *bs = z->barrierState;
  double aP = 1.0, aD = 1.0, s0 = 0.0, sAff = 0.0;
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t p = slackPosition(z, i), q = slackMultiplierIndex(z, i);
    if (dx[p] < 0.0) aP = std::min(aP, -1.0 / dx[p]);
    if (dl[q] < 0.0) aD = std::min(aD, -bs->lambda[q] / dl[q]);
  }
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int32_t p = slackPosition(z, i), q = slackMultiplierIndex(z, i);
    const double s = bs->x[p], l = bs->lambda[q];
    s0 += s * l;
    sAff += std::max(s * (1.0 + aP * dx[p]), 0.0) * std::max(l + aD * dl[q], 0.0);
  }
  const double r = bs->muPrev, ratio = sAff / s0;
  const double lower = std::max(std::min(1e-8 * r, r * r), 3e-16);
  const double upper = std::min(std::max(std::sqrt(r), 1e8 * r), 1e16);
  *alphaP = aP;
  return std::min(std::max(ratio * ratio * ratio * s0 / bs->numSlacks, lower), upper);
}

// Runs body on the small QP's barrier state under the mu rule, past the
// start point, with central multipliers and muPrev = mu.
void onCentredSmallQp(int rule, const std::function<void(ZV_context *, BarrierState *)> &body) {
  zvtest::ContextFixture zc;
  buildSmallQp(zc.get());
  const zvtest::IntSettings settings{{ZV_PARAM_BAR_MURULE, rule}};
  const int rc = zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
    ASSERT_EQ(barrierInit(z), 0);
    BarrierState *bs = z->barrierState;
    bs->initialPointPhase = 0;
    seedMultipliers(z);
    bs->muPrev = bs->mu;
    body(z, bs);
  });
  EXPECT_EQ(rc, 0);
}

// The three KKT forms and the dense-QR null-space path (whose reduced
// Hessian is positive definite here, so no shift enters).
TEST(DirectStep, NewtonStepSolvesBarrierKktOnEveryForm) {
  const zvtest::IntSettings paths[] = {{{ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_COMPACT1}},
                                       {{ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_COMPACT2}},
                                       {{ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_ELIMINATE_INEQS}},
                                       {{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}}};
  for (const zvtest::IntSettings &path : paths) {
    SCOPED_TRACE(path[0].first * 10 + path[0].second);
    zvtest::ContextFixture zc;
    buildSmallQp(zc.get());
    zvtest::IntSettings settings{{ZV_PARAM_BAR_MURULE, ZV_BAR_MURULE_MONOTONE}};
    settings.push_back(path[0]);
    const int rc = zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
      ASSERT_EQ(barrierInit(z), 0);
      BarrierState *bs = z->barrierState;
      ASSERT_GT(bs->numSlacks, 1);
      ASSERT_GT(bs->numEqRows, 0);
      if (path[0].first == ZV_PARAM_LINSOLVER) {
        ASSERT_EQ(z->resolvedLinsolver, ZV_LINSOLVER_DENSEQR);
        ASSERT_EQ(bs->qrRank, bs->numDual);
      }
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
  onCentredSmallQp(ZV_BAR_MURULE_DAMPMPC, [&](ZV_context *z, BarrierState *bs) {
    barrierDirectStep(z, 0);
    ASSERT_EQ(bs->directStepOk, 1) << bs->directLabel;
    EXPECT_EQ(bs->pcActive, 1);
    EXPECT_GE(bs->directRetryRequest, 1);
    EXPECT_EQ(bs->multiCorrector, bs->directRetryRequest > 1 ? 1 : 0);
    EXPECT_EQ(bs->mu, bs->muTarget);
    EXPECT_EQ(bs->fracToBoundary, fractionToBoundary(z, bs->mu));
    for (int32_t i = 0; i < bs->numSlacks; ++i) {
      EXPECT_GE(1.0 + bs->stepDir[slackPosition(z, i)], 0.004);
      const int32_t q = slackMultiplierIndex(z, i);
      EXPECT_GT(bs->lambda[q] + bs->dualStep[q], 0.0);
    }
  });
}

// Quality rules: after the direct step the affine and centering steps are
// still held, so the search is run again and its sigma compared with a fine
// scan of the same trials over the search interval. The direct step's mu is
// the target of that sigma.
TEST(DirectStep, CentringSearchPicksTheBestScannedSigma) {
  constexpr double kOffCentre = 1e3;
  for (int rule : {ZV_BAR_MURULE_QUALITY, ZV_BAR_MURULE_QUALITYFC}) {
    SCOPED_TRACE(rule);
    onCentredSmallQp(rule, [&](ZV_context *z, BarrierState *bs) {
      // Off the central path, so that longer sigma cuts the step.
      for (int32_t i = 0; i < bs->numSlacks; ++i) {
        const int32_t q = slackMultiplierIndex(z, i);
        bs->lambda[q] *= (i % 2) ? kOffCentre : 1.0 / kOffCentre;
        bs->slackDiag[i] = bs->lambda[q] * bs->x[slackPosition(z, i)];
        bs->slackDiagInv[i] = bs->x[slackPosition(z, i)] / bs->lambda[q];
      }
      // Error measures of the state, so that a shorter step costs.
      double infNorm = 0.0, l1 = 0.0;
      for (int32_t i = 0; i < bs->numDual; ++i) {
        infNorm = std::max(infNorm, std::fabs(bs->conResid[i]));
        l1 += std::fabs(bs->conResid[i]);
      }
      bs->feasErr = infNorm;
      bs->l1Infeasibility = l1;
      bs->penaltyFloor = 1.0;
      bs->measures.statErr = 1.0;
      bs->measures.feasScale = bs->measures.optScale = 1.0;
      const double tau = bs->fracToBoundary;
      barrierDirectStep(z, 0);
      ASSERT_EQ(bs->pcActive, 1);
      ASSERT_EQ(bs->directStepOk, 1) << bs->directLabel;
      const double muDirect = bs->mu;
      double mn = 0.0, mx = 0.0, muAvg = 0.0;
      complementarityStats(z, bs->x, bs->lambda, 1, &mn, &mx, &muAvg);
      ASSERT_GT(muAvg, 0.0);
      bs->fracToBoundary = tau;
      double lo = 3e-16, hi = 1e16, sigma = -1.0;
      ASSERT_EQ(barrierSigmaSearch(z, muAvg, false, &lo, &hi, &sigma), 0);
      EXPECT_DOUBLE_EQ(bs->muTarget, sigmaMuTarget(z, muAvg, sigma));
      EXPECT_DOUBLE_EQ(muDirect, bs->muTarget);
      EXPECT_EQ(bs->fracToBoundary, fractionToBoundary(z, bs->muTarget));
      Vec step(bs->stepDir, bs->stepDir + bs->numPrimal);
      const double stepP = bs->stepFracP, stepD = bs->stepFracD;

      bs->fracToBoundary = tau;
      double lo2 = 3e-16;
      const SigmaInterval range = sigmaSearchInterval(z, muAvg, false, &lo2, 1e16);
      const SigmaQualityModel model = sigmaQualityModel(z, false);
      const double qChosen = sigmaTrialQuality(z, model, sigma);
      double a = 0, aP = 0, aD = 0;
      sigmaTrialStep(z, sigma, &a, &aP, &aD);
      EXPECT_EQ(aP, stepP);
      EXPECT_EQ(aD, stepD);
      for (int32_t j = 0; j < bs->numPrimal; ++j) EXPECT_EQ(bs->stepDir[j], step[j]);
      // The bracket of the golden section: [lo, hi] up to 1, else the side
      // of 1 that the first two trials (sigma 1 and 0.99) point to.
      double bLo = range.lo, bHi = range.hi;
      if (range.hi > 1.0) {
        if (sigmaTrialQuality(z, model, 0.99) < sigmaTrialQuality(z, model, 1.0))
          bLo = std::min(range.lo, 0.99), bHi = 0.99;
        else
          bLo = 1.0, bHi = std::max(range.hi, range.lo);
      }
      EXPECT_GE(sigma, bLo);
      EXPECT_LE(sigma, bHi);
      const int kScan = 4000;
      Vec grid, qs;
      for (int k = 0; k <= kScan; ++k) {
        grid.push_back(bLo + (bHi - bLo) * k / kScan);
        qs.push_back(sigmaTrialQuality(z, model, grid.back()));
      }
      const size_t best = std::min_element(qs.begin(), qs.end()) - qs.begin();
      // The search stops once its bracket is a hundredth of hi wide: the
      // chosen quality is no worse than the scan's within that width.
      double qNear = qs[best];
      for (size_t k = 0; k < grid.size(); ++k)
        if (std::fabs(grid[k] - grid[best]) <= 0.01 * bHi) qNear = std::max(qNear, qs[k]);
      EXPECT_LE(qChosen, qNear + 1e-12 * std::fabs(qNear));
      EXPECT_NEAR(sigma, grid[best], 0.02 * bHi);
    });
  }
}

// Other predictor-corrector rules keep the Mehrotra target: the search does
// not run and mu is the target of the predictor.
TEST(DirectStep, MehrotraRulesLeaveSigmaAlone) {
  for (int rule : {ZV_BAR_MURULE_PROBING, ZV_BAR_MURULE_DAMPMPC, ZV_BAR_MURULE_FULLMPC}) {
    SCOPED_TRACE(rule);
    onCentredSmallQp(rule, [&](ZV_context *z, BarrierState *bs) {
      barrierDirectStep(z, 0);
      ASSERT_EQ(bs->pcActive, 1);
      ASSERT_EQ(bs->directStepOk, 1) << bs->directLabel;
      double aP = 0.0;
      double target = handMehrotraTarget(z, Vec(bs->directPrimal[2], bs->directPrimal[2] + bs->numPrimal),
                                         Vec(bs->directRow[0], bs->directRow[0] + bs->numDual), &aP);
      ASSERT_GT(target, 1e-8);  // above the progress floor
      if (aP > 0.8 && target > bs->muPrev) target = bs->muPrev;
      EXPECT_NEAR(bs->mu, target, 1e-12 * target);
    });
  }
}

// Every predictor-corrector rule starts from the affine-scaling predictor:
// the Newton step of the barrier KKT conditions without the barrier term of
// the slacks, so its linearised complementarity lambda ds + s dlambda =
// -lambda s aims at 0 and the correctors alone bring the centering target.
TEST(DirectStep, PredictorIsTheAffineScalingStep) {
  for (int rule : {ZV_BAR_MURULE_PROBING, ZV_BAR_MURULE_DAMPMPC, ZV_BAR_MURULE_FULLMPC, ZV_BAR_MURULE_QUALITY}) {
    SCOPED_TRACE(rule);
    onCentredSmallQp(rule, [&](ZV_context *z, BarrierState *bs) {
      const int np = bs->numPrimal, nd = bs->numDual;
      Vec rhs(static_cast<size_t>(np) + nd, 0.0);
      for (int j = 0; j < bs->numVars; ++j) rhs[j] = -bs->objGrad[j];
      for (int64_t k = 0; k < bs->jacNnz; ++k) rhs[bs->jacCol[k]] += bs->jacValues[k] * bs->lambda[bs->jacRow[k]];
      for (int i = 0; i < nd; ++i) rhs[np + i] = -bs->conResid[i];
      barrierDirectStep(z, 0);
      ASSERT_EQ(bs->pcActive, 1);
      const Vec d(bs->directPrimal[2], bs->directPrimal[2] + np), dl(bs->directRow[0], bs->directRow[0] + nd);
      EXPECT_LE(barrierKktResidual(z, d, dl, nullptr, &rhs), 1e-10);
      for (int32_t i = 0; i < bs->numSlacks; ++i) {
        const int32_t p = slackPosition(z, i), q = slackMultiplierIndex(z, i);
        const double s = bs->x[p], l = bs->lambda[q];
        EXPECT_NEAR((l * s * d[p] + s * dl[q]) / (l * s), -1.0, 1e-8) << "slack " << i;
      }
    });
  }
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


// Null-space basis Z (numPrimal x k) of the dense-QR factors, and the
// reduced Hessian Z^T H Z formed entry by entry (Z = I without rows).
Vec nullBasis(const ZV_context *z) {
  const BarrierState *bs = z->barrierState;
  const int np = bs->numPrimal, k = reducedHessOrder(z);
  if (bs->numDual == 0) {
    Vec id(static_cast<size_t>(np) * np, 0.0);
    for (int i = 0; i < np; ++i) id[static_cast<size_t>(i) * np + i] = 1.0;
    return id;
  }
  const double *q = bs->qrSquare + static_cast<size_t>(bs->qrRank) * np;
  return Vec(q, q + static_cast<size_t>(np) * k);
}

Vec denseReducedHessian(const ZV_context *z) {
  const BarrierState *bs = z->barrierState;
  const int np = bs->numPrimal, k = reducedHessOrder(z);
  Vec h(static_cast<size_t>(np) * np, 0.0), zb = nullBasis(z), m(static_cast<size_t>(k) * k, 0.0);
  for (int64_t e = 0; e < z->pre_nnzH; ++e) {
    const int i = z->pre_hessIndexVars1[e], j = z->pre_hessIndexVars2[e];
    h[static_cast<size_t>(i) * np + j] += z->pre_hess[e];
    if (i != j) h[static_cast<size_t>(j) * np + i] += z->pre_hess[e];
  }
  for (int32_t i = 0; i < bs->numSlacks; ++i) {
    const int p = slackPosition(z, i);
    h[static_cast<size_t>(p) * np + p] = bs->slackDiag[i];
  }
  for (int a = 0; a < k; ++a)
    for (int b = 0; b < k; ++b)
      for (int i = 0; i < np; ++i)
        for (int j = 0; j < np; ++j)
          m[static_cast<size_t>(b) * k + a] +=
              zb[static_cast<size_t>(a) * np + i] * h[static_cast<size_t>(i) * np + j] * zb[static_cast<size_t>(b) * np + j];
  return m;
}

// min x0^2 + x0 x1 + 2 x1^2 without constraints.
void buildUnconstrainedQp(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  const std::vector<int> r{0, 0, 1}, c{0, 1, 1};
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 3, r.data(), c.data(), std::vector<double>{1.0, 1.0, 2.0}.data()), 0);
}

TEST(DenseQrStep, ReducedHessianWithAndWithoutRows) {
  for (auto build : {zvtest::buildIndefiniteQp, buildUnconstrainedQp}) {
    zvtest::ContextFixture zc;
    build(zc.get());
    const zvtest::IntSettings settings{{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}};
    const int rc = zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
      ASSERT_EQ(barrierInit(z), 0);
      BarrierState *bs = z->barrierState;
      seedMultipliers(z);
      SCOPED_TRACE(bs->numDual);
      const int k = reducedHessOrder(z);
      EXPECT_EQ(k, bs->numDual == 0 ? bs->numPrimal : bs->numPrimal - bs->numDual);
      const Vec want = denseReducedHessian(z);
      Vec got(static_cast<size_t>(k) * k, 9.0);
      buildReducedHessian(z, bs->numDual == 0 ? nullptr : nullBasis(z).data(), got.data());
      for (size_t e = 0; e < want.size(); ++e) EXPECT_NEAR(got[e], want[e], 1e-12) << e;
    });
    EXPECT_EQ(rc, 0);
  }
}

// Runs body on the indefinite QP's barrier state on the dense-QR path under
// the monotone rule (and `extra`), past the start point, far from optimal.
void onDenseQrIndefiniteQp(const zvtest::IntSettings &extra,
                           const std::function<void(ZV_context *, BarrierState *)> &body) {
  zvtest::ContextFixture zc;
  zvtest::buildIndefiniteQp(zc.get());
  zvtest::IntSettings settings{{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR},
                               {ZV_PARAM_BAR_MURULE, ZV_BAR_MURULE_MONOTONE}};
  settings.insert(settings.end(), extra.begin(), extra.end());
  const int rc = zvtest::solveInBarrierSlot(zc.get(), settings, [&](ZV_context *z) {
    ASSERT_EQ(barrierInit(z), 0);
    BarrierState *bs = z->barrierState;
    bs->initialPointPhase = 0;
    bs->feasErr = 1.0;
    seedMultipliers(z);
    body(z, bs);
  });
  EXPECT_EQ(rc, 0);
}

// x0 x1 has curvature -1 along (1, -1, 0, ...), which lies in the null
// space: the reduced Hessian needs a shift above 1. The attempts 0, 1e-4,
// 1e-2, 1 add up in the held matrix (1.0101 on its diagonal), whose factor
// is the one the step is solved with; the step solves the barrier KKT
// system with that shift on the null space.
TEST(DenseQrStep, ShiftsAddUpInTheReducedHessian) {
  onDenseQrIndefiniteQp({{ZV_PARAM_BAR_MAXREFACTOR, 4}}, [](ZV_context *z, BarrierState *bs) {
    bs->reducedHessCap = 1;  // the buffers grow to the order needed
    const int np = bs->numPrimal, k = reducedHessOrder(z);
    ASSERT_EQ(k, 3);
    const Vec m0 = denseReducedHessian(z);
    barrierDirectStep(z, 0);
    ASSERT_EQ(bs->directStepOk, 1) << bs->directLabel;
    EXPECT_EQ(bs->reducedHessCap, std::min(np, k + k / 4));
    EXPECT_EQ(bs->refactorCount, 3);
    EXPECT_EQ(bs->hessShift, 1.0);
    const double total = 1.0 + 1e-2 + 1e-4;
    const double *held = bs->qrDirect[1], *u = bs->qrDirect[0];
    for (int a = 0; a < k; ++a) {
      for (int b = 0; b < k; ++b) {
        const size_t e = static_cast<size_t>(b) * k + a;
        EXPECT_NEAR(held[e], m0[e] + (a == b ? total : 0.0), 1e-12);
        double utu = 0.0;  // (U^T U)(a, b) from the upper triangle
        for (int i = 0; i <= std::min(a, b); ++i)
          utu += u[static_cast<size_t>(a) * k + i] * u[static_cast<size_t>(b) * k + i];
        EXPECT_NEAR(utu, held[e], 1e-12);
      }
    }
    const Vec zb = nullBasis(z);
    Vec shift(static_cast<size_t>(np) * np, 0.0);
    for (int i = 0; i < np; ++i)
      for (int j = 0; j < np; ++j)
        for (int c = 0; c < k; ++c)
          shift[static_cast<size_t>(i) * np + j] +=
              total * zb[static_cast<size_t>(c) * np + i] * zb[static_cast<size_t>(c) * np + j];
    Vec d(bs->stepDir, bs->stepDir + np), dl(bs->dualStep, bs->dualStep + bs->numDual);
    for (double &v : d) v /= bs->stepFracP;
    for (double &v : dl) v /= bs->stepFracD;
    EXPECT_LE(barrierKktResidual(z, d, dl, &shift), 1e-10);
  });
}

// The default budget (three attempts) ends below the shift needed, and the
// dense-QR path never steps without a factor.
TEST(DenseQrStep, DefaultBudgetRejectsForInertia) {
  onDenseQrIndefiniteQp({}, [](ZV_context *z, BarrierState *bs) {
    barrierDirectStep(z, 0);
    EXPECT_EQ(bs->directStepOk, 0);
    EXPECT_STREQ(bs->directLabel, "REJ_INERT");
    EXPECT_EQ(bs->lastInertiaOk, 0);
    EXPECT_EQ(bs->refactorCount, 2);
  });
}


// A huge muPrev lifts the Mehrotra target far above the products, so the
// first corrector cuts the step from 1 to about 0.002. Without a warm start
// it is combined all the same; with one the centering step for mu_avg goes
// to the centering search in retry mode, bounded above by the target, and no
// corrector is counted.
TEST(DirectStep, WarmStartRetriesACorrectorThatCutsTheStep) {
  for (int warm : {ZV_STRAT_WARM_START_NO, ZV_STRAT_WARM_START_YES}) {
    SCOPED_TRACE(warm);
    onCentredSmallQp(ZV_BAR_MURULE_DAMPMPC, [&](ZV_context *z, BarrierState *bs) {
      z->options.strat_warm_start = warm;
      bs->muPrev = 1e12;
      double mn = 0.0, mx = 0.0, muAvg = 0.0;
      complementarityStats(z, bs->x, bs->lambda, 1, &mn, &mx, &muAvg);
      barrierDirectStep(z, 0);
      ASSERT_EQ(bs->pcActive, 1);
      ASSERT_EQ(bs->directStepOk, 1) << bs->directLabel;
      EXPECT_EQ(bs->multiCorrector, 0);
      if (warm == ZV_STRAT_WARM_START_NO) {
        EXPECT_EQ(bs->directRetryRequest, 1);
        EXPECT_LT(bs->stepFrac, 0.01);
        return;
      }
      EXPECT_EQ(bs->directRetryRequest, 0);
      EXPECT_GT(bs->stepFrac, 0.1);
      // The centering step held for the search: mu_avg at every slack.
      Vec centering(static_cast<size_t>(bs->numPrimal) + bs->numDual, 0.0);
      for (int32_t i = 0; i < bs->numSlacks; ++i) centering[slackPosition(z, i)] = muAvg;
      EXPECT_LE(barrierKktResidual(z, Vec(bs->directPrimal[3], bs->directPrimal[3] + bs->numPrimal),
                                   Vec(bs->directRow[1], bs->directRow[1] + bs->numDual), nullptr, &centering),
                1e-10);
      const double muDirect = bs->mu, stepP = bs->stepFracP, stepD = bs->stepFracD;
      double aP = 0.0;
      const double target = handMehrotraTarget(
          z, Vec(bs->directPrimal[2], bs->directPrimal[2] + bs->numPrimal),
          Vec(bs->directRow[0], bs->directRow[0] + bs->numDual), &aP);
      ASSERT_GT(target, 1e3);
      bs->fracToBoundary = fractionToBoundary(z, target);
      double lo = 3e-16, hi = target, sigma = -1.0;
      ASSERT_EQ(barrierSigmaSearch(z, muAvg, true, &lo, &hi, &sigma), 0);
      EXPECT_LE(sigma, 1.0);
      EXPECT_DOUBLE_EQ(muDirect, bs->muTarget);
      EXPECT_EQ(stepP, bs->stepFracP);
      EXPECT_EQ(stepD, bs->stepFracD);
    });
  }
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
