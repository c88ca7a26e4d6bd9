// Debug listing of the search tree: rule, sense, node counts and the active list.
#include <cstdio>

#include "minlp/classic/dump_text.h"
#include "minlp/classic/tree.h"

namespace {

const char *selectRuleName(int32_t rule) {
  switch (rule) {
    case TREE_SELECT_AUTO: return "AUTO";
    case TREE_SELECT_DEPTH_FIRST: return "DEPTH FIRST";
    case TREE_SELECT_BEST_BOUND: return "BEST BOUND";
    case TREE_SELECT_COMBINATION: return "COMBINATION_1";
    default: return "UNKNOWN!";
  }
}

// Walks the filled slots block by block and counts the nodes whose nUnused is 0. The root lies
// outside the blocks, which is why TREEdump prints "+ root" after this count.
int32_t nodesInUse(const MINLPtree *tree) {
  int32_t count = 0;
  for (int32_t b = 0; b < tree->nNumBlocks; ++b) {
    // Blocks before the last are full, so only the last one is cut off at nNumInBlock; slots from
    // there on hold no node and must not be dereferenced.
    const int32_t used = b == tree->nNumBlocks - 1 ? tree->nNumInBlock : kTreeBlockSize;
    for (int32_t slot = 0; slot < used; ++slot) {
      if (tree->pBlocks[b][slot]->nUnused == 0) ++count;
    }
  }
  return count;
}

}  // namespace

void TREEdump(FILE *file, const MINLPtree *tree, const char *title) {
  if (file == nullptr || tree == nullptr) return;
  std::fprintf(file, "--- BEGIN DUMP of MINLP tree -------------------------\n");
  if (title != nullptr && title[0] != '\0') std::fprintf(file, "%s\n", title);
  std::fprintf(file, "  Select rule: %s (%d)\n", selectRuleName(tree->nSelectRule), tree->nSelectRule);
  dumpObjectiveGoal(file, tree->nObjGoal);
  // With three blocks and 250 slots filled in the last, this gives 250 + 10000 * 2 = 20250.
  // Without blocks nNumInBlock is -1 and the formula would yield -10001, hence the separate zero.
  const int32_t allocated = tree->nNumBlocks == 0 ? 0 : tree->nNumInBlock + kTreeBlockSize * (tree->nNumBlocks - 1);
  std::fprintf(file, "  Number of allocated nodes = %d + root\n", allocated);
  std::fprintf(file, "    Number allocated still in use = %d + root\n", nodesInUse(tree));
  std::fprintf(file, "  Number active nodes = %d\n", tree->nNumActive);
  std::fprintf(file, "  Depth-first active list:\n");
  std::fprintf(file, "    Number slots allocated = %d\n", tree->nActiveCap);
  std::fprintf(file, "    Next free slot         = %d\n", tree->nActiveTop);
  std::fprintf(file, "---   END DUMP of MINLP tree -------------------------\n");
  std::fflush(file);
}
