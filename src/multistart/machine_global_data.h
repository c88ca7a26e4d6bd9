// The machine of the parallel multistart: the user's context, the solve
// table its solve tasks fill, the root task's start point, the host's stop
// request, the time-stamp data tasks publish into, the pass from one time
// stamp to the next and the installation of the best solutions into the
// user's context.
#pragma once

#include <atomic>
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

  // The run record a sub-context's runControl points to: the context whose
  // multistart clock and limits its evaluations obey.
  struct RunRecord {
    ZV_context *owner;
  };

  // Builds the base, keeps the parameters and the context and makes a solve
  // table of get_ms_maxsolves rows. With add_root_task, prints the thread
  // count, the return-code description and the table header and registers
  // the root task.
  MachineGlobalData(ZV_context *context, const bnblib::MachineParameters &parameters, bool add_root_task = false);

  // A breadth-first BfsMachineTaskManager bound to this machine.
  std::unique_ptr<bnblib::AbstractMachineTaskManager> create_task_manager() override;
  ~MachineGlobalData() override;
  std::unique_ptr<bnblib::AbstractTimeStampData> create_time_stamp_data() override;
  // Statistics, optimal pool, population (with the reported random-start
  // solves of the time stamp left, in solve-id order, then the radius
  // update) and stop request carried into the next time stamp.
  void process_time_stamp() override;
  // The rows of the solves reported at the new current time stamp, their
  // solutions into its pools, the best solutions into the user's context,
  // the host's multistart routine, the limits and the stop rule.
  void display_progress() override;

  // The best of data's optimal pool, else of its base pool, as the context's
  // solution; nothing without either.
  void install_best_solution(TimeStampData &data);
  // The best of data's base pool as the context's best-feasible record when
  // it is feasible.
  void install_best_feasible(TimeStampData &data);

  // Whether the ms_terminate rule ends the run at the time stamp of ts.
  bool terminate_rule_met(const TimeStampData &ts) const;
  // The code of a run that ended without error at the time stamp of ts: a
  // stop request or an interrupt first (-504), then the best optimal
  // solution's code, then the best solution's code; without a solution -411
  // when the run's clock reached maxtime, else -1.
  int run_code(const TimeStampData &ts) const;
  // Whether the run ended with an error of a task or of the machine.
  bool failed() const { return status_ != 0; }
  // initial_point_ becomes a copy of n values of point.
  void store_initial_point(const double *point);
  // Copies the user's options and model into clone under the lock, since the
  // passes install the best solution into the user's context meanwhile, and
  // gives it the user's point and multipliers as they stood when the machine
  // was built: no sub-solve's start depends on the timing of the passes.
  void copy_user_model(ZV_context *clone);
  // The user's primal values when the machine was built (n values).
  const std::vector<double> &user_start_point() const { return user_x_; }
  // Stops the machine: no further task starts.
  void request_stop() { stop_ = true; }
  // A task ran out of memory: the machine stops and the run answers -503.
  void stop_out_of_memory();
  bool out_of_memory() const { return out_of_memory_.load(); }

  bnblib::MachineParameters parameters_;
  ZV_context *context_;  // the user's context; not owned
  std::vector<MultiStartSolveInfo> solve_infos_;  // by solve id; never resized
  std::unique_ptr<double[]> initial_point_;       // n values; null until the root task sets it
  bool user_stop_ = false;                        // the host's multistart routine asked to stop
  RunRecord run_record_;

 private:
  std::atomic<bool> out_of_memory_{false};
  std::vector<double> user_x_;  // the user's app_x when the machine was built; empty without one
  std::vector<double> user_l_;  // its app_l (m + n values); empty without one
};

}  // namespace multistart
}  // namespace zorvan
