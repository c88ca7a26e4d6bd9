// The dive from a solved relaxation: its point as the result, the node's
// fixings kept although the binary types are restored, the parent's debug
// file left alone, and a dive without a point leaving x unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "heuristic_fixture.h"
#include "minlp/classic/heur_steps.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

namespace classictest {
namespace {

constexpr double kTol = 1e-6;

// The dives run the standard method.
class DivingTest : public HeuristicTest {
 protected:
  DivingTest() { EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_METHOD, 4), 0); }
  int dive(MINLPnode *node) {
    return HEURdiving(zc.get(), node, x.data(), lambda.data(), 0, &obj, c.data(), objGrad.data(), jac.data(),
                      nullptr, nullptr, nullptr, &iterations, &absFeas, &relFeas, &absOpt, &relOpt, &time);
  }
  int32_t iterations = -1;
  float time = -1.0f;
};

// -401, -403 and -405 (time, all nodes, solve limit) may end a dive that
// holds an incumbent; as written they reported no point.
TEST(DiveOutcome, FoundWithASolvedCodeOrAnIncumbent) {
  struct Case {
    int rc;
    bool incumbent, found;
  };
  const Case cases[] = {
      {0, true, true},       {-100, true, true},   {-109, true, true},    {-406, true, true},
      {-401, true, true},    {-403, true, true},   {-405, true, true},    {-401, false, false},
      {-413, false, false},  {-200, false, false}, {-110, false, false},  {-600, false, false},
  };
  for (const Case &k : cases) EXPECT_EQ(HEURdiveSucceeded(k.rc, k.incumbent), k.found) << k.rc;
}

// The dive's point with its objective, constraint value and errors; a dive
// stopped by mip_maxsolves (-405) holding the same point reports it too (as
// written only 0, -100 to -109 and -406 counted).
TEST_F(DivingTest, DiveFromTheRootReturnsTheMiqpOptimum) {
  zvtest::buildCallbackMiqp(zc.get());
  start();
  for (int maxSolves : {0, 3}) {
    SCOPED_TRACE(maxSolves);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_MAXSOLVES, maxSolves), 0);
    TREEfree(tree, 0);
    MINLPnode *root = solvedRoot({0.0, 0.0}, {5.0, 5.0});
    ASSERT_EQ(dive(root), kHeurDiveFound) << log;
    EXPECT_TRUE(logHas("Zorvan running diving heuristic\n"));
    EXPECT_NEAR(x[0], 2.0, kTol);
    EXPECT_NEAR(x[1], 1.0, kTol);
    EXPECT_NEAR(obj, 0.25, kTol);
    EXPECT_NEAR(c[0], 3.0, kTol);
    EXPECT_LE(absFeas, kTol);
    EXPECT_GE(time, 0.0f);
  }
}

// The node fixes a to 0. Restoring a's binary type resets its bounds to
// [0, 1]; the clone gets the node's bounds again, so the fixing holds.
TEST_F(DivingTest, CloneIsTheNodesProblemWithItsTypesFixingsAndDiveOptions) {
  zvtest::buildCallbackKnapsack(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_HEUR_STRATEGY, 2), 0);
  start();
  MINLPnode *root = solvedRoot({0.0, 0.0, 0.0}, {0.0, 1.0, 1.0});
  ZV_context *clone = HEURnewDiveClone(zc.get(), root);
  ASSERT_NE(clone, nullptr);
  ASSERT_EQ(clone->app_n, 3);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(clone->app_xType[j], ZVL_VARTYPE_BINARY) << j;
  EXPECT_EQ(std::vector<double>(clone->app_xLoBnds, clone->app_xLoBnds + 3), (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_EQ(std::vector<double>(clone->app_xUpBnds, clone->app_xUpBnds + 3), (std::vector<double>{0.0, 1.0, 1.0}));
  const std::pair<int, int> options[] = {
      {ZV_PARAM_MIP_TERMINATE, 2},     {ZV_PARAM_MIP_MAXNODES, 0},      {ZV_PARAM_MIP_SELECTRULE, 1},
      {ZV_PARAM_MIP_BRANCHRULE, 4},    {ZV_PARAM_MIP_MIR, 0},           {ZV_PARAM_MIP_KNAPSACK, 0},
      {ZV_PARAM_MIP_ROUNDING, 0},      {ZV_PARAM_MIP_HEUR_FEASPUMP, 0}, {ZV_PARAM_MIP_HEUR_MPEC, 0},
      {ZV_PARAM_MIP_HEUR_DIVING, 0},   {ZV_PARAM_MIP_HEUR_STRATEGY, 2}, {ZV_PARAM_MIP_ROOT_NLPALG, 3},
      {ZV_PARAM_MIP_NODE_NLPALG, 3},   {ZV_PARAM_MIP_DEBUG, 0},
  };
  for (const auto &[id, value] : options) {
    int got = -99;
    EXPECT_EQ(ZV_get_int_param(clone, id, &got), 0);
    EXPECT_EQ(got, value) << id;
  }
  // One guide point, the node's relaxation point, which is also the start.
  ASSERT_EQ(clone->nGuidePoints, 1);
  for (int j = 0; j < 3; ++j) {
    EXPECT_NEAR(clone->guidePoints[0][j], x[j], kTol) << j;
    EXPECT_NEAR(clone->app_x[j], x[j], kTol) << j;
  }
  ZV_free(&clone);
}

// The parent's debug file stays open and whole: the dive runs without
// mip_debug, which would open "zdbg_mip.log" anew and truncate it.
TEST_F(DivingTest, DiveLeavesTheParentsDebugFileAlone) {
  zvtest::ScratchDir dir;
  zvtest::buildCallbackMiqp(zc.get());
  ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_DEBUG, 1), 0);
  start();
  ASSERT_NE(solver->fDebug, nullptr);
  std::fputs("parent's first line\n", solver->fDebug);
  std::fflush(solver->fDebug);
  MINLPnode *root = solvedRoot({0.0, 0.0}, {5.0, 5.0});
  ASSERT_EQ(dive(root), kHeurDiveFound) << log;
  std::fflush(solver->fDebug);
  EXPECT_NE(zvtest::readAll(dir.path("zdbg_mip.log")).find("parent's first line\n"), std::string::npos);
}

// No integer point: 2 x0 + 2 x1 = 3 (presolve off, which would see it
// before the relaxation is solved).
TEST_F(DivingTest, DiveWithoutAPointLeavesXUnchanged) {
  zvtest::buildInfeasibleParity(zc.get());
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_PRESOLVE, 0), 0);
  start();
  MINLPnode *root = solvedRoot({0.0, 0.0}, {5.0, 5.0});
  const std::vector<double> relaxed = x;
  EXPECT_EQ(dive(root), kHeurDiveNothing) << log;
  EXPECT_EQ(x, relaxed);
}

}  // namespace
}  // namespace classictest
