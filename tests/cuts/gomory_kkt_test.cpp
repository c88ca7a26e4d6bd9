// Gomory cuts from the barrier KKT factorisation of node relaxations solved
// by the direct interior-point method: validity on random convex MIQPs and
// on the 0.52 MIQP by enumeration, the cases that cannot run, and the rows
// a call stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "cuts/gomory_cuts.h"
#include "cuts/gomory_kkt.h"
#include "interior/state/barrier_state.h"
#include "cut_test_model.h"
#include "relaxation_support.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace cuttest {
namespace {

// A convex MIQP: the random model's rows and bounds, sum of q_j (x_j - c_j)^2.
MipModel randomMiqp(uint32_t seed, bool mixed) {
  MipModel model = randomMip(seed, mixed);
  model.goal = 0;
  const size_t n = model.xLo.size();
  model.quadDiagonal.assign(n, 0.0);
  for (size_t j = 0; j < n; ++j) {
    model.quadDiagonal[j] = 1.0 + 0.5 * static_cast<double>((seed + j) % 3);
    model.objective[j] = -2.0 * model.quadDiagonal[j] * (0.37 * model.objective[j]);
  }
  return model;
}

// Random convex MIQPs: every stored cut holds at every integer point, every
// moved cut is violated at the relaxation's point, and the request changes
// nothing of the solve's own result.
TEST(GomoryKkt, RandomMiqpCutsHoldAtEveryIntegerPoint) {
  const DerivedCount total = checkRandomModels(randomMiqp, 40, Solver::DirectInterior, kGomoryFamily, 1e-7);
  EXPECT_GE(total.stored, 40);
  EXPECT_GE(total.moved, 10);
}

TEST(GomoryKkt, TheMiqpRootAndItsChildrenMoveOnlyValidCuts) {
  const DerivedCount count =
      checkRootAndChildren([](ZV_context *zc) { zvtest::buildMiqp052(zc); }, Solver::DirectInterior, kGomoryFamily, 1e-7);
  EXPECT_GE(count.stored, 1);
}

// n integer variables in [0, 5] in one active row sum x >= n / 2 of
// min sum x^2: one active constraint, n basic variables.
MipModel oneActiveRow(int n) {
  MipModel model;
  model.xLo.assign(n, 0.0);
  model.xUp.assign(n, 5.0);
  model.types.assign(n, ZVL_VARTYPE_INTEGER);
  model.objective.assign(n, 0.0);
  model.quadDiagonal.assign(n, 1.0);
  MipRow row{{}, std::vector<double>(n, 1.0), 0.5 * n, 1e20};
  for (int j = 0; j < n; ++j) row.vars.push_back(j);
  model.rows.push_back(row);
  return model;
}

// -2 for a second-order cone and for more than 1000 surplus basic
// variables; -1 for scaled rows and without a fractional integer variable.
TEST(GomoryKkt, CasesThatCannotRunOrHaveNothingToDerive) {
  const MipModel scaled = scaledRowModel();
  const MipModel integral{{0, 0}, {5, 5}, {ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_INTEGER}, {-4, -2}, {1, 1}, 0,
                          {{{0, 1}, {1, 1}, -1e20, 4}}};
  const DoneCase cases[] = {
      {"a second-order cone", buildIntegerNormCone, -2},
      {"1000 surplus basic variables", [](ZV_context *zc) { buildMipModel(zc, oneActiveRow(1001)); }, 0},
      {"1001 surplus basic variables", [](ZV_context *zc) { buildMipModel(zc, oneActiveRow(1002)); }, -2},
      {"scaled rows", [&](ZV_context *zc) { buildMipModel(zc, scaled); }, -1},
      {"an integral point", [&](ZV_context *zc) { buildMipModel(zc, integral); }, -1},
  };
  for (const DoneCase &t : cases) expectDoneAfterSolve(t, Solver::DirectInterior, kGomoryFamily);
}

// Two blocks min x_k^2 + w_k^2, x_k + w_k >= 1.6 k; x_0 free: the first
// candidate is skipped, the second's cut is stored in row 0.
TEST(GomoryKkt, TheCutsOfACallStartAtRowZero) {
  const int kInt = ZVL_VARTYPE_INTEGER, kCont = ZVL_VARTYPE_CONTINUOUS;
  const MipModel model{{-1e20, 0, 0, 0}, {1e20, 5, 5, 5}, {kInt, kInt, kCont, kCont}, {0, 0, 0, 0}, {1, 1, 1, 1}, 0,
                       {{{0, 2}, {1, 1}, 1.6, 1e20}, {{1, 3}, {1, 1}, 3.2, 1e20}}};
  Relaxation r([&](ZV_context *zc) { buildMipModel(zc, model); }, Solver::DirectInterior);
  ZV_context *c = r.clone();
  ASSERT_EQ(ZV_set_int_param_by_name(c, "presolve", 0), 0);
  c->gomoryRequest = 1;
  ASSERT_EQ(r.solve(), 0);
  ASSERT_NEAR(r.x()[0], 0.8, 1e-6);
  ASSERT_NEAR(r.x()[1], 1.6, 1e-6);
  ASSERT_EQ(c->gomoryDone, 0);
  ASSERT_EQ(c->numGomoryCuts, 1);
  const DenseCut cut = storedCuts(c->gomoryRows, c->gomoryRhs, 1, c->app_n)[0];
  EXPECT_EQ(cut.coefs[0], 0.0);
  EXPECT_NE(cut.coefs[1], 0.0);
}

// The 0.52 MIQP with x + y <= 3.4 and the non-convex x y <= 2.5, both
// active at (2.3245, 1.0755).
void buildNonconvexMiqp(ZV_context *zc) {
  zvtest::buildMiqp052(zc);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 3.4), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 2.5), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc, 1, 0, 1, 1.0), 0);
}

// The 0.52 MIQP with the convex x^2 + y^2 <= 6 active instead of x + y <= 3.5.
void buildConvexQcqp(ZV_context *zc) {
  zvtest::buildMiqp052(zc);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 6.0), 0);
  ASSERT_EQ(ZV_add_con_quadratic_struct_one(zc, 2, 1, std::vector<int>{0, 1}.data(), std::vector<int>{0, 1}.data(),
                                            std::vector<double>{1.0, 1.0}.data()),
            0);
}

// Mode 0 marks the linear and the convex active constraints 1 and lists the
// non-convex one; mode 1 marks linear ones 1 and convex nonlinear ones 2
// and lists nothing.
TEST(GomoryKkt, ActiveConstraintsByMode) {
  struct Case {
    const char *name;
    void (*build)(ZV_context *);
    std::vector<int32_t> mode0, mode1;
    int32_t marked, ambiguous;
  };
  const Case cases[] = {{"non-convex", buildNonconvexMiqp, {1, 0}, {1, 0}, 1, 1},
                        {"convex", buildConvexQcqp, {0, 1}, {0, 2}, 1, 0}};
  for (const Case &t : cases) {
    SCOPED_TRACE(t.name);
    Relaxation r(t.build, Solver::DirectInterior);
    ZV_context *c = r.clone();
    ASSERT_EQ(ZV_set_int_param_by_name(c, "bar_maxcrossit", 0), 0);
    ASSERT_EQ(r.solve(), 0);
    ASSERT_EQ(c->pre_m, 2);
    std::vector<int32_t> active(2), ambiguous(2);
    int32_t numAmbiguous = -1;
    EXPECT_EQ(CUTSactiveConstraints(c, active.data(), ambiguous.data(), &numAmbiguous, 0), t.marked);
    EXPECT_EQ(active, t.mode0);
    EXPECT_EQ(numAmbiguous, t.ambiguous);
    EXPECT_EQ(CUTSactiveConstraints(c, active.data(), ambiguous.data(), &numAmbiguous, 1), t.marked);
    EXPECT_EQ(active, t.mode1);
    EXPECT_EQ(numAmbiguous, 0);
  }
}

// The undecided constraint is made inactive: the corrected solution is 0
// at its position, and the stored cut (x + y <= 3 in its scale) holds.
TEST(GomoryKkt, TheCorrectionTakesTheUndecidedConstraintOut) {
  Relaxation r(buildNonconvexMiqp, Solver::DirectInterior);
  ZV_context *c = r.clone();
  ASSERT_EQ(ZV_set_int_param_by_name(c, "bar_maxcrossit", 0), 0);
  c->gomoryRequest = 1;
  ASSERT_EQ(r.solve(), 0);
  EXPECT_EQ(c->gomoryDone, 0);
  ASSERT_GE(c->numGomoryCuts, 1);
  const std::vector<DenseCut> cuts = storedCuts(c->gomoryRows, c->gomoryRhs, c->numGomoryCuts, c->app_n);
  for (const std::string &bad : invalidCuts(c, cuts, 1e-7)) ADD_FAILURE() << bad;
  const BarrierState *bs = c->barrierState;
  const int64_t position = int64_t{bs->numPrimal} + bs->conRow[1];
  std::vector<double> z(static_cast<size_t>(bs->numPrimal + bs->numDual));
  CUTSkktSolveUnit(c, 0, z.data());
  EXPECT_GT(std::fabs(z[position]), 1e-3);
  KktCorrection correction(c);
  correction.add(position);
  ASSERT_EQ(CUTSkktTableauRow(c, 0, correction, z.data()), 0);
  EXPECT_EQ(z[position], 0.0);
}

// Three equalities through one point in the plane, factored by MA57: the
// walk over its pivots releases at most d of the constraints marked active.
TEST(GomoryKkt, ThePivotWalkReleasesAtMostTheDeficit) {
  const int kInt = ZVL_VARTYPE_INTEGER;
  const MipModel model{{0, 0}, {5, 5}, {kInt, kInt}, {-5.2, -2.8}, {1, 1}, 0,
                       {{{0, 1}, {1, 1}, 3.5, 3.5}, {{0, 1}, {1, -1}, 1.2, 1.2}, {{0, 1}, {2, 2}, 7, 7}}};
  for (int linsolver : {ZV_LINSOLVER_MA57, ZV_LINSOLVER_MA27}) {
    SCOPED_TRACE(linsolver);
    Relaxation r([&](ZV_context *zc) { buildMipModel(zc, model); }, Solver::DirectInterior);
    ZV_context *c = r.clone();
    for (const auto &option : {std::make_pair("linsolver", linsolver), std::make_pair("presolve", 0),
                               std::make_pair("bar_linsys_storage", 2), std::make_pair("bar_maxcrossit", 0)}) {
      ASSERT_EQ(ZV_set_int_param_by_name(c, option.first, option.second), 0);
    }
    ASSERT_EQ(r.solve(), 0);
    const std::vector<int32_t> active{1, 1, 1};
    std::vector<int32_t> released(3, -1);
    const int32_t one = CUTSkktDependentConstraints(c, active.data(), 1, released.data());
    const int32_t all = CUTSkktDependentConstraints(c, active.data(), 3, released.data());
    if (linsolver == ZV_LINSOLVER_MA57) {
      EXPECT_EQ(one, 1);
      EXPECT_GE(all, 1);
      EXPECT_LE(all, 3);
      EXPECT_TRUE(std::is_sorted(released.begin(), released.begin() + all));
    } else {
      EXPECT_EQ(one, 0);
      EXPECT_EQ(all, 0);
    }
  }
}

}  // namespace
}  // namespace cuttest
