/*
 * Stores the priority that a concrete branching decision passes up.
 */
#include "minlp/branching/branching_decision.h"

namespace zorvan {

AbstractBranchingDecision::AbstractBranchingDecision(double priority) : priority_(priority) {}

}  // namespace zorvan
