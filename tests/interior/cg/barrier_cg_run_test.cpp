// CG-only barrier runs: barrierSolveWith with the real CG states, line
// search and multipliers, and a scripted termination test that lowers mu
// once the barrier subproblem is solved and stops at a first-order point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "interior/direct/barrier_direct_step.h"
#include "interior/linesearch/barrier_line_search.h"
#include "interior/barrier_script.h"
#include "interior/barrier_solve.h"
#include "interior/state/barrier_state.h"
#include "linalg/sparse_products.h"
#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::BarrierScript;
using zvtest::ContextFixture;

// A barrier subproblem counts as solved once its error is at most this multiple of mu; at mu =
// 1e-3 an error of 5e-3 passes and 2e-2 does not.
constexpr double kSubproblemShare = 10.0;
constexpr double kStopMu = 1e-8;
constexpr double kStopError = 1e-8;
constexpr int kIterationLimit = 300;

// Largest entries of the barrier problem's residuals at the iterate:
// grad f - J^T lambda (its slack part is the complementarity) and c.
double barrierKktError(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  const int32_t np = bs->numPrimal, nd = bs->numDual;
  std::vector<double> jtl(np, 0.0);
  // Without rows the product is skipped and jtl keeps its zeros, so the error is the largest
  // gradient entry alone.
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
  std::vector<double> x;
  int lastStepType = 0;
};

// Under the direct algorithm (direct set) the real direct step runs and its
// failed or rejected steps fall back to the CG step.
CgRun runWithCgSteps(ZV_context *zc, const zvtest::IntSettings &extra, bool direct) {
  BarrierScript script;
  // The real step has to be named here, because an empty entry would give the script's zero step.
  if (direct) script.directStep = [](ZV_context *z, int reuse) { barrierDirectStep(z, reuse); };
  // An empty entry would accept the current point unchanged, and the iterate would never move.
  script.lineSearch = [](ZV_context *z, int) { return barrierLineSearch(z); };
  script.termination = [](ZV_context *z, int call) {
    BarrierState *bs = z->barrierState;
    const double err = barrierKktError(z);
    // Both tests are needed: a small error at a larger mu only means that the perturbed subproblem
    // is solved, not the model itself.
    if (bs->mu <= kStopMu && err < kStopError) {
      zvtest::stopRun(z);
    } else if (z->nIters > kIterationLimit || call > 4 * kIterationLimit) {
      // The cap on calls, 4 * 300 = 1200, also ends a run whose termination tests go on while
      // nIters stalls. The negative code then fails the caller's check for 0.
      z->terminationFlag = 1;
      z->returnCode = -100;
    }
    // Recomputed on every call, so permission to lower mu does not carry over to a subproblem that
    // is not solved yet.
    bs->muUpdateAllowed = err <= kSubproblemShare * bs->mu ? 1 : 0;
  };
  zvtest::IntSettings settings{{ZV_PARAM_NLP_ALGORITHM, direct ? ZV_ALG_BAR_DIRECT : ZV_ALG_BAR_CG}};
  // Extra settings follow the algorithm choice in the list.
  settings.insert(settings.end(), extra.begin(), extra.end());
  CgRun run;
  run.rc = zvtest::runScriptedBarrier(zc, script, settings, [&](ZV_context *z, BarrierState *bs) {
    run.iterations = z->nIters;
    run.cgIterations = z->nCGIters;
    // Only the first pre_n entries are copied, which leaves the slacks behind them out of the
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
    bool direct;
  };
  // The HS071 rows share one optimum and vary how the Hessian, the preconditioner or the direct
  // step is handled, so each route must arrive at the same point.
  const Case cases[] = {
      {"HS071, finite-difference products",
       [](ZV_context *z) { zvtest::buildHs071Model(z); },
       {1.0, 4.7429996, 3.8211499, 1.3794082},
       {{ZV_PARAM_HESSOPT, ZV_HESSOPT_PRODUCT_FINDIFF}},
       false},
      {"HS071, preconditioned", [](ZV_context *z) { zvtest::buildHs071Model(z, false, false, true); },
       {1.0, 4.7429996, 3.8211499, 1.3794082}, {{ZV_PARAM_CG_PRECOND, ZV_CG_PRECOND_CHOL}}, false},
      {"HS071, direct without refactorisation", [](ZV_context *z) { zvtest::buildHs071Model(z, false, false, true); },
       {1.0, 4.7429996, 3.8211499, 1.3794082}, {{ZV_PARAM_BAR_MAXREFACTOR, 0}}, true},
      {"HS071, exact Hessian", [](ZV_context *z) { zvtest::buildHs071Model(z, false, false, true); },
       {1.0, 4.7429996, 3.8211499, 1.3794082}, {}, false},
      {"HS035", [](ZV_context *z) { zvtest::buildHs035(z); }, {4.0 / 3.0, 7.0 / 9.0, 4.0 / 9.0}, {}, false},
      {"Rosenbrock", [](ZV_context *z) { zvtest::buildRosenbrock(z); }, {1.0, 1.0}, {}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    c.build(zc.get());
    const CgRun run = runWithCgSteps(zc.get(), c.settings, c.direct);
    EXPECT_EQ(run.rc, 0);
    // A size mismatch has to end the test here, since the loop below indexes run.x by the
    // optimum's length.
    ASSERT_EQ(run.x.size(), c.optimum.size());
    // The tolerance is looser than kStopError because the HS071 optimum is listed to seven
    // decimals only.
    for (size_t j = 0; j < c.optimum.size(); ++j) EXPECT_NEAR(run.x[j], c.optimum[j], 1e-5) << j;
    // A direct run may finish on accepted direct steps, so CG work is required only of the CG
    // algorithm.
    if (!c.direct) {
      EXPECT_GT(run.cgIterations, 0);
      EXPECT_EQ(run.lastStepType, BAR_STEP_KIND_CG);
    }
  }
}

}  // namespace
