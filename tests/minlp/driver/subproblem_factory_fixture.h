// Fixtures of the sub-problem factory tests: a small main context, a machine
// whose time stamps are set up by hand, tasks on nodes of a hand-made tree,
// and a clone that is freed at the end of its scope.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "minlp/driver/driver_fixtures.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/nodes/cut.h"
#include "minlp/nodes/node_nlpbb.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace factorytest {

// x0 integer, x1 binary, x2 continuous, each in [-20, 20]; one row
// -30 <= x0 + x2 <= 30; objective x0 + x1 + 2 x2 (plus x2^2 when not linear). The main
// context's classification, feasibility scale and solve timer are set as its
// solve would set them.
void build_main_context(ZV_context *zc, bool linear);

// A clone of the main context with its types, as a root stores it.
ZV_context *stored_copy(ZV_context *main_context);

// A cut over x0 and x2 with these bounds, told apart by its upper bound.
std::shared_ptr<const zorvan::Cut> cut(double upper, zorvan::CutType type = zorvan::CUT_USER);

// A node below father (none for a root) with a variable decision on x0.
std::shared_ptr<zorvan::NodeNLPBB> child(const std::shared_ptr<zorvan::NodeNLPBB> &father, double lower,
                                         double upper);

// A context that build_context filled, freed at the end of the scope.
struct Built {
  ~Built() { ZV_free(&zc); }
  ZV_context *zc = nullptr;
};

// The machine (not running) over a linear main context with time stamp 0
// current, and tasks that a build reads.
class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  // A task registered with the machine on node (may be null) with round and
  // the node's current list sizes, with its run record.
  zorvan::ZorvanTask::DynamicData &record(std::shared_ptr<zorvan::NodeNLPBB> node, zorvan::Counter round);
  zorvan::TimeStampData &starting() { return machine->current(); }
  // The bounds of the clone's variables.
  static std::vector<double> lower_bounds(ZV_context *zc);
  static std::vector<double> upper_bounds(ZV_context *zc);
  // The upper bounds of the clone's constraints, which tell the rows apart.
  static std::vector<double> row_upper_bounds(ZV_context *zc);

  zvtest::ContextFixture main;
  drivertest::RootTaskSlot root;
  std::unique_ptr<drivertest::StateMachine> machine;
  std::vector<std::unique_ptr<bnblib::AbstractTask>> tasks;
  std::vector<std::unique_ptr<zorvan::ZorvanTask::DynamicData>> records;
};

}  // namespace factorytest
