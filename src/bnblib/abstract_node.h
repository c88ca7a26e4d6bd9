// A node of a search tree that tasks explore: its father, depth and place
// among its siblings, and a name. Derived nodes set the fields when they are
// created; nodes are shared, and a node keeps its ancestors alive.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace bnblib {

class AbstractNode {
 public:
  virtual ~AbstractNode() = default;

  // Orders siblings on a depth-first store; 0.0 in the base.
  virtual double get_sort_value() const;
  // "0" for a root, else the father's id, "," and the decimal position.
  virtual std::string get_string_id() const;

  std::shared_ptr<AbstractNode> father;  // empty for a root
  std::int64_t depth = 0;                // father's depth + 1
  std::int64_t position = 0;             // index among the father's children, in creation order
  std::int64_t reverse_position = 0;     // siblings created after this node by the same branching
};

}  // namespace bnblib
