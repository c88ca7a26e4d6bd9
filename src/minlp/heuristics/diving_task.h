// A dive from a node: a node-limited mixed-integer sub-solve with depth-first
// selection and one of the diving branching rules (kinds 4 to 8, codes
// "FDIV", "VDIV", "CDIV", "GDIV", "LDIV") that stops at its first improving
// integer-feasible point.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bnblib/abstract_node.h"
#include "minlp/driver/counter.h"
#include "minlp/heuristics/heuristic_task.h"
#include "zorvan.h"

namespace zorvan {

class DivingTask : public HeuristicTask {
 public:
  // Copies the point of the solved sub-context and the reference point (n
  // values or null).
  DivingTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round,
             ZV_context *solved, std::int32_t kind, const double *reference_point);

  // restart index + "_" + node id + "_" + round + "_" + code_.
  std::string get_name() const override;
  void run_task() override;

  std::string code_;  // by kind; empty for another kind
  std::unique_ptr<double[]> point_;
  std::unique_ptr<double[]> reference_point_;
  std::int32_t kind_;
};

// The factory of the diving slot.
std::unique_ptr<ZorvanTask> new_diving_task(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node,
                                            Counter cutting_plane_round, ZV_context *solved, std::int32_t kind,
                                            const double *reference_point);

}  // namespace zorvan
