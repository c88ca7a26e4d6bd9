// The line search step of the barrier iteration: the weak Wolfe search when
// the resolved linesearch option asks for it, else backtracking.
#include "interior/linesearch/barrier_line_search.h"

#include "interior/linesearch/line_search_backtrack.h"
#include "interior/linesearch/line_search_weak_wolfe.h"
#include "zorvan.h"

int barrierLineSearch(ZV_context *zc) {
  if (zc->resolvedLinesearch == ZV_LINESEARCH_WEAKWOLFE) return lineSearchWeakWolfe(zc);
  return lineSearchBacktrack(zc);
}
