// Dual fixing: a linear variable without a lock in the direction its
// objective favours is fixed at that bound, or proves the problem unbounded
// when the bound is infinite; paired and nonlinear variables stay as they are.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "presolve/presolve_fixture.h"
#include "presolve/presolve_techniques.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;

struct DualFixCase {
  const char *name;
  Model model;
  bool nonlinear;  // x0 also in the objective x0^2
  int rc;
  double lo, up;  // x0's bounds after the pass, all four alike
};

TEST(DualFixing, FixesAVariableAtTheBoundItsObjectiveFavours) {
  const V lo{2, 0, 0}, up{9, 10, 10};
  const Row upTo10{{1, 1, 0}, -kInf, 10}, atLeast1{{1, 1, 0}, 1, kInf}, other{{0, 1, 1}, -kInf, 5};
  const std::vector<DualFixCase> cases{
      {"minimising, only an upper side: at its lower bound", {lo, up, {upTo10, other}, {}, {}, false, {1}}, false,
       0, 2, 2},
      {"both locks: kept", {lo, up, {atLeast1}, {}, {}, false, {1}}, false, 0, 2, 9},
      {"no objective, no row: at its lower bound", {lo, up, {other}}, false, 0, 2, 2},
      {"unbounded below: -301", {{-kInf, 0, 0}, up, {upTo10}, {}, {}, false, {1}}, false, -301, -kInf, 9},
      {"maximising, only a lower side: at its upper bound", {lo, up, {atLeast1}, {}, {}, false, {1}, 1}, false, 0, 9,
       9},
      {"complementarity pair: untouched", {lo, up, {upTo10, other}, {}, {}, true, {1}}, false, 0, 2, 9},
      {"nonlinear: untouched", {lo, up, {upTo10, other}, {}, {}, false, {1}}, true, 0, 2, 9},
  };
  for (const DualFixCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildModel(zc, c.model));
    if (c.nonlinear) {
      ASSERT_EQ(ZV_add_obj_quadratic_term(zc, 0, 0, 1.0), 0);
    }
    PresolveData *pd = startPresolve(zc, 2);
    zvtest::OutputCapture out(zc);
    EXPECT_EQ(dualFixVariables(zc, pd), c.rc);
    for (const double *b : {zc->app_xLoPresolve, zc->app_xLoTight}) EXPECT_EQ(b[0], c.lo);
    for (const double *b : {zc->app_xUpPresolve, zc->app_xUpTight}) EXPECT_EQ(b[0], c.up);
    if (c.rc != 0) {
      EXPECT_NE(out.text().find("ERROR: Unbounded variable deduced from presolve.\n"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace presolvetest
