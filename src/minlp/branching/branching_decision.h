// What turns a father's sub-problem into one child's: bound changes applied
// to a fresh clone. A decision has one owner at a time (the list a branching
// rule returns, then the child node) and never changes after creation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zorvan.h"

namespace zorvan {

class AbstractBranchingDecision {
 public:
  explicit AbstractBranchingDecision(double priority);
  virtual ~AbstractBranchingDecision() = default;

  // Changes variable bounds of the sub-context zc; every failure throws.
  virtual void apply(ZV_context *zc) const = 0;
  // The last component of the child node's name.
  virtual std::string to_string() const = 0;

  // The last entry of the child node task's priority list.
  double priority_;
};

// The decisions of one branching, one per child, in child order.
using BranchingDecisions = std::vector<std::unique_ptr<AbstractBranchingDecision>>;

}  // namespace zorvan
