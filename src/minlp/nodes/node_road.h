// Steps of a node pass that the node road (NodeTask::run_task) hands to
// their own files: the relaxation solve with its lazy-constraint rebuilds,
// the bound tightening from the sub-solve's presolve, the host's lazy
// constraints at the solved node and the multistart retry of a pass.
#pragma once

#include <cstdint>

#include "minlp/nodes/cut.h"
#include "minlp/nodes/node_task.h"
#include "minlp/nodes/node_task_dynamic_data.h"
#include "zorvan.h"

namespace zorvan {

// A task-owned sub-context: released by free_context on the normal way out,
// by ZV_free (result ignored) when an exception leaves.
class NodeSubContext {
 public:
  NodeSubContext() = default;
  NodeSubContext(const NodeSubContext &) = delete;
  NodeSubContext &operator=(const NodeSubContext &) = delete;
  ~NodeSubContext();
  void release();

  ZV_context *context = nullptr;
};

struct RelaxationRequest {
  bool cut_flag = false;  // the sub-solve derives Gomory and lift-and-project cuts
  bool first_pass = true;  // the node's first pass (p = 0)
};

// Builds (into sub, and cuts the node's cut round applied), relaxes and
// solves the node's relaxation until the host's lazy constraints stand; the
// return code of the last solve.
int solve_node_relaxation(NodeTask &task, NodeTaskDynamicData &data, NodeSubContext &sub, CutList &cuts,
                          const RelaxationRequest &request);
// Moves the node's bounds to the sub-solve's presolve bounds where they are
// tighter and records them on the node; a non-integral bound of an integer
// variable is a logic error.
void tighten_bounds_from_presolve(NodeTask &task, ZV_context *solved);
// Calls the host's lazy-constraint routine at the solved point; when it
// added rows, files them as a cut round of the node with cuts, schedules the
// node's next pass and answers true (the pass ends).
bool run_node_lazy_constraints(NodeTask &task, NodeTaskDynamicData &data, ZV_context *solved,
                               const CutList &cuts);
// The bound of a node whose objective takes integer values: ceil(v)
// (floor(v) when maximising) of v less (plus) 1e-6 max(1, |v|), so that
// solver noise above an integer does not add a unit.
double integral_node_bound(double v, bool minimising);
// The pass again from a random start around the solved point.
void create_multistart_retry(NodeTask &task, NodeTaskDynamicData &data, ZV_context *solved);

}  // namespace zorvan
