// A task of the deterministic machine: built by the code that wants it run,
// handed to the machine by add_task (which gives it an identifier and a node
// in the task tree, and owns it from then on), run once on a worker and
// destroyed after its end. Every task family derives from AbstractTask as a
// virtual base and supplies at least get_duration and run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bnblib/task_dynamic_data.h"

namespace bnblib {

class AbstractMachineGlobalData;

class AbstractTask {
 public:
  // The place of a task in the task tree. Only add_task writes it, under the
  // machine lock. A node keeps its father alive.
  struct TaskNode {
    std::int64_t id = 0;             // registration number; depends on timing
    std::shared_ptr<TaskNode> father;  // empty for a root task
    std::int64_t depth = 0;          // 0 for a root, else the father's + 1
    std::int64_t position = 0;       // index among the father's children, in registration order
    std::int64_t number_of_children = 0;
  };

  // Static per-task information; task families derive their own.
  class AbstractTaskInfo {
   public:
    virtual ~AbstractTaskInfo() = default;
  };

  // Stores the machine; the task is not registered.
  explicit AbstractTask(AbstractMachineGlobalData &machine);
  AbstractTask(const AbstractTask &) = delete;
  AbstractTask &operator=(const AbstractTask &) = delete;

  // Virtual operations, in the order of the class's table.

  // The per-run record; the base's has a null time_stamp_data.
  virtual std::unique_ptr<TaskDynamicData> create_dynamic_data();
  // Releases the successor list (not the tasks in it), the task information
  // and the task's share of its node; never touches the machine.
  virtual ~AbstractTask() = default;
  virtual std::unique_ptr<AbstractTaskInfo> create_task_info() const;
  // Task managers order tasks by it first, by their nodes second; the base's
  // is empty.
  virtual std::vector<double> get_priority() const;
  // -1.0 in the base; nothing overrides or calls it.
  virtual double get_numeric_attribute() const;
  // Time stamps between the task's start and the time stamp that receives its
  // results; at least 1.
  virtual std::int64_t get_duration() const = 0;
  // The base gives the string id of the task's node (the task must have one).
  virtual std::string get_name() const;
  // Text of the EXTRA column of the trace for a finished run; "" in the base.
  virtual std::string get_extra(const TaskDynamicData &data) const;
  // The task's work, on a worker thread without the machine lock.
  virtual void run() = 0;

  // This task may not start before other has ended (both must be registered,
  // this one before other can end).
  void add_predecessor(AbstractTask &other);

  std::shared_ptr<TaskNode> get_node() const { return node_; }
  AbstractMachineGlobalData *get_machine() const { return machine_; }

 protected:
  friend class AbstractMachineGlobalData;

  AbstractMachineGlobalData *machine_;                // not owned
  std::shared_ptr<TaskNode> node_;                    // empty until registered
  std::unique_ptr<AbstractTaskInfo> task_info_;       // set by each family's constructor
  std::int64_t number_of_predecessors_ = 0;           // raised only by add_predecessor
  std::vector<AbstractTask *> successors_;            // not owned; appended only by add_predecessor
};

// The string id of a node: the decimal id for a root, else the father's
// string id, "_" and the decimal position ("0", "0_1", "0_1_0"). It does not
// depend on timing, so seeds, file names and tie-breaks use it.
std::string get_string_id(const AbstractTask::TaskNode &node);

}  // namespace bnblib
