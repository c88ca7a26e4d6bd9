// The bounded pool and the carry of one time stamp's results into the next.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "bnblib/harness/table_machine.h"

namespace {

using bnbtest::pool_values;
using bnbtest::TableMachine;
using bnbtest::ValueSolution;

// A new object at each call, so two solutions of equal value are still told apart by their
// pointers.
std::shared_ptr<ValueSolution> solution(double value) { return std::make_shared<ValueSolution>(value); }

TEST(SolutionPool, KeepsTheTenBestOncePerClass) {
  TableMachine machine(bnbtest::machine_parameters(2, 2));
  bnblib::SolutionPool pool(machine);
  EXPECT_EQ(pool.get_capacity(), 10);
  pool.insert(nullptr);
  EXPECT_TRUE(pool.get_solutions().empty());

  // An equivalent solution is not added, even with room: the first stays.
  const auto first_two = solution(2.0);
  pool.insert(first_two);
  pool.insert(solution(2.0));
  ASSERT_EQ(pool.get_solutions().size(), 1u);
  // Compares pointers, not values: it proves that the earlier of the two equivalent objects was
  // kept.
  EXPECT_EQ(*pool.get_solutions().begin(), first_two);

  // Nine new values join the 2.0 already there and fill the pool to its capacity of ten, so the
  // inserts after this meet a full pool.
  for (double value : {10.0, 3.0, 9.0, 4.0, 8.0, 5.0, 7.0, 6.0, 1.0}) pool.insert(solution(value));
  EXPECT_EQ(pool_values(pool), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  pool.insert(solution(11.0));  // worse than the worst: nothing changes
  pool.insert(solution(10.0));  // not better than the worst either
  EXPECT_EQ(pool_values(pool), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  pool.insert(solution(0.5));  // better: the worst leaves
  EXPECT_EQ(pool_values(pool), (std::vector<double>{0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST(SolutionPool, PassCarriesTheBestOfTheUnionAndTheNodeStatistics) {
  TableMachine machine(bnbtest::machine_parameters(2, 2));
  machine.set_time_stamp(4, true);
  bnblib::AbstractTimeStampData &current = machine.get_time_stamp_data(4);
  bnblib::AbstractTimeStampData &next = machine.get_time_stamp_data(5);
  for (double value : {1.0, 3.0, 5.0, 7.0, 9.0, 11.0}) current.solution_pool_->insert(solution(value));
  const auto next_three = solution(3.0);
  // Together with the 3.0 below, the two pools hold 1 to 11 with 3 on both sides. The ten best of
  // the union are therefore 1 to 10, and 11 is dropped.
  for (double value : {2.0, 4.0, 6.0, 8.0, 10.0}) next.solution_pool_->insert(solution(value));
  next.solution_pool_->insert(next_three);
  current.processed_nodes_ = 5;
  current.created_nodes_ = 9;
  current.highest_node_depth_ = 7;
  current.node_value_total_ = 1.5;
  next.processed_nodes_ = 2;
  next.created_nodes_ = 3;
  next.highest_node_depth_ = 4;
  next.node_value_total_ = 0.25;
  // Set to values unlike those of the next time stamp, so a counter carried over by mistake would
  // show in the last two checks.
  current.tasks_to_start_ = 6;
  current.started_tasks_ = 6;

  machine.copy_solutions_to_next_time_stamp();

  EXPECT_EQ(pool_values(*next.solution_pool_), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // Position 2 holds the value 3. The object already in the next pool must stay, not the
  // equivalent one from the current pool.
  EXPECT_EQ(*std::next(next.solution_pool_->get_solutions().begin(), 2), next_three);
  // The pass reads from the current pool without emptying it; even the 11 that found no place in
  // the next one is still here.
  EXPECT_EQ(pool_values(*current.solution_pool_), (std::vector<double>{1, 3, 5, 7, 9, 11}));
  // Counts and totals are added (5 + 2, 9 + 3, 1.5 + 0.25), while the depth is the larger of 7 and
  // 4. The fractions are exact in binary, so plain equality holds for 1.75.
  EXPECT_EQ(next.processed_nodes_, 7);
  EXPECT_EQ(next.created_nodes_, 12);
  EXPECT_EQ(next.highest_node_depth_, 7);
  EXPECT_EQ(next.node_value_total_, 1.75);
  EXPECT_EQ(next.tasks_to_start_, 2);  // the machine's counters are not carried
  EXPECT_EQ(next.started_tasks_, 0);
}

TEST(SolutionPool, BatchSizeOfNewTimeStampData) {
  struct Case {
    std::int64_t threads, batch, expected;
  };
  // With one thread the batch is 1 whatever was asked for. With more threads the requested size
  // counts and is not cut to the thread count: 2 threads with a batch of 8 give 8.
  for (const Case &c : {Case{1, 8, 1}, Case{1, 1, 1}, Case{4, 3, 3}, Case{2, 8, 8}}) {
    TableMachine machine(bnbtest::machine_parameters(c.threads, c.batch));
    EXPECT_EQ(machine.create_time_stamp_data()->tasks_to_start_, c.expected) << c.threads << " threads";
  }
}

TEST(SolutionPool, MissingTimeStampIsNamed) {
  TableMachine machine(bnbtest::machine_parameters(2, 2));
  // Unlike the pass test above, false is given here and there is no data for time stamp 7, which
  // the pass needs as its target.
  machine.set_time_stamp(6, false);
  try {
    machine.copy_solutions_to_next_time_stamp();
    FAIL() << "the pass found data for time stamp 7";
  } catch (const std::out_of_range &error) {
    EXPECT_STREQ(error.what(), "'get_time_stamp_data' called for time stamp '7' but doesn't contain it.");
  }
}

}  // namespace
