// The edge cases of the fixed-variable, singleton-row and forcing-row
// techniques, each run on its own on a small model: what is removed, at
// which value, and which operations are recorded; then the infeasible
// forcing row and the start point through the solve.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "presolve/presolve_deductions.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/postsolve/presolve_records.h"
#include "presolve/presolve_techniques.h"
#include "presolve/problem/presolved_setup.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;
const double kInf = DBL_MAX;

// What one technique left: the ops by type, the removed variables with
// their fixed values (NaN when kept), the presolve bounds.
struct Outcome {
  int rc;
  I ops;
  V fixed;
  V lo, up;
};

Outcome runTechnique(const Model &model, int32_t initpt, const std::function<int(ZV_context *, PresolveData *)> &run) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  const int n = static_cast<int>(model.lo.size());
  buildModel(zc, model);
  PresolveData *pd = startPresolve(zc, initpt);
  Outcome out{run(zc, pd), {}, V(n), asVector(zc->app_xLoPresolve, n), asVector(zc->app_xUpPresolve, n)};
  for (int32_t k = 0; k <= pd->opStack->top; ++k) out.ops.push_back(pd->opStack->entries[k].type);
  for (int j = 0; j < n; ++j) out.fixed[j] = zc->app_xPresolveRemoved[j] != 0 ? zc->app_xLoPresolve[j] : std::nan("");
  return out;
}

int fixedVars(ZV_context *zc, PresolveData *pd, int32_t pass) { return presolveFixedVars(zc, pd, pass, nullptr); }

struct EdgeCase {
  const char *name;
  Model model;
  int32_t initpt;
  std::function<int(ZV_context *, PresolveData *)> run;
  Outcome expected;  // lo and up compared only when given
};

TEST(FixingEliminationEdges, Table) {
  const double none = std::nan("");
  const auto pass = [](int32_t p) { return [p](ZV_context *zc, PresolveData *pd) { return fixedVars(zc, pd, p); }; };
  const auto singletons = [](ZV_context *zc, PresolveData *pd) { return presolveSingletonCons(zc, pd, nullptr); };
  const auto forcing = [](ZV_context *zc, PresolveData *pd) { return presolveForcingCons(zc, pd, nullptr); };
  const Model nearlyFixed{{1.0, 0.0, 0.0}, {1.0 + 1e-9, 1e-7, 5.0}, {}, {}, {}};
  const Model fixedAt2{{2.0, 0.0}, {2.0, 5.0}, {{{1.0, 1.0}, 0.0, kInf}}, {3.0, none}, {}};
  const Model boundRows{{0.0, 0.0}, {10.0, 10.0}, {{{1.0, 0.0}, -kInf, 4.0}, {{1.0, 0.0}, 4.0, kInf}}, {}, {}};
  const std::vector<EdgeCase> cases{
      {"exact test before the passes", nearlyFixed, 2, pass(-1), {0, {}, {none, none, none}, {}, {}}},
      {"tolerant test in a pass", nearlyFixed, 2, pass(0), {0, {1, 1}, {1.0, 0.0, none}, {}, {}}},
      {"start value kept without shifting", fixedAt2, 0, pass(-1), {0, {}, {none, none}, {}, {}}},
      {"start value moved by linshift", fixedAt2, 1, pass(-1), {0, {1}, {2.0, none}, {}, {}}},
      {"partner fixed at 0", {{5.0, 0.0, 0.0}, {5.0, 10.0, 1.0}, {}, {}, {}, true}, 2, pass(-1),
       {0, {1, 1}, {5.0, 0.0, none}, {}, {}}},
      {"partner left alone at 0", {{0.0, 0.0, 0.0}, {0.0, 10.0, 1.0}, {}, {}, {}, true}, 2, pass(-1),
       {0, {1}, {0.0, none, none}, {}, {}}},
      {"last variable kept without an op", {{2.0}, {2.0}, {}, {}, {}}, 2, pass(-1), {0, {}, {none}, {2.0}, {2.0}}},
      {"integer singleton row rounds up", {{0.0, 0.0}, {10.0, 1.0}, {{{2.0, 0.0}, 3.0, kInf}}, {}, {1, 0}}, 2,
       singletons, {1, {2}, {none, none}, {2.0, 0.0}, {10.0, 1.0}}},
      {"singleton row beyond the bounds", {{0.0, 0.0}, {1.0, 1.0}, {{{2.0, 0.0}, 3.0, kInf}}, {}, {}}, 2,
       singletons, {-205, {}, {none, none}, {}, {}}},
      {"two bound rows fix the variable", boundRows, 2, singletons, {2, {2, 2, 1}, {4.0, none}, {}, {}}},
      {"forcing row", {{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0}, {{{1.0, 1.0, 0.0}, 2.0, kInf}}, {}, {}}, 2, forcing,
       {1, {3}, {1.0, 1.0, none}, {}, {}}},
      {"forcing row with a complementarity pair", {{0.0, 0.0, 0.0}, {1.0, 1.0, 1.0},
       {{{1.0, 1.0, 0.0}, 2.0, kInf}}, {}, {}, true}, 2, forcing, {0, {}, {none, none, none}, {}, {}}},
      {"implied free row", {{0.0, 0.0}, {1.0, 1.0}, {{{1.0, 1.0}, 0.0, 5.0}}, {}, {}}, 2, forcing,
       {1, {3}, {none, none}, {}, {}}},
      {"unbounded variable never forces", {{0.0, 0.0}, {1.0, kInf}, {{{1.0, 1.0}, 1.0, kInf}}, {}, {}}, 2,
       forcing, {0, {}, {none, none}, {}, {}}},
  };
  auto sameValues = [](const V &a, const V &b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k) {
      if (!(a[k] == b[k] || (a[k] != a[k] && b[k] != b[k]))) return false;
    }
    return true;
  };
  for (const EdgeCase &c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome got = runTechnique(c.model, c.initpt, c.run);
    EXPECT_EQ(got.rc, c.expected.rc);
    EXPECT_EQ(got.ops, c.expected.ops);
    EXPECT_TRUE(sameValues(got.fixed, c.expected.fixed));
    if (!c.expected.lo.empty()) {
      EXPECT_EQ(got.lo, c.expected.lo);
    }
    if (!c.expected.up.empty()) {
      EXPECT_EQ(got.up, c.expected.up);
    }
  }
}

// A fixed integer variable of a root subproblem stays in the problem only
// when the subproblem's builder asks to keep the integer variables.
TEST(FixingEliminationEdges, KeptIntegerVariablesOfARootSubproblem) {
  const Model fixedInteger{{2.0, 0.0}, {2.0, 5.0}, {{{1.0, 1.0}, 0.0, kInf}}, {}, {}};
  for (const int32_t keep : {0, 1}) {
    SCOPED_TRACE(keep);
    const Outcome got = runTechnique(fixedInteger, 2, [keep](ZV_context *zc, PresolveData *pd) {
      allocInts(zc, &zc->app_xTypeSaved, 2);
      zc->app_xTypeSaved[0] = ZVL_VARTYPE_INTEGER;
      zc->isNodeSubproblem = 1;
      zc->isMipRootSubproblem = 1;
      zc->keepIntVars = keep;
      return fixedVars(zc, pd, -1);
    });
    EXPECT_EQ(got.rc, 0);
    EXPECT_EQ(got.fixed[0] == 2.0, keep == 0);
    EXPECT_TRUE(std::isnan(got.fixed[1]));
  }
}

// The records behind the operations: which bound a singleton row moved, and
// that an implied-free row keeps no snapshot.
TEST(FixingEliminationEdges, RecordsNameTheMovedBoundAndTheRowKind) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // c0: -2 x0 <= 8 moves nothing (x0 >= -4); c1: 1 <= 2 x0 <= 6; c2: 0 <= x1 + x2 <= 5.
  const Model model{{0.0, 0.0, 0.0},
                    {10.0, 1.0, 1.0},
                    {{{-2.0, 0.0, 0.0}, -kInf, 8.0}, {{2.0, 0.0, 0.0}, 1.0, 6.0}, {{0.0, 1.0, 1.0}, 0.0, 5.0}},
                    {},
                    {}};
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, model));
  PresolveData *pd = startPresolve(zc, 2);
  EXPECT_EQ(presolveSingletonCons(zc, pd, nullptr), 2);
  EXPECT_EQ(pd->singletonConsRemoved, 2);
  ASSERT_EQ(recordCount(pd, RECORDS_SINGLETON_CON), 1);
  const SingletonConRecord &s = recordAt<SingletonConRecord>(pd, RECORDS_SINGLETON_CON, 0);
  EXPECT_EQ(s.con, 1);
  EXPECT_EQ(s.bnd, SINGLETON_BOTH);
  EXPECT_EQ(zc->app_xLoPresolve[0], 0.5);
  EXPECT_EQ(zc->app_xUpPresolve[0], 3.0);
  EXPECT_EQ(presolveForcingCons(zc, pd, nullptr), 1);
  ASSERT_EQ(recordCount(pd, RECORDS_FORCING), 1);
  const ForcingRecord &f = recordAt<ForcingRecord>(pd, RECORDS_FORCING, 0);
  EXPECT_EQ(f.bndType, FORCING_IMPLIED_FREE);
  EXPECT_EQ(f.snapshot, -1);
  EXPECT_EQ(zc->app_cPresolveType[2], 4);
  EXPECT_EQ(zc->app_cLoPresolve[2], -kInf);
  EXPECT_EQ(zc->app_cUpPresolve[2], kInf);
}

// A row out of reach of its variables' bounds ends the solve in presolve.
TEST(FixingEliminationEdges, InfeasibleForcingRowEndsTheSolve) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // min x0 + x1, x0 + x1 >= 3 over [0, 1]^2.
  const Model model{{0.0, 0.0}, {1.0, 1.0}, {{{1.0, 1.0}, 3.0, kInf}}, {}, {}, false, {1.0, 1.0}};
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, model));
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "presolveop_tighten", 0), 0);
  zvtest::OutputCapture out(zc);
  EXPECT_EQ(ZV_solve(zc), -204);
  EXPECT_NE(out.text().find("Zorvan presolver has deduced that constraint c[0] cannot be satisfied.\n"),
            std::string::npos)
      << out.text();
  expectPresolveError(zc, 3, 0, -204, 1.0);
}

// The start point gives a fixed variable its value whatever the host gave.
TEST(FixingEliminationEdges, StartPointTakesTheFixedValue) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  // min x0 + 2 x1 + 3 x2, x0 + x1 + x2 >= 4, x2 fixed at 1, from x = (2, 2, 0).
  const Model model{{0.0, 0.0, 1.0}, {10.0, 10.0, 1.0}, {{{1.0, 1.0, 1.0}, 4.0, kInf}}, {2.0, 2.0, 0.0},
                    {},              false,             {1.0, 2.0, 3.0}};
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, model));
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "nlp_algorithm", -2), 0);  // stop at the start point
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(ZV_solve(zc), 0) << out.text();
  const std::string text = out.text();
  EXPECT_NE(text.find("Zorvan presolve eliminated 1 variable and 0 constraints.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Zorvan fixing 1 variable eliminated from the presolve.\n"), std::string::npos) << text;
  V x(3);
  ASSERT_EQ(ZV_get_var_primal_values_all(zc, x.data()), 0);
  EXPECT_EQ(x[2], 1.0);
}

}  // namespace
}  // namespace presolvetest
