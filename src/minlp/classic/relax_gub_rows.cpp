// The rows a relaxation adds for the GUB splits on the path to the root
// (zero side summing to 0, one side to 1) and the node-bound rule: the
// starting bounds tightened by every decision on that path.
#include <algorithm>

#include "minlp/classic/branching.h"
#include "minlp/classic/relaxation.h"

namespace {

constexpr int32_t kLinearRow = 1;

bool isGubSplit(const MINLPnode *s) { return s->nBranchDecType == NODE_DECISION_GUB; }

void addRow(int32_t row, int64_t *nnz, int32_t count, const int32_t vars[], double value, int32_t rowTypes[],
            double cLo[], double cUp[], int32_t jacCons[], int32_t jacVars[]) {
  rowTypes[row] = kLinearRow;
  cLo[row] = value;
  cUp[row] = value;
  for (int32_t k = 0; k < count; ++k, ++*nnz) {
    jacCons[*nnz] = row;
    jacVars[*nnz] = vars[k];
  }
}

}  // namespace

void NODEcountGubBranchRows(const MINLPnode *node, int32_t *numNodes, int64_t *numNnz) {
  *numNodes = 0;
  *numNnz = 0;
  for (const MINLPnode *s = node; s != nullptr; s = s->pParent) {
    if (!isGubSplit(s)) continue;
    *numNodes += 1;
    *numNnz += static_cast<int64_t>(s->nNumZeroVars) + s->nNumOneVars;
  }
}

void NODEaddGubBranchRows(const MINLPnode *node, int32_t firstRow, int64_t firstNnz, int32_t rowTypes[],
                          double cLo[], double cUp[], int32_t jacCons[], int32_t jacVars[]) {
  int32_t row = firstRow;
  int64_t nnz = firstNnz;
  for (const MINLPnode *s = node; s != nullptr; s = s->pParent) {
    if (!isGubSplit(s)) continue;
    addRow(row++, &nnz, s->nNumZeroVars, s->pZeroVars, 0.0, rowTypes, cLo, cUp, jacCons, jacVars);
    addRow(row++, &nnz, s->nNumOneVars, s->pOneVars, 1.0, rowTypes, cLo, cUp, jacCons, jacVars);
  }
}

void NODEapplyNodeBounds(const MINLPnode *node, int32_t n, double xLo[], double xUp[]) {
  for (const MINLPnode *s = node; s != nullptr; s = s->pParent) {
    if (s->nBranchDecType == NODE_DECISION_NONE) continue;
    for (int32_t j = 0; j < n; ++j) {
      xLo[j] = std::max(xLo[j], NODEgetDecLoBnd(s, j));
      xUp[j] = std::min(xUp[j], NODEgetDecUpBnd(s, j));
    }
  }
}
