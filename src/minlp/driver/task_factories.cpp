/*
 * Keeps one process-wide table of function pointers through which tasks are created, filled with
 * the built-in factories on first use. Readers get a const reference to the live table, so a later
 * install shows through references they already hold. Installing swaps the whole table and hands
 * back the old one, which a caller can install again to restore it.
 */
#include "minlp/driver/task_factories.h"

#include "minlp/driver/initial_task.h"
#include "minlp/heuristics/dichotomic_rounding_task.h"
#include "minlp/heuristics/diving_task.h"
#include "minlp/heuristics/feasibility_pump_task.h"
#include "minlp/heuristics/localsearch/local_search_task.h"
#include "minlp/heuristics/misqp_task.h"
#include "minlp/heuristics/mpec_task.h"
#include "minlp/heuristics/repair_task.h"
#include "minlp/heuristics/rens_task.h"
#include "minlp/heuristics/rins_task.h"
#include "minlp/nodes/node_task.h"

namespace zorvan {

namespace {

TaskFactories built_in_task_factories() {
  TaskFactories factories;
  factories.root_task = make_initial_task;
  factories.node_task = new_node_task;
  factories.repair_task = new_repair_task;
  factories.misqp_task = new_misqp_task;
  factories.local_search_task = make_local_search_task;
  factories.local_search_parameters = make_local_search_parameters;
  factories.dichotomic_rounding_task = new_dichotomic_rounding_task;
  factories.feasibility_pump_task = new_feasibility_pump_task;
  factories.mpec_task = new_mpec_task;
  factories.diving_task = new_diving_task;
  factories.rens_task = new_rens_task;
  factories.rins_task = new_rins_task;
  return factories;
}

// A function-local static is built once even if threads arrive together, but later writes through
// the reference are not synchronised.
TaskFactories &factory_table() {
  static TaskFactories table = built_in_task_factories();
  return table;
}

}  // namespace

const TaskFactories &installed_task_factories() { return factory_table(); }

TaskFactories install_task_factories(const TaskFactories &factories) {
  // This must be a copy made before the assignment, because a reference would show the new table.
  // Slots left null in factories become empty; they do not keep their earlier entries.
  const TaskFactories replaced = factory_table();
  factory_table() = factories;
  return replaced;
}

}  // namespace zorvan
