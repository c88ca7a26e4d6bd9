// The same toy application run many times with 2, 4 and 8 threads, and once
// with an OpenMP team of one thread: for a thread count the trace (but for
// its clock and worker columns) and the results never change, whatever the
// order in which results arrived; across thread counts the tasks and results
// are the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "support/scratch_dir.h"

namespace {

using bnbtest::ToyConfig;
using bnbtest::ToyRun;

constexpr int kRuns = 50;

void expect_same_results(const ToyRun &run, const ToyRun &expected) {
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.sum, expected.sum);
  EXPECT_EQ(run.ids, expected.ids);
  EXPECT_EQ(run.pool, expected.pool);
  EXPECT_EQ(run.processed_nodes, expected.processed_nodes);
  EXPECT_EQ(run.created_nodes, expected.created_nodes);
  EXPECT_EQ(run.highest_node_depth, expected.highest_node_depth);
}

class Determinism : public testing::TestWithParam<std::int64_t> {};

TEST_P(Determinism, SameTraceAndResultsInEveryRun) {
  const std::int64_t threads = GetParam();
  const ToyConfig config;
  const ToyRun expected = bnbtest::expected_toy_results(config);
  ASSERT_GT(expected.processed_nodes, 30) << "too small a tree to show anything";
  std::int64_t postponing = 0, waiting = 0;
  for (const std::string &id : expected.ids) {
    const auto draws = bnbtest::draw_toy_task(config, id, std::count(id.begin(), id.end(), '_'));
    postponing += draws.postponements > 0;
    waiting += draws.first_child_waits;
  }
  ASSERT_GT(postponing, 5);
  ASSERT_GT(waiting, 2);
  zvtest::ScratchDir dir;

  const ToyRun first = bnbtest::run_toy_machine(config, threads, threads, dir.path("first"));
  expect_same_results(first, expected);
  EXPECT_EQ(first.trace.size(), static_cast<std::size_t>(expected.processed_nodes));
  EXPECT_EQ(first.arrivals.size(), first.trace.size());
  std::set<std::vector<std::string>> arrival_orders = {first.arrivals};
  for (int run = 1; run < kRuns; ++run) {
    const ToyRun again = bnbtest::run_toy_machine(config, threads, threads, dir.path("again"));
    ASSERT_EQ(again.trace, first.trace) << "run " << run;
    ASSERT_EQ(again.time_stamps, first.time_stamps) << "run " << run;
    expect_same_results(again, expected);
    arrival_orders.insert(again.arrivals);
  }
  EXPECT_GT(arrival_orders.size(), 1u) << "the runs never varied in timing";

  const ToyRun alone = bnbtest::run_toy_machine(config, threads, threads, dir.path("alone"), 1);
  EXPECT_EQ(alone.trace, first.trace);
  EXPECT_EQ(alone.time_stamps, first.time_stamps);
  expect_same_results(alone, expected);
}

INSTANTIATE_TEST_SUITE_P(Threads, Determinism, testing::Values(2, 4, 8));

TEST(Determinism, OneThreadRunsTheSameTasks) {
  const ToyConfig config;
  zvtest::ScratchDir dir;
  const ToyRun run = bnbtest::run_toy_machine(config, 1, 1, dir.path("one"));
  expect_same_results(run, bnbtest::expected_toy_results(config));
  // One task per time stamp, each seeing every earlier result.
  EXPECT_EQ(run.time_stamps.size(), run.trace.size());
}

}  // namespace
