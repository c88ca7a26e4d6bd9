/*
 * Bundles single-variable decisions into one child. The constructor takes over the list, and apply
 * and to_string delegate to the elements in list order, so each element still makes its own
 * checks. An empty list changes nothing.
 */
#include "minlp/branching/branching_decision_variables.h"

#include <utility>

namespace zorvan {

BranchingDecisionVariables::BranchingDecisionVariables(std::vector<BranchingDecisionVariable> decisions,
                                                       double priority)
    : AbstractBranchingDecision(priority), decisions_(std::move(decisions)) {}

void BranchingDecisionVariables::apply(ZV_context *zc) const {
  for (const BranchingDecisionVariable &decision : decisions_) decision.apply(zc);
}

std::string BranchingDecisionVariables::to_string() const {
  std::string text = "(";
  for (const BranchingDecisionVariable &decision : decisions_) text += decision.to_string();
  return text + ")";
}

}  // namespace zorvan
