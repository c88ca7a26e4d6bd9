// Fixtures of the multistart tests: a machine whose time stamps a test sets
// up by hand, sub-contexts made as a solve task makes them, solutions built
// from values and a one-variable model with two basins whose evaluation
// routine tells on which context it ran.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "minlp/driver/solution.h"
#include "multistart/machine_global_data.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace mstest {

// A machine whose current and next time stamps a test reaches directly.
class StateMachine : public zorvan::multistart::MachineGlobalData {
 public:
  StateMachine(ZV_context *context, std::int64_t threads = 1);

  // Makes time_stamp current with fresh data for it and the next one.
  void set_time_stamp(std::int64_t time_stamp);
  TimeStampData &current() { return static_cast<TimeStampData &>(get_current_time_stamp_data()); }
  TimeStampData &next() { return static_cast<TimeStampData &>(get_next_time_stamp_data()); }
};

// A clone of user of the multistart kind with its model and options, as a
// solve task builds it; freed with ZV_free.
struct ContextDeleter {
  void operator()(ZV_context *zc) const;
};
using SubContext = std::unique_ptr<ZV_context, ContextDeleter>;
SubContext make_sub_context(ZV_context *user);
// The same through the machine's copy of the user's model and start.
SubContext make_sub_context(zorvan::multistart::MachineGlobalData &machine);

// A solution of zc at x (constraint values c, zeros when empty) with that
// objective, feasibility error and return code.
std::shared_ptr<zorvan::Solution> solution(ZV_context *zc, const std::vector<double> &x, double objective,
                                           double feasibility_error = 0.0, int code = 0,
                                           const std::vector<double> &c = {});

// Calls of the double-well routine: all of them and those made on the
// context it must not run on.
struct EvaluationLog {
  ZV_context *forbidden = nullptr;
  std::atomic<int> calls{0};
  std::atomic<int> forbidden_calls{0};
};

// f(x) = (x^2 - 1)^2 + 0.3 x on [-2, 2] through an evaluation routine: the
// deeper basin left (f(-1.0356) = -0.3054), the shallower right (f(0.9601)
// = 0.2941).
void build_double_well(ZV_context *zc, EvaluationLog *log);
double double_well(double x);

}  // namespace mstest
