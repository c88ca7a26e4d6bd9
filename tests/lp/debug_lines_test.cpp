// Lines that only the debug files carry (debug 1 with outlev 1): each case
// drives the routine that writes its line on a small model and finds the
// line in its file; the log does not carry it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "activeset/active_set_init.h"
#include "activeset/active_set_state.h"
#include "engine_lp.h"
#include "interior/barrier_init.h"
#include "interior/barrier_states.h"
#include "interior/state/barrier_state.h"
#include "linsys/kkt_null_space.h"
#include "lp/clp_lp_path.h"
#include "lp/lp_subproblem.h"
#include "output/active_set_debug_files.h"
#include "output/barrier_debug_files.h"
#include "support/algorithm_slot.h"
#include "support/barrier_slot.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

const zvtest::IntSettings kDebugOn{{ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM}, {ZV_PARAM_OUTLEV, 1}};

// Runs body on the first barrier run's state of HS035, then closes the
// debug files.
void onBarrierRun(ZV_context *zc, const std::function<void(ZV_context *, BarrierState *)> &body) {
  zvtest::buildHs035(zc);
  zvtest::solveInBarrierSlot(zc, kDebugOn, [&](ZV_context *z) {
    ASSERT_EQ(barrierInit(z), 0);
    BarrierState *bs = z->barrierState;
    // The trial point is the current one, reached by a zero step.
    std::copy(bs->x, bs->x + bs->numPrimal, bs->xTrial);
    std::copy(bs->conResid, bs->conResid + bs->numDual, bs->conResidTrial);
    std::copy(bs->lambda, bs->lambda + bs->numDual, bs->lambdaLS);
    std::fill(bs->stepDir, bs->stepDir + bs->numPrimal, 0.0);
    std::fill(bs->dualStep, bs->dualStep + bs->numDual, 0.0);
    bs->fBarTrial = bs->fBar;
    body(z, bs);
    finishBarrierDebugFiles(z);
  });
}

void shiftSlacksOfTheInitialPointPhase(ZV_context *zc) {
  onBarrierRun(zc, [](ZV_context *z, BarrierState *bs) {
    BarrierRun run{z, bs, defaultBarrierIterationRoutines()};
    EXPECT_EQ(slackShiftState(run), STATE_CONTINUE);
  });
}

// An accepted CG step while an AUG analysis is due counts a regularisation;
// after the first iteration the debug table gets the largest Jacobian and
// Hessian values.
void acceptIllConditionedCgStep(ZV_context *zc) {
  onBarrierRun(zc, [](ZV_context *z, BarrierState *bs) {
    z->nIters = 1;
    bs->directStepOk = bs->dualStepOk = 0;
    bs->augAnalysisDue = 1;
    const int32_t before = bs->regularize_aug;
    BarrierRun run{z, bs, defaultBarrierIterationRoutines()};
    EXPECT_EQ(acceptedState(run), STATE_CONTINUE);
    EXPECT_EQ(bs->regularize_aug, before + 1);
    double maxJac = 0.0;
    for (int64_t k = 0; k < z->pre_nnzJ; ++k) maxJac = std::max(maxJac, std::fabs(z->pre_jac[k]));
    EXPECT_GT(maxJac, 0.0);
    EXPECT_EQ(bs->maxAbsJac, maxJac);
  });
}

// A Cholesky solve refused for its arguments (order 0).
void failNullSpaceCholesky(ZV_context *zc) {
  onBarrierRun(zc, [](ZV_context *z, BarrierState *) {
    double work[1] = {0.0}, rhs[1] = {0.0}, out[1] = {0.0};
    barrierKKTnullSpace(z, 0, 0, 0, work, work, nullptr, nullptr, nullptr, work, rhs, nullptr, out, nullptr);
  });
}

// min x  s.t.  x >= 2 (row), 0 <= x <= 1: the LP subproblem is infeasible.
struct InfeasibleLp : EngineLp {
  InfeasibleLp() {
    ncols = nrows = 1;
    starts = {0, 1};
    rowIndex = {0};
    values = {1.0};
    cost = {1.0};
    colLower = {0.0};
    colUpper = {1.0};
    rowLower = {2.0};
    rowUpper = {DBL_MAX};
    basis.assign(2, 0);
    primal.assign(3, 0.0);
    duals.assign(1, 0.0);
    reducedCosts.assign(1, 0.0);
  }
};

void solveInfeasibleLp(ZV_context *zc) {
  zvtest::buildHs035(zc);
  for (const auto &[id, value] : kDebugOn) ASSERT_EQ(ZV_set_int_param(zc, id, value), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG), 0);
  const zvtest::AlgorithmSlotRoutine slot(ALGORITHM_ACTIVE_SET, [](ZV_context *s) {
    ASSERT_EQ(activeSetInit(s), 1);
    InfeasibleLp lp;
    solveLpClp(s, lp.args(LP_LOAD_ALL));
    EXPECT_EQ(lp.status, LP_STATUS_INFEASIBLE);
    finishActiveSetDebugFiles(s);
  });
  EXPECT_EQ(ZV_solve(zc), 0);
}

// A stop at the first accepted step: a relative step below xtol (-101)
// recomputes the multipliers on updated gradients, a relative change of
// the objective below ftol (-103) by the LP.
void stopAtOnce(ZV_context *zc, int tolerance, int iterations) {
  zvtest::buildHs035(zc);
  for (const auto &[id, value] : kDebugOn) ASSERT_EQ(ZV_set_int_param(zc, id, value), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG), 0);
  ASSERT_EQ(ZV_set_int_param(zc, iterations, 1), 0);
  ASSERT_EQ(ZV_set_double_param(zc, tolerance, 0.9), 0);
  ZV_solve(zc);
}
void stopOnXtol(ZV_context *zc) { stopAtOnce(zc, ZV_PARAM_XTOL, ZV_PARAM_XTOL_ITERS); }
void stopOnFtol(ZV_context *zc) { stopAtOnce(zc, ZV_PARAM_FTOL, ZV_PARAM_FTOL_ITERS); }

TEST(DebugLines, GoToTheirDebugFilesOnly) {
  struct Case {
    const char *name;
    void (*run)(ZV_context *);
    const char *file;
    const char *line;
  };
  const Case cases[] = {
      {"slack shift", shiftSlacksOfTheInitialPointPhase, "zdbg_summIP.log",
       "Zorvan barrier algorithm shifted slacks.\n"},
      {"ill-conditioned CG step", acceptIllConditionedCgStep, "zdbg_summIP.log", "*** Ill-conditioned: pivot = "},
      {"null-space Cholesky", failNullSpaceCholesky, "zdbg_summIP.log", "*** KKT null space error -"},
      {"infeasible LP subproblem", solveInfeasibleLp, "zdbg_summAS.log", "***LP subproblem is infeasible!\n"},
      {"failed LP status", solveInfeasibleLp, "zdbg_lpAS.log", "Error in LP solve: status=4\n"},
      {"gradient update", stopOnXtol, "zdbg_summAS.log", "Trying updating gradients to get right multipliers...\n"},
      {"final LP", stopOnFtol, "zdbg_summAS.log", "Trying final LP solve to get right multipliers...\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ScratchDir dir;
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
    c.run(zc.get());
    const std::string text = zvtest::readAll(dir.path(c.file));
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    EXPECT_EQ(out.text().find(c.line), std::string::npos) << out.text();
  }
}

}  // namespace
