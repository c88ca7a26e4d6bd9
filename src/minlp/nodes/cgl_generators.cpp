// Runs the Cgl generators of a node cutting-plane pass on the node's LP
// relaxation: which ones the options switch on, their settings, the cut
// type of their rows, and CglProbing's infeasibility signal.
#include "minlp/nodes/cgl_generators.h"

#include <cfloat>
#include <iostream>
#include <memory>

#include <coin/CglClique.hpp>
#include <coin/CglFlowCover.hpp>
#include <coin/CglKnapsackCover.hpp>
#include <coin/CglMixedIntegerRounding2.hpp>
#include <coin/CglProbing.hpp>
#include <coin/CglTreeInfo.hpp>
#include <coin/CglTwomir.hpp>
#include <coin/CglZeroHalf.hpp>
#include <coin/CoinError.hpp>

namespace zorvan {

namespace {

// Chooses, builds and runs cut generators on an LP. planned_cgl_generators turns the options into
// an ordered list, run_cgl_generator collects the cuts of one entry, cut_type_of gives the type
// for its rows, and is_probing_infeasibility tells a signal row from a real cut. The functions
// share no state: each run builds a new generator and drops it afterwards, so no settings carry
// over between runs.
constexpr std::int32_t kAtRoot = 1;
constexpr std::int32_t kInTree = 2;

// An option value other than 1 or 2 counts as off.
bool switched_on(std::int32_t option, bool root) { return option == kInTree || (option == kAtRoot && root); }

std::unique_ptr<CglCutGenerator> make_generator(CglGenerator generator) {
  switch (generator) {
    case CglGenerator::Clique: {
      auto clique = std::make_unique<CglClique>(false, false);
      clique->setStarCliqueReport(false);
      clique->setRowCliqueReport(false);
      return clique;
    }
    case CglGenerator::KnapsackCover:
      return std::make_unique<CglKnapsackCover>();
    case CglGenerator::MixedIntegerRounding2:
      return std::make_unique<CglMixedIntegerRounding2>();
    case CglGenerator::Twomir:
      return std::make_unique<CglTwomir>();
    case CglGenerator::ZeroHalf:
      return std::make_unique<CglZeroHalf>();
    case CglGenerator::FlowCover:
      return std::make_unique<CglFlowCover>();
    case CglGenerator::Probing:
      return std::make_unique<CglProbing>();
  }
  // run_cgl_generator uses the result without a null test, so a new enumerator needs its own case
  // above.
  return nullptr;
}

}  // namespace

std::vector<CglGenerator> planned_cgl_generators(const SolverOptions &o, bool root, bool is_sub_solve_lp) {
  std::vector<CglGenerator> plan;
  // The order of the calls below is the order of the plan.
  const auto add_if = [&](bool on, CglGenerator generator) {
    if (on) plan.push_back(generator);
  };
  add_if(switched_on(o.mip_clique, root), CglGenerator::Clique);
  add_if(switched_on(o.mip_knapsack, root), CglGenerator::KnapsackCover);
  add_if(switched_on(o.mip_mir, root), CglGenerator::MixedIntegerRounding2);
  // Twomir has no option of its own. Below the root, mip_mir = 1 adds neither rounding generator;
  // 2 adds the first, and Twomir too when is_sub_solve_lp is true.
  add_if(switched_on(o.mip_mir, root) && is_sub_solve_lp, CglGenerator::Twomir);
  add_if(switched_on(o.mip_zerohalf, root), CglGenerator::ZeroHalf);
  add_if(switched_on(o.mip_cut_flowcover, root), CglGenerator::FlowCover);
  add_if(switched_on(o.mip_cut_probing, root), CglGenerator::Probing);
  return plan;
}

CutType cut_type_of(CglGenerator generator) {
  switch (generator) {
    case CglGenerator::Clique:
      return CUT_CLIQUE;
    case CglGenerator::KnapsackCover:
      return CUT_KNAPSACK;
    case CglGenerator::MixedIntegerRounding2:
    case CglGenerator::Twomir:
      return CUT_MIXED_INTEGER_ROUNDING;
    case CglGenerator::ZeroHalf:
      return CUT_ZERO_HALF;
    case CglGenerator::FlowCover:
      return CUT_FLOW_COVER;
    case CglGenerator::Probing:
      return CUT_PROBING;
  }
  return CUT_USER;
}

OsiCuts run_cgl_generator(CglGenerator generator, OsiClpSolverInterface &lp) {
  OsiCuts cuts;
  const std::unique_ptr<CglCutGenerator> cgl = make_generator(generator);
  // Default tree information does not tell the generator whether this is the root; that
  // distinction is made only in the plan.
  const CglTreeInfo info;
  try {
    // Only CoinError is caught here; another exception type reaches the caller.
    cgl->generateCuts(lp, cuts, info);
  } catch (const CoinError &error) {
    std::cout << error.message() << "\n";
  }
  return cuts;
}

bool is_probing_infeasibility(const OsiRowCut &row) {
  // A row with lower bound DBL_MAX and upper bound 0 matches: it is ranged, its right-hand side is
  // 0 and its range is 0 - DBL_MAX. No point can satisfy it, so it must not be added as a cut.
  // Exact comparison works because these are set constants, not computed values.
  return row.sense() == 'R' && row.rhs() == 0.0 && row.range() == -DBL_MAX;
}

}  // namespace zorvan
