// Integer-variable strategies and the branch-and-bound switch, end to end
// through ZV_solve on the binary knapsack (optimum 21, relaxation 22) and
// the MIQP (optimum 0.52 at (2, 1)).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

// Solves small models through the public ZV_solve call and judges the results by return code,
// objective, point and printed text. The local solve() gathers these four into an Outcome, and the
// tests differ in which option or per-variable call they make between building the model and
// solving it. The last test bypasses that helper and repeats a solve under a growing allocation
// allowance, checking that the context is left usable whatever the result.
struct Outcome {
  int rc;
  double f;
  std::vector<double> x;
  std::string output;
};

// Reads the objective and the point back even after a nonzero return code, and expects both
// getters to succeed. The vector is sized from app_n, so a model must already be built.
Outcome solve(ZV_context *zc) {
  zvtest::OutputCapture out(zc);
  Outcome o{ZV_solve(zc), 0.0, std::vector<double>(static_cast<size_t>(zc->app_n)), ""};
  EXPECT_EQ(ZV_get_obj_value(zc, &o.f), 0);
  EXPECT_EQ(ZV_get_var_primal_values_all(zc, o.x.data()), 0);
  o.output = out.text();
  return o;
}

bool contains(const std::string &text, const char *part) { return text.find(part) != std::string::npos; }

TEST(IntvarStrategySolve, RelaxingEveryBinarySolvesTheRelaxation) {
  zvtest::ContextFixture zc;
  zvtest::buildBinaryKnapsack21(zc.get());
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_intvar_strategy", 1), 0);
  const Outcome o = solve(zc.get());
  ASSERT_EQ(o.rc, 0) << o.output;
  // The relaxed optimum is (1, 1, 0.5, 0): it uses 5 + 7 + 2 = 14 of the capacity and is worth 8 +
  // 11 + 3 = 22.
  EXPECT_NEAR(o.f, 22.0, 1e-4);
  EXPECT_TRUE(contains(o.output, "Option 'mip_intvar_strategy' is set to 'relax'.\n")) << o.output;
  EXPECT_TRUE(contains(o.output, "Relaxing 4 integer variables.\n")) << o.output;
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

TEST(IntvarStrategySolve, ComplementarityPairsGiveABinaryFeasiblePoint) {
  zvtest::ContextFixture zc;
  zvtest::buildBinaryKnapsack21(zc.get());
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_intvar_strategy", 2), 0);
  const Outcome o = solve(zc.get());
  // The complementarity form may end at a point that is not the global optimum, so codes from -199
  // to -100 are accepted as well as 0. The checks below must hold in either case.
  EXPECT_TRUE(o.rc == 0 || (o.rc <= -100 && o.rc > -200)) << o.rc << o.output;
  EXPECT_TRUE(contains(o.output, "Transforming 4 binary variables to complementarity constraints.\n")) << o.output;
  // The variables are continuous in the reformulation, so it is the complementarity pairs that
  // have to drive each value to 0 or 1.
  for (double v : o.x) EXPECT_LE(std::min(std::fabs(v), std::fabs(v - 1.0)), 1e-6) << v;
  // No binary point is worth more than 21, but a lower value is acceptable here.
  EXPECT_LE(o.f, 21.0 + 1e-6);
  EXPECT_NEAR(o.f, 8 * o.x[0] + 11 * o.x[1] + 6 * o.x[2] + 4 * o.x[3], 1e-6);
  EXPECT_LE(5 * o.x[0] + 7 * o.x[1] + 4 * o.x[2] + 3 * o.x[3], 14.0 + 1e-6);
}

TEST(IntvarStrategySolve, OneVariableRelaxedByCallLeavesTheOthersInteger) {
  zvtest::ContextFixture zc;
  zvtest::buildBinaryKnapsack21(zc.get());
  // Sets strategy 1, relax, for variable 2 alone. The option mip_intvar_strategy is not touched,
  // which is why its line must be missing from the output below.
  ASSERT_EQ(ZV_set_mip_intvar_strategy(zc.get(), 2, 1), 0);
  const Outcome o = solve(zc.get());
  ASSERT_EQ(o.rc, 0) << o.output;
  EXPECT_TRUE(contains(o.output, "Relaxing 1 integer variable.\n")) << o.output;
  EXPECT_FALSE(contains(o.output, "Option 'mip_intvar_strategy'")) << o.output;
  // x0, x1, x3 binary and x2 in [0, 1]: (1, 1, 0.5, 0) with 22 is the best.
  EXPECT_NEAR(o.f, 22.0, 1e-4);
  // x2 is left out because it takes the value 0.5.
  for (int j : {0, 1, 3}) EXPECT_NEAR(o.x[j], std::round(o.x[j]), 1e-6) << j;
}

TEST(IntvarStrategySolve, MisqpOnLinearAndQuadraticModelsSwitchesToBranchAndBound) {
  struct Case {
    const char *name;
    zvtest::KnownMipModel (*build)(ZV_context *);
    const char *line;
  };
  const Case cases[] = {
      {"knapsack", zvtest::buildBinaryKnapsack21, "Zorvan switching to Branch and Bound method for linear MIP.\n"},
      {"miqp", zvtest::buildMiqp052, "Zorvan switching to Branch and Bound method for MIQP.\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    const zvtest::KnownMipModel model = c.build(zc.get());
    // Method 3 asks for MISQP. For a linear or quadratic model the solve replaces it with branch
    // and bound, and the value read back afterwards is 1, not the 3 set here.
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_method", 3), 0);
    const Outcome o = solve(zc.get());
    ASSERT_EQ(o.rc, 0) << o.output;
    EXPECT_TRUE(contains(o.output, c.line)) << o.output;
    EXPECT_NEAR(o.f, model.optimum.f, 1e-6);
    for (size_t j = 0; j < o.x.size(); ++j) EXPECT_NEAR(o.x[j], model.optimum.x[j], 1e-6) << j;
    int method = 0;
    ASSERT_EQ(ZV_get_int_param_by_name(zc.get(), "mip_method", &method), 0);
    EXPECT_EQ(method, 1);
  }
}

// Memory running out anywhere in the reformulation or its clone's solve
// ends the solve with -503, the reformulation object released.
TEST(IntvarStrategySolve, OutOfMemoryReleasesTheReformulation) {
  int failures = 0;
  // Sixty solves, each allowing 50 more allocations than the one before, so that the failure
  // strikes at different stages. Later runs may have enough and finish normally.
  for (long allowed = 0; allowed < 3000; allowed += 50) {
    SCOPED_TRACE(allowed);
    zvtest::ContextFixture zc;
    zvtest::buildBinaryKnapsack21(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "mip_intvar_strategy", 2), 0);
    // Declared outside the block so that the forced failure has ended before the state of the
    // context is examined.
    int rc = 0;
    {
      zvtest::OutputCapture out(zc.get());
      // Created after the model and its option are in place, so the allowance is spent by the
      // solve alone.
      const zvtest::ForcedAllocationFailure failure(allowed);
      rc = ZV_solve(zc.get());
    }
    // These three checks apply to every run, whether or not memory ran out.
    EXPECT_EQ(zc->mipIntvarData, nullptr);
    EXPECT_EQ(zc->inSolve, 0);
    EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
    failures += rc == -503 ? 1 : 0;
  }
  // At least four runs must have ended with -503. Otherwise the sweep would hardly have reached
  // the failure paths.
  EXPECT_GT(failures, 3);
}

}  // namespace
