// Several variable decisions applied together, in order (one child with many
// variables fixed or bounded).
#pragma once

#include <string>
#include <vector>

#include "minlp/branching/branching_decision_variable.h"
#include "zorvan.h"

namespace zorvan {

class BranchingDecisionVariables : public AbstractBranchingDecision {
 public:
  BranchingDecisionVariables(std::vector<BranchingDecisionVariable> decisions, double priority);

  // Each element in order; an element's failure leaves the earlier applied.
  void apply(ZV_context *zc) const override;
  // "(" + each element's text + ")", e.g. ((3,1,1)(7,0,0)).
  std::string to_string() const override;

  std::vector<BranchingDecisionVariable> decisions_;
};

}  // namespace zorvan
