// The machine state of the branch and bound: construction, root nodes, the
// initial time-stamp data, the cutoff, the merge of one time stamp into the
// next, the bound walk and the export of the incumbent.
#include "minlp/driver/machine_global_data.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/solution.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/node_nlpbb.h"
#include "support/test_support.h"

namespace {

using drivertest::StateMachine;
using minlptest::expect_error;
using zorvan::TimeStampData;

// Stands for a bound or cutoff that excludes nothing yet; its sign follows the goal.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

TEST(MachineConstruction, NeedsARootTask) {
  zvtest::ContextFixture zc;
  drivertest::add_typed_variables(zc.get(), {1}, 0.0, 1.0);
  // With empty factories the constructor finds no root task. The factories returned here are
  // installed again at the end, so that later tests in the same process do not run with the empty
  // ones.
  zorvan::TaskFactories none = zorvan::install_task_factories({});
  expect_error<std::logic_error>([&] { zorvan::MachineGlobalData(zc.get(), drivertest::parameters()); },
                                 "The root task of the branch and bound is not available.");
  zorvan::install_task_factories(none);
}

TEST(MachineConstruction, OutputIntervalAndShownBound) {
  struct Case {
    int variables, option, goal;
    std::int64_t interval;
  };
  // With option 0 the interval follows the number of variables: up to 100 gives 1000, up to 1000
  // gives 100, up to 10000 gives 10, and more gives 1. The pairs 100/101, 1000/1001 and
  // 10000/10001 sit on both sides of each limit. A nonzero option, 7 in the last case, is taken as
  // it is.
  const std::vector<Case> cases = {{100, 0, 0, 1000},  {101, 0, 1, 100}, {1000, 0, 0, 100}, {1001, 0, 0, 10},
                                   {10000, 0, 0, 10}, {10001, 0, 0, 1}, {5, 7, 0, 7}};
  // Has to outlive the loop, since every machine built in it needs a root task.
  const drivertest::RootTaskSlot root;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.variables);
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_add_vars(zc.get(), c.variables, nullptr), 0);
    zc->options.mip_outinterval = c.option;
    zc->objGoal = c.goal;
    const zorvan::MachineGlobalData machine(zc.get(), drivertest::parameters());
    EXPECT_EQ(machine.output_interval_, c.interval);
    EXPECT_EQ(machine.shown_bound_, c.goal == 0 ? -kInfinity : kInfinity);
    EXPECT_EQ(machine.get_number_of_tasks(), 1);  // the root task
  }
}

using MachineState = drivertest::MachineStateTest;
using drivertest::add_three_variables;
using drivertest::offer;

TEST_F(MachineState, InitialTimeStampData) {
  EXPECT_EQ(cur().cutoff, kInfinity);
  EXPECT_EQ(cur().pseudo_costs.size(), 3u);
  EXPECT_EQ(cur().restart_index, -1);
  EXPECT_EQ(cur().largest_reported_value, -1.0);
  // The goal and the options are read when time-stamp data is created, so each change below is
  // checked on newly created data, not on cur().
  zc->objGoal = 1;
  EXPECT_EQ(machine->create_time_stamp_data() != nullptr, true);
  EXPECT_EQ(static_cast<TimeStampData &>(*machine->create_time_stamp_data()).cutoff, -kInfinity);
  zc->options.mip_cutoff = 50.0;  // inside the objective range: the host's cutoff
  EXPECT_EQ(static_cast<TimeStampData &>(*machine->create_time_stamp_data()).cutoff, 50.0);
  // The cutoff of 50 now lies outside the range of 40 and is ignored, which gives the same start
  // value as without a host cutoff.
  zc->options.objrange = 40.0;
  EXPECT_EQ(static_cast<TimeStampData &>(*machine->create_time_stamp_data()).cutoff, -kInfinity);
}

TEST_F(MachineState, RootNodes) {
  // Creating node 1 first grows the list to two entries and leaves entry 0 null.
  const auto second = machine->create_root_node(1);
  ASSERT_EQ(machine->root_nodes_.size(), 2u);
  EXPECT_EQ(machine->root_nodes_[0], nullptr);
  EXPECT_EQ(machine->get_root_node(1), second);
  EXPECT_EQ(second->bound, -kInfinity);
  EXPECT_EQ(second->relaxation_value, -kInfinity);
  EXPECT_EQ(second->father, nullptr);
  const auto replaced = machine->create_root_node(1);
  EXPECT_NE(replaced, second);
  EXPECT_EQ(machine->get_root_node(1), replaced);
  zc->objGoal = 1;
  // A root starts with the weakest bound for its goal: minus infinity when minimising, plus
  // infinity when maximising.
  EXPECT_EQ(machine->create_root_node(0)->bound, kInfinity);
  EXPECT_THROW(machine->get_root_node(2), std::out_of_range);
  EXPECT_THROW(machine->create_root_node(-1), std::out_of_range);
}

TEST(MachineCutoff, BetterCutoffTightenedByANewBest) {
  struct Case {
    int goal;
    double objective_coefficient;  // of x0: 1 makes the objective integral
    double cur_cutoff, next_cutoff;
    bool incumbent;
    double objective, feasibility_error;
    double cutoff;
    const char *what;
  };
  // A feasible best of 10 moves the cutoff by the relative term, 1e-4 * 10 = 0.001, to 9.999, or
  // to 10.001 when maximising. An integral objective has to improve by a whole unit less 1e-6: 10
  // - 1 + 1e-6 = 9.000001. For -10 only the absolute 1e-6 applies. A best of 6 would give about
  // 5.9994, which is worse than the cutoff 5, so 5 stays.
  const std::vector<Case> cases = {
      {0, 0.5, kInfinity, kInfinity, true, 10.0, 0.0, 9.999, "relative term"},
      {0, 1.0, kInfinity, kInfinity, true, 10.0, 0.0, 9.000001, "integral objective"},
      {1, 1.0, -kInfinity, -kInfinity, true, 10.0, 0.0, 10.999999, "maximising an integral objective"},
      {1, 0.5, -kInfinity, -kInfinity, true, 10.0, 0.0, 10.001, "maximising"},
      {0, 0.5, kInfinity, kInfinity, true, -10.0, 0.0, -10.000001, "negative incumbent: absolute term"},
      {0, 0.5, 5.0, 7.0, false, 0.0, 0.0, 5.0, "no new best keeps the better cutoff"},
      {1, 0.5, 5.0, 7.0, false, 0.0, 0.0, 7.0, "no new best keeps the better cutoff when maximising"},
      {0, 0.5, 5.0, kInfinity, true, 6.0, 0.0, 5.0, "an incumbent that does not beat the cutoff"},
      {0, 0.5, kInfinity, kInfinity, true, 1.0, 1.0, kInfinity, "an infeasible best solution"},
  };
  const drivertest::RootTaskSlot root;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    zvtest::ContextFixture zc;
    add_three_variables(zc.get());
    // Variable 0 is an integer, so coefficient 1 gives whole objective values, while 0.5 also
    // allows halves.
    ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 0, c.objective_coefficient), 0);
    zc->objGoal = c.goal;
    zc->options.mip_cutoff_abs = 1e-6;
    zc->options.mip_cutoff_rel = 1e-4;
    StateMachine machine(zc.get(), drivertest::parameters());
    // The time stamp is set before current() and next() are used below.
    machine.set_time_stamp(0);
    machine.current().cutoff = c.cur_cutoff;
    machine.next().cutoff = c.next_cutoff;
    // The new best goes into the pool of the next time stamp, the same data that receives the
    // resulting cutoff; the current one only supplies its old cutoff.
    if (c.incumbent) offer(zc.get(), machine.next(), c.objective, c.feasibility_error);
    machine.update_cutoff(machine.current(), machine.next());
    EXPECT_DOUBLE_EQ(machine.next().cutoff, c.cutoff);
  }
}

}  // namespace
