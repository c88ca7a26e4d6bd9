// The exact knapsack solver's exits: a work space too small for the row
// gives no result; the consistency checks, when tripped, end the solve with
// -600 and solve state 5, printing nothing; out of memory ends it with -503.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/fatal_error.h"
#include "cuts/knapsack_core.h"
#include "knapsack_test_support.h"
#include "support/test_support.h"

namespace {

using kstest::Correlation;
using kstest::Instance;

int64_t solveWith(ZV_context *zc, const Instance &inst, KnapsackSeam &seam) {
  std::vector<KnapsackItem> items = kstest::itemsOf(inst);
  return knapsackSolveExactWith(zc, items.data(), static_cast<int32_t>(items.size()), 1, 1, inst.capacity, -1.0,
                                0.0, seam);
}

// The code a solve leaves with (0 when it returns).
int32_t fatalCode(ZV_context *zc, const Instance &inst, KnapsackSeam &seam) {
  try {
    solveWith(zc, inst, seam);
  } catch (const ZvFatalError &e) {
    return e.code;
  }
  return 0;
}

TEST(KnapsackSeam, WorkSpaceTooSmallGivesNoResult) {
  struct Case {
    std::string name;
    int32_t intervalStack;
    int64_t stateCapacity;
    Instance inst;
  };
  const std::vector<Case> cases = {
      {"no interval stack", 0, kKnapsackStateCapacity, kstest::integralInstance(Correlation::Weak, 100, 1000, 3)},
      {"stack of one", 1, kKnapsackStateCapacity, kstest::integralInstance(Correlation::Weak, 2000, 100, 3)},
      {"one state", kKnapsackIntervalStack, 1, kstest::integralInstance(Correlation::Weak, 100, 1000, 3)},
      {"few states", kKnapsackIntervalStack, 50, kstest::integralInstance(Correlation::Strong, 200, 10000, 3)},
  };
  zvtest::ContextFixture zc;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    KnapsackSeam seam;
    seam.intervalStack = c.intervalStack;
    seam.stateCapacity = c.stateCapacity;
    EXPECT_EQ(solveWith(zc.get(), c.inst, seam), -1);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_READY);
    EXPECT_EQ(zc->returnCode, 0);
    // With the full work space the same row is solved.
    KnapsackSeam full;
    EXPECT_EQ(solveWith(zc.get(), c.inst, full), kstest::dynamicProgramOptimum(c.inst));
  }
}

TEST(KnapsackSeam, TrippedConsistencyChecksEndTheSolve) {
  // The row needs the recursive backtracking, so every check is reached.
  const Instance inst = kstest::lateOptimumInstance(1048576.0, 80, 77);
  for (const KnapsackFault fault :
       {KnapsackFault::NotImprovedSolution, KnapsackFault::WrongImprovesol, KnapsackFault::WrongBacktrack}) {
    SCOPED_TRACE(static_cast<int>(fault));
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    KnapsackSeam seam;
    seam.forcedFault = fault;
    EXPECT_EQ(fatalCode(zc.get(), inst, seam), -600);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
    EXPECT_EQ(zc->returnCode, -600);
    EXPECT_EQ(out.text(), "");
  }
}

// Allocations: the outer solve's interval stack and state array, then the
// same for the recursive backtracking.
TEST(KnapsackSeam, OutOfMemoryAtEachAllocation) {
  const Instance inst = kstest::lateOptimumInstance(1048576.0, 80, 77);
  for (const long allowed : {0L, 1L, 2L, 3L}) {
    SCOPED_TRACE(allowed);
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    KnapsackSeam seam;
    int32_t code = 0;
    {
      zvtest::ForcedAllocationFailure failure(allowed);
      code = fatalCode(zc.get(), inst, seam);
    }
    EXPECT_EQ(code, -503);
    EXPECT_EQ(zc->solveState, SOLVE_STATE_DONE);
    EXPECT_EQ(seam.coreSolves, allowed < 2 ? 1 : 2);
  }
}

}  // namespace
