/*
 * Drives one state machine by hand: make_machine must come first, since the other helpers work on
 * the machine or its current time-stamp data, and each display returns only its own output.
 */
#include "minlp/driver/progress_display_fixture.h"

#include "minlp/driver/solution.h"
#include "minlp/nodes/node_nlpbb.h"

namespace displaytest {

void ProgressDisplay::make_machine(std::int64_t threads) {
  machine = std::make_unique<drivertest::StateMachine>(zc, drivertest::parameters(threads, threads));
  machine->set_time_stamp(0);
  // One open node keeps a fresh machine from counting as fully explored.
  data().open_nodes = 1;
}

std::string ProgressDisplay::display() {
  out->clear();
  machine->display_progress();
  return out->text();
}

void ProgressDisplay::offer(double objective, bool feasible, const std::string &origin) {
  const double x[] = {1.0, 1.0}, c[] = {3.0, 0.0};
  data().solution_pool_->insert(std::make_shared<zorvan::Solution>(
      zc, x, nullptr, nullptr, c, objective, feasible ? 0.0 : 1.0, 0.0, 1.0, origin, 0));
}

void ProgressDisplay::root_bound(zorvan::Counter restart_index, double bound) {
  machine->create_root_node(restart_index)->bound = bound;
}

}  // namespace displaytest
