// The redundant-constraint record vector: made with the presolve data when
// presolveop_redundant is on, grown with its contents kept, copied into a
// clone at the source's capacity, freed with the data.
#include <gtest/gtest.h>

#include <string>

#include "context/clone.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/postsolve/redundant_records.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

// Follows one record vector from its creation by the presolve to its copy in a clone. The option
// is set before presolveAnalyze, because the vector is made together with the presolve data.
// Records are written in place through recordAt, so room is requested first and count is set by
// hand.
TEST(RedundantRecords, GrowKeepingTheirContentsAndReachAClone) {
  zvtest::ContextFixture parent;
  buildFreeAndRangedModel(parent.get());
  parent->options.presolveop_redundant = 1;
  prepareModel(parent.get());
  ASSERT_EQ(presolveAnalyze(parent.get()), 1);
  PresolveData *pd = parent->presolveData;
  PresolveRecordVector &v = pd->records[RECORDS_REDUNDANT];
  ASSERT_NE(v.items, nullptr);
  // The vector exists, with non-null items, before it has room for a single record.
  EXPECT_EQ(v.capacity, 0);
  EXPECT_EQ(v.itemBytes, 8);

  parent->options.presolve_dbg = 2;
  // Capturing starts after the analysis, so the text holds only the two resize messages.
  zvtest::OutputCapture out(parent.get());
  resizeRedundantRecords(parent.get(), pd, 2);
  recordAt<RedundantConRecord>(pd, RECORDS_REDUNDANT, 0) = {2, 0};
  recordAt<RedundantConRecord>(pd, RECORDS_REDUNDANT, 1) = {1, 1};
  v.count = 2;
  // Growing past two filled records shows that their contents survive; v refers to the vector
  // itself and so sees the new state.
  resizeRedundantRecords(parent.get(), pd, 5);
  EXPECT_EQ(out.text(), "      ->Resizing redundant con struct vector: 0 -> 2\n"
                        "      ->Resizing redundant con struct vector: 2 -> 5\n");
  EXPECT_EQ(v.capacity, 5);
  EXPECT_EQ(recordAt<RedundantConRecord>(pd, RECORDS_REDUNDANT, 1).row, 1);
  EXPECT_EQ(recordAt<RedundantConRecord>(pd, RECORDS_REDUNDANT, 1).flag, 1);

  ZV_context *clone = cloneSolverInstance(parent.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(copyModelAndParams(parent.get(), clone, 1, 1, 1), 0);
  const PresolveData *copy = clone->presolveData;
  ASSERT_NE(copy, nullptr);
  const PresolveRecordVector &w = copy->records[RECORDS_REDUNDANT];
  // The clone owns separate storage, yet keeps both the capacity 5 and the count 2.
  EXPECT_NE(w.items, v.items);
  EXPECT_EQ(w.capacity, 5);
  EXPECT_EQ(w.count, 2);
  EXPECT_EQ(recordAt<RedundantConRecord>(copy, RECORDS_REDUNDANT, 0).row, 2);
  EXPECT_EQ(recordAt<RedundantConRecord>(copy, RECORDS_REDUNDANT, 1).flag, 1);
  EXPECT_EQ(ZV_free(&clone), 0);
}

}  // namespace
}  // namespace presolvetest
