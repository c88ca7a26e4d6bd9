// Fixture of the standard branch and bound with a scripted node solve: one
// variable in [lo, up] (integer), a root branched at a given point, a plain
// solver object over the fixture's tree and a script that answers each
// node solve from the node's bounds on the variable.
#pragma once

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "classic_fixtures.h"
#include "minlp/classic/bb_record.h"

namespace classictest {

struct NodeAnswer {
  int32_t rc = 0;
  double obj = 1.0;
  double x = 0.5;  // the variable's value
  double absFeas = 0.0;
};

using Bounds = std::pair<double, double>;

class StandardBBTest : public ClassicTest {
 public:
  explicit StandardBBTest(double lo = 0.0, double up = 11.0, int32_t withPools = 0);
  ~StandardBBTest() override;
  void setInt(int id, int value) { ASSERT_EQ(ZV_set_int_param(zc.get(), id, value), 0); }
  // A new record whose root is active, solved with bound 1 and branched at rootX.
  void start(double rootX, int32_t selectRule = TREE_SELECT_DEPTH_FIRST);
  // start, on a tree whose nodes all share the root's built relaxation.
  void startSharingRoot(double rootX);
  int run();
  void releaseIncumbent();

  // The (lo, up) of the variable in each node solve so far, in order (a
  // strong-branching trial's own range).
  std::vector<Bounds> solvedBounds;
  std::vector<int32_t> solvedKinds;  // 1 for a strong-branching trial
  // Answers the k-th solve (0-based) of a node with the given bounds;
  // default: solved at obj 1 with x at lo + 0.5.
  std::function<NodeAnswer(int32_t k, Bounds b)> answer;
  // Every separation call: (node id, trial context), and whether a pool came.
  std::vector<std::pair<int32_t, int32_t>> cutCalls;
  std::string log;

  MINLPsolver solver{};
  MINLPbb *bb = nullptr;
  MINLPpseudo *pseudo = nullptr;
  std::vector<double> workLo, workUp;
  std::vector<double> x = std::vector<double>(1, 0.0), lambda = std::vector<double>(2, 0.0), c;
  double obj = 0.0;
};

}  // namespace classictest
