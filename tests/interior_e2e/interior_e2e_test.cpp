// Interior-point solves through the C interface with the option families
// that replace parts of the direct step: quasi-Newton Hessians, the platform
// linear solvers with their orderings, and the convexity check of quadratic
// models with its log lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "activeset/quasinewton/quasi_newton_memory.h"
#include "support/interior_outcome.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "testing/alloc_failure.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using zvtest::KnownModel;
using zvtest::SolveOutcome;

using Builder = KnownModel (*)(ZV_context *);

struct Model {
  const char *name;
  Builder build;
  int n, m;
};

KnownModel rosenbrock(ZV_context *zc) { return zvtest::buildRosenbrock(zc); }

const Model kHs071{"HS071", zvtest::buildHs071, 4, 2};
const Model kHs035{"HS035", zvtest::buildHs035, 3, 1};
const Model kRosenbrock{"Rosenbrock", rosenbrock, 2, 0};
const Model kCircle{"circle QCQP", zvtest::buildCircleQcqp, 2, 1};
const Model kBilinear{"bilinear QP", zvtest::buildBilinearQp, 2, 1};

struct IntOption {
  const char *name;
  int value;
};

std::string describe(const Model &model, const std::vector<IntOption> &options) {
  std::string text = model.name;
  for (const IntOption &o : options) text += std::string(" ") + o.name + "=" + std::to_string(o.value);
  return text;
}

// Builds the model, sets the options and solves.
SolveOutcome solveWith(ZV_context *zc, const Model &model, const std::vector<IntOption> &options,
                       KnownModel *known = nullptr) {
  const KnownModel k = model.build(zc);
  if (known != nullptr) *known = k;
  for (const IntOption &o : options) EXPECT_EQ(ZV_set_int_param_by_name(zc, o.name, o.value), 0) << o.name;
  return zvtest::solveAndCollect(zc, model.n, model.m);
}

bool logHas(const SolveOutcome &out, const std::string &line) { return out.log.find(line) != std::string::npos; }

// ---------------------------------------------------------------------------
// Quasi-Newton Hessians: the optimum without one call of the host Hessian.

// Set at a new point when the quasi-Newton store holds more than its reset
// value: a stored pair, or a dense entry other than 0 and 1.
int storeUpdated(ZV_context_ptr zc, const double *, const double *, void *updated) {
  bool &flag = *static_cast<bool *>(updated);
  if (zc->resolvedHessopt == ZV_HESSOPT_LBFGS) {
    if (zc->lbfgsMemory != nullptr && zc->lbfgsMemory->lbfgsPairCount > 0) flag = true;
    return 0;
  }
  for (int64_t k = 0; zc->pre_hess != nullptr && k < zc->pre_nnzH; ++k) {
    if (zc->pre_hess[k] != 0.0 && zc->pre_hess[k] != 1.0) flag = true;
  }
  return 0;
}

TEST(InteriorE2e, QuasiNewtonHessiansReachTheOptimum) {
  struct Case {
    const Model *model;
    std::vector<IntOption> options;
  };
  const std::vector<Case> cases = {
      {&kHs071, {{"hessopt", ZV_HESSOPT_BFGS}}},
      {&kHs071, {{"hessopt", ZV_HESSOPT_SR1}}},
      {&kHs071, {{"hessopt", ZV_HESSOPT_LBFGS}, {"lmsize", 1}}},
      {&kHs071, {{"hessopt", ZV_HESSOPT_LBFGS}, {"lmsize", 8}}},
  };
  for (const Case &c : cases) {
    // The dense QR step solves the same systems as MA57: same iterates.
    std::vector<SolveOutcome> runs;
    for (int linsolver : {ZV_LINSOLVER_MA57, ZV_LINSOLVER_DENSEQR}) {
      std::vector<IntOption> options = c.options;
      options.push_back({"linsolver", linsolver});
      SCOPED_TRACE(describe(*c.model, options));
      ContextFixture zc;
      bool updated = false;
      ASSERT_EQ(ZV_set_newpt_callback(zc.get(), storeUpdated, &updated), 0);
      KnownModel known;
      runs.push_back(solveWith(zc.get(), *c.model, options, &known));
      zvtest::expectOptimum(runs.back(), known);
      EXPECT_EQ(runs.back().hessEvals, 0);
      EXPECT_TRUE(updated);
    }
    EXPECT_EQ(runs[0].iters, runs[1].iters);
    EXPECT_NEAR(runs[0].f, runs[1].f, 1e-9 * std::max(1.0, std::fabs(runs[0].f)));
  }
}

TEST(InteriorE2e, LbfgsIteratesDoNotDependOnTheThreadCount) {
  std::vector<SolveOutcome> runs;
  for (int threads : {1, 4}) {
    ContextFixture zc;
    runs.push_back(solveWith(zc.get(), kHs071, {{"hessopt", ZV_HESSOPT_LBFGS}, {"numthreads", threads}}));
    ASSERT_EQ(runs.back().rc, 0) << runs.back().log;
  }
  EXPECT_EQ(runs[0].iters, runs[1].iters);
  EXPECT_EQ(runs[0].fcEvals, runs[1].fcEvals);
  EXPECT_EQ(runs[0].f, runs[1].f);
  EXPECT_EQ(runs[0].x, runs[1].x);
}

std::string cgSwitchWarning(int hessopt) {
  return "WARNING: Option hessopt=" + std::to_string(hessopt) +
         " not valid for Interior/Direct algorithm.\n"
         "         Switching to Interior/CG algorithm.\n";
}

// Runs that reach the CG step. Rosenbrock (no KKT matrix: the L-BFGS solve
// is theta I with its correction): the first step from the identity is
// rejected. The Hessian-vector products exist only in the CG step: the
// direct algorithm gives way to it with a warning.
TEST(InteriorE2e, HessianOptionsThatNeedTheCgStep) {
  struct Case {
    const Model *model;
    std::vector<IntOption> options;
    std::string warning;
  };
  const std::vector<Case> cases = {
      {&kRosenbrock, {{"hessopt", ZV_HESSOPT_BFGS}}, ""},
      {&kRosenbrock, {{"hessopt", ZV_HESSOPT_LBFGS}}, ""},
      {&kHs071,
       {{"hessopt", ZV_HESSOPT_PRODUCT_FINDIFF}, {"nlp_algorithm", ZV_ALG_BAR_DIRECT}},
       cgSwitchWarning(ZV_HESSOPT_PRODUCT_FINDIFF)},
      {&kHs071,
       {{"hessopt", ZV_HESSOPT_PRODUCT}, {"nlp_algorithm", ZV_ALG_BAR_DIRECT}},
       cgSwitchWarning(ZV_HESSOPT_PRODUCT)},
  };
  bool cgMissing = false;
  for (const Case &c : cases) {
    SCOPED_TRACE(describe(*c.model, c.options));
    ContextFixture zc;
    KnownModel known;
    const SolveOutcome out = solveWith(zc.get(), *c.model, c.options, &known);
    if (!c.warning.empty()) {
      EXPECT_TRUE(logHas(out, c.warning)) << out.log;
    }
    if (out.rc == zvtest::kNotAvailable) {
      cgMissing = true;
      continue;
    }
    zvtest::expectOptimum(out, known);
    EXPECT_EQ(out.hessEvals, 0);
  }
  if (cgMissing) GTEST_SKIP() << "the CG step is not available yet";
}

// ---------------------------------------------------------------------------
// Platform linear solvers: the optimum MA57 reaches, with every ordering.

// HS071's second local minimum: x = (1, sqrt(6) - 1, 5, sqrt(6) + 1),
// f = 16 + 6 sqrt(6), both constraints active.
const KnownModel kHs071OtherMinimum{
    {1.0, std::sqrt(6.0) - 1.0, 5.0, std::sqrt(6.0) + 1.0}, 16.0 + 6.0 * std::sqrt(6.0), {}};

TEST(InteriorE2e, PlatformLinearSolversMatchMa57) {
  const std::vector<int> solvers = {ZV_LINSOLVER_MKLPARDISO, ZV_LINSOLVER_MA97, ZV_LINSOLVER_MA86};
  std::vector<std::vector<IntOption>> variants;
  for (int ordering : {ZV_LINSOLVER_ORDERING_AMD, ZV_LINSOLVER_ORDERING_METIS, ZV_LINSOLVER_ORDERING_BEST}) {
    variants.push_back({{"linsolver_ordering", ordering}});
  }
  variants.push_back({{"linsolver_scaling", ZV_LINSOLVER_SCALING_ALWAYS}});
  variants.push_back({{"linsolver_inexact", ZV_LINSOLVER_INEXACT_YES}});
  variants.push_back({{"hessopt", ZV_HESSOPT_LBFGS}, {"numthreads", 4}});
  for (const Model *model : {&kHs071, &kHs035}) {
    double fMa57 = 0.0;
    {
      ContextFixture zc;
      const SolveOutcome ref = solveWith(zc.get(), *model, {{"linsolver", ZV_LINSOLVER_MA57}});
      ASSERT_EQ(ref.rc, 0) << ref.log;
      fMa57 = ref.f;
    }
    for (int solver : solvers) {
      for (std::vector<IntOption> options : variants) {
        options.push_back({"linsolver", solver});
        SCOPED_TRACE(describe(*model, options));
        ContextFixture zc;
        KnownModel known;
        const SolveOutcome out = solveWith(zc.get(), *model, options, &known);
        EXPECT_EQ(zc->resolvedLinsolver, solver);
        if (model == &kHs071 && solver == ZV_LINSOLVER_MKLPARDISO && std::string(options[0].name) == "hessopt" &&
            std::fabs(out.f - kHs071OtherMinimum.f) < 1e-4) {
          // The limited-memory path through the PARDISO layer may end at
          // HS071's other local minimum; it must be that minimum.
          zvtest::expectOptimum(out, kHs071OtherMinimum);
          continue;
        }
        zvtest::expectOptimum(out, known);
        EXPECT_LE(std::fabs(out.f - fMa57), 1e-6 * std::max(1.0, std::fabs(fMa57)));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Convexity detection of quadratic models.

constexpr const char *kConvexQp = "The problem is identified as a convex QP.";
constexpr const char *kConvexQcqp = "The problem is identified as a convex QCQP.";
constexpr const char *kPlainQp = "The problem is identified as a QP.";
constexpr const char *kOptimal = "EXIT: Optimal solution found.";
constexpr const char *kLocallyOptimal = "EXIT: Locally optimal solution found.";

struct VerdictCase {
  const Model *model;
  std::vector<IntOption> options;
  std::vector<const char *> present, absent;
  bool optimum;        // ends at the known optimum
  double fTol = 1e-6;  // relative accuracy of the objective there
};

// The problem-type lines come before the iteration, the exit lines only
// from a solve that ran.
void expectVerdict(const VerdictCase &c, const SolveOutcome &out, const KnownModel &known) {
  const bool ran = out.rc != zvtest::kNotAvailable;
  const auto exitLine = [](const char *line) { return std::string(line).rfind("EXIT:", 0) == 0; };
  for (const char *line : c.present) {
    if (ran || !exitLine(line)) {
      EXPECT_TRUE(logHas(out, line)) << line << "\n" << out.log;
    }
  }
  for (const char *line : c.absent) {
    if (ran || !exitLine(line)) {
      EXPECT_FALSE(logHas(out, line)) << line << "\n" << out.log;
    }
  }
  if (ran && c.optimum) zvtest::expectOptimum(out, known, 1e-4, c.fTol);
}

TEST(InteriorE2e, ConvexModelsEndAtAnOptimalSolution) {
  const std::vector<VerdictCase> cases = {
      {&kHs035, {}, {kConvexQp, kOptimal}, {kLocallyOptimal}, true},
      {&kHs035, {{"hessopt", ZV_HESSOPT_EXACT}}, {kConvexQp, kOptimal}, {kLocallyOptimal}, true},
      {&kCircle, {}, {kConvexQcqp, kOptimal}, {kLocallyOptimal}, true},
      // Declared not convex: the convex QP is solved as a local problem.
      {&kHs035, {{"convex", ZV_CONVEX_NO}}, {kPlainQp, kLocallyOptimal}, {kConvexQp, kOptimal}, true},
  };
  for (const VerdictCase &c : cases) {
    SCOPED_TRACE(describe(*c.model, c.options));
    ContextFixture zc;
    KnownModel known;
    const SolveOutcome out = solveWith(zc.get(), *c.model, c.options, &known);
    EXPECT_EQ(out.rc, 0) << out.log;
    expectVerdict(c, out, known);
  }
}

// The bilinear QP from (0.5, -0.3): its first direct step meets negative
// curvature and hands over to the CG step.
TEST(InteriorE2e, NonConvexQpEndsAtALocalOptimum) {
  const std::vector<VerdictCase> cases = {
      // The optimum is on the bounds: the stop at optimality error 1e-6
      // leaves the objective about 1e-6 short.
      {&kBilinear, {}, {kPlainQp, kLocallyOptimal}, {kConvexQp}, true, 1e-5},
      // Declared convex: no check, and the verdict the host gave.
      {&kBilinear, {{"convex", ZV_CONVEX_YES}}, {kConvexQp}, {kPlainQp}, false},
  };
  bool cgMissing = false;
  for (const VerdictCase &c : cases) {
    SCOPED_TRACE(describe(*c.model, c.options));
    ContextFixture zc;
    const KnownModel known = c.model->build(zc.get());
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), std::vector<double>{0.5, -0.3}.data()), 0);
    for (const IntOption &o : c.options) ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), o.name, o.value), 0);
    const SolveOutcome out = zvtest::solveAndCollect(zc.get(), c.model->n, c.model->m);
    // The verdict is logged before the iteration starts.
    expectVerdict(c, out, known);
    cgMissing = cgMissing || out.rc == zvtest::kNotAvailable;
  }
  if (cgMissing) GTEST_SKIP() << "the CG step is not available yet";
}

// Collects the log; at the first convexity warning it lets allocations
// succeed again, so that the solve goes on after the failed check.
struct DisarmingCapture {
  std::string text;
  static int collect(const char *line, void *self) {
    auto *capture = static_cast<DisarmingCapture *>(self);
    capture->text += line;
    if (capture->text.find(kConvexityWarning) != std::string::npos) disarmAllocationFailure();
    return 0;
  }
  static constexpr const char *kConvexityWarning = "WARNING: Error in automatic convexity detection.\n";
};

// A second solve of HS035 with the parallel solver checks convexity on it;
// when its analysis runs out of memory the model is treated as not convex
// and still solved.
TEST(InteriorE2e, FailingParallelSolverCheckTreatsHs035AsNotConvex) {
  bool warned = false;
  for (long allowed = 0; !warned && allowed < 5000; ++allowed) {
    DisarmingCapture capture;  // outlives the context that prints to it
    ContextFixture zc;
    const KnownModel known = zvtest::buildHs035(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "linsolver", ZV_LINSOLVER_MKLPARDISO), 0);
    const SolveOutcome first = zvtest::solveAndCollect(zc.get(), 3, 1);
    ASSERT_EQ(first.rc, 0) << first.log;
    ASSERT_TRUE(logHas(first, kConvexQp)) << first.log;
    ASSERT_EQ(ZV_set_puts_callback(zc.get(), DisarmingCapture::collect, &capture), 0);
    int rc = 0;
    {
      zvtest::ForcedAllocationFailure limit(allowed);
      rc = ZV_solve(zc.get());
    }
    if (capture.text.find(DisarmingCapture::kConvexityWarning) == std::string::npos) {
      // Out of memory before the check, or the check needed no more memory.
      if (rc == 0) break;
      continue;
    }
    warned = true;
    SCOPED_TRACE("allocations allowed: " + std::to_string(allowed));
    EXPECT_NE(capture.text.find("WARNING: Error in automatic convexity detection.\n"
                                "         The model will be treated as non-convex.\n"
                                "         If your model is convex, set option 'convex=1'.\n"),
              std::string::npos)
        << capture.text;
    EXPECT_NE(capture.text.find(kPlainQp), std::string::npos) << capture.text;
    EXPECT_NE(capture.text.find(kLocallyOptimal), std::string::npos) << capture.text;
    EXPECT_EQ(rc, 0);
    double f = 0.0;
    ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
    EXPECT_NEAR(f, known.f, 1e-6);
  }
  EXPECT_TRUE(warned);
}

}  // namespace
