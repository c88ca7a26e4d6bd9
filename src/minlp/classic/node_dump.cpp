// Debug listing of a node: links, status, bound, branching decision and the
// fixings and bounds it adds.
#include <cstdio>

#include "minlp/classic/dump_text.h"
#include "minlp/classic/node_results.h"

namespace {

// The status words after "Child k is NULL, status =".
void dumpChildStatus(FILE *file, int32_t status) {
  // Completes the line that NODEdump leaves open after "status =", so each text starts with a
  // blank and ends the line. An unlisted value is printed as a number, which keeps a damaged
  // status visible.
  switch (status) {
    case NODE_STATUS_NONE: std::fprintf(file, " NONE (not defined yet)\n"); break;
    case NODE_STATUS_BRANCHED: std::fprintf(file, " BRANCHED\n"); break;
    case NODE_STATUS_INTEGER_FEASIBLE: std::fprintf(file, " INTEGER FEASIBLE\n"); break;
    case NODE_STATUS_BOUND_NOT_GOOD: std::fprintf(file, " RELAXATION BOUND NOT GOOD ENOUGH\n"); break;
    case NODE_STATUS_INFEASIBLE: std::fprintf(file, " INFEASIBLE\n"); break;
    case NODE_STATUS_SUBPROBLEM_ERROR: std::fprintf(file, " ZORVAN ERROR ON SUBPROBLEM\n"); break;
    default: std::fprintf(file, " *** unknown value %d\n", status); break;
  }
}

// Unlike the child variant this writes whole lines. NONE also reads differently: here the node is
// still unfinished, there the parent's slot has no status recorded.
void dumpNodeStatus(FILE *file, int32_t status) {
  switch (status) {
    case NODE_STATUS_NONE: std::fprintf(file, "  Node status = NONE (not finished yet)\n"); break;
    case NODE_STATUS_BRANCHED: std::fprintf(file, "  Node status = BRANCHED\n"); break;
    case NODE_STATUS_INTEGER_FEASIBLE: std::fprintf(file, "  Node status = INTEGER FEASIBLE\n"); break;
    case NODE_STATUS_BOUND_NOT_GOOD: std::fprintf(file, "  Node status = RELAXATION BOUND NOT GOOD ENOUGH\n"); break;
    case NODE_STATUS_INFEASIBLE: std::fprintf(file, "  Node status = INFEASIBLE\n"); break;
    case NODE_STATUS_SUBPROBLEM_ERROR: std::fprintf(file, "  Node status = ZORVAN ERROR ON SUBPROBLEM\n"); break;
    default: std::fprintf(file, "  *** Node status = unknown value %d\n", status); break;
  }
}

// With a count of 0 the array is not read, so a null list is fine and only the heading and the
// line end appear.
void dumpVarList(FILE *file, const char *heading, int32_t count, const int32_t vars[]) {
  std::fprintf(file, "%s", heading);
  for (int32_t k = 0; k < count; ++k) std::fprintf(file, " %2d", vars[k]);
  std::fprintf(file, "\n");
}

void dumpDecision(FILE *file, const MINLPnode *node) {
  switch (node->nBranchDecType) {
    case NODE_DECISION_NONE:
      std::fprintf(file, "  No branching decision defined.\n");
      break;
    case NODE_DECISION_VARIABLE:
      // One decimal is shown, so a bound of 2.04 reads as 2.0; look at the fields themselves when
      // small differences matter.
      std::fprintf(file, "  Branching on var %6.1f <= x[%d] <= %6.1f\n", node->dBranchLo, node->nBranchVar,
                   node->dBranchUp);
      break;
    case NODE_DECISION_GUB:
      std::fprintf(file, "  Branching on GUB %d (constraint %d)\n", node->nBranchGub, node->nBranchGubCon);
      // These two lists are the sides NODEgubSide searches: it answers 0 for a variable on the
      // first and 1 for one on the second.
      dumpVarList(file, "    Vars that sum to zero: ", node->nNumZeroVars, node->pZeroVars);
      dumpVarList(file, "    Vars that sum to one:  ", node->nNumOneVars, node->pOneVars);
      break;
    default:
      std::fprintf(file, "  *** Unknown value nBranchDecType = %d\n", node->nBranchDecType);
      break;
  }
}

// Prints the used entries next to the capacity, which grows by kNodeListGrowth when a list is
// full. A list that started empty and took 9 entries therefore shows 16 allocated.
void dumpAddedLists(FILE *file, const MINLPnode *node) {
  if (node->nNumFixed > 0) {
    std::fprintf(file, "  Additional fixed variables: (allocated space for %d)\n", node->nFixedCap);
    for (int32_t i = 0; i < node->nNumFixed; ++i) {
      // The cast matches the %lld conversion; the printed index counts from 0, as in the arrays.
      std::fprintf(file, "    %8lld.  x[%d] = %6.1f\n", static_cast<long long>(i), node->pFixedVars[i],
                   node->pFixedVals[i]);
    }
  }
  if (node->nNumBnds > 0) {
    std::fprintf(file, "  Additional variable bounds: (allocated space for %d)\n", node->nBndsCap);
    for (int32_t i = 0; i < node->nNumBnds; ++i) {
      const int32_t kind = node->pBndKinds[i];
      // An entry of another kind is left out but keeps its index, so a gap in the printed numbers,
      // such as 0 then 2, points to one.
      if (kind != NODE_BOUND_LOWER && kind != NODE_BOUND_UPPER) continue;
      // Both formats take the same three arguments in the same order; a change to one has to be
      // made in the other.
      std::fprintf(file, kind == NODE_BOUND_LOWER ? "    %8lld.  xLoBnd[%d] = %6.1f\n" : "    %8lld.  xUpBnd[%d] = %6.1f\n",
                   static_cast<long long>(i), node->pBndVars[i], node->pBndVals[i]);
    }
  }
}

}  // namespace

// A null file or node makes the call do nothing, and a null or empty title is left out, so callers
// need no checks of their own. The node is only read.
void NODEdump(FILE *file, const MINLPnode *node, const char *title) {
  if (file == nullptr || node == nullptr) return;
  std::fprintf(file, "--- BEGIN DUMP of MINLP node -------------------------\n");
  if (title != nullptr && title[0] != '\0') std::fprintf(file, "%s\n", title);
  std::fprintf(file, "  Node address = %p.\n", static_cast<const void *>(node));
  // Slots are recycled, so 1 here means that the slot is free and the lines below describe no node
  // of the tree.
  std::fprintf(file, "  Node is unused = %d.\n", node->nUnused);
  if (node->pParent != nullptr) {
    std::fprintf(file, "  Parent node address = %p.\n", static_cast<const void *>(node->pParent));
  } else {
    std::fprintf(file, "  Parent node is NULL (must be root node).\n");
  }
  // Children are numbered from 1 in the text and from 0 in the array. A finished child leaves its
  // slot after reporting its status there, so an empty slot still tells how the child ended: a
  // null pChild[1] with nChildStatus[1] of 4 prints child 2 as INFEASIBLE.
  for (int32_t k = 0; k < kNodeChildSlots; ++k) {
    if (node->pChild[k] != nullptr) {
      std::fprintf(file, "    Child %d address = %p.\n", k + 1, static_cast<const void *>(node->pChild[k]));
    } else {
      std::fprintf(file, "    Child %d is NULL, status =", k + 1);
      dumpChildStatus(file, node->nChildStatus[k]);
    }
  }
  dumpNodeStatus(file, node->nStatus);
  std::fprintf(file, "  Node level = %d\n", node->nLevel);
  dumpObjectiveGoal(file, node->nObjGoal);
  // The line stays open because the NLP-F value is added only for an NLP subproblem. A value of -1
  // means that no subproblem is built yet.
  std::fprintf(file, "  Is current subproblem NLP (vs HQG LP) = %d.", node->nSubIsNLP);
  if (node->nSubIsNLP == 1) std::fprintf(file, "  NLP-F = %d.", node->nSubNLPF);
  std::fprintf(file, "\n");
  if (node->nHaveRelaxSol == 1) {
    // Seventeen significant digits identify a double exactly, so dumped values can be compared
    // between runs.
    std::fprintf(file, "  Relaxed subproblem solution is stored, obj = %24.16e.\n", node->dRelaxObj);
  } else {
    std::fprintf(file, "  Relaxed subproblem solution not found yet.\n");
  }
  if (node->nHaveBound != 0) {
    std::fprintf(file, "  Relaxation bound = %24.16e.\n", node->dBound);
  } else if (node->pParent != nullptr) {
    // Until the node has its own bound, the parent's is shown instead. If the parent has none
    // either, NODEgetBound gives its worst bound: -DBL_MAX when minimising, DBL_MAX when
    // maximising.
    std::fprintf(file, "  No relaxation bound yet, parent bound = %24.16e\n", NODEgetBound(node->pParent));
  } else {
    std::fprintf(file, "  No relaxation bound yet.\n");
  }
  dumpDecision(file, node);
  // Without a decision the lists are skipped, just as NODEgetDecLoBnd and NODEgetDecUpBnd ignore
  // them for such a node.
  if (node->nBranchDecType != NODE_DECISION_NONE) dumpAddedLists(file, node);
  std::fprintf(file, "---   END DUMP of MINLP node -------------------------\n");
  std::fflush(file);
}
