// The machine of the parallel multistart: the user's context, the solve
// table its solve tasks fill, the root task's start point, the host's stop
// request, the time-stamp data tasks publish into, the pass from one time
// stamp to the next and the installation of the best solutions into the
// user's context.
#pragma once

#include <memory>
#include <vector>

#include "bnblib/abstract_machine.h"
#include "bnblib/machine_parameters.h"
#include "multistart/solve_info.h"
#include "multistart/time_stamp_data.h"
#include "zorvan.h"

namespace zorvan {
namespace multistart {

class MachineGlobalData : public bnblib::AbstractMachineGlobalData {
 public:
  using TimeStampData = multistart::TimeStampData;
  using MultiStartSolveInfo = multistart::MultiStartSolveInfo;

  // Builds the base, keeps the parameters and the context and makes a solve
  // table of get_ms_maxsolves rows.
  MachineGlobalData(ZV_context *context, const bnblib::MachineParameters &parameters);

  // A breadth-first BfsMachineTaskManager bound to this machine.
  std::unique_ptr<bnblib::AbstractMachineTaskManager> create_task_manager() override;
  ~MachineGlobalData() override;
  std::unique_ptr<bnblib::AbstractTimeStampData> create_time_stamp_data() override;
  // Statistics, optimal pool, population (with the reported random-start
  // solves of the time stamp left, in solve-id order, then the radius
  // update) and stop request carried into the next time stamp.
  void process_time_stamp() override;

  // The best of data's optimal pool, else of its base pool, as the context's
  // solution; nothing without either.
  void install_best_solution(TimeStampData &data);
  // The best of data's base pool as the context's best-feasible record when
  // it is feasible.
  void install_best_feasible(TimeStampData &data);

  bnblib::MachineParameters parameters_;
  ZV_context *context_;  // the user's context; not owned
  std::vector<MultiStartSolveInfo> solve_infos_;  // by solve id; never resized
  std::unique_ptr<double[]> initial_point_;       // n values; null until the root task sets it
  bool user_stop_ = false;                        // the host's multistart routine asked to stop
};

}  // namespace multistart
}  // namespace zorvan
