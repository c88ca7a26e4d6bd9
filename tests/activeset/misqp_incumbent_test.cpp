// The MISQP mode's incumbent routines inside a running active-set solve of
// HS071 (optimum f = 17.014): the restoration of the
// incumbent and its code mapping, the cap on a quasi-Newton matrix, the
// strict improvement rule of the best point and the MISQP log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "activeset/active_set_loop.h"
#include "activeset/active_set_loop_helpers.h"
#include "activeset/step_bench.h"
#include "output/active_set_debug_files.h"
#include "solve/iterates.h"
#include "support/hs071_model.h"
#include "support/test_support.h"

namespace {

// The optimum of HS071, a point that satisfies both constraints.
const std::vector<double> kOptimumX{1.0, 4.742999637, 3.821149984, 1.379408293};

template <typename Body>
void inMisqpRun(const Body &body, int hessopt = ZV_HESSOPT_EXACT) {
  zvtest::ContextFixture zc;
  zvtest::buildHs071Model(zc.get(), false, false, true);
  steptest::runOnActiveSet(
      zc.get(),
      [&](ZV_context *ctx, ActiveSetState &as) {
        as.misqpMode = 1;
        misqpStartIncumbent(ctx, as, 1.0);  // an infeasible start: no incumbent
        body(ctx, as);
      },
      hessopt);
}

TEST(MisqpIncumbent, RestoreMapsTheCodeOnlyWithAnIncumbent) {
  struct Case {
    int32_t code, withIncumbent, without;
  };
  const Case cases[] = {{-205, -403, -205}, {-410, -400, -410}, {-412, -402, -412}, {-411, -401, -411},
                        {-201, -101, -201}, {-202, -102, -202}, {-413, -403, -413}, {-101, -101, -101}};
  inMisqpRun([&](ZV_context *ctx, ActiveSetState &as) {
    saveIterate(ctx, ctx->app_x, ctx->app_l, ctx->app_c, ctx->app_objGrad, ctx->app_jac, 0.0, 0.0, ctx->app_f);
    const std::vector<double> start(as.x, as.x + ctx->pre_n);
    for (const Case &c : cases) {
      SCOPED_TRACE(c.code);
      as.misqp.incumbentExists = 0;
      ctx->returnCode = c.code;
      ctx->solveState = SOLVE_STATE_REENTER;
      misqpRestoreIncumbent(ctx);
      EXPECT_EQ(ctx->returnCode, c.without);
      EXPECT_EQ(ctx->solveState, SOLVE_STATE_DONE);
      as.misqp.incumbentExists = 1;
      as.misqp.incumbentObjective = ctx->app_f;
      for (int32_t j = 0; j < ctx->pre_n; ++j) as.x[j] = 3.0;  // moved away from the saved point
      ctx->returnCode = c.code;
      zvtest::OutputCapture out(ctx);
      misqpRestoreIncumbent(ctx);
      EXPECT_EQ(ctx->returnCode, c.withIncumbent);
      EXPECT_EQ(std::vector<double>(as.x, as.x + ctx->pre_n), start);
    }
  });
}

TEST(MisqpIncumbent, CapScalesOnlyQuasiNewtonMatrices) {
  std::vector<double> h{100.0, -4.0, 2.0, 50.0, 1.0, 8.0};  // packed upper triangle of n = 3
  const std::vector<double> kept = h;
  inMisqpRun([&](ZV_context *ctx, ActiveSetState &) { EXPECT_EQ(capQuasiNewtonMatrix(30.0, ctx, 3, h.data()), 0); });
  EXPECT_EQ(h, kept);
  inMisqpRun(
      [&](ZV_context *ctx, ActiveSetState &) {
        EXPECT_EQ(capQuasiNewtonMatrix(30.0, ctx, 3, h.data()), 1);
        EXPECT_DOUBLE_EQ(h[0], 10.0);  // the largest entry becomes cap / n
        EXPECT_DOUBLE_EQ(h[1], -0.4);
        EXPECT_EQ(capQuasiNewtonMatrix(30.0, ctx, 3, h.data()), 0);  // already within the cap
        EXPECT_EQ(capQuasiNewtonMatrix(1e-8, ctx, 3, h.data()), 0);  // a cap that small is ignored
      },
      ZV_HESSOPT_BFGS);
}

TEST(MisqpIncumbent, BestPointImprovesStrictlyAndOnlyWhenFeasible) {
  inMisqpRun([&](ZV_context *ctx, ActiveSetState &as) {
    const MisqpIncumbent &mi = as.misqp;
    EXPECT_EQ(mi.incumbentExists, 0);
    EXPECT_EQ(mi.bestObjective, DBL_MAX);
    std::vector<double> c{0.0, 0.0};
    const auto offer = [&](const std::vector<double> &x, double f) {
      c[0] = x[0] * x[1] * x[2] * x[3];
      c[1] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3];
      storeBestIncumbent(f, ctx, x.data(), c.data());
    };
    offer({1.0, 1.0, 1.0, 1.0}, 4.0);  // violates both constraints
    EXPECT_EQ(mi.incumbentExists, 0);
    offer(kOptimumX, 17.014);
    EXPECT_EQ(mi.incumbentExists, 1);
    EXPECT_EQ(ctx->mipIncumbentFound, 1);
    EXPECT_EQ(mi.bestObjective, 17.014);
    std::vector<double> tie = kOptimumX;
    tie[0] = 1.0000001;  // a feasible point with the same objective is no improvement
    offer(tie, 17.014);
    EXPECT_EQ(mi.bestX, kOptimumX);
    EXPECT_EQ(std::vector<double>(ctx->app_xMipIncumbent, ctx->app_xMipIncumbent + 4), kOptimumX);
  });
}

TEST(MisqpIncumbent, LogLineColumns) {
  inMisqpRun([&](ZV_context *ctx, ActiveSetState &as) {
    ctx->options.outlev = 1;
    ctx->options.mip_outlevel = 1;
    ctx->options.mip_outinterval = 1;
    as.stepAccepted = 1;
    as.iterationCount = 0;
    zvtest::OutputCapture out(ctx);
    printActiveSetIterLine(ctx);
    const std::string first = out.text();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.substr(first.size() - 13), std::string(12, ' ') + "\n");  // no incumbent, no step columns
    out.clear();
    as.iterationCount = 3;
    as.stepNorm = 0.5;
    as.maxIntegerStep = 2;
    as.misqp.incumbentExists = 1;
    as.misqp.incumbentObjective = 17.0;
    printActiveSetIterLine(ctx);
    EXPECT_NE(out.text().find("    1.70e+01   5.0e-01   2.0e+00\n"), std::string::npos) << out.text();
    out.clear();
    as.stepAccepted = 0;  // only accepted steps are logged
    printActiveSetIterLine(ctx);
    EXPECT_EQ(out.text(), "");
  });
}

// A trial whose row value reaches -bndrange counts as not evaluated in
// MISQP mode (and only there); the trial point is rounded first.
TEST(MisqpIncumbent, TrialRowBeyondBndrangeIsAFailedEvaluation) {
  for (int misqp : {0, 1}) {
    SCOPED_TRACE(misqp);
    inMisqpRun([&](ZV_context *ctx, ActiveSetState &as) {
      as.misqpMode = misqp;
      ctx->options.bndrange = 10.0;
      ctx->pre_xType[1] = ZVL_VARTYPE_INTEGER;
      const std::vector<double> trial{1.0, 1.4, 1.0, 1.0};  // x0 x1 x2 x3 - 25 <= -23.6 once rounded
      std::copy(trial.begin(), trial.end(), as.xTrial);
      as.trialPending = 1;
      as.loop.pred = 1.0;
      ASSERT_EQ(runActiveSetTrial(ctx, as), AS_STEP_READY);
      EXPECT_EQ(as.loop.evalOk, misqp != 0 ? 0 : 1);
      EXPECT_EQ(as.xTrial[1], misqp != 0 ? 1.0 : 1.4);
      ctx->pre_xType[1] = 0;
    });
  }
}

// The step table of the debug files marks an MISQP iteration that restarted
// from the incumbent, and only that iteration.
TEST(MisqpIncumbent, DebugStepLineMarksTheRestart) {
  inMisqpRun([&](ZV_context *ctx, ActiveSetState &as) {
    ActiveSetDebugFiles rec{};
    for (FILE *&f : rec.files) f = std::tmpfile();
    for (FILE *f : rec.files) ASSERT_NE(f, nullptr);
    as.stepAccepted = 1;
    as.misqpRestartMark = 0;
    writeActiveSetDebugLine(ctx, &rec);
    as.misqpRestartMark = 1;
    writeActiveSetDebugLine(ctx, &rec);
    FILE *step = rec.files[AS_DEBUG_STEP];
    std::string text(static_cast<size_t>(std::ftell(step)), '\0');
    std::rewind(step);
    ASSERT_EQ(std::fread(text.data(), 1, text.size(), step), text.size());
    for (FILE *f : rec.files) std::fclose(f);
    const size_t mark = text.find("*Restart from better X\n");
    ASSERT_NE(mark, std::string::npos) << text;
    EXPECT_EQ(text.find("*Restart"), mark) << text;                  // not after the first line
    EXPECT_EQ(mark + 23, text.size()) << text;                       // right after the second step line
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;  // two step lines and the mark
  });
}

}  // namespace
