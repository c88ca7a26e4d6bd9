// Dichotomic rounding at the root: bisects a threshold t in [0, 0.5] between
// rounding every fractional integer variable one way and rounding each to its
// nearest integer, solving the fixed-integer problem at each new rounding;
// "DURD" (up) or "DDRD" (down).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/heuristics/heuristic_task.h"
#include "zorvan.h"

namespace zorvan {

class DichotomicRoundingTask : public HeuristicTask {
 public:
  // Copies the point of the node's solved sub-context; direction 0 rounds
  // up, any other value down.
  DichotomicRoundingTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                         Counter cutting_plane_round, ZV_context *solved, int direction);

  // False when presolve proves the threshold-0 rounding of direction infeasible.
  static bool test_rounding(ZorvanTask::DynamicData &data, ZV_context *solved, int direction);
  // True when the fixed-integer sub-solve at point ends feasible (the
  // solution is recorded).
  bool solve_rounding(ZorvanTask::DynamicData &data, const std::vector<double> &point);
  // Publishes the task's results.
  void finish(ZorvanTask::DynamicData &data);

  // restart index + "_" + node id + "_" + round + "_dichotomic_up_rounding"
  // (or "_dichotomic_down_rounding").
  std::string get_name() const override;
  void run_task() override;

  std::unique_ptr<double[]> point_;
  int direction_;
};

// The task of direction for the solved sub-context of creator's pass (data
// its run record), as the task factory slot makes it; none when
// test_rounding refuses the direction.
std::unique_ptr<ZorvanTask> new_dichotomic_rounding_task(ZorvanTask &creator, ZorvanTask::DynamicData &data,
                                                         std::shared_ptr<bnblib::AbstractNode> node,
                                                         Counter cutting_plane_round, ZV_context *solved,
                                                         int direction);

}  // namespace zorvan
