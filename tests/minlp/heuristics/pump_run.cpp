/*
 * Runs one feasibility pump inside a machine run and gathers what it left behind in a PumpOutcome.
 * run_pump sends the tasks' logs to a scratch directory and has a scripted pass task add an
 * ObservedPump. That pump fills in iterations, solutions, event line and name through a reference
 * while the machine runs. Statistics and logs are collected after run_pass returns.
 */
#include "minlp/heuristics/pump_run.h"

#include <gtest/gtest.h>

#include "minlp/heuristics/feasibility_pump_task.h"
#include "minlp/heuristics/node_pass_fixture.h"
#include "support/scratch_dir.h"

namespace heuristictest {

namespace {

// A pump that keeps what its run record held when the run ended.
class ObservedPump : public zorvan::FeasibilityPumpTask {
 public:
  // AbstractTask is a virtual base, so this most derived class has to initialise it itself.
  ObservedPump(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, const double *point,
               PumpOutcome &outcome)
      : bnblib::AbstractTask(creator.get_machine()),
        FeasibilityPumpTask(creator, std::move(node), 0, point),
        outcome_(outcome) {}

  void run_task() override {
    FeasibilityPumpTask::run_task();
    auto &data = static_cast<DynamicData &>(dynamic_data());
    outcome_.iterations = data.number_of_iterations;
    for (const auto &s : data.solutions) outcome_.solutions.push_back(std::static_pointer_cast<zorvan::Solution>(s));
    outcome_.extra = get_extra(data);
    outcome_.name = get_name();
  }

 private:
  // Refers to run_pump's local, which has to outlive the machine run.
  PumpOutcome &outcome_;
};

// The logs zdbg_mip_<position>.log of directory in position order.
std::string task_logs(const std::string &directory) {
  std::string text;
  for (const std::string &log : zvtest::subProblemLogs(directory)) text += log;
  return text;
}

}  // namespace

PumpOutcome run_pump(ZV_context *main_context, std::shared_ptr<zorvan::NodeNLPBB> node,
                     const std::vector<double> &point, int threads) {
  const zvtest::ScratchDir dir;
  EXPECT_EQ(ZV_set_char_param_by_name(main_context, "outdir", (dir.path() + "/").c_str()), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(main_context, "mip_outsub", 1), 0);
  if (node) node->add_cut_pass({});
  PumpOutcome outcome;
  // The pass task needs a node even when the pump gets none, so a root node stands in here while
  // the pump still receives the empty pointer.
  PassRun run = run_pass(
      main_context, node ? node : root_node(main_context, false), -1,
      [&](drivertest::ScriptedTask &task, zorvan::ZorvanTask::DynamicData &) {
        task.add_task(std::make_unique<ObservedPump>(task, node, point.data(), outcome));
      },
      threads);
  outcome.statistics = run.last().heuristic_statistics[zorvan::HEURISTIC_FEASIBILITY_PUMP];
  outcome.log = task_logs(dir.path());
  EXPECT_EQ(ZV_set_int_param_by_name(main_context, "mip_outsub", 0), 0);
  return outcome;
}

}  // namespace heuristictest
