// Lift-and-project cuts of node relaxations solved by the direct interior
// point: validity by enumeration on random MILPs, on the 0.52 MIQP and the
// convex MINLP (one interior-point solve per binary assignment), the cases
// of the separator, the p0033 root LP, a host routine that fails away from
// the relaxation point, and the moves of the known models' cuts.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "cut_test_model.h"
#include "cuts/cut_drivers.h"
#include "cuts/gomory_cuts.h"
#include "cuts/lift_project_cuts.h"
#include "cuts/lift_project_program.h"
#include "linalg/timers.h"
#include "lp/clp_handle.h"
#include "lp/clp_model.h"
#include "relaxation_support.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace cuttest {
namespace {

constexpr double kTol = 1e-6;
const int kInt = ZVL_VARTYPE_INTEGER, kCont = ZVL_VARTYPE_CONTINUOUS;

TEST(LiftProject, RandomMilpCutsHoldAtEveryIntegerPoint) {
  const DerivedCount total = checkRandomModels(randomMip, 25, Solver::DirectInterior, kLiftProjectFamily, kTol);
  EXPECT_GE(total.stored, 15);
  EXPECT_GE(total.moved, 8);
}

// The largest cut . x over the convex MINLP's points in the box: for each
// binary assignment in the box, the continuous part by the interior point.
double largestMinlpActivity(const DenseCut &cut, const std::vector<double> &lo, const std::vector<double> &up) {
  double best = -std::numeric_limits<double>::infinity();
  for (int mask = 0; mask < 8; ++mask) {
    std::vector<double> l = lo, u = up;
    bool inBox = true;
    for (int b = 0; b < 3; ++b) {
      const double y = (mask >> b) & 1;
      inBox = inBox && y >= lo[3 + b] && y <= up[3 + b];
      l[3 + b] = u[3 + b] = y;
    }
    if (!inBox) continue;
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    zvtest::buildConvexMinlp6009759(zc, false);
    EXPECT_EQ(ZV_set_var_types_all(zc, std::vector<int>(6, kCont).data()), 0);
    EXPECT_EQ(ZV_set_var_lobnds_all(zc, l.data()), 0);
    EXPECT_EQ(ZV_set_var_upbnds_all(zc, u.data()), 0);
    EXPECT_EQ(ZV_set_obj_goal(zc, 1), 0);
    EXPECT_EQ(ZV_add_obj_linear_struct(zc, 6, std::vector<int>{0, 1, 2, 3, 4, 5}.data(), cut.coefs.data()), 0);
    EXPECT_EQ(ZV_set_int_param_by_name(zc, "outlev", 0), 0);
    const int rc = ZV_solve(zc);
    if (rc <= -200 && rc >= -299) continue;  // no point with this assignment
    EXPECT_EQ(rc, 0) << "assignment " << mask;
    double f = 0.0;
    EXPECT_EQ(ZV_get_obj_value(zc, &f), 0);
    best = std::max(best, f);
  }
  return best;
}

void buildMinlp(ZV_context *zc) { zvtest::buildConvexMinlp6009759(zc); }

// The root relaxations of the MIQP (every integer point by enumeration) and
// of the convex MINLP: each stored cut holds at every integer-feasible
// point; the MINLP's cuts are violated at x*, and its result reads back as
// without the request, although the separator evaluated the model
// elsewhere. The MIQP's root point (2.35, 1.15) is a combination of points
// of both sides of either split ((2, 1.5) and (3, 0.5) for x0), so its
// programs end at z = 0 and its cuts, stored all the same, cut nothing off
// and are not moved. With the default opttol its one inequality ends with a
// slack above 0.3 feastol, so no constraint would be active (result 1).
TEST(LiftProject, TheMiqpAndConvexMinlpRootCutsHold) {
  {
    SCOPED_TRACE("MIQP");
    Relaxation r([](ZV_context *zc) { zvtest::buildMiqp052(zc); }, Solver::DirectInterior);
    ZV_context *c = r.clone();
    ASSERT_EQ(ZV_set_double_param_by_name(c, "opttol", 1e-9), 0);
    c->liftProjectRequest = 1;
    ASSERT_EQ(r.solve(), 0);
    ASSERT_EQ(c->liftProjectDone, 0);
    const std::vector<DenseCut> cuts = storedCuts(c->liftProjectRows, c->liftProjectRhs, c->numLiftProjectCuts, 2);
    EXPECT_EQ(cuts.size(), 2u);
    for (const DenseCut &cut : cuts) EXPECT_LE(cut.activity(r.x()), cut.rhs + kTol);
    for (const std::string &bad : invalidCuts(c, cuts, kTol)) ADD_FAILURE() << bad;
    PoolHolder pool(c, 10);
    CUTSaddStoredLiftProject(c, c, pool.get());
    EXPECT_TRUE(poolCuts(pool.get(), 2).empty());
  }
  {
    SCOPED_TRACE("convex MINLP");
    Relaxation plain(buildMinlp, Solver::DirectInterior), r(buildMinlp, Solver::DirectInterior);
    ZV_context *c = r.clone();
    for (Relaxation *t : {&plain, &r}) ASSERT_EQ(ZV_set_int_param_by_name(t->clone(), "convex", 1), 0);
    c->liftProjectRequest = 1;
    ASSERT_EQ(r.solve(), 0);
    ASSERT_EQ(plain.solve(), 0);
    EXPECT_EQ(plain.x(), r.x());
    EXPECT_EQ(plain.objective(), r.objective());
    EXPECT_EQ(plain.multipliers(), r.multipliers());
    EXPECT_EQ(plain.constraintValues(), r.constraintValues());
    ASSERT_EQ(c->liftProjectDone, 0);
    const std::vector<DenseCut> cuts = storedCuts(c->liftProjectRows, c->liftProjectRhs, c->numLiftProjectCuts, 6);
    EXPECT_GE(cuts.size(), 1u);
    const std::vector<double> lo(c->app_xLoBnds, c->app_xLoBnds + 6), up(c->app_xUpBnds, c->app_xUpBnds + 6);
    for (const DenseCut &cut : cuts) {
      EXPECT_GT(cut.activity(r.x()), cut.rhs);
      EXPECT_LE(largestMinlpActivity(cut, lo, up), cut.rhs + kTol);
    }
  }
}

// A relaxation solved without crossover, so that the barrier state stays
// for a direct call of the separator.
struct BarrierRelaxation : Relaxation {
  explicit BarrierRelaxation(const std::function<void(ZV_context *)> &build) : Relaxation(build, Solver::DirectInterior) {
    EXPECT_EQ(ZV_set_int_param_by_name(clone(), "bar_maxcrossit", 0), 0);
  }
};

void buildF4(ZV_context *zc) { zvtest::buildF4(zc); }

// F4's relaxation point is (0.75, 0.75): two candidates, one membership LP
// each for its linear rows; a failing second candidate ends the call with 1
// and leaves the first one's cut in the store, where the node cut driver,
// reading that result as liftProjectDone, leaves it.
TEST(LiftProject, OneProgramPerCandidateOfALinearRelaxation) {
  for (int failAt : {-1, 1}) {
    SCOPED_TRACE(failAt);
    BarrierRelaxation r(buildF4);
    ASSERT_EQ(r.solve(), 0);
    ASSERT_TRUE(CUTSfractional(r.x()[0]) && CUTSfractional(r.x()[1]));
    LiftProjectSeam seam;
    seam.failCandidate = failAt;
    ZV_context *c = r.clone();
    const std::vector<double> x = r.x();
    const int result = CUTSaddLiftProjectWith(c, seam);
    EXPECT_EQ(result, failAt < 0 ? 0 : 1);
    EXPECT_EQ(seam.candidates, 2);
    EXPECT_EQ(seam.solves, failAt < 0 ? 2 : 1);
    EXPECT_EQ(c->numLiftProjectCuts, failAt < 0 ? 2 : 1);
    EXPECT_EQ(std::vector<double>(c->app_x, c->app_x + 2), x);
    const std::vector<DenseCut> cuts = storedCuts(c->liftProjectRows, c->liftProjectRhs, c->numLiftProjectCuts, 2);
    for (const std::string &bad : invalidCuts(c, cuts, kTol)) ADD_FAILURE() << bad;

    // The node cut driver with lift-and-project alone.
    ZV_context *ctx = r.parent();
    SolverOptions &o = ctx->options;
    o.mip_knapsack = o.mip_zerohalf = o.mip_clique = o.mip_mir = o.mip_gomory = 0;
    o.mip_liftproject = 1;
    c->liftProjectRequest = 1;
    c->liftProjectDone = result;
    setPointValues(ctx, x);
    timerStart(ctx->timers, 23);  // the solve's clock, which the row set reads
    PoolHolder pool(ctx, 10);
    EXPECT_EQ(CUTSgenerateAtNode(ctx, c, 0, pool.get(), x.data(), nullptr, nullptr, 1), 0);
    EXPECT_EQ(c->liftProjectDone, 1);
    EXPECT_EQ(poolCuts(pool.get(), 2).empty(), failAt >= 0);
  }
}

// The program of a binary candidate at 0.4 beside a variable 0.005 above
// its lower bound: the split rows -y_k >= 0 and -y_k + lambda >= 1 - 0.4,
// the second variable at status 0 with its column fixed at 0 and no bound
// rows of its own.
TEST(LiftProject, TheSplitRowsAndAVariableAtItsBound) {
  PresolvedBounds box({0.0, 0.0}, {1.0, 5.0});
  ZV_context *zc = box.get();
  const double xStar[] = {0.4, 0.005};
  const int32_t types[] = {1, 1};
  int32_t status[2];
  CUTSliftProjectStatuses(zc, xStar, types, status);
  EXPECT_EQ(status[0], LIFT_PROJECT_CANDIDATE);
  EXPECT_EQ(status[1], LIFT_PROJECT_AT_BOUND);
  const double fixedAt[] = {0.0, 0.0};
  const int32_t atUpper[] = {0, 0};
  const int64_t jacStart[] = {0};
  int32_t warm[4] = {0, 0, 0, 0};
  const LiftProjectCall call{xStar, nullptr, types, status, fixedAt, atUpper, nullptr, jacStart, nullptr, warm, 4};
  const LiftProjectData d{2, xStar, status, fixedAt, atUpper};
  LiftProjectRows rows(zc);
  liftProjectBuildProgram(zc, d, call, 0, 0.0, rows);
  ASSERT_EQ(rows.rows(), 6);  // the split pair and the pairs of the candidate's two bounds
  auto entries = [&](int32_t r) {
    std::vector<std::pair<int32_t, double>> e;
    for (int32_t k = rows.start(r); k < rows.start(r + 1); ++k) e.push_back({rows.column(k), rows.value(k)});
    return e;
  };
  using E = std::vector<std::pair<int32_t, double>>;
  EXPECT_EQ(entries(0), (E{{0, -1.0}, {2, 0.0}}));
  EXPECT_EQ(rows.lower(0), 0.0);
  EXPECT_EQ(entries(1), (E{{0, -1.0}, {2, 1.0}}));
  EXPECT_NEAR(rows.lower(1), 1.0 - 0.4, 1e-15);
  for (int32_t r = 2; r < 6; ++r) {
    for (const auto &e : entries(r)) EXPECT_NE(e.first, 1);
  }
  ClpHandle *h = clpcNewModel();
  ASSERT_EQ(liftProjectLoad(zc, d, rows, h), 0);
  EXPECT_EQ(clpcGetColLower(h)[1], 0.0);
  EXPECT_EQ(clpcGetColUpper(h)[1], 0.0);
  EXPECT_EQ(clpcGetColLower(h)[0], -DBL_MAX);
  clpcDeleteModel(h);
}

// -3 for a cone and for a variable presolve removed as fixed (neither a
// singleton nor a bound strengthening), -1 for scaled rows and for an
// integral point, 1 without an active constraint.
TEST(LiftProject, CasesThatCannotRunOrFindNothing) {
  const MipModel fixedVariable{{2, 0}, {2, 5}, {kInt, kInt}, {-1, -1}, {1, 1}, 0, {{{0, 1}, {1, 1}, -1e20, 4.5}}};
  const MipModel scaled = scaledRowModel();
  const MipModel noneActive{{0, 0}, {5, 5}, {kInt, kInt}, {-1, -1}, {1, 1}, 0, {{{0, 1}, {1, 1}, -1e20, 4}}};
  const MipModel integral{{0, 0}, {5, 5}, {kInt, kInt}, {-4, -2}, {1, 1}, 0, {{{0, 1}, {1, 1}, -1e20, 4}}};
  const DoneCase cases[] = {
      {"a second-order cone", buildIntegerNormCone, -3},
      {"a variable presolve fixed", [&](ZV_context *zc) { buildMipModel(zc, fixedVariable); }, -3},
      {"scaled rows", [&](ZV_context *zc) { buildMipModel(zc, scaled); }, -1},
      {"an integral point", [&](ZV_context *zc) { buildMipModel(zc, integral); }, -1},
      {"no active constraint", [&](ZV_context *zc) { buildMipModel(zc, noneActive); }, 1},
  };
  for (const DoneCase &t : cases) expectDoneAfterSolve(t, Solver::DirectInterior, kLiftProjectFamily);
}

// The root LP of p0033 by the direct interior point: the LP with the cuts
// CUTSaddStoredLiftProject moves lies between its relaxation and optimum.
TEST(LiftProject, P0033RootCutsTightenTheLpWithinTheOptimum) {
  double relaxation = 0.0;
  expectMiplibRootCutsWithin("p0033", 3089, Solver::DirectInterior, kLiftProjectFamily, &relaxation);
  EXPECT_NEAR(relaxation, 2520.57, 0.01);
}

// The relaxation point of the convex MINLP, where the routine below still
// evaluates; everywhere else it fails once switched on.
std::vector<double> evaluablePoint;
bool failsAwayFromThePoint(const double *x) {
  if (evaluablePoint.empty()) return false;
  for (size_t j = 0; j < evaluablePoint.size(); ++j) {
    if (x[j] != evaluablePoint[j]) return true;
  }
  return false;
}

// The convex MINLP's nonlinear active constraints are linearised at the two
// points of the combination: more solves than candidates, at most three
// each, and the cuts hold.
TEST(LiftProject, NonlinearActiveConstraintsAreRefinedInAtMostThreeSolves) {
  BarrierRelaxation r(buildMinlp);
  ZV_context *c = r.clone();
  ASSERT_EQ(ZV_set_int_param_by_name(c, "convex", 1), 0);
  ASSERT_EQ(r.solve(), 0);
  LiftProjectSeam seam;
  EXPECT_EQ(CUTSaddLiftProjectWith(c, seam), 0);
  EXPECT_GT(seam.solves, seam.candidates);
  EXPECT_LE(seam.solves, 3 * seam.candidates);
  const std::vector<double> lo(c->app_xLoBnds, c->app_xLoBnds + 6), up(c->app_xUpBnds, c->app_xUpBnds + 6);
  for (const DenseCut &cut : storedCuts(c->liftProjectRows, c->liftProjectRhs, c->numLiftProjectCuts, 6)) {
    EXPECT_LE(largestMinlpActivity(cut, lo, up), cut.rhs + kTol);
  }
}

// A host routine that fails away from the point it was switched on at.
// Evaluable at x* alone, the points of the combination fail (clamped too):
// each candidate stores its first pass's cut and the call ends. Evaluable
// nowhere, not even at x*: no program can be built and the call ends with
// 1 and nothing stored. Either way the relaxation's point and values are
// unchanged.
TEST(LiftProject, AHostRoutineFailingAwayFromTheRelaxationPointEndsTheCall) {
  for (const bool atStarToo : {false, true}) {
    SCOPED_TRACE(atStarToo ? "fails at x* too" : "evaluates at x* only");
    evaluablePoint.clear();
    BarrierRelaxation r([](ZV_context *zc) { zvtest::buildConvexMinlp6009759(zc, true, failsAwayFromThePoint); });
    ZV_context *c = r.clone();
    ASSERT_EQ(ZV_set_int_param_by_name(c, "convex", 1), 0);
    ASSERT_EQ(r.solve(), 0);
    const std::vector<double> x(c->app_x, c->app_x + 6), values(c->app_c, c->app_c + 6);
    evaluablePoint = x;
    if (atStarToo) evaluablePoint[0] += 0.5;
    LiftProjectSeam seam;
    const int result = CUTSaddLiftProjectWith(c, seam);
    evaluablePoint.clear();
    EXPECT_EQ(result, atStarToo ? 1 : 0);
    EXPECT_EQ(seam.solves, seam.candidates);  // no second pass: the points could not be evaluated
    EXPECT_EQ(c->numLiftProjectCuts, seam.candidates);
    EXPECT_EQ(seam.candidates > 0, !atStarToo);
    EXPECT_EQ(std::vector<double>(c->app_x, c->app_x + 6), x);
    EXPECT_EQ(std::vector<double>(c->app_c, c->app_c + 6), values);
    const std::vector<double> lo(c->app_xLoBnds, c->app_xLoBnds + 6), up(c->app_xUpBnds, c->app_xUpBnds + 6);
    for (const DenseCut &cut : storedCuts(c->liftProjectRows, c->liftProjectRhs, c->numLiftProjectCuts, 6)) {
      EXPECT_LE(largestMinlpActivity(cut, lo, up), cut.rhs + kTol);
    }
  }
}

// With mip_liftproject 1 the solved roots of knapsack 21 and of the convex
// MINLP move cuts that hold at the optimum, at least one for the knapsack.
TEST(LiftProject, KnownRootsMoveCutsValidAtTheOptimum) {
  struct Case {
    const char *name;
    zvtest::KnownMipModel (*build)(ZV_context *);
    size_t atLeast;
  };
  const Case cases[] = {{"knapsack 21", zvtest::buildBinaryKnapsack21, 1},
                        {"convex MINLP", [](ZV_context *zc) { return zvtest::buildConvexMinlp6009759(zc); }, 0}};
  for (const Case &t : cases) {
    SCOPED_TRACE(t.name);
    zvtest::KnownMipModel known;
    Relaxation r([&](ZV_context *zc) { known = t.build(zc); }, Solver::DirectInterior);
    ZV_context *c = r.clone();
    ASSERT_EQ(ZV_set_int_param_by_name(c, "mip_liftproject", 1), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(c, "convex", 1), 0);
    c->liftProjectRequest = 1;
    ASSERT_EQ(r.solve(), 0);
    PoolHolder pool(c, 10);
    CUTSaddStoredLiftProject(c, c, pool.get());
    const std::vector<DenseCut> cuts = poolCuts(pool.get(), c->app_n);
    EXPECT_GE(cuts.size(), t.atLeast);
    for (const DenseCut &cut : cuts) EXPECT_LE(cut.activity(known.optimum.x), cut.rhs + kTol);
  }
}

}  // namespace
}  // namespace cuttest
