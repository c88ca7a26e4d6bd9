// The saved iterate and the best feasible iterate of a solve.
#include <gtest/gtest.h>

#include <vector>

#include "context/model_instance.h"
#include "solve/iterates.h"
#include "solve/optimality.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using V = std::vector<double>;

V asVector(const double *p, size_t n) { return V(p, p + n); }

// Each test gets its own context. No test here runs a solve: they call the record functions
// directly on a finalised model, so the values they read back come from those calls alone.
class Iterates : public ::testing::Test {
 protected:
  // min x0^2 + x1^2 - 2 x0 - 4 x1  s.t.  x0 + x1 <= 2 (two Jacobian entries).
  void buildQp() {
    known = zvtest::buildSmallQp(zc.get());
    zvtest::finalizeAsSolve(zc.get());
    // The records are made after the model is finalised. With two variables and one row they hold
    // 2 values of x, 3 multipliers (the row's, then one per variable bound), 1 constraint value
    // and 2 Jacobian entries.
    allocIterateRecords(zc.get());
  }
  zvtest::KnownModel known;
  zvtest::ContextFixture zc;
};

TEST_F(Iterates, SavedPartsComeBackAndMissingPartsStayUntouched) {
  buildQp();
  ZV_context *c = zc.get();
  const V x = {1, 2}, lambda = {3, 4, 5}, cv = {6}, grad = {7, 8}, jac = {9, 10};
  saveIterate(c, x.data(), lambda.data(), cv.data(), grad.data(), jac.data(), 0.5, 0.25, -1.5);
  // A null array keeps what the first call saved, while the three numbers are overwritten: the
  // restore below gives x = (1, 2) from the first call but f = -2.5 from the second.
  saveIterate(c, nullptr, nullptr, nullptr, nullptr, nullptr, 0.75, 0.125, -2.5);  // values only
  V xo(2, 0), lo(3, 0), co(1, 0), go(2, 0), jo(2, 0);
  double fe = 0, oe = 0, f = 0;
  restoreIterate(c, &fe, &oe, &f, xo.data(), lo.data(), co.data(), go.data(), jo.data());
  EXPECT_EQ(xo, x);
  EXPECT_EQ(lo, lambda);
  EXPECT_EQ(co, cv);
  EXPECT_EQ(go, grad);
  EXPECT_EQ(jo, jac);
  EXPECT_EQ(fe, 0.75);
  EXPECT_EQ(oe, 0.125);
  EXPECT_EQ(f, -2.5);
  V only(2, -1);
  // Each output may be null on its own, so a caller can fetch x alone.
  restoreIterate(c, nullptr, nullptr, nullptr, only.data(), nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(only, x);
}

TEST_F(Iterates, BestRecordIsValidOnlyWhenFeasible) {
  buildQp();
  ZV_context *c = zc.get();
  const V x = {0.1, 0.2};
  // An infeasible point is still stored with its objective; only the found flag stays 0.
  recordBestIterate(c, 0, x.data(), nullptr, nullptr, 3.0, 4.0, 5.0);
  EXPECT_EQ(c->bestFeasFound, 0);
  EXPECT_EQ(c->bestFeasObj, 5.0);
  EXPECT_EQ(asVector(c->bestFeasX, 2), x);
  // The null x keeps (0.1, 0.2) while the flag and the numbers change.
  recordBestIterate(c, 1, nullptr, nullptr, nullptr, 1e-8, 2e-8, -1.0);
  EXPECT_EQ(c->bestFeasFound, 1);
  EXPECT_EQ(c->bestFeasFeasError, 1e-8);
  EXPECT_EQ(c->bestFeasOptError, 2e-8);
  EXPECT_EQ(asVector(c->bestFeasX, 2), x);
  allocIterateRecords(c);  // a new solve drops the record
  EXPECT_EQ(c->bestFeasFound, 0);
}

// Restoring the best point evaluates the model there: at the known optimum
// the restored values satisfy the first-order conditions.
TEST_F(Iterates, RestoredBestPointIsEvaluatedThere) {
  buildQp();
  ZV_context *c = zc.get();
  const V lambda = {known.lambda[0], 0.0, 0.0}, cv = {2.0};
  recordBestIterate(c, 1, known.x.data(), lambda.data(), cv.data(), 1e-9, 2e-9, known.f);
  // Values away from the optimum, so that the restore must write the point itself.
  c->app_x[0] = c->app_x[1] = 7.0;
  restoreBestIterate(c);
  EXPECT_EQ(asVector(c->app_x, 2), known.x);
  EXPECT_DOUBLE_EQ(c->app_f, known.f);
  EXPECT_DOUBLE_EQ(c->app_c[0], 2.0);
  // The errors are copied from the record, whereas f and c are evaluated anew.
  EXPECT_EQ(c->absFeasError, 1e-9);
  EXPECT_EQ(c->absOptError, 2e-9);
  V out(2);
  EXPECT_NEAR(lagrangianGradientNorm(2, 1, c->app_nnzJ, c->app_jacIndexCons, c->app_jacIndexVars, c->app_jac,
                                     c->app_objGrad, c->app_l, out.data()),
              0.0, 1e-15);
}

// f = x0^2 from a host routine that cannot evaluate beyond x0 = 10.
int boundedRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  // Fails before the objective is written.
  if (rq->x[0] > 10.0) return -502;
  if (rq->evalType == EVALFC) *rs->obj = rq->x[0] * rq->x[0];
  return 0;
}

TEST_F(Iterates, BestPointThatCannotBeEvaluatedLeavesTheSavedIterate) {
  ZV_context *c = zc.get();
  ASSERT_EQ(ZV_add_vars(c, 1, nullptr), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(c, 1, 0, nullptr, boundedRoutine, &cb), 0);
  zvtest::finalizeAsSolve(c);
  allocIterateRecords(c);
  // The best point 20 lies beyond the routine's limit of 10, and each saved value differs from its
  // best counterpart, so the checks tell which record was restored.
  const V saved = {3.0}, savedL = {0.5}, savedG = {6.0}, best = {20.0}, bestL = {-1.0};
  saveIterate(c, saved.data(), savedL.data(), nullptr, savedG.data(), nullptr, 0.125, 0.25, 9.0);
  recordBestIterate(c, 1, best.data(), bestL.data(), nullptr, 0.0, 0.0, 400.0);
  restoreBestIterate(c);
  EXPECT_EQ(c->app_x[0], 3.0);
  EXPECT_EQ(c->app_l[0], 0.5);
  EXPECT_EQ(c->app_objGrad[0], 6.0);
  EXPECT_EQ(c->app_f, 9.0);
  EXPECT_EQ(c->absFeasError, 0.125);
  EXPECT_EQ(c->absOptError, 0.25);
  // The flag still tells of the failed evaluation, although the saved iterate is back in place.
  EXPECT_EQ(c->fcEvalOk, 0);
}

}  // namespace
