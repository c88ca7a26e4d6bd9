// The Cgl generators of a node cutting-plane pass, in the order they run,
// each switched by its option: 2 runs it at every node, 1 at the root only.
#pragma once

#include <vector>

#include <coin/OsiClpSolverInterface.hpp>
#include <coin/OsiCuts.hpp>

#include "minlp/nodes/cut_type.h"
#include "options/solver_options.h"

namespace zorvan {

enum class CglGenerator {
  Clique,
  KnapsackCover,
  MixedIntegerRounding2,
  Twomir,  // only on the sub-solve's own Clp model
  ZeroHalf,
  FlowCover,
  Probing,
};

// The generators a pass runs, in table order.
std::vector<CglGenerator> planned_cgl_generators(const SolverOptions &options, bool root, bool is_sub_solve_lp);

CutType cut_type_of(CglGenerator generator);

// The row cuts of one generateCuts call on lp; when the generator throws a
// CoinError, its message and a newline go to standard output and the cuts
// collected until then are returned.
OsiCuts run_cgl_generator(CglGenerator generator, OsiClpSolverInterface &lp);

// The row by which CglProbing says that the node is infeasible.
bool is_probing_infeasibility(const OsiRowCut &row);

}  // namespace zorvan
