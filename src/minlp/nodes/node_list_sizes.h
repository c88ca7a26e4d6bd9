// The lengths of a node's growing lists at one moment. A later pass of a node
// appends to them while tasks made by an earlier pass still build from the
// node; each task keeps the sizes from its creation and reads only those
// prefixes, so what it builds does not depend on timing.
#pragma once

#include <cstddef>

namespace zorvan {

struct NodeListSizes {
  std::size_t lower_bound_changes = 0;
  std::size_t upper_bound_changes = 0;
  std::size_t cuts_per_pass = 0;
  std::size_t rc_lower_bounds = 0;
  std::size_t rc_upper_bounds = 0;
};

}  // namespace zorvan
