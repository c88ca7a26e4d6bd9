// Solved node sub-problems as a node pass makes them: a machine over a
// linear main context that a test builds, and the root's relaxation built by
// build_context, solved with integrality relaxed, the types restored.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "minlp/driver/subproblem_factory_fixture.h"
#include "minlp/nodes/node_nlpbb.h"
#include "zorvan.h"

namespace minlptest {

class SolvedNodeTest : public factorytest::FactoryTest {
 protected:
  // Each test starts its own main context.
  void SetUp() override {}
  // build fills the main context, classified linear as its solve does, with
  // the root's LP algorithm; then the machine.
  void start(const std::function<void(ZV_context *)> &build, int root_lp_algorithm);
  // The relaxation of a task on node (round -1) into b; the solve's code.
  int solve_node(factorytest::Built &b, const std::shared_ptr<zorvan::NodeNLPBB> &node);
};

// Loads tests/data/miplib3/<name>.mps.gz into zc.
void load_miplib(ZV_context *zc, const std::string &name);

// max 8 x1 + 11 x2 + 6 x3 + 4 x4, 5 x1 + 7 x2 + 4 x3 + 3 x4 <= 14, binary;
// LP relaxation 22 (x3 = 0.5).
void build_knapsack(ZV_context *zc);

}  // namespace minlptest
