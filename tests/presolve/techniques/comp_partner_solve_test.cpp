// A variable fixed away from 0 forces its complementarity partner to 0. When
// the partner's bounds exclude 0 the model is infeasible and the presolve
// says so; when they allow 0 the partner is fixed there and the solve ends
// as without presolve. Two ways of fixing x0 at 1 (x0 in [0, 1], x0
// complementary to x1): a doubleton equality 2 x0 + x2 = 4 with x2 in
// [0, 2], and a singleton equality x0 = 1.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "presolve/presolve_fixture.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;

constexpr double kPointTol = 1e-6;

struct FixedBy {
  const char *name;
  V row;      // the equality's terms
  double rhs;
  V x;        // the optimum of min x1 + x2 when x1 may be 0
};
const FixedBy kFixings[] = {{"doubleton equality", {2.0, 0.0, 1.0}, 4.0, {1.0, 0.0, 2.0}},
                            {"singleton equality", {1.0, 0.0, 0.0}, 1.0, {1.0, 0.0, 0.0}}};

// min x1 + x2 with the equality, x0 in [0, 1], x1 in [x1Lo, 10], x2 in
// [0, 2], x0 complementary to x1.
void build(ZV_context *zc, const FixedBy &f, double x1Lo, int presolve) {
  const Model model{{0.0, x1Lo, 0.0}, {1.0, 10.0, 2.0}, {{f.row, f.rhs, f.rhs}}, {}, {}, true, {0.0, 1.0, 1.0}};
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, model));
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "presolve", presolve), 0);
}

TEST(CompPartnerSolve, APartnerWhoseBoundsExcludeZeroIsInfeasible) {
  for (const FixedBy &f : kFixings) {
    SCOPED_TRACE(f.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(build(zc, f, 0.5, 1));
    zvtest::OutputCapture out(zc);
    EXPECT_EQ(ZV_solve(zc), -205);
    const std::string text = out.text();
    EXPECT_NE(text.find("ERROR: Infeasible variable bound deduced from presolve.\n"
                        "       Variable: x[1]\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("EXIT: Problem determined to be infeasible with respect to variable bounds.\n"),
              std::string::npos)
        << text;
    expectPresolveError(zc, 1, 1, -205, 0.5);
  }
}

// With 0 inside the partner's bounds the same optimum is reached with and
// without presolve (whose problem is a linear one without the pair).
TEST(CompPartnerSolve, APartnerThatMayBeZeroSolvesAsWithoutPresolve) {
  for (const FixedBy &f : kFixings) {
    for (const int presolve : {0, 1}) {
      SCOPED_TRACE(testing::Message() << f.name << ", presolve " << presolve);
      zvtest::ContextFixture fixture;
      ZV_context *zc = fixture.get();
      ASSERT_NO_FATAL_FAILURE(build(zc, f, 0.0, presolve));
      zvtest::OutputCapture out(zc);
      ASSERT_EQ(ZV_solve(zc), 0) << out.text();
      EXPECT_NE(out.text().find("ptimal solution found.\n"), std::string::npos) << out.text();
      V x(3);
      ASSERT_EQ(ZV_get_var_primal_values_all(zc, x.data()), 0);
      for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], f.x[j], kPointTol) << "x" << j;
      double obj = 0.0;
      ASSERT_EQ(ZV_get_obj_value(zc, &obj), 0);
      EXPECT_NEAR(obj, f.x[1] + f.x[2], kPointTol);
    }
  }
}

}  // namespace
}  // namespace presolvetest
