// Inertia loop of the direct step on the matrix diag(-2, 2) + shift I of two
// free variables without constraints (no negative eigenvalue expected).
#include "interior/direct/barrier_inertia.h"

#include <gtest/gtest.h>

#include <vector>

#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_forms.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

class InertiaLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zc_ = ctx_.get();
    bs_ = ensureBarrierState(zc_);
    bs_->numVars = bs_->numPrimal = 2;
    // High enough that the cap does not interfere; ShiftCapEndsTheLoop lowers it to bring it into
    // play.
    bs_->hessShiftMax = 1e20;
    bs_->feasErr = 1.0;  // far from optimal: no budget raise
    zc_->resolvedBarDirectinterval = 10;
  }

  // Factors diag(-2, 2) + hessShift I: usable, right inertia once both are positive.
  static InertiaAttempt diagonal(ZV_context *zc, int32_t, int32_t *expected) {
    const double shift = zc->barrierState->hessShift;
    // Counts the negative diagonal entries: shift 1 gives -1 and 3, so one; shift 2 gives 0 and 4,
    // so none, as a zero does not count as negative.
    const int64_t neg = (-2.0 + shift < 0.0) + (2.0 + shift < 0.0);
    zc->barrierState->negEig = neg;
    return {true, neg <= *expected};
  }

  // Returns the shifts in the order tried. The outcome is checked with EXPECT because gtest's
  // ASSERT macros need a function returning void.
  std::vector<double> run(InertiaOutcome expectedOutcome, const InertiaAttemptFn &fn = diagonal) {
    std::vector<double> tried;
    EXPECT_EQ(inertiaLoop(zc_, fn, &tried), expectedOutcome);
    return tried;
  }

  // Owns the context; zc_ and bs_ are plain pointers obtained through it.
  zvtest::ContextFixture ctx_;
  ZV_context *zc_ = nullptr;
  BarrierState *bs_ = nullptr;
};

TEST_F(InertiaLoopTest, AutoBudgetGivesUpAfterThreeAttempts) {
  zc_->options.bar_maxrefactor = -1;
  // The last shift still leaves -2 + 0.01 = -1.99, so one negative eigenvalue remains when the
  // budget ends.
  EXPECT_EQ(run(INERTIA_WRONG), (std::vector<double>{0.0, 1e-4, 1e-2}));
  EXPECT_EQ(bs_->lastInertiaOk, 0);
  // Only attempts after the first count as refactorisations.
  EXPECT_EQ(bs_->refactorCount, 2);
  EXPECT_DOUBLE_EQ(bs_->hessShiftLast, 1e-2);
}

TEST_F(InertiaLoopTest, LargerBudgetSucceedsAndNextLoopStartsFromLastShift) {
  zc_->options.bar_maxrefactor = 4;
  const std::vector<double> first = run(INERTIA_RIGHT);
  // Must stop the test on a mismatch, since the loop below indexes five entries.
  ASSERT_EQ(first.size(), 5u);
  const double want[] = {0.0, 1e-4, 1e-2, 1.0, 100.0};
  // The tolerance is relative, so the first attempt must have a shift of exactly 0.
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(first[i], want[i], 1e-12 * want[i]);
  EXPECT_EQ(bs_->lastInertiaOk, 1);
  // Large KKT error and a long last step: the last shift is cut to 40 %.
  bs_->stepNorm = 1.0;
  bs_->xNorm = 1.0;
  // The first loop ended at 100, and 0.4 * 100 = 40 makes both entries positive (38 and 42). The
  // unshifted matrix is still tried first.
  EXPECT_EQ(run(INERTIA_RIGHT), (std::vector<double>{0.0, 40.0}));
  // The count runs on across loops: four from the first and one from this.
  EXPECT_EQ(bs_->refactorCount, 5);
}

TEST_F(InertiaLoopTest, HugeLastShiftAllowsOneAttemptUnderAuto) {
  zc_->options.bar_maxrefactor = -1;
  bs_->hessShiftLast = 2e6;
  EXPECT_EQ(run(INERTIA_WRONG), (std::vector<double>{0.0}));
  EXPECT_EQ(bs_->refactorCount, 0);
}

TEST_F(InertiaLoopTest, ShiftCapEndsTheLoop) {
  zc_->options.bar_maxrefactor = 10;
  bs_->hessShiftMax = 0.5;
  // The step after 1e-2 would be 1, but it is cut to the cap of 0.5; the loop then ends with
  // budget left.
  EXPECT_EQ(run(INERTIA_WRONG), (std::vector<double>{0.0, 1e-4, 1e-2, 0.5}));
}

// A factorisation that failed is never taken for the right inertia, and
// usable factors of an earlier attempt do not survive a later failure.
TEST_F(InertiaLoopTest, FailedFactorisationLeavesNoFactors) {
  zc_->options.bar_maxrefactor = 2;
  const InertiaAttemptFn failing = [](ZV_context *, int32_t, int32_t *) { return InertiaAttempt{false, false}; };
  EXPECT_EQ(run(INERTIA_NO_FACTORS, failing).size(), 3u);
  EXPECT_EQ(bs_->lastInertiaOk, 0);
  const InertiaAttemptFn lastFails = [](ZV_context *, int32_t i, int32_t *) {
    // Attempts 0 and 1 give usable factors with the wrong inertia, and attempt 2 gives none.
    return InertiaAttempt{i < 2, false};
  };
  EXPECT_EQ(run(INERTIA_NO_FACTORS, lastFails).size(), 3u);
}

TEST_F(InertiaLoopTest, ExpectedNegativeEigenvaluesFollowTheForm) {
  bs_->numDual = 5;
  bs_->numBoundRows = 2;
  bs_->numElimRows = 1;
  ensureLinsysData(zc_);
  LinsysData &kkt = zc_->linsysData[LINSYS_KKT];
  const int32_t forms[] = {1, 2, 3}, want[] = {5, 3, 4};
  // Form 1 expects all 5 rows, form 2 leaves out the 2 bound rows (3), and form 3 the 1 eliminated
  // row (4).
  for (int k = 0; k < 3; ++k) {
    kkt.form = forms[k];
    EXPECT_EQ(expectedNegativeEigenvalues(zc_), want[k]);
  }
}

// Dense QR cancels the BFGS exemption, and a convex QP loses its own after iteration 0, while an
// LP keeps it at iteration 7.
TEST_F(InertiaLoopTest, OnlyBfgsLpAndConvexQpAtStartStepWithWrongInertia) {
  struct {
    const char *what;
    int hessopt, linear, quadratic, convex, iters, linsolver;
    bool exempt;
  } cases[] = {
      {"exact Hessian", ZV_HESSOPT_EXACT, 0, 0, 0, 0, ZV_LINSOLVER_MA27, false},
      {"bfgs", ZV_HESSOPT_BFGS, 0, 0, 0, 3, ZV_LINSOLVER_MA27, true},
      {"bfgs on dense QR", ZV_HESSOPT_BFGS, 0, 0, 0, 3, ZV_LINSOLVER_DENSEQR, false},
      {"LP", ZV_HESSOPT_EXACT, 1, 0, 0, 7, ZV_LINSOLVER_MA57, true},
      {"convex QP, iteration 0", ZV_HESSOPT_EXACT, 0, 1, 1, 0, ZV_LINSOLVER_MA57, true},
      {"convex QP, iteration 1", ZV_HESSOPT_EXACT, 0, 1, 1, 1, ZV_LINSOLVER_MA57, false},
      {"QP not known convex", ZV_HESSOPT_EXACT, 0, 1, 0, 0, ZV_LINSOLVER_MA57, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case sets all six inputs, because the context is shared and would otherwise carry
    // values over from the previous case.
    zc_->resolvedHessopt = c.hessopt;
    zc_->pre_isLinear = c.linear;
    zc_->pre_isQuadratic = c.quadratic;
    zc_->convexFlag = c.convex;
    zc_->nIters = c.iters;
    zc_->resolvedLinsolver = c.linsolver;
    EXPECT_EQ(wrongInertiaExempt(zc_), c.exempt);
  }
}

}  // namespace
