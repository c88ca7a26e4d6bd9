/*
 * Names a node by recursing to its root: position 2, then 0, gives "0,2,0".
 */
#include "bnblib/abstract_node.h"

namespace bnblib {

double AbstractNode::get_sort_value() const { return 0.0; }

std::string AbstractNode::get_string_id() const {
  if (!father) return "0";
  return father->get_string_id() + "," + std::to_string(position);
}

}  // namespace bnblib
