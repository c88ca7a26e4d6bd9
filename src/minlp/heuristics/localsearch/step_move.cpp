// The move of one search step: the chosen variable jumps to its move value;
// with binaryCliques the binaries left in conflict at 1 go to 0. A listed
// binary already at 0 raises a runtime error.
#include <stdexcept>

#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

void LocalSearchSolver::move_variable(std::int64_t v) {
  cliqueList.clear();
  set_value(v, moves[v].value);
  reset_move(v);
  goodVariables.remove(v);
  while (!cliqueList.empty()) {
    const std::int64_t w = cliqueList.back();
    cliqueList.pop_back();
    if (values[w] == 0.0) throw std::runtime_error("Binary clique variable should be at 1");
    set_value(w, 0.0);
    reset_move(w);
    goodVariables.remove(w);
  }
}

}  // namespace zorvan
