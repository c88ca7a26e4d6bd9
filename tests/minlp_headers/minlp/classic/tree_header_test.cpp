// tree.h compiles on its own; the block layout behind node ids.
#include "minlp/classic/tree.h"

#include <gtest/gtest.h>

TEST(MinlpHeaders, ClassicTree) {
  static_assert(kTreeBlockSize == 10000 && kTreeMaxBlocks == 100000 && kTreeNodeRun == 100);
  static_assert(TREE_SELECT_COMBINATION == 3);
}
