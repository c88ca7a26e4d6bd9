// node.h compiles on its own; the status codes and id the tree relies on.
#include "minlp/classic/node.h"

#include <gtest/gtest.h>

TEST(MinlpHeaders, ClassicNode) {
  static_assert(NODE_STATUS_BRANCHED == 1 && NODE_STATUS_SUBPROBLEM_ERROR == 5);
  static_assert(kNodeRootId == -1 && kNodeChildSlots == 3);
}
