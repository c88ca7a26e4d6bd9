// Parallel rows, dependent equalities and implied complementarities through
// ZV_solve on the interior point with presolve on and off: the same
// optimum, multipliers that satisfy the optimality conditions of the
// application problem, and the elimination messages.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "presolve/presolve_fixture.h"
#include "presolve/presolved_lp_solver.h"
#include "support/barrier_slot.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
const double kInf = DBL_MAX;

struct Solved {
  int rc = 0;
  double f = 0.0;
  V x, lambda;
  std::string log;
};

struct LpCase {
  const char *name;
  V c, xLo, xUp;
  std::vector<Term> terms;
  V cLo, cUp;
};

Solved solveLp(const LpCase &p, int presolve, const std::vector<std::pair<const char *, int>> &params) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  buildFromTerms(zc, 0, p.c, p.xLo, p.xUp, p.terms, p.cLo, p.cUp);
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "presolve", presolve), 0);
  EXPECT_EQ(ZV_set_int_param_by_name(zc, "nlp_algorithm", ZV_ALG_BAR_DIRECT), 0);
  zvtest::BarrierSlotRoutine lpSolver([](ZV_context *c) { EXPECT_EQ(solvePresolvedLp(c), 0); });
  for (const auto &[name, value] : params) EXPECT_EQ(ZV_set_int_param_by_name(zc, name, value), 0);
  zvtest::OutputCapture out(zc);
  Solved s;
  s.rc = ZV_solve(zc);
  s.log = out.text();
  const size_t n = p.c.size(), m = p.cLo.size();
  s.x.resize(n);
  s.lambda.resize(n + m);
  int status = 0;
  ZV_get_solution(zc, &status, &s.f, s.x.data(), s.lambda.data());
  return s;
}

TEST(ParallelRowProbes, Print) {
  const LpCase a{"ImpliedEquality", {1, 2}, {0, 0}, {10, 10}, {{0, 0, 1}, {0, 1, 1}, {1, 0, 2}, {1, 1, 2}}, {-kInf, 8}, {4, kInf}};
  for (int pre : {0, 1}) {
    const Solved s = solveLp(a, pre, {{"presolve_dbg", 2}});
    std::printf("rc=%d f=%.10g x=%g %g l=%g %g %g %g\n%s\n", s.rc, s.f, s.x[0], s.x[1], s.lambda[0], s.lambda[1], s.lambda[2], s.lambda[3], s.log.c_str());
  }
}

}  // namespace
}  // namespace presolvetest
