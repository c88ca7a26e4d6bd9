// Crossover in branch-and-bound sub-problems: a node clone of HS071 whose
// interior-point run the iteration limit cuts short (-410) still crosses
// over, from an LP radius no smaller than the sub-search floor and with an
// LP in its first iteration; a host context does not. A crossover allowed
// one iteration that fails ends -102 at a point feasible within 1e-6, or
// else with the interior-point point and its -410.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "activeset/active_set_state.h"
#include "activeset/active_set_termination.h"
#include "context/clone.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kSubSearchMinRadius = 1e-5;

// The first crossover termination test sees the set-up of the crossover.
struct CrossoverStart {
  bool seen = false;
  int32_t skipLp = -1;
  double lpRadius = 0.0;
};
CrossoverStart crossoverStart;

void recordCrossoverStart(ZV_context *zc, int pass) {
  if (zc->crossoverMode != 0 && !crossoverStart.seen) {
    crossoverStart = {true, zc->activeSetState->skipLp, zc->activeSetState->lpRadius};
  }
  activeSetCheckTermination(zc, pass);
}

struct RunResult {
  int rc = 0;
  std::vector<double> x = std::vector<double>(4, 0.0);
  double feasError = 0.0;
  std::string log;
};

// HS071 on a context of the given clone kind (none: the host itself) by
// the interior point with maxit iterations and bar_maxcrossit crossover
// iterations.
RunResult solveHs071(CloneKind kind, int maxit, int crossit) {
  zvtest::ContextFixture host;
  zvtest::buildHs071Model(host.get(), false, false, true);
  ZV_context *zc = host.get();
  if (kind != CLONE_NONE) {
    zc = cloneSolverInstance(host.get(), nullptr, nullptr, nullptr, kind);
    EXPECT_NE(zc, nullptr);
    EXPECT_EQ(copyModelAndParams(host.get(), zc, 1, 0, 0), 0);
  }
  ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT);
  ZV_set_int_param(zc, ZV_PARAM_MAXIT, maxit);
  ZV_set_int_param(zc, ZV_PARAM_BAR_MAXCROSSIT, crossit);
  ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 2);
  RunResult r;
  {
    zvtest::OutputCapture out(zc);
    crossoverStart = {};
    const ActiveSetTerminationTest kept = installActiveSetTermination(recordCrossoverStart);
    r.rc = ZV_solve(zc);
    installActiveSetTermination(kept);
    r.log = out.text();
  }
  ZV_get_var_primal_values_all(zc, r.x.data());
  ZV_get_abs_feas_error(zc, &r.feasError);
  if (zc != host.get()) ZV_free(&zc);
  return r;
}

bool crossedOver(const RunResult &r) { return r.log.find("Starting crossover mode...") != std::string::npos; }

TEST(NodeSubproblemCrossover, IterationLimitCrossesOverOnlyInANodeSubproblem) {
  const RunResult hostRun = solveHs071(CLONE_NONE, 3, 5);
  EXPECT_EQ(hostRun.rc, -410);
  EXPECT_FALSE(crossedOver(hostRun)) << hostRun.log;
  const RunResult node = solveHs071(CLONE_NODE_SUBPROBLEM, 3, 5);
  EXPECT_TRUE(crossedOver(node)) << node.log;
  ASSERT_TRUE(crossoverStart.seen);
  EXPECT_EQ(crossoverStart.skipLp, 0);
  EXPECT_GE(crossoverStart.lpRadius, kSubSearchMinRadius);
}

TEST(NodeSubproblemCrossover, FailedSingleCrossoverIterationKeepsAFeasiblePointOrTheInteriorPoint) {
  bool sawFeasible = false, sawInterior = false;
  for (int maxit : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(maxit);
    const RunResult interior = solveHs071(CLONE_NODE_SUBPROBLEM, maxit, 0);
    ASSERT_EQ(interior.rc, -410) << interior.log;
    const RunResult r = solveHs071(CLONE_NODE_SUBPROBLEM, maxit, 1);
    if (r.rc == -102) {
      sawFeasible = true;
      EXPECT_LT(r.feasError, 1e-6);
      continue;
    }
    sawInterior = true;
    EXPECT_EQ(r.rc, -410) << r.log;
    EXPECT_EQ(r.x, interior.x);
  }
  EXPECT_TRUE(sawFeasible);
  EXPECT_TRUE(sawInterior);
}

}  // namespace
