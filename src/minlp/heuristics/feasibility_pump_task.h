// The feasibility pump: alternates a fixed solve (integer variables fixed at
// a rounded point) and a distance solve (L1 distance of the integer
// variables to that point), breaking cycles by flips and, at the root node,
// random perturbations; the first feasible fixed solve gives "FP" (or "RFP"
// without a node).
#pragma once

#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/heuristics/heuristic_task.h"
#include "minlp/nodes/free_context.h"
#include "zorvan.h"

namespace zorvan {

class FeasibilityPumpTask : public HeuristicTask {
 public:
  class DynamicData : public ZorvanTask::DynamicData {
   public:
    explicit DynamicData(ZorvanTask &task);

    Counter number_of_iterations = 0;  // completed passes
  };

  // point: n values, the start of every sub-solve.
  FeasibilityPumpTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                      Counter cutting_plane_round, const double *point);

  std::unique_ptr<bnblib::TaskDynamicData> create_dynamic_data() override;
  // The frame's line with NUMBER_OF_ITERATIONS after the name.
  std::string get_extra(const bnblib::TaskDynamicData &data) const override;
  void run_task() override;

  Counter max_iterations_;  // 100
  std::unique_ptr<double[]> point_;

 private:
  // "--- Feasibility pump iteration <pass> -- <event>" through sub's output
  // when the main context's mip_outsub is 1.
  void progress(ZV_context *sub, Counter pass, const char *event) const;
  // The distance problem of rounded solved into distance, again while the
  // host's lazy constraints add cuts.
  void solve_distance(DynamicData &data, OwnedContext &distance, const std::vector<std::int32_t> &types,
                      const std::vector<double> &rounded);
};

// A FeasibilityPumpTask, as the task factory slot makes it.
std::unique_ptr<ZorvanTask> new_feasibility_pump_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                                      Counter cutting_plane_round, const double *point);

}  // namespace zorvan
