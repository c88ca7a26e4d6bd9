// Consistency checks of a node's relaxation; the first two throw logic
// errors when they fail, the third reports failure unless the hard check of
// mip_reduced_cost_fix asks it to throw.
#pragma once

#include "minlp/nodes/cut.h"
#include "minlp/nodes/node_task.h"
#include "minlp/nodes/node_task_dynamic_data.h"
#include "zorvan.h"

namespace zorvan {

// A fractional integer variable of the relaxation point outside the
// sub-context's bounds.
void check_feasible_solution_bounds(NodeTask &task, ZV_context *solved, int return_code);
// A relaxation declared infeasible although the machine's reference solution
// lies in the node's region.
void check_infeasible_against_reference(NodeTask &task, NodeTaskDynamicData &data);
// The signs of the reduced costs of a linear relaxation; false on the first wrong one.
bool check_reduced_costs(NodeTask &task, ZV_context *solved);
// A cut that cuts off the machine's reference solution by more than 1e-6.
void check_cut_against_reference(NodeTask &task, const Cut &cut);

}  // namespace zorvan
