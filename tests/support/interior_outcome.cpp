/*
 * Runs a solve and gathers what the C interface reports afterwards. solveAndRead leaves the
 * options alone and takes everything from one solution call, while solveAndCollect sets the output
 * level, captures the log and queries value by value. expectOptimum then judges the collected
 * result.
 */
#include "support/interior_outcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/test_support.h"
#include "zorvan.h"

namespace zvtest {

SolutionRead solveAndRead(ZV_context *zc) {
  SolutionRead r;
  int n = 0, m = 0;
  ZV_get_number_vars(zc, &n);
  ZV_get_number_cons(zc, &m);
  r.x.assign(n, 0.0);
  r.lambda.assign(n + m, 0.0);
  r.rc = ZV_solve(zc);
  int status = 0;
  ZV_get_solution(zc, &status, &r.f, r.x.data(), r.lambda.data());
  ZV_get_number_iters(zc, &r.iterations);
  return r;
}

SolveOutcome solveAndCollect(ZV_context *zc, int n, int m) {
  SolveOutcome out;
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 2), 0);
  OutputCapture capture(zc);
  out.rc = ZV_solve(zc);
  out.log = capture.text();
  // An empty slot leaves x and lambda empty and the counters at -1.
  if (out.rc == kNotAvailable) return out;
  out.x.assign(static_cast<size_t>(n), 0.0);
  // Holds one zero entry when m is 0, since the multiplier query is then skipped.
  out.lambda.assign(static_cast<size_t>(std::max(m, 1)), 0.0);
  ZV_get_obj_value(zc, &out.f);
  ZV_get_var_primal_values_all(zc, out.x.data());
  if (m > 0) ZV_get_con_dual_values_all(zc, out.lambda.data());
  ZV_get_rel_feas_error(zc, &out.relFeas);
  ZV_get_abs_feas_error(zc, &out.absFeas);
  ZV_get_number_iters(zc, &out.iters);
  ZV_get_number_FC_evals(zc, &out.fcEvals);
  ZV_get_number_H_evals(zc, &out.hessEvals);
  return out;
}

void expectOptimum(const SolveOutcome &out, const KnownModel &known, double xTol, double fTol) {
  EXPECT_EQ(out.rc, 0) << out.log;
  // For a known value of 17 and fTol 1e-6 the margin is 1.7e-5; for 0.1 it is 1e-6.
  EXPECT_LE(std::fabs(out.f - known.f), fTol * std::max(1.0, std::fabs(known.f))) << out.f;
  for (size_t j = 0; j < known.x.size() && j < out.x.size(); ++j) {
    EXPECT_NEAR(out.x[j], known.x[j], xTol) << "x" << j;
  }
}

}  // namespace zvtest
