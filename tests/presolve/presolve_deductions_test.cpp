// The changes the techniques make through the deduction routines: fixed
// variables with the rows they empty, bound updates with their effect on the
// row activities and the queue, side and coefficient updates, the reports,
// the saved snapshots and the row copies of the eliminations.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/presolved_setup.h"
#include "presolve/techniques/row_copies.h"
#include "presolve/postsolve/row_snapshots.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using I = std::vector<int32_t>;
using V = std::vector<double>;

// Two variables in [0, 10], objective 2 x0 + x1, rows
// r0: x0 - x1 <= 4 and r1: x0 + x1 >= 1 (sides as given).
class Deductions : public ::testing::Test {
 protected:
  void build(V lo = {-DBL_MAX, 1.0}, V up = {4.0, DBL_MAX}, const std::vector<std::string> &names = {}) {
    ZV_context *c = ctx();
    ASSERT_EQ(ZV_add_vars(c, 2, nullptr), 0);
    ASSERT_EQ(ZV_set_var_lobnds_all(c, V{0.0, 0.0}.data()), 0);
    ASSERT_EQ(ZV_set_var_upbnds_all(c, V{10.0, 10.0}.data()), 0);
    ASSERT_EQ(ZV_add_cons(c, 2, nullptr), 0);
    ASSERT_EQ(ZV_set_con_lobnds_all(c, lo.data()), 0);
    ASSERT_EQ(ZV_set_con_upbnds_all(c, up.data()), 0);
    ASSERT_EQ(ZV_add_con_linear_struct(c, 4, I{0, 0, 1, 1}.data(), I{0, 1, 0, 1}.data(), V{1.0, -1.0, 1.0, 1.0}.data()),
              0);
    ASSERT_EQ(ZV_add_obj_linear_struct(c, 2, I{0, 1}.data(), V{2.0, 1.0}.data()), 0);
    if (!names.empty()) {
      std::vector<const char *> p;
      for (const std::string &s : names) p.push_back(s.c_str());
      ASSERT_EQ(ZV_set_var_names_all(c, p.data()), 0);
    }
    prepareModel(c);
    initPresolvedProblem(c, 0, 0);
    initPresolveBounds(c);
    pd = newPresolveData(c);
  }
  // Every row queued once and popped again, both activities current.
  void emptyQueue() {
    initPropagationQueue(ctx(), pd);
    for (int32_t i = 0; i < ctx()->app_m; ++i) {
      pd->queueFlags[i] = 0;
      pd->activities[i].valid = 3;
    }
    pd->queueTop = 0;
  }
  I queued() const { return asVector(pd->queueRows, pd->queueTop); }

  ZV_context *ctx() const { return fixture->get(); }
  void fresh() { fixture = std::make_unique<zvtest::ContextFixture>(); }

  std::unique_ptr<zvtest::ContextFixture> fixture = std::make_unique<zvtest::ContextFixture>();
  PresolveData *pd = nullptr;
};

TEST_F(Deductions, FixedVariableLeavesItsRowsAndEmptiesTheRowsOnlyItHeld) {
  struct Case {
    const char *name;
    double lo, up, value;
    int rc;
    V r1Sides;
    double objConstant;
  };
  // x1 is fixed at 0 (no side moves, the rows keep x0), then x0 at the
  // value, which empties both rows; r1 is x0 + x1 >= -5.
  const std::vector<Case> cases{
      {"at 0 inside the tolerance", -1e-7, 1e-7, 0.0, 0, {-5.0, DBL_MAX}, 0.0},
      {"at 0 outside it", 1e-5, 2.0, 0.0, -204, {-5.0, DBL_MAX}, 0.0},
      {"away from 0", 1.5, 1.5, 1.5, 0, {-6.5, DBL_MAX}, 3.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    build({c.lo, -5.0}, {c.up, DBL_MAX});
    zvtest::OutputCapture out(ctx());
    ASSERT_EQ(removeFixedVariable(ctx(), pd, 1, 1, 0.0), 0);
    EXPECT_EQ(ctx()->app_cLoPresolve[0], c.lo);
    EXPECT_EQ(ctx()->app_cLoPresolve[1], -5.0);
    EXPECT_EQ(ctx()->app_cPresolveRemoved[0], 0);
    EXPECT_EQ(ctx()->app_xPresolveType[1], 1);
    EXPECT_EQ(ctx()->app_xUpPresolve[1], 0.0);
    EXPECT_EQ(ctx()->pre_n, 1);
    EXPECT_EQ(lineLength(pd->colMatrix, 1), 0);  // the column is emptied
    EXPECT_EQ(spareRoom(pd->colMatrix, 1), 0);

    const int32_t rows = ctx()->pre_m;  // a ranged r0 counts twice here
    EXPECT_EQ(removeFixedVariable(ctx(), pd, 0, 1, c.value), c.rc);
    EXPECT_EQ(ctx()->app_cLoPresolve[1], c.r1Sides[0]);
    EXPECT_EQ(ctx()->app_cUpPresolve[1], c.r1Sides[1]);
    EXPECT_EQ(pd->objConstant, c.objConstant);
    if (c.rc == 0) {
      EXPECT_EQ(asVector(ctx()->app_cPresolveRemoved, 2), (I{1, 1}));
      EXPECT_EQ(asVector(ctx()->app_cPresolveType, 2), (I{5, 5}));
      EXPECT_EQ(ctx()->pre_m, rows - 2);
      continue;
    }
    EXPECT_EQ(asVector(ctx()->app_cPresolveRemoved, 2), (I{0, 0}));
    int component = 0, index = 0, error = 0;
    double violation = 0.0;
    EXPECT_EQ(ZV_get_presolve_error(ctx(), &component, &index, &error, &violation), 1);
    EXPECT_EQ(component, 3);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(error, -204);
    EXPECT_EQ(violation, 1e-5);
    EXPECT_NE(out.text().find("ERROR: Infeasible constraint deduced from presolve.\n       Deduced constraint value: "
                              "c[0] = 0\n       violates the constraint lower bound = "),
              std::string::npos);
  }
}

// x0 + x0^2 + x1, r0: x0 + x1 >= 1: the objective is nonlinear in x0, so
// its gradient is read at use time; the cost an elimination moved onto x0
// before its removal belongs to the presolved objective's gradient too.
TEST(SavedColumns, NonlinearObjectiveKeepsTheCostTheEliminationsMoved) {
  for (const double moved : {0.0, 3.0}) {
    SCOPED_TRACE(moved);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, Model{{0, 0}, {10, 10}, {{{1, 1}, 1, DBL_MAX}}, {}, {}, false, {1, 1}}));
    ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 0, 0, 1.0), 0);
    PresolveData *pd = startPresolve(zc, 2);
    pd->objCoefs[0] += moved;
    const int64_t start = pd->snapshots->ints->length;
    ASSERT_EQ(removeFixedVariable(zc, pd, 0, 1, 0.5), 0);
    zc->app_objGrad[0] = 2.0;  // 1 + 2 x0 at 0.5
    const V lambda{-0.5, 0.0, 0.0};
    int64_t pos = start;
    EXPECT_DOUBLE_EQ(savedColumnGradient(zc, pd, 0, &pos, lambda.data()), 2.0 + moved - 0.5);
  }
}

TEST_F(Deductions, SavedColumnGivesTheStationarityResidualOfTheRemovedVariable) {
  build();
  const int64_t start = pd->snapshots->ints->length;
  ASSERT_EQ(removeFixedVariable(ctx(), pd, 0, 1, 0.0), 0);
  EXPECT_EQ(closeSnapshotEntry(ctx(), pd->snapshots), 0);
  // grad f + J' lambda at x0 over both rows: 2 + 1 (0.5) + 1 (-2).
  const V lambda{0.5, -2.0, 0.0, 0.0};
  int64_t pos = start;
  EXPECT_DOUBLE_EQ(savedColumnGradient(ctx(), pd, 0, &pos, lambda.data()), 0.5);
  EXPECT_EQ(pos, pd->snapshots->ints->length);
  pos = start;
  SparseRow column = readColumnRecord(ctx(), pd->snapshots, &pos);
  ASSERT_EQ(column.count, 2);
  EXPECT_EQ(asVector(column.indices, 2), (I{0, 1}));
  EXPECT_EQ(asVector(column.values, 2), (V{1.0, 1.0}));
  freeSparseRow(&column);

  // A row record keeps only the live variables; copies are independent.
  saveRowRecord(ctx(), pd, 1);
  EXPECT_EQ(closeSnapshotEntry(ctx(), pd->snapshots), 1);
  RowSnapshotStore *copy = copyRowSnapshotStore(ctx(), pd->snapshots);
  pos = copy->offsets->ints[1];
  const SavedRow row = readRowRecord(copy, &pos);
  ASSERT_EQ(row.count, 1);
  EXPECT_EQ(row.vars[0], 1);
  EXPECT_EQ(row.coef(0), 1.0);
  EXPECT_EQ(pos, copy->offsets->ints[2]);
  freeRowSnapshotStore(copy);
}

TEST_F(Deductions, BoundUpdatesMakeTheAffectedActivitiesStaleAndQueueUsefulRows) {
  struct Case {
    const char *name;
    int32_t side, var;
    double value;
    int changed;
    std::vector<int16_t> valid;
    I queue;
  };
  // r0 = x0 - x1 has only an upper side, r1 = x0 + x1 only a lower one.
  const std::vector<Case> cases{
      {"raised lower, positive coefficients", BOUND_SIDE_LOWER, 0, 0.5, 1, {2, 2}, {0}},
      {"lowered upper, mixed signs", BOUND_SIDE_UPPER, 1, 3.0, 1, {2, 1}, {0, 1}},
      {"upper with both activities stale", BOUND_SIDE_UPPER_BOTH, 1, 3.0, 1, {0, 0}, {0, 1}},
      {"bound unchanged", BOUND_SIDE_LOWER, 0, 0.0, 0, {3, 3}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    build();
    emptyQueue();
    EXPECT_EQ(tightenPresolveBound(ctx(), pd, c.side, c.var, c.value), c.changed);
    EXPECT_EQ(pd->activities[0].valid, c.valid[0]);
    EXPECT_EQ(pd->activities[1].valid, c.valid[1]);
    EXPECT_EQ(queued(), c.queue);
    const double *presolve = c.side == BOUND_SIDE_LOWER ? ctx()->app_xLoPresolve : ctx()->app_xUpPresolve;
    const double *tight = c.side == BOUND_SIDE_LOWER ? ctx()->app_xLoTight : ctx()->app_xUpTight;
    EXPECT_EQ(presolve[c.var], c.value);
    EXPECT_EQ(tight[c.var], c.value);
  }
}

TEST_F(Deductions, SideAndCoefficientUpdatesLogAndQueueTheirRow) {
  build();
  ctx()->options.presolve_dbg = 2;
  emptyQueue();
  zvtest::OutputCapture out(ctx());
  shiftConSides(ctx(), 0, 2.0);  // the infinite side stays infinite
  EXPECT_EQ(ctx()->app_cLoPresolve[0], -DBL_MAX);
  EXPECT_EQ(ctx()->app_cUpPresolve[0], 6.0);
  setConLower(ctx(), 1, 0.5);
  EXPECT_EQ(out.text(), "      RHS update: c0: 4 -> 6\n      LHS update: c1: 1 -> 0.5\n");
  EXPECT_EQ(queued(), (I{0, 1}));
  EXPECT_EQ(pd->queueFlags[0], QUEUED_SIDE);

  EXPECT_EQ(setCoefficient(ctx(), 0, 1, -1, -1, -3.0), 0);
  EXPECT_EQ(pd->rowMatrix->values[pd->rowMatrix->lines[0].start + 1], -3.0);
  EXPECT_EQ(pd->colMatrix->values[pd->colMatrix->lines[1].start], -3.0);
  EXPECT_EQ(pd->queueFlags[0], QUEUED_SIDE | QUEUED_COEF);
  EXPECT_EQ(pd->activities[0].valid, 0);
  EXPECT_EQ(queued(), (I{0, 1}));
}

TEST_F(Deductions, DeducedBoundsCountLogAndMarkTheBoundsThatProvedThem) {
  build({-DBL_MAX, 1.0}, {4.0, DBL_MAX}, {"a_rather_long_variable_name", "y"});
  ctx()->options.presolve_dbg = 2;
  zvtest::OutputCapture out(ctx());
  EXPECT_EQ(deduceTightBound(ctx(), pd, BOUND_SIDE_UPPER, 0, 0, 2, 7.0, 1.0), 1);
  EXPECT_EQ(deduceTightBound(ctx(), pd, BOUND_SIDE_UPPER, 0, 0, 2, 8.0, 1.0), 0);
  EXPECT_EQ(ctx()->app_xUpTight[0], 7.0);
  EXPECT_EQ(ctx()->app_xUpPresolve[0], 10.0);  // the problem keeps its bound
  EXPECT_EQ(deducePresolveBound(ctx(), pd, BOUND_SIDE_LOWER, 1, 1, 1, 0.25, 1.0), 1);
  EXPECT_EQ(ctx()->app_xLoPresolve[1], 0.25);
  EXPECT_EQ(ctx()->app_xLoTight[1], 0.25);
  EXPECT_EQ(pd->tightenedBounds, 2);
  EXPECT_EQ(dropRedundantBound(ctx(), pd, BOUND_SIDE_UPPER, 1, 0, 2, I{1, 0}.data()), 1);
  EXPECT_EQ(ctx()->app_xUpPresolve[1], DBL_MAX);
  EXPECT_EQ(asVector(ctx()->app_xUpUsed, 2), (I{0, -1}));
  EXPECT_EQ(asVector(ctx()->app_xLoUsed, 2), (I{1, 0}));
  EXPECT_EQ(pd->redundantBounds, 1);
  EXPECT_EQ(out.text(),
            "    ->From c0 UP on a_rather_long_v: tight Sup lowered: 10 -> 7\n"
            "      ->Resizing var bound strengthening vector: 0 -> 2\n"
            "    ->From c0 UP on a_rather_long_v: tight Sup lowered: 7 -> 8\n"
            "    ->From c1 LO on y: Inf raised: 0 -> 0.25\n"
            "    ->From c0 UP on y: Drop redundant upper bound: 10 -> +inf\n");

  // The reports print whole names and fill the error record.
  out.clear();
  EXPECT_EQ(reportInfeasibleVarBounds(ctx(), pd, 0, 2.0, 1.5), -205);
  EXPECT_EQ(pd->errComponent, 1);
  EXPECT_EQ(pd->errViolation, 0.5);
  EXPECT_EQ(reportIntegerInfeasibleCon(ctx(), pd, 1), -200);
  EXPECT_EQ(pd->errComponent, 3);
  EXPECT_EQ(pd->errIndex, 1);
  EXPECT_EQ(pd->errCode, -200);
  EXPECT_EQ(pd->errViolation, 0.0);
  EXPECT_EQ(reportInfeasibleCon(ctx(), pd, 1, -3.0, 0.5), -204);
  EXPECT_EQ(pd->errViolation, 0.5);
  EXPECT_EQ(reportUnboundedVar(ctx(), pd, 1), -301);
  EXPECT_EQ(out.text(),
            "ERROR: Infeasible variable bound deduced from presolve.\n"
            "       Variable: a_rather_long_variable_name\n"
            "       deduced upper bound =     1.50000000000000e+00 is less than\n"
            "       deduced lower bound =     2.00000000000000e+00\n"
            "ERROR: Presolve deduced constraint 'c[1]' is integer infeasible.\n"
            "Zorvan presolver has deduced that constraint c[1] cannot be satisfied.\n"
            "ERROR: Unbounded variable deduced from presolve.\n"
            "       Variable y appearing linearly in the objective is unbounded.\n"
            "       Problem is unbounded if feasible.\n");
}

TEST_F(Deductions, RowCopiesLeaveOutRemovedVariables) {
  build();
  ctx()->app_cConstants[1] = 0.75;
  setValues(ctx()->app_x, {2.0, 5.0});
  SparseRow row = copyRowExcept(ctx(), pd->rowMatrix, 1, 0);
  ASSERT_EQ(row.count, 1);
  EXPECT_EQ(row.indices[0], 1);
  freeSparseRow(&row);
  EXPECT_EQ(rowActivityExcept(ctx(), pd, 1, 0), 0.75 + 5.0);
  ctx()->app_xPresolveRemoved[1] = 1;
  row = copyRowExcept(ctx(), pd->rowMatrix, 1, 0);
  EXPECT_EQ(row.count, 0);
  EXPECT_EQ(row.indices, nullptr);
  EXPECT_EQ(rowActivityExcept(ctx(), pd, 1, 0), 0.75);
}

// The row multiplier that makes a removed variable stationary: with the
// objective coefficient 2 and the row coefficient -4 it is 0.5, and the
// residuals of the row's variables follow the change of the multiplier.
TEST_F(Deductions, AssignedRowMultiplierKeepsTheResidualsConsistent) {
  build();
  setValues(ctx()->app_jac, {1.0, -1.0, 1.0, 1.0});
  V multipliers{0.0, 2.0, 0.3, -0.2};  // two rows, two bound multipliers
  V residual{1.0, 1.0};
  assignRowMultiplier(ctx(), residual.data(), multipliers.data(), 1, 0, nullptr, 2.0, -4.0);
  EXPECT_EQ(multipliers[1], 0.5);
  EXPECT_EQ(multipliers[2], 0.0);
  // x0: -0.3 for its bound multiplier, (0.5 - 2) for row 1; x1: (0.5 - 2).
  EXPECT_DOUBLE_EQ(residual[0], 1.0 - 0.3 - 1.5);
  EXPECT_DOUBLE_EQ(residual[1], 1.0 - 1.5);

  SparseRow column = newSparseRow(ctx(), 1);
  column.indices[0] = 0;
  column.values[0] = 3.0;
  multipliers = {1.0, 2.0, 0.0, 0.0};
  assignRowMultiplier(ctx(), residual.data(), multipliers.data(), 1, 0, &column, 2.0, -4.0);
  EXPECT_DOUBLE_EQ(multipliers[1], (-2.0 - 3.0) / -4.0);
  freeSparseRow(&column);
}

}  // namespace
}  // namespace presolvetest
