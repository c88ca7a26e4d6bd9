// Least-squares multipliers of barrier states laid out in real solves and
// the repairs that make them sign-correct and bounded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

#include "auglag/auglag_lp_estimate.h"
#include "interior/barrier_init.h"
#include "interior/cg/normal_step_system.h"
#include "interior/multipliers/barrier_ls_multipliers.h"
#include "interior/multipliers/barrier_multiplier_choice.h"
#include "interior/multipliers/barrier_multiplier_repair.h"
#include "interior/derivatives/barrier_objective.h"
#include "interior/state/barrier_state.h"
#include "linalg/qr_least_squares.h"
#include "linsys/aug_assembly.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_factor.h"
#include "support/barrier_slot.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using Vec = std::vector<double>;

// Dense QR factors of J^T into the barrier's QR arrays.
void factorDenseTranspose(ZV_context *z) {
  BarrierState *bs = z->barrierState;
  const int32_t rows = bs->numPrimal, cols = bs->numDual, d = std::max(rows, cols);
  // Cleared first because the loop below adds into the array, which sums repeated entries of the
  // same position.
  std::fill(bs->qrJacobian, bs->qrJacobian + int64_t{rows} * cols, 0.0);
  // Column-major J^T with leading dimension rows: constraint i fills column i, and its entry for
  // primal variable k sits at i * rows + k.
  for (int64_t k = 0; k < bs->jacNnz; ++k) bs->qrJacobian[int64_t{bs->jacRow[k]} * rows + bs->jacCol[k]] += bs->jacValues[k];
  ASSERT_EQ(qrFactorJacobian(z, rows, cols, bs->qrJacobian, bs->qrSquare, rows, 1e-12, bs->qrInts[0], bs->qrInts[1],
                             bs->qrReals[0], &bs->qrRank, bs->qrWork, 66 * d + 64),
            0);
  // Full column rank makes the least-squares multipliers unique, so they can be compared entry by
  // entry with the dense solution.
  ASSERT_EQ(bs->qrRank, cols);
}

// Runs body on the laid-out, seeded state of the example problem, with a
// gradient g_k = 0.3 k - 0.8 (-mu in the slack entries), mu = 0.01 and the AUG system factored.
void withBarrierState(const zvtest::IntSettings &settings, const std::function<void(ZV_context *)> &body) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  zvtest::IntSettings all{{ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57}, {ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL}};
  // The caller's settings go behind the defaults. The dense QR case passes a second
  // ZV_PARAM_LINSOLVER entry and relies on it winning over MA57.
  all.insert(all.end(), settings.begin(), settings.end());
  const int rc = zvtest::solveInBarrierSlot(zc.get(), all, [&](ZV_context *z) {
    zvtest::layOutBarrier(z);
    zvtest::seedBarrierValues(z);
    BarrierState *bs = z->barrierState;
    bs->mu = 0.01;
    // The slack entries use mu, so mu is set before this loop. With three variables the others are
    // -0.8, -0.5 and -0.2.
    for (int32_t k = 0; k < bs->numPrimal; ++k) bs->objGrad[k] = k < bs->numVars ? 0.3 * k - 0.8 : -bs->mu;
    for (int32_t i = 0; i < bs->numSlacks; ++i) bs->slackDiag[i] = 1.0;
    // The dense QR back end works from factors of J^T, so no AUG system is formed for it; every
    // other back end gets the AUG matrix formed first and then factored.
    if (z->resolvedLinsolver == ZV_LINSOLVER_DENSEQR) {
      factorDenseTranspose(z);
    } else {
      bs->augAnalysisDue = 1;
      formaug(z);
      ASSERT_EQ(factoraug(z), LINSYS_FACTOR_USABLE);
    }
    body(z);
  });
  EXPECT_EQ(rc, 0);
}

// argmin ||g - J^T y|| from the normal equations J J^T y = J g.
Vec denseLeastSquares(const BarrierState *bs) {
  const int m = bs->numDual, n = bs->numPrimal;
  // Row-major n by m copy of J^T: jt[k * m + i] is the entry of constraint i in primal column k,
  // slack columns included.
  Vec jt(static_cast<size_t>(n) * m, 0.0);
  for (int64_t k = 0; k < bs->jacNnz; ++k) jt[static_cast<size_t>(bs->jacCol[k]) * m + bs->jacRow[k]] += bs->jacValues[k];
  // Each row of a holds m entries of J J^T followed by the right-hand side J g, hence the row
  // length m + 1.
  Vec a(static_cast<size_t>(m) * (m + 1), 0.0);
  for (int i = 0; i < m; ++i) {
    for (int j = 0; j < m; ++j) {
      for (int k = 0; k < n; ++k) a[i * (m + 1) + j] += jt[k * m + i] * jt[k * m + j];
    }
    for (int k = 0; k < n; ++k) a[i * (m + 1) + m] += jt[k * m + i] * bs->objGrad[k];
  }
  // Elimination without row exchanges is enough here: J J^T is symmetric positive definite when J
  // has full row rank, so every pivot is positive. A rank-deficient J would lead to a division by
  // zero or by rounding noise.
  for (int c = 0; c < m; ++c) {
    for (int r = c + 1; r < m; ++r) {
      const double f = a[r * (m + 1) + c] / a[c * (m + 1) + c];
      for (int j = c; j <= m; ++j) a[r * (m + 1) + j] -= f * a[c * (m + 1) + j];
    }
  }
  Vec y(m);
  // Back substitution from the last row up, since y[r] needs all y[j] with j > r.
  for (int r = m - 1; r >= 0; --r) {
    double v = a[r * (m + 1) + m];
    for (int j = r + 1; j < m; ++j) v -= a[r * (m + 1) + j] * y[j];
    y[r] = v / a[r * (m + 1) + r];
  }
  return y;
}

// Calls fn(row, slack) for every inequality and bound multiplier.
void eachIneq(const BarrierState *bs, const std::function<void(int32_t, int32_t)> &fn) {
  // row indexes the multiplier vector and slack indexes the whole primal vector x, not an array of
  // slacks alone. Equality rows are left out because their multipliers have no sign, and cone rows
  // because their slacks pair up as blocks rather than entry by entry.
  for (int32_t i = 0; i < bs->numIneqRows; ++i) fn(bs->numEqRows + i, ineqSlackBegin(bs) + i);
  for (int32_t j = 0; j < bs->numBoundRows; ++j) fn(boundRowBegin(bs) + j, boundSlackBegin(bs) + j);
}

TEST(BarrierLsMultipliers, AugAndQrSolvesMatchDenseLeastSquares) {
  for (const int backEnd : {ZV_LINSOLVER_MA57, ZV_LINSOLVER_DENSEQR}) {
    withBarrierState({{ZV_PARAM_LINSOLVER, backEnd}}, [backEnd](ZV_context *z) {
      // Guards against a fallback to another back end, which would let both passes of the loop
      // test the same code path.
      ASSERT_EQ(z->resolvedLinsolver, backEnd);
      BarrierState *bs = z->barrierState;
      const Vec dense = denseLeastSquares(bs);
      Vec y(bs->numDual);
      barrierLeastSquaresMultipliers(z, bs->objGrad, y.data());
      for (int32_t i = 0; i < bs->numDual; ++i) EXPECT_NEAR(y[i], dense[i], 1e-10) << i;
    });
  }
}

// With the stored AUG matrix f times the factored one, k back-end solves
// give x1 (1 - (1 - f)^k) / f, x1 the unrefined solution: the multiplier
// estimate is refined five times (six solves), the least-norm solve and the
// null-space projection of the CG steps are not refined.
TEST(BarrierLsMultipliers, OnlyTheEstimateRefinesItsAugSolve) {
  constexpr double kScale = 1.2;  // residuals 0.2^k stay above the tolerance
  struct Case {
    const char *what;
    std::function<Vec(ZV_context *)> solve;  // the checked entries of the result
    int solves;
  };
  // Cuts a primal vector down to its variable entries, so the slack entries take no part in the
  // comparison.
  const auto variables = [](ZV_context *z, const Vec &x) {
    return Vec(x.begin(), x.begin() + z->barrierState->numVars);
  };
  const std::vector<Case> cases = {
      {"multiplier estimate",
       [](ZV_context *z) {
         Vec y(z->barrierState->numDual);
         barrierLeastSquaresMultipliers(z, z->barrierState->objGrad, y.data());
         return y;
       },
       6},
      {"least-norm solve",
       [&](ZV_context *z) {
         const BarrierState *bs = z->barrierState;
         Vec r(bs->numDual), x(bs->numPrimal);
         // The right-hand side is 0.5, 0.75, 1.0, 1.25 for the four rows of the example, so no row
         // is trivially zero.
         for (int32_t i = 0; i < bs->numDual; ++i) r[i] = 0.5 + 0.25 * i;
         barrierMinNormSolve(z, r.data(), x.data());
         return variables(z, x);
       },
       1},
      {"null-space projection",
       [&](ZV_context *z) {
         Vec p(z->barrierState->numPrimal);
         barrierNullSpaceProjection(z, z->barrierState->objGrad, p.data());
         return variables(z, p);
       },
       1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a state of its own because the scaling below spoils the stored AUG values for
    // later solves.
    withBarrierState({}, [&](ZV_context *z) {
      const Vec first = c.solve(z);
      LinsysData &aug = z->linsysData[LINSYS_AUG];
      // Only the stored values change and the factors stay as they were. Back-solves therefore
      // still give x1, while a refinement step sees the residual of the scaled matrix and moves
      // the result.
      for (int64_t p = 0; p < aug.nnz; ++p) aug.values[p] *= kScale;
      const Vec refined = c.solve(z);
      // Six solves give (1 - (-0.2)^6) / 1.2 = 0.83328 of the first result, whereas a single solve
      // ignores the stored matrix and gives exactly 1. The two shares are far enough apart to tell
      // refined from unrefined solves.
      const double share = c.solves == 1 ? 1.0 : (1.0 - std::pow(1.0 - kScale, c.solves)) / kScale;
      ASSERT_EQ(refined.size(), first.size());
      for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(refined[i], first[i] * share, 1e-9 * (1.0 + std::fabs(first[i]))) << i;
      }
    });
  }
}

// Compares two repaired forms of the same estimate with the raw dense solution. In lambdaLSPlus
// negative inequality entries are clipped to zero, while in lambdaLS they are lifted to at least
// the resolved slack bound push and capped at 1e10. Equality entries must come through unchanged.
TEST(BarrierLsMultipliers, EstimateIsRepairedAndBounded) {
  withBarrierState({}, [](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    const Vec dense = denseLeastSquares(bs);
    bs->runIterCount = 0;
    barrierLsMultipliers(z);
    bool anyNegative = false;
    for (int32_t i = 0; i < bs->numEqRows; ++i) EXPECT_NEAR(bs->lambdaLS[i], dense[i], 1e-10);
    eachIneq(bs, [&](int32_t row, int32_t) {
      anyNegative = anyNegative || dense[row] < 0.0;
      EXPECT_NEAR(bs->lambdaLSPlus[row], std::max(0.0, dense[row]), 1e-10) << row;
      EXPECT_GE(bs->lambdaLS[row], z->resolvedBarSlackboundpush) << row;
      EXPECT_LE(bs->lambdaLS[row], 1e10) << row;
    });
    EXPECT_TRUE(anyNegative);  // the fixture reaches the repairs
  });
}

TEST(BarrierLsMultipliers, FreshEstimateBlendsOrZeroes) {
  withBarrierState({}, [](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    // The two values lie on either side of -1e-5. At -2e-5 all inequality multipliers are blended
    // towards mu/s; at -5e-6 the negative entry is set to zero and the others keep their values.
    for (const double worst : {-2e-5, -5e-6}) {
      // The repair works on a copy, so both passes start from the same multipliers.
      Vec y(bs->lambda, bs->lambda + bs->numDual);
      const int32_t first = bs->numEqRows;
      y[first] = worst;
      const Vec before = y;
      repairFreshMultipliers(z, bs->mu, 0.99, y.data());
      int zeros = 0;
      eachIneq(bs, [&](int32_t row, int32_t) {
        EXPECT_GE(y[row], 0.0);
        zeros += y[row] == 0.0;
      });
      // Exactly one multiplier ends at zero in both cases: blending goes no further than needed to
      // lift the worst entry to zero.
      EXPECT_EQ(zeros, 1) << worst;
      eachIneq(bs, [&](int32_t row, int32_t slack) {
        // This row held the planted negative value and is covered by the zero count, so only the
        // other rows are compared here.
        if (row == first) return;
        if (worst < -1e-5) {  // blended: strictly between the estimate and mu/s
          const double p = bs->mu / bs->x[slack];
          EXPECT_LT(std::fabs(y[row] - p), std::fabs(before[row] - p)) << row;
          EXPECT_GT(std::fabs(y[row] - p), 0.0) << row;
        } else {
          EXPECT_EQ(y[row], before[row]) << row;
        }
      });
      // Equality multipliers may have either sign and must not be touched by either repair.
      for (int32_t i = 0; i < bs->numEqRows; ++i) EXPECT_EQ(y[i], before[i]);
    }
  });
}

TEST(BarrierLsMultipliers, SmallMultipliersBecomeMuOverSlack) {
  withBarrierState({}, [](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    const int32_t row = bs->numEqRows;
    const double p = bs->mu / bs->x[ineqSlackBegin(bs)];
    // Traced through the cases: 0.5e-5 p is below 1e-5 p and becomes p, while 2e-5 p is above it
    // and stays. After a direct step 0.5e-5 p is far above 1e-15 p and stays too, but -1 is below
    // either threshold and becomes p.
    struct Case { double y; int32_t directStepOk; double expect; };
    // Before a direct step the threshold is 1e-5 mu/s, afterwards 1e-15.
    for (const Case &c : {Case{0.5e-5 * p, 0, p}, Case{2e-5 * p, 0, 2e-5 * p}, Case{0.5e-5 * p, 1, 0.5e-5 * p},
                          Case{-1.0, 1, p}}) {
      Vec y(bs->lambda, bs->lambda + bs->numDual);
      y[row] = c.y;
      // A negative value in an equality row, which would be replaced if the routine ran over the
      // wrong rows.
      y[0] = -3.0;
      bs->directStepOk = c.directStepOk;
      replaceNegByPrimal(z, bs->mu, bs->x, y.data());
      EXPECT_DOUBLE_EQ(y[row], c.expect) << c.y << " " << c.directStepOk;
      EXPECT_EQ(y[0], -3.0);  // equality multipliers are free
    }
  });
}

TEST(BarrierLsMultipliers, DirectAlgorithmCutsLargeMultipliers) {
  withBarrierState({}, [](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    const int32_t row = bs->numEqRows, slack = ineqSlackBegin(bs);
    struct Case { double s, y, expect; };
    // The cut works on the product s * y. 1e12 * 1e5 = 1e17 is brought down to 1e16, giving y =
    // 1e4, and 0.5 * 1e17 gives 1e16 / 0.5 = 2e16. For s = 1e20 the quotient would be 1e-4, but
    // the cut stops at 1. The pair (2, 0.5) is left alone, and a zero multiplier is raised to a
    // tiny positive value, 7.5e-17 for s = 4.
    for (const Case &c : {Case{1e12, 1e5, 1e4}, Case{1e20, 5.0, 1.0}, Case{0.5, 1e17, 2e16}, Case{2.0, 0.5, 0.5},
                          Case{4.0, 0.0, 7.5e-17}}) {
      Vec y(bs->numDual, 1.0);
      bs->x[slack] = c.s;
      y[row] = c.y;
      cutLargeIneqMultipliers(z, y.data());
      EXPECT_DOUBLE_EQ(y[row], c.expect) << c.s << " " << c.y;
    }
  });
}

TEST(BarrierLsMultipliers, BoundCorrectionZeroesVariableResiduals) {
  withBarrierState({}, [](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    // Without bound rows the loop below would check nothing.
    ASSERT_GT(bs->numBoundRows, 0);
    Vec r(bs->numPrimal);
    for (const int32_t iters : {0, 3}) {
      z->nIters = iters;
      // Starting from zero, any positive bound multiplier found afterwards was raised by the
      // correction.
      Vec lambda(bs->numDual, 0.0);
      correctBoundMultipliers(z, lambda.data(), r.data());
      int raised = 0;
      for (int32_t j = 0; j < bs->numBoundRows; ++j) {
        const int32_t row = boundRowBegin(bs) + j;
        const double s = bs->x[boundSlackBegin(bs) + j];
        // The limit is much looser at iteration 0: with mu = 0.01 and s = 2 a multiplier may reach
        // 5000 there, but only 0.005 later.
        const double cap = (iters == 0 ? 1e6 : 1.0) * bs->mu / s;
        EXPECT_LE(lambda[row], cap * (1 + 1e-15)) << row;
        raised += lambda[row] > 0.0;
        Vec check(bs->numPrimal);
        barrierResidual(z, lambda.data(), check.data());
        // Only a multiplier strictly between zero and its cap could move as far as needed, so only
        // then must the residual of its variable vanish. One stopped at the cap may leave a
        // remainder.
        if (lambda[row] > 0.0 && lambda[row] < cap) {
          EXPECT_NEAR(check[bs->boundVar[j]], 0.0, 1e-12) << row;
        }
        // r is filled by the correction, and its slack entries must agree with a residual
        // recomputed from the corrected multipliers.
        EXPECT_NEAR(check[boundSlackBegin(bs) + j], r[boundSlackBegin(bs) + j], 1e-12);
      }
      // Makes sure at least one multiplier was raised, otherwise the checks above could pass on an
      // untouched vector.
      EXPECT_GT(raised, 0) << iters;
    }
  });
}

TEST(BarrierLsMultipliers, Measures) {
  withBarrierState({}, [](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    Vec y(bs->numDual, 2.0);
    // The equality entry -7 sets the largest absolute value but must not count in the two
    // inequality measures. Those see -0.25 as their worst entry, one reporting its magnitude and
    // the other its signed value.
    y[0] = -7.0;
    y[bs->numEqRows] = -0.25;
    y[boundRowBegin(bs)] = 0.5;
    EXPECT_EQ(maxAbsMultiplier(z, y.data()), 7.0);
    EXPECT_EQ(maxNegIneqMultiplier(z, y.data()), 0.25);
    EXPECT_EQ(minIneqMultiplier(z, y.data()), -0.25);
    // Pairs exactly on the central path have no complementarity error.
    Vec r(bs->numPrimal);
    eachIneq(bs, [&](int32_t row, int32_t slack) { y[row] = bs->mu / bs->x[slack]; });
    // The residual has to be recomputed after y changes, since the complementarity error takes
    // both and they must belong together.
    barrierResidual(z, y.data(), r.data());
    EXPECT_NEAR(barrierComplementarityError(z, bs->x, y.data(), r.data(), bs->mu), 0.0, 1e-15);
  });
}

// Runs body on the started barrier run of the one-cone SOCP.
void onConeSocpStart(const std::function<void(ZV_context *, BarrierState *, const ConeData &)> &body) {
  // Unlike withBarrierState, this goes through barrierInit, so slacks and cone data are those of a
  // real start. The assertion on numCones lets the tests use coneStart[0] and coneStart[1] as the
  // whole cone range.
  ContextFixture zc;
  zvtest::buildNormConeSocp(zc.get());
  const int rc = zvtest::solveInBarrierSlot(zc.get(), {}, [&](ZV_context *z) {
    ASSERT_EQ(barrierInit(z), 0);
    BarrierState *bs = z->barrierState;
    ASSERT_EQ(bs->cones.numCones, 1);
    body(z, bs, bs->cones);
  });
  EXPECT_EQ(rc, 0);
}

// A cone's complementarity error is |<s_k, lambda_k> - mu|: none on the
// central path <s_k, lambda_k> = mu, mu without multipliers.
TEST(BarrierLsMultipliers, ConeComplementarityIsMeasuredAgainstMu) {
  onConeSocpStart([](ZV_context *z, BarrierState *bs, const ConeData &cd) {
    const double mu = 0.1;
    // Cone slacks follow the variables and the inequality slacks in x; coneStart counts from this
    // position.
    const double *s = bs->x + bs->numVars + bs->numIneqRows;
    double ss = 0.0;
    for (int32_t r = cd.coneStart[0]; r < cd.coneStart[1]; ++r) ss += s[r] * s[r];
    const Vec r(bs->numPrimal, 0.0);  // pairs of the inequality rows without error
    for (const double scale : {1.0, 0.0, 3.0}) {
      SCOPED_TRACE(scale);
      Vec y(bs->numDual, 0.0);
      // Puts every ordinary pair on the central path, so that the measured error can come only
      // from the cone.
      eachIneq(bs, [&](int32_t row, int32_t slack) { y[row] = mu / bs->x[slack]; });
      double *z0 = y.data() + bs->numEqRows + bs->numIneqRows;
      // Dividing by <s, s> makes <s, z0> = scale * mu. With mu = 0.1 the scales 1, 0 and 3 give
      // errors of 0, 0.1 and 0.2.
      for (int32_t k = cd.coneStart[0]; k < cd.coneStart[1]; ++k) z0[k] = scale * mu * s[k] / ss;
      EXPECT_NEAR(barrierComplementarityError(z, bs->x, y.data(), r.data(), mu), std::fabs(scale - 1.0) * mu, 1e-15);
    }
  });
}

// A cone multiplier block too close to its boundary (det below mu^2/det s)
// becomes mu s^-1; one well inside its cone keeps its direction.
TEST(BarrierLsMultipliers, SmallConeMultipliersBecomeMuOverTheSlack) {
  onConeSocpStart([](ZV_context *z, BarrierState *bs, const ConeData &cd) {
    const int32_t head = cd.coneStart[0], end = cd.coneStart[1];
    // The test writes a head and one tail entry, so the cone needs at least two.
    ASSERT_GE(end - head, 2);
    const double mu = 0.1;
    double *s = bs->x + bs->numVars + bs->numIneqRows;
    // A slack well inside the cone: s = (2, 0.5, 0, ...).
    std::fill(s + head, s + end, 0.0);
    s[head] = 2.0;
    s[head + 1] = 0.5;
    // det s = s0^2 - |tail|^2 = 3.75, which puts the replacement threshold mu^2 / det s at about
    // 0.00267.
    const double detS = 4.0 - 0.25;
    struct Case { double head, tail; bool replaced; };
    // (1, 1) lies on the boundary (det 0); (5, 1) has det 24 > mu^2/det s.
    for (const Case &c : {Case{1.0, 1.0, true}, Case{5.0, 1.0, false}}) {
      Vec y(bs->numDual, 1.0);
      double *zk = y.data() + bs->numEqRows + bs->numIneqRows;
      std::fill(zk + head, zk + end, 0.0);
      zk[head] = c.head;
      zk[head + 1] = c.tail;
      replaceNegByPrimal(z, mu, bs->x, y.data());
      // The inverse of s is (s0, -tail) / det s, so the tail changes sign: the replaced block is
      // about (0.0533, -0.0133).
      const double tail = c.replaced ? -mu / detS * s[head + 1] : c.tail;
      EXPECT_DOUBLE_EQ(zk[head + 1], tail) << c.head;
      const double det = zk[head] * zk[head] - zk[head + 1] * zk[head + 1];
      // A replaced block has determinant mu^2 / det s exactly, so it sits right on the threshold
      // and needs the small allowance for rounding.
      EXPECT_GE(det, mu * mu / detS * (1 - 1e-12)) << c.head;
      if (!c.replaced) {
        EXPECT_EQ(zk[head], c.head);
      }
    }
  });
}

// What recordEstimate saw, kept in a global because the routine's parameters offer no place for
// test data.
struct EstimateCall {
  int count = 0, lpAlgorithm = 0, maxit = 0;
};
EstimateCall estimateCalls;

int recordEstimate(ZV_context *, const double *, double *, int lpAlgorithm, int maxit) {
  ++estimateCalls.count;
  estimateCalls.lpAlgorithm = lpAlgorithm;
  estimateCalls.maxit = maxit;
  return -1;  // no clone: the kept multipliers stay the candidate
}

// An LP estimate request makes the previous candidate the LP multiplier
// estimate at the current point (primal simplex, 1000 iterations), once.
TEST(BarrierLsMultipliers, LpEstimateRequestAsksForTheLpEstimateOnce) {
  withBarrierState({}, [](ZV_context *z) {
    BarrierState *bs = z->barrierState;
    // Gives the previous candidate known values, the same as the current multipliers, for when the
    // estimate fails.
    std::copy(bs->lambda, bs->lambda + bs->numDual, bs->lambdaKept);
    z->nIters = 2;
    Vec preLambda(static_cast<size_t>(z->pre_m) + z->pre_n), preLagGrad(static_cast<size_t>(z->pre_n));
    // The record is global, so counts from an earlier run have to be cleared.
    estimateCalls = EstimateCall{};
    // Installing returns the routine that was active before. It is put back after the two calls so
    // that later tests do not run into the recorder.
    const LpMultiplierEstimateRoutine previous = installLpMultiplierEstimate(recordEstimate);
    bs->lpEstimateRequest = 1;
    const MultiplierChoice asked = chooseBarrierMultipliers(z, z->pre_objGrad, preLambda.data(), preLagGrad.data());
    // The first call has used up the request, so this one must not reach the routine again and the
    // count stays at 1.
    const MultiplierChoice plain = chooseBarrierMultipliers(z, z->pre_objGrad, preLambda.data(), preLagGrad.data());
    installLpMultiplierEstimate(previous);
    EXPECT_EQ(estimateCalls.count, 1);
    EXPECT_EQ(estimateCalls.lpAlgorithm, ZV_LP_ALG_PRIMALSIMPLEX);
    EXPECT_EQ(estimateCalls.maxit, 1000);
    EXPECT_EQ(bs->lpEstimateRequest, 0);
    // The recorder returns -1, so a failed estimate must leave the outcome the same as a call
    // without any request.
    EXPECT_EQ(asked.optErr, plain.optErr);
  });
}

}  // namespace
