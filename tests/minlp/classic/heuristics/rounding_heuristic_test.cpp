// The rounding heuristic by mip_rounding and the violation of its rounded
// point: taken as it is, solved with the integers fixed, or dropped. The
// model: min x1 s.t. x0 - x1 <= 2 - v, x0 integer in [0, 5], x1 in [0, 1];
// the saved point (1.8, 0) rounds to (2, 0), which violates the row by v,
// and the fixed-integer problem solves to x1 = v.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "../classic_fixtures.h"
#include "linalg/timers.h"
#include "minlp/classic/classic_heuristics.h"
#include "minlp/classic/solver_lifecycle.h"
#include "minlp/classic/tree.h"
#include "minlp/driver/mip_timers.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace classictest {
namespace {

// Smaller than 1e-6, the least violation that leads to a solve, so a result x1 = 0 would not pass
// for x1 = v.
constexpr double kTol = 1e-7;

// The errors start at -1, a value no error measure takes, so a field the heuristic left unwritten
// shows up in the checks.
struct RoundingRun {
  int rc = 0;
  int solves = 0;
  std::vector<double> x;
  double obj = 0.0, absFeas = -1.0, relFeas = -1.0, absOpt = -1.0, relOpt = -1.0;
  std::string debugText;
};

// Builds the model, saves the point, runs the heuristic once and copies the results out before the
// solver that holds the solve count is freed.
RoundingRun roundOnce(int mode, double violation) {
  zvtest::ContextFixture zc;
  zvtest::variables(zc.get(), {0.0, 0.0}, {5.0, 1.0}, {});
  EXPECT_EQ(ZV_set_var_type(zc.get(), 0, ZVL_VARTYPE_INTEGER), 0);
  // The temporary vectors live until the end of the full expression, so their data() pointers are
  // valid during the call.
  EXPECT_EQ(ZV_add_obj_linear_struct(zc.get(), 1, std::vector<int>{1}.data(), std::vector<double>{1.0}.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  // At the rounded point (2, 0) the row body is 2, which exceeds this bound by exactly the
  // violation asked for.
  EXPECT_EQ(ZV_set_con_upbnd(zc.get(), 0, 2.0 - violation), 0);
  zvtest::linearRow(zc.get(), 0, {0, 1}, {1.0, -1.0});
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_ROUNDING, mode), 0);
  zvtest::finalizeAsSolve(zc.get());
  if (zc->timers != nullptr) timerStart(zc->timers, zorvan::kMipSolveWallSlot);
  MINLPsolver *solver = MINLPcreate(zc.get(), 0, 1);
  MINLPtree *tree = TREEcreate(zc.get(), TREE_SELECT_DEPTH_FIRST, 0, nullptr, 0, 0, 0, 0, 0);
  DebugFile debug;
  MINLPround *round = HEURroundCreate(zc.get(), 1, debug.get());
  RoundingRun r;
  r.x = {1.8, 0.0};
  // Sized for two variables and one row: lambda has n + m = 3 entries and jac the row's two
  // nonzeros.
  std::vector<double> lambda(3), c(1), objGrad(2), jac(2);
  HEURroundSavePoint(r.x.data(), round);
  r.rc = HEURrounding(round, solver, TREEgetRoot(tree), nullptr, r.x.data(), lambda.data(), 0, &r.obj, c.data(),
                      objGrad.data(), jac.data(), nullptr, nullptr, nullptr, &r.absFeas, &r.relFeas, &r.absOpt,
                      &r.relOpt);
  r.solves = solver->nNumSolves;
  r.debugText = debug.text();
  HEURroundFree(round, zc.get());
  TREEfree(tree, 0);
  MINLPfree(solver);
  return r;
}

TEST(RoundingHeuristic, ModeAndViolationDecideBetweenTakingSolvingAndDropping) {
  enum Outcome { kTaken, kSolved, kDropped };
  struct Case {
    int mode;
    double violation;
    Outcome outcome;
  };
  // Mode 2 only takes a point that is feasible as it stands, mode 3 also solves up to the middle
  // limit, and mode 4 solves beyond it too. A violation of 1e-6 is therefore dropped by mode 2 and
  // solved by modes 3 and 4.
  const Case cases[] = {
      {2, 1e-9, kTaken},   {3, 1e-9, kTaken},   {4, 1e-9, kTaken},    // within 1e-8
      {2, 1e-6, kDropped}, {3, 1e-6, kSolved},  {4, 1e-6, kSolved},   // within 1e-4
      {2, 1e-3, kDropped}, {3, 1e-3, kDropped}, {4, 1e-3, kSolved},   // beyond
  };
  for (const Case &k : cases) {
    const RoundingRun r = roundOnce(k.mode, k.violation);
    SCOPED_TRACE(testing::Message() << "mode " << k.mode << ", violation " << k.violation);
    // Holds for dropped points as well: x receives the rounded value even when the heuristic
    // reports nothing.
    EXPECT_EQ(r.x[0], 2.0);
    switch (k.outcome) {
      case kTaken:
        EXPECT_EQ(r.rc, kHeurRoundFound);
        EXPECT_EQ(r.solves, 0);
        EXPECT_NEAR(r.absFeas, k.violation, 1e-12);
        EXPECT_EQ(r.relFeas, 0.0);
        // No problem was solved, so there is no optimality error to report and DBL_MAX stands in
        // for it.
        EXPECT_EQ(r.absOpt, DBL_MAX);
        EXPECT_EQ(r.relOpt, DBL_MAX);
        break;
      case kSolved:
        EXPECT_EQ(r.rc, kHeurRoundFound);
        EXPECT_EQ(r.solves, 1);
        // With x0 fixed at 2 the row reads 2 - x1 <= 2 - v, so x1 >= v, and minimising x1 stops at
        // v.
        EXPECT_NEAR(r.x[1], k.violation, kTol);
        EXPECT_NEAR(r.obj, k.violation, kTol);
        break;
      case kDropped:
        EXPECT_EQ(r.rc, kHeurRoundNothing);
        EXPECT_EQ(r.solves, 0);
        break;
    }
    EXPECT_NE(r.debugText.find("Rounding heuristic computed a point where\n  f(x) = "), std::string::npos);
  }
}

// The violation would be small enough to take, so only the mode prevents it. Unlike a dropped
// point, x keeps its fractional 1.8 and nothing is written to the debug file.
TEST(RoundingHeuristic, NothingHappensWithRoundingOff) {
  const RoundingRun r = roundOnce(0, 1e-9);
  EXPECT_EQ(r.rc, kHeurRoundNothing);
  EXPECT_EQ(r.x, (std::vector<double>{1.8, 0.0}));
  EXPECT_TRUE(r.debugText.empty());
}

}  // namespace
}  // namespace classictest
