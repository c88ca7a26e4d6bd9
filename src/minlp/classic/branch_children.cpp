// Children of a branched node: made in the solver's tree and linked into a
// slot of the node, and their debug listing; and the distance of a value
// from the reference solutions that guides rule 4.
#include <cmath>

#include "minlp/classic/branching.h"
#include "minlp/classic/node_results.h"

MINLPnode *NODEnewChild(MINLPsolver *solver, MINLPnode *node, int32_t slot) {
  MINLPnode *child = TREEnewNode(solver->pTree, node, solver->nUseCutPools);
  node->pChild[slot - 1] = child;
  return child;
}

void NODEdumpChildren(const MINLPsolver *solver, const MINLPnode *node, const char *line) {
  if (solver->nDebug != 1 || solver->fDebug == nullptr) return;
  std::fputs(line, solver->fDebug);
  NODEdump(solver->fDebug, NODEgetChild1(node), "New child 1");
  NODEdump(solver->fDebug, NODEgetChild2(node), "New child 2");
  NODEdump(solver->fDebug, NODEgetChild3(node), "New child 3");
}

double MINLPrefDistance(const MINLPsolver *solver, int32_t j, double v) {
  if (solver->nNumRefSols <= 0 || solver->pRefSols == nullptr) {
    return std::fabs((solver->pRootX != nullptr ? solver->pRootX[j] : 0.0) - v);
  }
  double distance = 0.0;
  for (int32_t k = 0; k < solver->nNumRefSols; ++k) distance += std::fabs(solver->pRefSols[k][j] - v);
  return distance;
}
