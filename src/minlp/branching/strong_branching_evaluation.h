// The strong-branching evaluation of one candidate of a node: the node's
// relaxation solved with x_j <= floor(x_j) (down), then with x_j >= ceil(x_j)
// (up), each repeated while the host's lazy constraints add cuts. A branch
// gives its objective value and gain, is proved infeasible (-200 to -205),
// or is unresolved (limits, failures, unboundedness: gain 0, no deduction).
#pragma once

#include <cstdint>

#include "minlp/branching/strong_branching_result.h"
#include "minlp/driver/zorvan_task.h"

namespace zorvan {

// What a branch's return code tells; an unlisted code is the classifiers'
// logic error.
enum class StrongBranchOutcome { usable, infeasible, unresolved };
StrongBranchOutcome classify_strong_branch(int return_code);

// The result of variable j of the node of data's task from the node's
// relaxation point (n values); integral branch points join data's solutions
// as "SB". After a machine stop the result is not evaluated.
StrongBranchingResult strong_branching_evaluation(ZorvanTask::DynamicData &data, const double *point, std::int64_t j);

}  // namespace zorvan
