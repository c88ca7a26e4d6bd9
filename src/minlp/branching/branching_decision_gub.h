// One side of a GUB split: the child sets the upper bound of these
// variables to 0, so the GUB row forces its 1 into the other side.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minlp/branching/branching_decision.h"
#include "zorvan.h"

namespace zorvan {

class BranchingDecisionGub : public AbstractBranchingDecision {
 public:
  BranchingDecisionGub(std::vector<std::int64_t> variables, double priority);

  void apply(ZV_context *zc) const override;
  // Always "()".
  std::string to_string() const override;

  std::vector<std::int64_t> variables_;
};

}  // namespace zorvan
