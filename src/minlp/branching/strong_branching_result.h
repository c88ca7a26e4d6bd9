// The outcome of the strong-branching evaluation of one variable of a node,
// or, for a candidate that is not evaluated, its pseudo-cost estimates.
#pragma once

namespace zorvan {

struct StrongBranchingResult {
  bool evaluated = false;        // the evaluation stored its outcome
  double down_value = 0.0;       // objective of the down branch (x_j <= floor)
  double down_gain = 0.0;        // down_value - the node's relaxation value, or the estimate
  bool down_infeasible = false;  // the down branch was proved infeasible
  double up_value = 0.0;         // objective of the up branch (x_j >= ceil)
  double up_gain = 0.0;
  bool up_infeasible = false;
  // The branch's solve ended with neither a usable point nor a proof of
  // infeasibility (a limit, a failure, unboundedness): its gain is 0 and it
  // gives no deduction and no pseudo-cost sample.
  bool down_unresolved = false;
  bool up_unresolved = false;
};

}  // namespace zorvan
