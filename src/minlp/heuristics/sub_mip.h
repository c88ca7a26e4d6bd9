// What the heuristics that solve a mixed-integer sub-problem (RENS, RINS,
// diving, local branching, mutation) share: the cutoff from the best known
// feasible solution, the root algorithm of the sub-search, and the solve
// loop that re-solves while the host's lazy constraints cut off the
// sub-search's incumbent.
#pragma once

#include <memory>
#include <string>

#include "minlp/driver/counter.h"
#include "minlp/driver/zorvan_task.h"
#include "minlp/heuristics/heuristic_task.h"
#include "zorvan.h"

namespace zorvan {

class Solution;

// The best solution of the pool the run started with; null when the pool
// is empty.
const Solution *best_known_solution(const ZorvanTask::DynamicData &data);

// The sub-search's mip_cutoff becomes the objective of best when best is a
// feasible solution and the sub-search has no cutoff (not below objrange)
// or a worse one; a tighter one stays. An infeasible best (such as an
// infeasible MIP start heading an otherwise empty pool) sets nothing. A
// failing setter throws "Failed to set cutoff in <heuristic>.".
void set_sub_mip_cutoff(ZV_context *sub, const Solution *best, const std::string &heuristic);

// Options every mixed-integer sub-search gets: its root solved like the
// host's nodes (mip_node_lpalg for a linear host, else mip_node_nlpalg), no
// debug trace, so it leaves the host's trace and logs alone, and no RENS or
// RINS of its own, so sub-searches never nest without end.
void set_sub_mip_common_options(ZV_context *sub, const ZV_context *main_context);

// The limits of every neighbourhood sub-search: most-fractional branching,
// no restart, no pump or MISQP of its own, at most max_nodes nodes, and the
// common options above.
void set_sub_mip_search_options(ZV_context *sub, const ZV_context *main_context, Counter max_nodes);

// Those of an improvement search around a known solution (local branching,
// mutation): the search limits with the clique, knapsack, MIR and zero-half
// cuts off; it runs to its node limit.
void set_improvement_search_options(ZV_context *sub, const ZV_context *main_context, Counter max_nodes);

// The solution of a solved sub-search tagged code, cut down to the host's
// variables and constraints (a sub-problem may carry extra ones).
std::shared_ptr<Solution> sub_mip_solution(ZV_context *main_context, ZV_context *sub, const std::string &code);

// One mixed-integer sub-solve of the running task of data: build_context
// into sub, edit, ZV_solve, the statistics into data; when the sub-search
// holds an incumbent, the host's lazy constraints are checked at it (as if
// the solve returned 0) and the whole sub-solve runs again while they add
// cuts. Whether sub holds an incumbent at the end.
bool solve_sub_mip(ZorvanTask::DynamicData &data, OwnedContext &sub, const SubproblemEdit &edit);

// The sub-search holds an incumbent (ZV_get_mip_incumbent_obj answers 0).
bool has_mip_incumbent(ZV_context *sub);

}  // namespace zorvan
