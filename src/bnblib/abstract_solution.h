// A candidate solution as the task engine sees it: only its place in the
// order of a solution pool, given by the solution itself.
#pragma once

namespace bnblib {

class AbstractSolution {
 public:
  virtual ~AbstractSolution() = default;

  // True when this solution is ordered before other (is better). A strict
  // weak order over the solutions that meet in one pool; two solutions of
  // which neither is better count as the same entry.
  virtual bool is_better_than(const AbstractSolution &other) const = 0;
};

}  // namespace bnblib
