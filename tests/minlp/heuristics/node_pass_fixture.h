// Fixtures of the node-pass heuristics tests: a main context prepared as a
// solve leaves it, and one machine run whose root task makes a pass task on
// a hand-made node; the pass's script runs inside that task, with the
// pass's solved relaxation at hand.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/time_stamp_data.h"
#include "minlp/nodes/free_context.h"
#include "minlp/nodes/node_nlpbb.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace heuristictest {

// The model changes are final and the feasibility scale is that of a solve.
void prepare_main_context(ZV_context *zc);

// A root node, and a child of father with a decision on x0 in [lower,
// upper]; the root keeps a copy of the main context as its stored
// sub-problem when stored.
std::shared_ptr<zorvan::NodeNLPBB> root_node(ZV_context *main_context, bool stored);
std::shared_ptr<zorvan::NodeNLPBB> child_node(const std::shared_ptr<zorvan::NodeNLPBB> &father, double lower,
                                              double upper);

// The relaxation of the running task's node solved on a clone (every
// variable continuous during the solve, the types restored after it); with
// a point, the clone's primal values are then replaced by it.
void solve_relaxation(zorvan::ZorvanTask::DynamicData &data, zorvan::OwnedContext &sub,
                      const std::vector<double> &point = {});

using PassScript = std::function<void(drivertest::ScriptedTask &task, zorvan::ZorvanTask::DynamicData &data)>;

// One machine run on that many threads over main_context: the root task
// makes a pass task on node with round (restart index restart) that runs
// script, then publishes the pass's run record. The data of the last time
// stamp.
struct PassRun {
  std::unique_ptr<zorvan::MachineGlobalData> machine;
  const zorvan::TimeStampData &last() const;
};
PassRun run_pass(ZV_context *main_context, std::shared_ptr<zorvan::NodeNLPBB> node, zorvan::Counter round,
                 PassScript script, int threads = 1, zorvan::Counter restart = 1);

}  // namespace heuristictest
