// Gomory cuts from the simplex tableau of node relaxations solved by the
// dual simplex: the cases of the derivation, validity on random small
// MILPs by enumeration, the MIPLIB root LPs, and the moves of the stored
// cuts of known models and their children.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "cuts/gomory_cuts.h"
#include "relaxation_support.h"
#include "cut_test_model.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace cuttest {
namespace {

// Random pure and mixed MILPs: every stored cut holds at every integer
// point, every moved cut is violated at the relaxation's point, and the
// request changes nothing of the solve's own result.
TEST(GomoryTableau, RandomMilpCutsHoldAtEveryIntegerPoint) {
  const DerivedCount total = checkRandomModels(randomMip, 40, Solver::DualSimplex, kGomoryFamily, 1e-7);
  EXPECT_GE(total.stored, 40);
  EXPECT_GE(total.moved, 20);
}

// The known models at the root and at its two children branched by hand.
TEST(GomoryTableau, KnownModelsMoveOnlyValidCutsAtTheRootAndItsChildren) {
  struct KnownCase {
    const char *name;
    zvtest::KnownMipModel (*build)(ZV_context *);
  };
  const KnownCase cases[] = {{"knapsack 23", zvtest::buildBinaryKnapsack23},
                             {"knapsack 21", zvtest::buildBinaryKnapsack21},
                             {"max 3x + 2y", zvtest::buildMax3x2y},
                             {"F4", zvtest::buildF4}};
  int moved = 0;
  for (const KnownCase &t : cases) {
    SCOPED_TRACE(t.name);
    moved += checkRootAndChildren([&](ZV_context *zc) { t.build(zc); }, Solver::DualSimplex, kGomoryFamily, 1e-7).moved;
  }
  EXPECT_GE(moved, 3);
}

struct MiplibCase {
  const char *name;
  double lpRelaxation, optimum;
};

// The root LP of a MIPLIB program by the dual simplex, then the LP with
// the cuts CUTSaddStoredGomory moves: its optimum lies between the LP
// relaxation and the program's optimum.
TEST(GomoryTableau, MiplibRootCutsTightenTheLpWithinTheOptimum) {
  for (const MiplibCase &t : {MiplibCase{"p0033", 2520.57, 3089}, MiplibCase{"lseu", 834.68, 1120},
                              MiplibCase{"p0201", 6875.0, 7615}}) {
    SCOPED_TRACE(t.name);
    double relaxation = 0.0;
    expectMiplibRootCutsWithin(t.name, t.optimum, Solver::DualSimplex, kGomoryFamily, &relaxation);
    EXPECT_NEAR(relaxation, t.lpRelaxation, 0.01);
  }
}

}  // namespace
}  // namespace cuttest
