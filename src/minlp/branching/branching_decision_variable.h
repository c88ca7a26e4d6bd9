// New integral bounds for one variable; apply checks them against the
// sub-context's bounds (and tight bounds, when kept) before setting them.
#pragma once

#include <cstdint>
#include <string>

#include "minlp/branching/branching_decision.h"
#include "zorvan.h"

namespace zorvan {

class BranchingDecisionVariable : public AbstractBranchingDecision {
 public:
  BranchingDecisionVariable(std::int64_t variable, double value, double lower_bound, double upper_bound,
                            double priority);

  void apply(ZV_context *zc) const override;
  // "(i,lo,up)" in a stream's default format, e.g. (3,0,0).
  std::string to_string() const override;

  std::int64_t variable_;
  double value_;        // the variable's value in the father's relaxation
  double lower_bound_;  // the child's bounds
  double upper_bound_;
};

}  // namespace zorvan
