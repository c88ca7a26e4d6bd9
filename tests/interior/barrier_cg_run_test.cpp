// CG-only barrier runs: barrierSolveWith with the real CG states, line
// search and multipliers, and a scripted termination test that lowers mu
// once the barrier subproblem is solved and stops at a first-order point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "interior/barrier_line_search.h"
#include "interior/barrier_script.h"
#include "interior/barrier_solve.h"
#include "interior/barrier_state.h"
#include "linalg/sparse_products.h"
#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::BarrierScript;
using zvtest::ContextFixture;

constexpr double kSubproblemShare = 10.0;
constexpr double kStopMu = 1e-9;
constexpr double kStopError = 1e-8;

// Largest entries of the barrier problem's residuals at the iterate:
// grad f - J^T lambda (its slack part is the complementarity) and c.
double barrierKktError(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  std::vector<double> jtl(np, 0.0);
  if (nd > 0) cooMatTransVec(zc, 0, np, nd, bs->jacNnz, bs->jacValues, bs->jacRow, bs->jacCol, bs->lambda, jtl.data());
  double err = 0.0;
  for (int32_t j = 0; j < np; ++j) err = std::max(err, std::fabs(bs->objGrad[j] - jtl[j]));
  for (int32_t i = 0; i < nd; ++i) err = std::max(err, std::fabs(bs->conResid[i]));
  return err;
}

struct CgRun {
  int rc = -1;
  int iterations = 0;
  int64_t cgIterations = 0;
  // Stays empty if the final callback is not reached, which the size check in the test then
  // catches.
  std::vector<double> x;
  int lastStepType = 0;
};

CgRun runCgOnly(ZV_context *zc, const zvtest::IntSettings &extra = {}) {
  BarrierScript script;
  script.lineSearch = [](ZV_context *z, int) { return barrierLineSearch(z); };
  script.termination = [](ZV_context *z, int) {
    BarrierState *bs = z->barrierState;
    const double err = barrierKktError(z);
    // Both limits are needed: an iterate can solve its subproblem closely while mu is still large,
    // and is then not yet the optimum of the model.
    if (bs->mu < kStopMu && err < kStopError) {
      zvtest::stopRun(z);
    } else if (z->nIters > 300) {
      // A run still going after 300 iterations is ended with code -100 instead of looping on.
      z->terminationFlag = 1;
      z->returnCode = -100;
    }
    // Written on every call, so permission given for one mu does not carry over to the next
    // subproblem unless the error is small enough for that one too.
    bs->muUpdateAllowed = err <= kSubproblemShare * bs->mu ? 1 : 0;
  };
  zvtest::IntSettings settings{{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_CG}};
  settings.insert(settings.end(), extra.begin(), extra.end());
  CgRun run;
  run.rc = zvtest::runScriptedBarrier(zc, script, settings, [&](ZV_context *z, BarrierState *bs) {
    run.iterations = z->nIters;
    run.cgIterations = z->nCGIters;
    // The slacks follow the variables in bs->x; taking pre_n entries leaves them out of the
    // comparison with the optimum.
    run.x.assign(bs->x, bs->x + z->pre_n);
    run.lastStepType = bs->lastStepType;
  });
  return run;
}

TEST(BarrierCgRun, ReachesKnownOptima) {
  struct Case {
    const char *name;
    void (*build)(ZV_context *);
    std::vector<double> optimum;
    zvtest::IntSettings settings;
  };
  // The HS071 point meets that model's equality row: 1 + 22.496 + 14.601 + 1.903 = 40.
  const Case cases[] = {
      {"HS071, finite-difference products",
       [](ZV_context *z) { zvtest::buildHs071Model(z); },
       {1.0, 4.7429996, 3.8211499, 1.3794082},
       {{ZV_PARAM_HESSOPT, ZV_HESSOPT_PRODUCT_FINDIFF}}},
      {"HS035", [](ZV_context *z) { zvtest::buildHs035(z); }, {4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    c.build(zc.get());
    const CgRun run = runCgOnly(zc.get(), c.settings);
    EXPECT_EQ(run.rc, 0);
    // The sizes must match before the loop indexes run.x.
    ASSERT_EQ(run.x.size(), c.optimum.size());
    for (size_t j = 0; j < c.optimum.size(); ++j) EXPECT_NEAR(run.x[j], c.optimum[j], 1e-5) << j;
    // The right optimum alone would not show which kind of step led there; the CG count and the
    // last step type do.
    EXPECT_GT(run.cgIterations, 0);
    EXPECT_EQ(run.lastStepType, BAR_STEP_KIND_CG);
    printf("iters %d cg %ld x0 %g\n", run.iterations, (long)run.cgIterations, run.x.empty() ? -1.0 : run.x[0]);
  }
}

}  // namespace
