// A machine over F4c whose current time-stamp data a test fills by hand
// before each display, as the passes would leave it.
#pragma once

#include <memory>
#include <string>

#include "minlp/driver/root_task_fixtures.h"

namespace displaytest {

class ProgressDisplay : public roottest::F4cContext {
 protected:
  // A machine with that many threads; time stamp 0 current.
  void make_machine(std::int64_t threads = 1);
  // The output of one display.
  std::string display();
  zorvan::TimeStampData &data() { return machine->current(); }
  // A solution at (1, 1) with that objective, feasible or not, offered to
  // the current pool.
  void offer(double objective, bool feasible = true, const std::string &origin = "LEAF");
  // A root node for the restart with that bound.
  void root_bound(zorvan::Counter restart_index, double bound);

  std::unique_ptr<drivertest::RootTaskSlot> slot = std::make_unique<drivertest::RootTaskSlot>();
  std::unique_ptr<drivertest::StateMachine> machine;
};

}  // namespace displaytest
