/*
 * Test support for the interior-point code: small models, and routines that run inside a real
 * solve to lay out the barrier state. solveInBarrierSlot runs a given body in place of the
 * algorithm, and solveWithLayout passes layOutBarrier as that body so that the barrier state can
 * be examined afterwards. seedBarrierValues writes into arrays that must already exist, so a
 * layout has to come first.
 */
#include "support/barrier_slot.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "interior/state/barrier_layout.h"
#include "interior/state/barrier_state.h"
#include "linsys/linsys_alloc.h"
#include "solve/algorithm_registry.h"
#include "zorvan.h"

namespace zvtest {

namespace {

constexpr int32_t kFirstRun = 1;

}  // namespace

void seedBarrierValues(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  // Index of the first slack entry: the slack entries come after the constraint and bound rows and
  // before the cone part.
  const int64_t slacks = bs->jacNnz - bs->numSlacks - bs->cones.coneDim;
  for (int64_t k = 0; k < slacks; ++k) bs->jacValues[k] = 0.5 + 0.25 * static_cast<double>(k % 5) - (k % 2 ? 1.5 : 0.0);
  // Bound rows are the last entries before the slacks, so this overwrites part of the fill above
  // and must follow it.
  for (int32_t k = 0; k < bs->numBoundRows; ++k) {
    bs->jacValues[slacks - bs->numBoundRows + k] = bs->boundSide[k] == 1 ? 1.0 : -1.0;
  }
  for (int32_t e = 0; e < bs->numSlacks; ++e) {
    const double s = 0.7 + 0.3 * e;
    bs->x[bs->numVars + e] = s;
    bs->jacValues[slacks + e] = -s;
    bs->slackDiagInv[e] = 0.2 + 0.15 * e;
    // For e = 0, s = 0.7 and the slack term 0.2 give a multiplier of 3.5.
    bs->lambda[bs->jacRow[slacks + e]] = s / bs->slackDiagInv[e];  // so that s/λ is the slack term
  }
  for (int64_t k = 0; k < zc->pre_nnzH; ++k) zc->pre_hess[k] = 1.5 + 0.5 * static_cast<double>(k);
  bs->hessShift = 0.125;
}

void layOutBarrier(ZV_context *zc) {
  sizeBarrierProblem(zc, kFirstRun);
  buildBarrierPatterns(zc);
  setUpLinearSystems(zc);
}

// Allocates the storage itself instead of calling setUpLinearSystems; allocaug is needed only when
// linsysShared is 0.
void layOutBarrierStorage(ZV_context *zc) {
  sizeBarrierProblem(zc, kFirstRun);
  buildBarrierPatterns(zc);
  if (zc->barrierState->linsysShared == 0) allocaug(zc);
  barrierKKTalloc(zc);
}

// Minimizes x0 + x1 + x2 with x0 + x1 + x2 = 1, x0 + x1 <= 2, x0 >= 0 and x2 <= 5, which mixes an
// equality, an inequality, a lower bound, an upper bound and a free variable.
void buildBarrierExample(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 0, 0.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc, 2, 5.0), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 2.0), 0);
  const std::vector<int> cons{0, 0, 0, 1, 1}, vars{0, 1, 2, 0, 1};
  ASSERT_EQ(ZV_add_con_linear_struct(zc, 5, cons.data(), vars.data(), std::vector<double>(5, 1.0).data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 3, std::vector<int>{0, 1, 2}.data(), std::vector<double>(3, 1.0).data()), 0);
}

// The objective is x0 * x1 + x2^2; the product term gives the Hessian eigenvalues 1 and -1, hence
// indefinite.
void buildIndefiniteQp(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 2, 0.0), 0);
  ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 4.0), 0);
  ASSERT_EQ(
      ZV_add_con_linear_struct_one(zc, 3, 0, std::vector<int>{0, 1, 2}.data(), std::vector<double>(3, 1.0).data()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 2, std::vector<int>{0, 2}.data(), std::vector<int>{1, 2}.data(),
                                        std::vector<double>{1.0, 1.0}.data()),
            0);
}

int solveInBarrierSlot(ZV_context *zc, const IntSettings &settings, const std::function<void(ZV_context *)> &body) {
  IntSettings all{{ZV_PARAM_PRESOLVE, 0}, {ZV_PARAM_OUTLEV, 0}, {ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT}};
  // The caller's settings come last and are applied in order, so they override the defaults.
  all.insert(all.end(), settings.begin(), settings.end());
  for (const auto &s : all) EXPECT_EQ(ZV_set_int_param(zc, s.first, s.second), 0);
  BarrierSlotRoutine slot(body);
  return ZV_solve(zc);
}

void solveWithLayout(ZV_context *zc, const std::function<void(ZV_context *)> &options) {
  if (options) options(zc);
  ASSERT_EQ(solveInBarrierSlot(zc, {}, layOutBarrier), 0);
  ASSERT_NE(zc->barrierState, nullptr);
}

}  // namespace zvtest
