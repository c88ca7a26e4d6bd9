// The family records of the mixed-integer context: reset, the skip protocol
// of the tree separators, updates from several threads at once, and the
// cut members of a context, which clones do not inherit.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "context/alloc.h"
#include "context/clone.h"
#include "cuts/family_stats.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

TEST(FamilyStats, ResetTakesTheSkipFactor) {
  zvtest::ContextFixture ctx;
  CUTSfamilyStats &record = ctx->cutFamilyStats[CUTS_STATS_CLIQUE];
  record = CUTSfamilyStats{4, 5, 6, 7.0, 8, 9};
  CUTSresetFamilyStats(ctx.get(), &record);
  EXPECT_EQ(record.cutsAtRoot + record.cutsAdded + record.calls + record.skipCounter, 0);
  EXPECT_EQ(record.spare, 0.0);
  EXPECT_EQ(record.skipPeriod, 0);  // mip_skipfactor -1: the separators compute it
  ctx->options.mip_skipfactor = 5;
  CUTSresetFamilyStats(ctx.get(), &record);
  EXPECT_EQ(record.skipPeriod, 5);
}

TEST(FamilyStats, RecordsByFamilyCode) {
  zvtest::ContextFixture ctx;
  const std::vector<std::pair<int32_t, int32_t>> codes = {
      {CUTS_FAMILY_KNAPSACK, CUTS_STATS_KNAPSACK}, {CUTS_FAMILY_ZERO_HALF, CUTS_STATS_ZERO_HALF},
      {CUTS_FAMILY_GOMORY, CUTS_STATS_GOMORY},     {CUTS_FAMILY_CLIQUE, CUTS_STATS_CLIQUE},
      {CUTS_FAMILY_MIR, CUTS_STATS_MIR},           {CUTS_FAMILY_LIFT_PROJECT, CUTS_STATS_LIFT_PROJECT}};
  for (const auto &[family, record] : codes) {
    EXPECT_EQ(CUTSfamilyStatsOf(ctx.get(), family), &ctx->cutFamilyStats[record]) << family;
  }
  EXPECT_EQ(CUTSfamilyStatsOf(ctx.get(), 0), nullptr);
  EXPECT_EQ(CUTSfamilyStatsOf(ctx.get(), 8), nullptr);
}

TEST(FamilyStats, SkipProtocol) {
  CUTSfamilyStats record{};
  record.skipPeriod = 3;
  std::vector<int> skipped;
  for (int node = 0; node < 8; ++node) skipped.push_back(CUTSstatsSkipNode(&record, 0));
  EXPECT_EQ(skipped, (std::vector<int>{1, 1, 1, 0, 1, 1, 1, 0}));
  CUTSstatsSkipNode(&record, 0);
  EXPECT_EQ(record.skipCounter, 1);
  EXPECT_EQ(CUTSstatsSkipNode(&record, 1), 0);  // force separates and restarts the count
  EXPECT_EQ(record.skipCounter, 0);
  record.skipPeriod = 0;
  EXPECT_EQ(CUTSstatsSkipNode(&record, 0), 0);
}

// Node tasks on several threads update one record: no update is lost, and
// every thread sees each of its skip tests answered whole.
TEST(FamilyStats, ConcurrentUpdatesAddUp) {
  CUTSfamilyStats record{};
  record.skipPeriod = 1;
  constexpr int kThreads = 8, kUpdates = 2000;
  std::vector<int> separations(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < kUpdates; ++k) {
        CUTSstatsAddCuts(&record, 1);
        CUTSstatsCountCall(&record, 2);
        separations[t] += 1 - CUTSstatsSkipNode(&record, 0);
      }
    });
  }
  for (std::thread &t : threads) t.join();
  const CUTSfamilyStats total = CUTSstatsRead(&record);
  EXPECT_EQ(total.cutsAdded, 3 * kThreads * kUpdates);
  EXPECT_EQ(total.calls, kThreads * kUpdates);
  int separated = 0;
  for (int s : separations) separated += s;
  EXPECT_EQ(separated, kThreads * kUpdates / 2);  // period 1: every second test separates
}

TEST(StoredCuts, ClonesStartWithoutThemAndReleaseFreesThem) {
  zvtest::ContextFixture parent;
  zvtest::buildF4(parent.get());
  zvtest::finalizeAsSolve(parent.get());
  parent->gomoryRequest = 1;
  parent->liftProjectRequest = 1;
  parent->gomoryDone = 1;
  parent->numGomoryCuts = 2;
  allocDoubles(parent.get(), &parent->gomoryRows, 4);
  allocDoubles(parent.get(), &parent->gomoryRhs, 2);
  allocDoubles(parent.get(), &parent->liftProjectRows, 2);
  allocDoubles(parent.get(), &parent->liftProjectRhs, 1);
  parent->cutFamilyStats[CUTS_STATS_GOMORY].cutsAdded = 3;
  parent->cutCountGomory = 3;
  ZV_context *clone = cloneSolverInstance(parent.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(copyModelAndParams(parent.get(), clone, 1, 1, 0), 0);
  EXPECT_EQ(clone->gomoryRequest + clone->liftProjectRequest + clone->gomoryDone + clone->numGomoryCuts, 0);
  EXPECT_EQ(clone->gomoryRows, nullptr);
  EXPECT_EQ(clone->gomoryRhs, nullptr);
  EXPECT_EQ(clone->liftProjectRows, nullptr);
  EXPECT_EQ(clone->cutFamilyStats[CUTS_STATS_GOMORY].cutsAdded, 0);
  EXPECT_EQ(clone->cutCountGomory, 0);
  EXPECT_EQ(ZV_free(&clone), 0);
  // The parent's stored rows go with it (the leak check of the sanitizer build).
}

}  // namespace
