// The base of every task of the task-based branch and bound (node,
// strong-branching, heuristic and root tasks). A task may share the node it
// works on and names the cutting-plane round of that node whose cuts its
// sub-problems include; its run record collects what one run produces and
// publish_results merges it into the data of the targeted time stamp.
//
// bnblib::AbstractTask is a virtual base: the most derived task's
// constructor initialises it with the creator's machine. Concrete tasks
// implement run_task; run wraps it so that running out of memory (ZvFatalError
// -503, std::bad_alloc) ends the task as out_of_memory of its targeted time
// stamp instead of leaving the worker.
#pragma once

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bnblib/abstract_node.h"
#include "bnblib/abstract_solution.h"
#include "bnblib/abstract_task.h"
#include "bnblib/task_dynamic_data.h"
#include "minlp/driver/counter.h"
#include "minlp/driver/nlp_statistics.h"
#include "minlp/nodes/cut.h"
#include "minlp/nodes/node_list_sizes.h"
#include "zorvan.h"

namespace zorvan {

class MachineGlobalData;
class TimeStampData;

class ZorvanTask : public virtual bnblib::AbstractTask {
 public:
  // What the task queue and the node tasks read of every task.
  class TaskInfo : public bnblib::AbstractTask::AbstractTaskInfo {
   public:
    Counter restart_index = -1;  // the restart of the search the task was made in
    bool is_rens = false;
    bool is_rins = false;
  };

  // The record of one run.
  class DynamicData : public bnblib::TaskDynamicData {
   public:
    // For task, starting now.
    explicit DynamicData(ZorvanTask &task);

    ZorvanTask *task;  // not owned
    ZorvanNlpStatistics nlp_statistics;
    std::ofstream debug_log;  // opened by open_debug_log
    CutList lazy_constraints;  // made from the host's lazy constraints, in order
    double lazy_constraint_time = 0.0;  // seconds in the host's lazy-constraint routine
    std::chrono::steady_clock::time_point start_time;
    // Deterministic work of the sub-solves not yet turned into time stamps.
    double work = 0.0;
    // The sub-solve's new-point routine prints iteration lines into the MIP log.
    bool log_iterations = false;
    // The work of the sub-solves never moves the targeted time stamp.
    bool fixed_target = false;
    std::vector<std::shared_ptr<bnblib::AbstractSolution>> solutions;  // found, in order
  };

  struct Parameters {
    // A node round (index into the node's cut lists) when >= 0; -1 the last
    // round of the node's father; -2 unset, allowed only without a node.
    Counter cutting_plane_round = -2;
  };

  // A DynamicData.
  std::unique_ptr<bnblib::TaskDynamicData> create_dynamic_data() override;
  ~ZorvanTask() override;
  // A TaskInfo.
  std::unique_ptr<bnblib::AbstractTask::AbstractTaskInfo> create_task_info() const override;
  // Runs run_task; out of memory becomes out_of_memory of the targeted time
  // stamp, and every other exception goes on to the machine.
  void run() final;
  // The task's work.
  virtual void run_task() = 0;

  // The node as a plain pointer (null without one); hides the engine's
  // get_node, which gives the task-tree node.
  bnblib::AbstractNode *get_node() const { return node.get(); }
  MachineGlobalData &get_machine() const;
  TaskInfo &get_task_info() const;

  // Registers task with this running task as its father.
  void add_task(std::unique_ptr<bnblib::AbstractTask> task);

  // Adds the counters of the solved sub-context to data's.
  static void add_nlp_statistics(DynamicData &data, ZV_context *solved);
  // Merges data into t: statistics, solutions (the pool's rule), lazy
  // constraints (one of each), lazy-constraint time. Runs inside
  // update_targeted_time_stamp_data.
  static void publish_results(DynamicData &data, TimeStampData &t);
  // True when one of data's solutions beats the best of the starting time
  // stamp's pool (or that pool is empty).
  static bool has_improved_best_solution(const DynamicData &data);
  // Seconds since data's start.
  static double get_elapsed_time(const DynamicData &data);
  // Opens "zdbg_mip_" + start-order number + ".log" once.
  static void open_debug_log(DynamicData &data);

  std::shared_ptr<bnblib::AbstractNode> node;  // a NodeNLPBB; empty for tasks without a node
  Parameters parameters;
  // The node's list sizes when this task was made: its sub-problems use
  // only these prefixes.
  NodeListSizes node_lists;

 protected:
  // A task the machine makes itself (the root task): stores the node and the
  // round, then makes the task information.
  ZorvanTask(std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round);
  // A task made by the running task creator (on creator's machine): the
  // same, and the creator's restart index copied into the task information.
  ZorvanTask(ZorvanTask &creator, std::shared_ptr<bnblib::AbstractNode> node, Counter cutting_plane_round);
};

// The best objective among data's solutions for the main context's goal;
// the losing infinity when there is none. A NaN never replaces it.
double best_solution_value(const ZorvanTask::DynamicData &data);

}  // namespace zorvan
