// Layout of the barrier problem on presolved problems of real solves.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "interior/state/barrier_state.h"
#include "linsys/linsys_data.h"
#include "presolve/problem/classify.h"
#include "support/barrier_slot.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;

template <typename T>
std::vector<T> arrayOf(const T *p, int64_t n) {
  return std::vector<T>(p, p + n);
}

TEST(BarrierLayout, ExampleProblemRowsAndJacobianOrder) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  zvtest::solveWithLayout(zc.get());
  const BarrierState *bs = zc->barrierState;
  EXPECT_EQ(bs->numVars, 3);
  EXPECT_EQ(bs->numSlacks, 3);
  EXPECT_EQ(bs->numPrimal, 6);
  EXPECT_EQ(bs->numDual, 4);
  EXPECT_EQ(bs->numConRows, 2);
  ASSERT_EQ(bs->jacNnz, 10);
  // Rows: equality 0, inequality 1, bound rows 2 (x0 >= 0) and 3 (x2 <= 5);
  // columns: x0..x2, the inequality slack 3, the bound slacks 4 and 5.
  EXPECT_EQ(arrayOf(bs->jacRow, 10), (std::vector<int32_t>{0, 0, 0, 1, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(arrayOf(bs->jacCol, 10), (std::vector<int32_t>{0, 1, 2, 0, 1, 0, 2, 3, 4, 5}));
  EXPECT_EQ(arrayOf(bs->jacColCount, 6), (std::vector<int32_t>{3, 2, 2, 1, 1, 1}));
  EXPECT_EQ(arrayOf(bs->jacColStart, 7), (std::vector<int64_t>{0, 3, 5, 7, 8, 9, 10}));
  EXPECT_EQ(arrayOf(bs->boundVar, 2), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(arrayOf(bs->boundSide, 2), (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(arrayOf(bs->boundValue, 2), (std::vector<double>{zc->pre_xLoBnds[0], zc->pre_xUpBnds[2]}));
  EXPECT_EQ(arrayOf(bs->rowUpperSide, 4), (std::vector<int32_t>{0, 1, 0, 1}));
  EXPECT_EQ(bs->cLoBarrier[0], zc->pre_cLoBnds[0]);
  EXPECT_EQ(bs->cUpBarrier[0], zc->pre_cUpBnds[0]);
  EXPECT_EQ(bs->cLoBarrier[1], -DBL_MAX);
  EXPECT_EQ(bs->cUpBarrier[1], zc->pre_cUpBnds[1]);
}

// Each linear-system form of the example; the LP's Hessian is empty, so the
// KKT system has the same entries as the AUG system.
TEST(BarrierLayout, ExampleProblemSystemSizesByForm) {
  struct Case {
    int barLinsys;
    int form;
    int32_t dim;
    int64_t nnz;
  };
  for (const Case &c : {Case{ZV_BAR_LINSYS_FULL, 1, 7, 14}, Case{ZV_BAR_LINSYS_COMPACT1, 1, 7, 14},
                        Case{ZV_BAR_LINSYS_COMPACT2, 2, 5, 10}, Case{ZV_BAR_LINSYS_ELIMINATE_INEQS, 3, 4, 8}}) {
    SCOPED_TRACE(c.barLinsys);
    ContextFixture zc;
    zvtest::buildBarrierExample(zc.get());
    zvtest::solveWithLayout(zc.get(), [&](ZV_context *z) {
      ZV_set_int_param(z, ZV_PARAM_BAR_LINSYS, c.barLinsys);
      ZV_set_int_param(z, ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT);
      ZV_set_int_param(z, ZV_PARAM_LINSOLVER, ZV_LINSOLVER_MA57);
      ZV_set_int_param(z, ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL);
    });
    for (LinsysId id : {LINSYS_AUG, LINSYS_KKT}) {
      const LinsysData &sys = zc->linsysData[id];
      EXPECT_EQ(sys.form, c.form);
      EXPECT_EQ(sys.dim, c.dim);
      EXPECT_EQ(sys.nnz, c.nnz);
    }
    EXPECT_EQ(zc->resolvedBarLinsys, c.form);
  }
}

TEST(BarrierLayout, Form3EliminatesTheInequalityAndBoundRows) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  zvtest::solveWithLayout(
      zc.get(), [](ZV_context *z) { ZV_set_int_param(z, ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_ELIMINATE_INEQS); });
  const BarrierState *bs = zc->barrierState;
  EXPECT_EQ(bs->numElimRows, 3);
  EXPECT_EQ(bs->elimJacNnz, 4);
  EXPECT_EQ(arrayOf(bs->rowEliminated, 4), (std::vector<int32_t>{0, 1, 1, 1}));
  EXPECT_EQ(arrayOf(bs->rowShift, 4), (std::vector<int32_t>{0, 1, 2, 3}));
  // A_E rows x0 + x1, x0, x2: A_E^T A_E has the upper entries (0,0), (0,1), (1,1), (2,2).
  EXPECT_EQ(bs->ataNnz, 4);
  EXPECT_EQ(bs->ataDiagCount, 3);
  EXPECT_EQ(arrayOf(bs->elimRowStart, 4), (std::vector<int64_t>{0, 2, 3, 4}));
  // Every non-slack entry of an eliminated row has its place in A_E.
  EXPECT_EQ(arrayOf(bs->elimEntryPos, 10), (std::vector<int64_t>{-1, -1, -1, 0, 1, 2, 3, -1, -1, -1}));
}

// A variable with a Hessian diagonal but none in A_E^T A_E (x3, free, only
// in the equality row) keeps one diagonal in the form-3 KKT system:
// variable rows 4 diagonals + 1 off-diagonal of A_E^T A_E + 4 equality
// entries, and the equality row's diagonal.
TEST(BarrierLayout, Form3KktCountsEachDiagonalOnce) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), 0, 3, 1.0), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc.get(), 3, 3, 1.0), 0);
  zvtest::solveWithLayout(zc.get(), [](ZV_context *z) {
    ZV_set_int_param(z, ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_ELIMINATE_INEQS);
    ZV_set_int_param(z, ZV_PARAM_HESSOPT, ZV_HESSOPT_EXACT);
  });
  const LinsysData &kkt = zc->linsysData[LINSYS_KKT];
  ASSERT_EQ(kkt.form, 3);
  EXPECT_EQ(kkt.dim, 5);
  EXPECT_EQ(kkt.nnz, 4 + 1 + 4 + 1);
}

// Fixed rows and bound rows follow the bound kinds that counted them. Equal
// bounds beyond bndrange (as scaling may leave them) count as one finite
// bound: they make a bound row, not a fixed row the fixed list has no room for.
TEST(BarrierLayout, FixedAndBoundRowsFollowTheBoundKinds) {
  ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 4, nullptr), 0);
  ASSERT_EQ(ZV_set_var_fxbnd(zc.get(), 0, 1.0), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 2, -1.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc.get(), 2, 3.0), 0);
  ASSERT_EQ(ZV_add_con(zc.get(), nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, 4.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc.get(), 4, 0, std::vector<int>{0, 1, 2, 3}.data(),
                                         std::vector<double>(4, 1.0).data()),
            0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 1, std::vector<int>{3}.data(), std::vector<double>{1.0}.data()), 0);
  const auto widenAndLayOut = [](ZV_context *z) {
    z->options.bndrange = 10.0;
    z->pre_xLoBnds[1] = z->pre_xUpBnds[1] = 50.0;
    classifyVarBounds(z);
    zvtest::layOutBarrier(z);
  };
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {}, widenAndLayOut), 0);
  const BarrierState *bs = zc->barrierState;
  ASSERT_EQ(bs->numFixed, 1);
  EXPECT_EQ(bs->fixedVar[0], 0);
  EXPECT_EQ(bs->fixedValue[0], zc->pre_xUpBnds[0]);
  ASSERT_EQ(bs->numBoundRows, 3);
  EXPECT_EQ(arrayOf(bs->boundVar, 3), (std::vector<int32_t>{1, 2, 2}));
  EXPECT_EQ(arrayOf(bs->boundSide, 3), (std::vector<int32_t>{1, 1, 0}));
  EXPECT_EQ(bs->boundValue[0], 50.0);
  // Rows: inequality 0, fixed row 1, bound rows 2 to 4.
  EXPECT_EQ(bs->numDual, 5);
  ASSERT_EQ(bs->jacNnz, 4 + 1 + 3 + 4);
  EXPECT_EQ(bs->jacRow[4], 1);
  EXPECT_EQ(bs->jacCol[4], 0);
  EXPECT_EQ(arrayOf(bs->rowUpperSide, 5), (std::vector<int32_t>{1, 0, 0, 0, 1}));
}

TEST(BarrierLayout, HessianPatternAndKktEntriesByHessianMode) {
  struct Case {
    int hessopt;
    int32_t missing;
    std::vector<int32_t> colCounts;
    int64_t kktNnz;
  };
  // jacNnz = 3 + 1 bound-row entry + 2 slacks = 6; the KKT of form 1 adds the
  // Hessian entries and the missing diagonals.
  for (const Case &c :
       {Case{ZV_HESSOPT_EXACT, 2, {2, 1, 1, 1, 1}, 2 + 2 + 6}, Case{ZV_HESSOPT_BFGS, 0, {3, 2, 1, 1, 1}, 6 + 0 + 6}}) {
    SCOPED_TRACE(c.hessopt);
    ContextFixture zc;
    zvtest::buildIndefiniteQp(zc.get());
    zvtest::solveWithLayout(zc.get(), [&](ZV_context *z) {
      ZV_set_int_param(z, ZV_PARAM_HESSOPT, c.hessopt);
      ZV_set_int_param(z, ZV_PARAM_BAR_LINSYS_STORAGE, ZV_BAR_LINSYS_STORAGE_NORMAL);
    });
    const BarrierState *bs = zc->barrierState;
    EXPECT_EQ(bs->hessMissingDiagCount, c.missing);
    EXPECT_EQ(arrayOf(bs->hessColCount, 5), c.colCounts);
    EXPECT_EQ(zc->linsysData[LINSYS_KKT].nnz, c.kktNnz);
    EXPECT_EQ(zc->linsysData[LINSYS_KKT].dim, 3 + 2);
    EXPECT_EQ(zc->linsysData[LINSYS_AUG].nnz, 3 + 6);
  }
}

TEST(BarrierLayout, SlackExtremes) {
  struct Case {
    int32_t ineq, cone, bound;
    std::vector<double> s;
    double largest, smallest;
  };
  for (const Case &c : {Case{2, 1, 1, {3.0, -1.0, 7.0, 2.0}, 7.0, -1.0},  // the cone entry counts only for the largest
                        Case{2, 0, 0, {-2.0, -3.0}, 0.0, -3.0}, Case{0, 0, 0, {}, 0.0, 0.0}}) {
    ContextFixture zc;
    BarrierState *bs = ensureBarrierState(zc.get());
    bs->numIneqRows = c.ineq;
    bs->numBoundRows = c.bound;
    bs->numSlacks = c.ineq + c.bound;
    bs->cones.coneDim = c.cone;
    EXPECT_EQ(maxSlack(zc.get(), c.s.data()), c.largest);
    EXPECT_EQ(minSlack(zc.get(), c.s.data()), c.smallest);
  }
}

}  // namespace

namespace {

// The block outlives a solve: a second solve on the context lays the problem
// out again in the same block, resizing its arrays.
TEST(BarrierLayout, LaterSolvesReuseTheBlock) {
  ContextFixture zc;
  zvtest::buildBarrierExample(zc.get());
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {}, zvtest::layOutBarrier), 0);
  const BarrierState *first = zc->barrierState;
  ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc.get(), 3, 1.0), 0);
  ASSERT_EQ(zvtest::solveInBarrierSlot(zc.get(), {{ZV_PARAM_BAR_LINSYS, ZV_BAR_LINSYS_COMPACT2}}, zvtest::layOutBarrier),
            0);
  EXPECT_EQ(zc->barrierState, first);
  EXPECT_EQ(zc->barrierState->numPrimal, 8);
  EXPECT_EQ(zc->barrierState->numDual, 5);
  EXPECT_EQ(zc->linsysData[LINSYS_KKT].form, 2);
}

}  // namespace
