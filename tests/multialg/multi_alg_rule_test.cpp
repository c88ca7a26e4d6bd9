// The best-result rule of the multi-algorithm mode: which codes count as
// feasible, when a finished slot replaces the kept result, and what
// recording a sequence of results keeps.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "solve/multi_alg.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

// Checks the choice of the best result at three levels. Two tables drive the pure functions, one
// for the feasibility verdict and one for the replace decision against a hand-made record. The
// last test feeds a sequence of results into a single record on a solved context, so each step is
// judged against what the earlier ones left behind, and order matters. There the record, the flag
// on the context and the debug message must agree after every step.
struct FeasibleCase {
  int rc;
  double absFeasError;
  bool feasible;
};

TEST(MultiAlgRule, FeasibleByCodeOrWithinTheTolerance) {
  constexpr double kTol = 1e-6;
  // Codes with an error of 1.0 show the verdict by code alone: -199 passes and -200 does not, -409
  // passes and -410 does not. The small errors show the second way in: -410 turns feasible at 1e-7
  // and also at exactly kTol, so the bound is inclusive.
  const FeasibleCase cases[] = {
      {0, 1.0, true},       {-103, 1.0, true},   {-199, 1.0, true},  {-300, 1.0, true},  {-400, 1.0, true},
      {-409, 1.0, true},    {-200, 1.0, false},  {-410, 1.0, false}, {-502, 1.0, false}, {-410, 1e-7, true},
      {-502, 1e-7, true},   {-410, kTol, true},  {-504, 1e-7, true}, {-301, 2e-6, false},
  };
  for (const FeasibleCase &c : cases) {
    EXPECT_EQ(multiAlgFeasible(c.rc, c.absFeasError, kTol), c.feasible) << c.rc << " at " << c.absFeasError;
  }
}

// The four states of a record that the replace rule tells apart, from no finished slot up to an
// optimum.
enum class Held { Nothing, Infeasible, Feasible, Optimal };

// Builds a record in the given state without running a solve. An optimum also raises
// feasibleFound. The held objective is always 10 and the violation is 1 only for Infeasible, so
// the objectives and errors in the table below are to be read against 10 and 1.
MultiAlgRecord heldRecord(Held held) {
  MultiAlgRecord rec;
  rec.finished = held == Held::Nothing ? 0 : 1;
  rec.feasibleFound = held == Held::Feasible || held == Held::Optimal ? 1 : 0;
  rec.optimalFound = held == Held::Optimal ? 1 : 0;
  rec.best.objective = 10.0;
  rec.best.absFeasError = held == Held::Infeasible ? 1.0 : 0.0;
  return rec;
}

// The feasible flag is passed separately from rc, because multiAlgReplaces takes the verdict as an
// argument.
struct ReplaceCase {
  const char *name;
  Held held;
  int rc;
  bool feasible;
  double objective;
  double absFeasError;
  bool maximise;
  bool replaces;
};

TEST(MultiAlgRule, WhenAFinishedSlotReplacesTheKeptResult) {
  // Rank comes before value: a feasible result with violation 2 displaces an infeasible one with
  // violation 1, and an optimum of 20 displaces a feasible 10, but a feasible 1 does not displace
  // an optimal 10. Within a rank the objective must be strictly better, so ties keep the held
  // result. Maximising turns the comparison round, so 11 beats 10.
  const ReplaceCase cases[] = {
      {"first slot, however bad", Held::Nothing, -410, false, 1e30, 50.0, false, true},
      {"infeasible held, smaller violation", Held::Infeasible, -410, false, 100.0, 0.5, false, true},
      {"infeasible held, larger violation", Held::Infeasible, -410, false, 1.0, 2.0, false, false},
      {"infeasible held, feasible arrives", Held::Infeasible, -400, true, 100.0, 2.0, false, true},
      {"feasible held, worse optimum arrives", Held::Feasible, 0, true, 20.0, 0.0, false, true},
      {"feasible held, better feasible", Held::Feasible, -400, true, 9.0, 0.0, false, true},
      {"feasible held, worse feasible", Held::Feasible, -400, true, 11.0, 0.0, false, false},
      {"feasible held, equal feasible", Held::Feasible, -400, true, 10.0, 0.0, false, false},
      {"feasible held, better infeasible", Held::Feasible, -410, false, 1.0, 1e-3, false, false},
      {"optimal held, better optimum", Held::Optimal, 0, true, 9.0, 0.0, false, true},
      {"optimal held, equal optimum", Held::Optimal, 0, true, 10.0, 0.0, false, false},
      {"optimal held, better feasible", Held::Optimal, -400, true, 1.0, 0.0, false, false},
      {"maximising, feasible held, larger feasible", Held::Feasible, -400, true, 11.0, 0.0, true, true},
      {"maximising, feasible held, smaller feasible", Held::Feasible, -400, true, 9.0, 0.0, true, false},
      {"maximising, optimal held, larger optimum", Held::Optimal, 0, true, 11.0, 0.0, true, true},
      {"maximising, optimal held, smaller optimum", Held::Optimal, 0, true, 9.0, 0.0, true, false},
  };
  for (const ReplaceCase &c : cases) {
    const MultiAlgRecord rec = heldRecord(c.held);
    EXPECT_EQ(multiAlgReplaces(rec, c.rc, c.feasible, c.objective, c.absFeasError, c.maximise), c.replaces)
        << c.name;
  }
}

// Results of four slots recorded one after the other on an HS071 parent:
// after each, the kept code, objective and point, and the found flags.
TEST(MultiAlgRule, RecordingKeepsTheBestResultAndRaisesTheFlags) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture capture(zc.get());
  zvtest::buildHs071Model(zc.get(), false, false, true);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 0), 0);
  ASSERT_EQ(ZV_solve(zc.get()), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_OUTLEV, 1), 0);
  // Debug output is switched on because the message is compared below as evidence of each
  // decision.
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_DEBUG, 2), 0);
  MultiAlgRecord rec;
  multiAlgInitRecord(zc.get(), &rec);
  EXPECT_EQ(rec.bestReturnCode, -200);
  EXPECT_EQ(rec.best.objective, zc->options.objrange);
  EXPECT_EQ(rec.best.absFeasError, DBL_MAX);
  EXPECT_EQ(rec.best.x, std::vector<double>(4, 0.0));
  // The flag on the context is cleared here so that the steps show when recording raises it.
  zc->multiAlgFeasibleFound = 0;

  // One recorded result, followed by the state expected after it; the kept values differ from the
  // input when the result is rejected.
  struct Step {
    int rc;
    double objective;
    double absFeasError;
    int keptRc;
    double keptObjective;
    int feasibleFound;
    int optimalFound;
  };
  const Step steps[] = {
      {-410, 15.0, 2.0, -410, 15.0, 0, 0},   // first: kept though infeasible
      {-502, 14.0, 3.0, -410, 15.0, 0, 0},   // larger violation
      {-400, 18.0, 1e-9, -400, 18.0, 1, 0},  // feasible beats infeasible
      {0, 17.5, 1e-9, 0, 17.5, 1, 1},        // optimal beats feasible
      {0, 17.5, 1e-9, 0, 17.5, 1, 1},        // an equal optimum keeps the held one
  };
  for (size_t k = 0; k < sizeof steps / sizeof steps[0]; ++k) {
    const Step &s = steps[k];
    // Each step fills its vectors with its own number, so the point alone tells which step the
    // record holds.
    const std::vector<double> x(4, static_cast<double>(k + 1));
    const std::vector<double> lambda(6, -1.0 * static_cast<double>(k + 1));
    const std::vector<double> c(2, 30.0 + static_cast<double>(k));
    const std::vector<double> grad(4, 0.5);
    const MultiAlgResult r{s.rc, s.objective, x.data(), lambda.data(), c.data(), grad.data(), s.absFeasError,
                           12.0, 1e-3, 1e-4, 1e-6, 0.0, 0.0, 0.0};
    // Dropping earlier output lets the full text be compared with a single message.
    capture.clear();
    multiAlgRecordResult(zc.get(), r, &rec);
    EXPECT_EQ(rec.finished, static_cast<int>(k + 1));
    EXPECT_EQ(rec.bestReturnCode, s.keptRc) << k;
    EXPECT_EQ(rec.best.objective, s.keptObjective) << k;
    EXPECT_EQ(rec.feasibleFound, s.feasibleFound) << k;
    EXPECT_EQ(zc->multiAlgFeasibleFound, s.feasibleFound) << k;
    EXPECT_EQ(rec.optimalFound, s.optimalFound) << k;
    // Code and objective cannot tell the last two steps apart, as both are 0 and 17.5. The point
    // can: the record still holds 4s while the last step brings 5s, hence the exception for k ==
    // 4.
    const bool replaced = rec.best.x == x;
    EXPECT_EQ(replaced, rec.best.objective == s.objective && rec.bestReturnCode == s.rc && k != 4) << k;
    if (replaced) {
      EXPECT_EQ(rec.best.lambda, lambda);
      EXPECT_EQ(rec.best.c, c);
      EXPECT_EQ(rec.best.grad, grad);
      EXPECT_EQ(rec.best.absFeasError, s.absFeasError);
      EXPECT_EQ(rec.best.feasErrorScale, 12.0);
      // The result carries 1e-3 and 1e-4 for this error, and 1e-3 / 1e-4 gives 10.
      EXPECT_DOUBLE_EQ(rec.best.optErrorScale, 10.0);  // abs / rel of the optimality error
    }
    EXPECT_EQ(capture.text(), replaced ? "--- Debug:   multiple algorithms making this the new best solution\n"
                                       : "--- Debug:   multiple algorithms ignoring solution because it's no better\n")
        << k;
  }
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_DEBUG, 0), 0);
}

}  // namespace
