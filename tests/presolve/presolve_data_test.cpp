// The presolve data: operation stack growth, record vectors by context and
// options, the linear rows it builds, bound-use marks, room requests, the
// propagation queue, and its copy into a clone.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "context/clone.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/presolve_data.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/problem/presolved_setup.h"
#include "presolve/postsolve/row_snapshots.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using I = std::vector<int32_t>;
using V = std::vector<double>;
using Entries = std::vector<std::tuple<int32_t, int32_t, double>>;

Entries entriesOf(const CompressedMatrix *m) {
  Entries out;
  for (int32_t k = 0; k < m->nMajor; ++k) {
    for (int64_t p = m->lines[k].start; p < m->lines[k].end; ++p) out.emplace_back(k, m->minor[p], m->values[p]);
  }
  return out;
}

// The state of a presolve between its set-up and its passes.
void startPresolve(ZV_context *zc) {
  prepareModel(zc);
  initPresolvedProblem(zc, 0, 0);
  removeFreeConstraints(zc);
  initPresolveBounds(zc);
  newPresolveData(zc);
}

TEST(PresolveStack, GrowsByAThousandEntriesAndLogsTheGrowth) {
  zvtest::ContextFixture zc;
  zc->options.presolve_dbg = 2;
  PresolveData *pd = newPresolveData(zc.get());
  PresolveOpStack *stack = pd->opStack;
  EXPECT_EQ(stack->capacity, 0);  // min(2 (n + m), 1000) with an empty model
  EXPECT_EQ(stack->top, -1);
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(pushPresolveOp(stack, PRESOLVE_OP_FIXED_VAR, 7), 0);
  EXPECT_EQ(stack->capacity, 1000);
  EXPECT_EQ(stack->entries[0].id, 0);
  EXPECT_EQ(stack->entries[0].typeIndex, 7);
  for (int32_t k = 1; k < 1000; ++k) ASSERT_EQ(pushPresolveOp(stack, PRESOLVE_OP_SUBST, k), 0);
  EXPECT_EQ(stack->capacity, 1000);
  ASSERT_EQ(pushPresolveOp(stack, PRESOLVE_OP_SINGLETON_VAR, 1000), 0);
  EXPECT_EQ(stack->capacity, 2000);
  EXPECT_EQ(stack->top, 1000);
  EXPECT_EQ(stack->entries[1000].id, 1000);
  EXPECT_EQ(stack->entries[999].type, PRESOLVE_OP_SUBST);
  EXPECT_EQ(out.text(),
            "Increasing presolve stack size from 0 to 1000\nIncreasing presolve stack size from 1000 to 2000\n");
  EXPECT_EQ(pushPresolveOp(nullptr, PRESOLVE_OP_FIXED_VAR, 0), -2);
}

TEST(PresolveRecords, RecordingAndOptionalVectorsFollowTheContextAndOptions) {
  struct Case {
    const char *name;
    int integer, subproblem, node, tighten, redundant;
    int recordOps;
    bool boundVector, redundantVector;
  };
  const std::vector<Case> cases{
      {"continuous model", 0, 0, 0, 1, 1, 1, true, true},
      {"integer model", 1, 0, 0, 4, 0, 0, true, false},
      {"solved through ZV_solve before", 0, 1, 0, 1, 1, 1, true, true},
      {"node sub-context", 0, 2, 0, 0, 2, 0, false, true},
      {"node clone", 0, 0, 1, 2, 0, 0, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    zvtest::buildSmallLp(zc.get());
    prepareModel(zc.get());
    zc->integerModel = c.integer;
    zc->subproblemMode = c.subproblem;
    zc->isNodeSubproblem = c.node;
    zc->resolvedPresolveopTighten = c.tighten;
    zc->options.presolveop_redundant = c.redundant;
    const PresolveData *pd = newPresolveData(zc.get());
    EXPECT_EQ(pd->recordOps, c.recordOps);
    EXPECT_EQ(pd->opStack->capacity, 2 * (2 + 2));
    EXPECT_EQ(pd->records[RECORDS_VAR_BOUND].items != nullptr, c.boundVector);
    EXPECT_EQ(pd->records[RECORDS_REDUNDANT].items != nullptr, c.redundantVector);
    EXPECT_EQ(pd->records[RECORDS_IMPLIED_EQUALITY].items, nullptr);
    EXPECT_NE(pd->records[RECORDS_FIXED_VAR].items, nullptr);
    EXPECT_EQ(pd->errIndex, -1);
  }
}

// min -x0 - x1 + 2.5 s.t. x0 + 2 x1 <= 4, 3 x0 + x1 <= 6, plus a second
// objective term on x0: the rows both ways, the summed objective.
TEST(PresolveRows, HoldTheLinearJacobianBothWaysAndTheObjective) {
  for (const int substitution : {0, 2}) {
    SCOPED_TRACE(testing::Message() << "substitution " << substitution);
    zvtest::ContextFixture zc;
    zvtest::buildSmallLp(zc.get());
    ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 1, I{0}.data(), V{0.25}.data()), 0);
    ASSERT_EQ(ZV_add_obj_constant(zc.get(), 2.5), 0);
    prepareModel(zc.get());
    zc->resolvedPresolveopSubstitution = substitution;
    const PresolveData *pd = newPresolveData(zc.get());
    EXPECT_EQ(entriesOf(pd->rowMatrix), (Entries{{0, 0, 1.0}, {0, 1, 2.0}, {1, 0, 3.0}, {1, 1, 1.0}}));
    EXPECT_EQ(entriesOf(pd->colMatrix), (Entries{{0, 0, 1.0}, {0, 1, 3.0}, {1, 0, 2.0}, {1, 1, 1.0}}));
    EXPECT_EQ(pd->nlRowPattern->nnz, 0);
    // Substitutions get spare room in every row.
    EXPECT_EQ(spareRoom(pd->rowMatrix, 0), substitution > 0 ? 6 : 0);
    EXPECT_EQ(asVector(pd->objCoefs, 2), (V{-0.75, -1.0}));
    EXPECT_EQ(pd->objConstant, 2.5);
    ASSERT_NE(zc->presolveLinearTerms, nullptr);
  }
}

TEST(PresolveRows, MarkTheBoundsAnActivityUsedInTwoCalls) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, 1.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 3, I{0, 0, 0}.data(), I{0, 1, 2}.data(), V{1.0, -1.0, 2.0}.data()),
            0);
  startPresolve(zc.get());
  const PresolveData *pd = zc->presolveData;
  const I bndUsed{1, 2, 2};
  int32_t slot = -1;
  markRowBoundsUsed(zc.get(), pd->rowMatrix, 0, 2, bndUsed.data(), &slot);
  EXPECT_EQ(asVector(zc->app_xLoUsed, 3), (I{1, 0, 0}));
  EXPECT_EQ(asVector(zc->app_xUpUsed, 3), (I{0, 1, 0}));
  EXPECT_EQ(slot, 2);
  markRowBoundsUsed(zc.get(), pd->rowMatrix, 0, 2, bndUsed.data(), &slot);
  EXPECT_EQ(asVector(zc->app_xUpUsed, 3), (I{0, 1, 1}));
  EXPECT_EQ(slot, -2);
  zc->app_xUpUsed[2] = 0;
  markRowBoundsUsed(zc.get(), pd->rowMatrix, 0, 2, bndUsed.data(), &slot);
  EXPECT_EQ(asVector(zc->app_xUpUsed, 3), (I{0, 1, 0}));
}

TEST(PresolveRows, RoomRequestsRebuildTheMatricesOnce) {
  zvtest::ContextFixture zc;
  zc->options.presolve_dbg = 1;
  zvtest::buildSmallLp(zc.get());
  startPresolve(zc.get());
  PresolveData *pd = zc->presolveData;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(applyRoomRequests(zc.get(), pd), 1);
  EXPECT_EQ(out.text(), "");
  const Entries rows = entriesOf(pd->rowMatrix);
  requestRowRoom(zc.get(), pd, 1, 2);
  requestRowRoom(zc.get(), pd, 1, 1);
  requestColumnRoom(zc.get(), pd, 0, 1);
  EXPECT_EQ(applyRoomRequests(zc.get(), pd), 0);
  EXPECT_EQ(out.text(), "Resetting CW-jacobian buffers: 4 -> 5\nResetting RW-jacobian buffers: 4 -> 7\n");
  EXPECT_EQ(spareRoom(pd->rowMatrix, 1), 3);
  EXPECT_EQ(spareRoom(pd->colMatrix, 0), 1);
  EXPECT_EQ(entriesOf(pd->rowMatrix), rows);
  EXPECT_EQ(pd->rowRoomRequests, nullptr);
  EXPECT_EQ(applyRoomRequests(zc.get(), pd), 1);
}

TEST(PresolveRows, QueueHoldsEveryLiveRowOnce) {
  zvtest::ContextFixture zc;
  buildFreeAndRangedModel(zc.get());
  startPresolve(zc.get());  // the free row 0 is removed
  PresolveData *pd = zc->presolveData;
  initPropagationQueue(zc.get(), pd);
  EXPECT_EQ(pd->queueTop, 2);
  EXPECT_EQ(asVector(pd->queueRows, 2), (I{1, 2}));
  EXPECT_EQ(std::vector<int>(pd->queueFlags, pd->queueFlags + 3), (std::vector<int>{0, 3, 3}));
  ASSERT_NE(pd->activities, nullptr);
  EXPECT_EQ(pd->activities[1].valid, 0);
  pd->queueTop = 1;
  initPropagationQueue(zc.get(), pd);
  EXPECT_EQ(pd->queueTop, 1);
  releasePresolveWork(pd);
  EXPECT_EQ(pd->queueRows, nullptr);
  EXPECT_EQ(pd->rowMatrix, nullptr);
  EXPECT_EQ(pd->queueTop, 0);
}

// A clone of a presolved context rebuilds the linear rows of the kept
// constraints and the objective from the presolved linear terms, and takes
// the rows of constraints added to it later into its row matrix.
TEST(PresolveRows, CloneReproducesTheRowMatrixAndObjective) {
  zvtest::ContextFixture parent;
  buildFreeAndRangedModel(parent.get());
  ASSERT_EQ(ZV_add_obj_constant(parent.get(), -1.25), 0);
  prepareModel(parent.get());
  ASSERT_EQ(presolveAnalyze(parent.get()), 1);
  PresolveData *pd = parent->presolveData;
  ASSERT_EQ(pushPresolveOp(pd->opStack, PRESOLVE_OP_FIXED_VAR, 0), 0);
  closeSnapshotEntry(parent.get(), pd->snapshots);

  ZV_context *clone = cloneSolverInstance(parent.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(copyModelAndParams(parent.get(), clone, 1, 1, 1), 0);
  const PresolveData *copy = clone->presolveData;
  ASSERT_NE(copy, nullptr);
  ASSERT_NE(copy->rowMatrix, nullptr);
  // The free row is not presolved; the twin row of the ranged row ends the list.
  const Entries rows{{1, 0, 1.0}, {1, 1, 2.0}, {2, 1, 1.0}, {2, 2, 1.0}};
  EXPECT_EQ(entriesOf(copy->rowMatrix), rows);
  EXPECT_EQ(entriesOf(copy->colMatrix), (Entries{{0, 1, 1.0}, {1, 1, 2.0}, {1, 2, 1.0}, {2, 2, 1.0}}));
  EXPECT_EQ(asVector(copy->objCoefs, 3), (V{1.0, 1.0, 1.0}));
  EXPECT_EQ(copy->objConstant, -1.25);
  EXPECT_EQ(copy->opStack->top, 0);
  EXPECT_EQ(copy->snapshots->offsets->length, 2);
  EXPECT_NE(copy->snapshots, pd->snapshots);

  // A row added to the clone joins its row matrix.
  ASSERT_EQ(ZV_add_cons(clone, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(clone, 3, 9.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct(clone, 2, I{3, 3}.data(), I{0, 2}.data(), V{4.0, -1.0}.data()), 0);
  zvtest::finalizeAsSolve(clone);
  clone->lastSolveM = 3;
  updatePresolveRowMatrix(clone);
  Entries grown = rows;
  grown.emplace_back(3, 0, 4.0);
  grown.emplace_back(3, 2, -1.0);
  EXPECT_EQ(entriesOf(copy->rowMatrix), grown);
  EXPECT_EQ(copy->colMatrix->nMajor, 3);
  EXPECT_EQ(copy->colMatrix->nnz, 6);
  EXPECT_EQ(ZV_free(&clone), 0);
}

// A node that warm-started from its parent and gained a ranged cut row
// numbers its presolved rows base rows, base twins, added rows, added twins.
// A clone of that node maps every presolved row back to its own constraint:
// the twin of the base range row is not taken for the cut, and the cut row
// after it is not dropped.
TEST(PresolveRows, CloneOfAWarmStartedNodeKeepsItsCutRows) {
  zvtest::ContextFixture parent;
  buildFreeAndRangedModel(parent.get());
  prepareModel(parent.get());
  ASSERT_EQ(presolveAnalyze(parent.get()), 1);

  ZV_context *node = warmNodeOf(parent.get(), 3, 3);
  ASSERT_NE(node, nullptr);
  int cut = -1;
  ASSERT_EQ(ZV_add_con(node, &cut), 0);
  ASSERT_EQ(cut, 3);
  ASSERT_EQ(ZV_set_con_lobnd(node, 3, 2.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(node, 3, 5.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct(node, 2, I{3, 3}.data(), I{0, 2}.data(), V{1.0, -1.0}.data()), 0);
  prepareModel(node);
  updatePresolveRowMatrix(node);
  ASSERT_EQ(presolveAnalyze(node), 1);
  EXPECT_EQ(asVector(node->app_cPresolveIndex, 4), (std::vector<int32_t>{-1, 0, 1, 3}));
  EXPECT_EQ(asVector(node->pre_cCompanionRow, 5), (std::vector<int32_t>{2, -1, 0, 4, 3}));

  ZV_context *child = cloneSolverInstance(node, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(copyModelAndParams(node, child, 1, 1, 1), 0);
  const Entries rows{{1, 0, 1.0}, {1, 1, 2.0}, {2, 1, 1.0}, {2, 2, 1.0}, {3, 0, 1.0}, {3, 2, -1.0}};
  EXPECT_EQ(entriesOf(child->presolveData->rowMatrix), rows);
  EXPECT_EQ(child->presolveData->colMatrix->nnz, 6);
  EXPECT_EQ(ZV_free(&child), 0);
  EXPECT_EQ(ZV_free(&node), 0);
}

}  // namespace
}  // namespace presolvetest
