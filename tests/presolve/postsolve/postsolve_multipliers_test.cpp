// Multipliers that the postsolve must give back as presolve off finds them:
// small models whose reductions chain bound deductions, singleton rows,
// fixed variables, singleton columns and substitutions, solved through
// ZV_solve with presolve off and on; then the postsolve steps that decide
// whether a multiplier belongs to a bound or side, one at a time.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "presolve/postsolve/fixed_side_records.h"
#include "presolve/presolve_fixture.h"
#include "presolve/qp_models.h"
#include "presolve/postsolve/presolve_records.h"
#include "presolve/techniques/singleton_cons.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using Params = std::vector<std::pair<const char *, int>>;
const double kInf = DBL_MAX;
const double kAny = std::numeric_limits<double>::quiet_NaN();  // not unique
// The presolved models are solved to machine accuracy; the full ones stop
// at relative optimality error 1e-6.
constexpr double kOnTol = 1e-6, kOffTol = 1e-4;
constexpr double kKktTol = 1e-5;

struct Interval {
  int index;  // into the multipliers: rows, then bounds
  double lo, up;
};

struct MultiplierCase {
  const char *name;
  QpModel model;
  Params params;
  double f;
  V lambda;                      // rows then bounds; kAny where not unique
  std::vector<Interval> ranges;  // where not unique, the valid multipliers
};
void PrintTo(const MultiplierCase &c, std::ostream *os) { *os << c.name; }

class PresolvedMultipliers : public ::testing::TestWithParam<MultiplierCase> {};

TEST_P(PresolvedMultipliers, MatchThoseOfTheFullProblem) {
  const MultiplierCase &c = GetParam();
  for (int presolve : {0, 1}) {
    SCOPED_TRACE(presolve == 1 ? "presolve on" : "presolve off");
    Params params = c.params;
    params.push_back({"presolve", presolve});
    const QpSolution s = solveQpModel(c.model, params);
    ASSERT_EQ(s.rc, 0);
    EXPECT_NEAR(s.f, c.f, kKktTol * std::max(1.0, std::fabs(c.f)));
    for (const std::string &v : firstOrderViolations(c.model, s.x, s.lambda, kKktTol, kKktTol)) ADD_FAILURE() << v;
    const double tol = presolve == 1 ? kOnTol : kOffTol;
    for (size_t k = 0; k < c.lambda.size(); ++k) {
      if (!std::isnan(c.lambda[k])) {
        EXPECT_NEAR(s.lambda[k], c.lambda[k], tol) << "multiplier " << k;
      }
    }
    for (const Interval &r : c.ranges) {
      EXPECT_GE(s.lambda[r.index], r.lo - tol) << "multiplier " << r.index;
      EXPECT_LE(s.lambda[r.index], r.up + tol) << "multiplier " << r.index;
    }
  }
}

// min -x + y + w + v, t + y + x = 5, x + w + v <= 2, t - y <= 8 over
// (t, y, x, w, v): x's upper bound 2 deduced from the second row carries
// its multiplier, also in the clones of the multi-algorithm run.
QpModel boundFromRowModel() {
  return QpModel{0, {0, 1, -1, 1, 1}, {0, 0, 0, 0, 0}, {10, 1, 10, 5, 5},
                 {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {2, 0, 1}, {2, 1, -1}},
                 {5, -kInf, -kInf}, {5, 2, 8}};
}

// min -x + y, t + y + x = 5, x + y <= 2, x <= 3, t - y <= 8 over (t, y,
// x): the singleton row x <= 3 is inactive at x = 2.
QpModel inactiveSingletonRowModel() {
  return QpModel{0, {0, 1, -1}, {0, 0, 0}, {10, 1, 10},
                 {{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 2, 1}, {1, 1, 1}, {2, 2, 1}, {3, 0, 1}, {3, 1, -1}},
                 {5, -kInf, -kInf, -kInf}, {5, 2, 3, 8}};
}

// min x0 + 2 x1, -5 <= -x0 + x1 <= 0, x0 >= 0, x1 in [0, 5]: the row is
// fixed at 0 for the singleton x0, whose bound the row implies only just.
QpModel fixedSideModel(bool honoured) {
  QpModel m{0, {1, 2}, {0, 0}, {kInf, 5}, {{0, 0, -1}, {0, 1, 1}}, {-5}, {0}};
  if (honoured) m.honoured = {0};
  return m;
}

// max -x0 + 3 x1 - x2, 3 x0 = 2, 3 x1 + 2 x2 = 7, x0 - x2 = 3, x0 in
// [-3, 4], x1 in [0, 8], x2 free: x1's bounds, implied by the second row,
// end up fixed; the older implied bounds of x1 and x2 are not active.
QpModel impliedFixingModel() {
  return QpModel{1, {-1, 3, -1}, {-3, 0, -kInf}, {4, 8, kInf}, {{0, 0, 3}, {1, 1, 3}, {1, 2, 2}, {2, 0, 1}, {2, 2, -1}},
                 {2, 7, 3}, {2, 7, 3}};
}

// min x0 - 3 x1 + x2 - x3 - 2 x4 + 1.5 x1^2 + 1.5 x2^2 + x3^2,
// 3 x3 + x4 >= 0, -3 x3 - x4 = -2, 3 x1 + x3 = 1, 2 x4 = 0,
// x0 + x3 + x4 = 2: the column singleton x0 leaves its cost on x3, whose
// objective is quadratic, before x3 is fixed by the next singleton row.
QpModel singletonChainQp() {
  QpModel m{0, {1, -3, 1, -1, -2}, {0, 0, 0, 0, 0}, {4, 3, 2, 2, 2},
            {{0, 3, 3}, {0, 4, 1}, {1, 3, -3}, {1, 4, -1}, {2, 1, 3}, {2, 3, 1}, {3, 4, 2}, {4, 0, 1}, {4, 3, 1},
             {4, 4, 1}},
            {0, -2, 1, 0, 2}, {kInf, -2, 1, 0, 2}};
  m.products = {{-1, 1, 1, 1.5}, {-1, 2, 2, 1.5}, {-1, 3, 3, 1.0}};
  return m;
}

auto caseName = [](const ::testing::TestParamInfo<MultiplierCase> &info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(
    Models, PresolvedMultipliers,
    ::testing::Values(
        MultiplierCase{"BoundFromARow", boundFromRowModel(), {}, -2, {0, 1, 0, 0, -1, 0, -2, -2}, {}},
        MultiplierCase{"BoundFromARowInMultiAlgorithmClones", boundFromRowModel(), {{"nlp_algorithm", ZV_ALG_MULTI}},
                       -2, {0, 1, 0, 0, -1, 0, -2, -2}, {}},
        MultiplierCase{"InactiveSingletonRow", inactiveSingletonRowModel(), {}, -2, {0, 1, 0, 0, 0, -2, 0}, {}},
        MultiplierCase{"SideFixedForAnHonouredBound", fixedSideModel(true), {}, 0, {kAny, kAny, kAny}, {{0, 0, 1}}},
        MultiplierCase{"SideFixedWithoutTheSingletonPass", fixedSideModel(false), {{"presolveop_singvar", 0}}, 0,
                       {kAny, kAny, kAny}, {{0, 0, 1}}},
        MultiplierCase{"ImpliedBoundsFixTheLastVariable", impliedFixingModel(), {}, 40.0 / 3.0,
                       {4.0 / 3.0, -1, -3, 0, 0, 0}, {}},
        MultiplierCase{"SingletonChainOfAQp", singletonChainQp(), {}, 43.0 / 54.0,
                       {0, 2.0 / 27.0, 8.0 / 9.0, kAny, -1, 0, 0, -1, 0, kAny}, {}}),
    caseName);

// A context whose model is prepared, with app_x set and the rows and the
// Jacobian evaluated there, as after the last algorithm run.
void evaluateAt(ZV_context *zc, const Model &model, const V &x) {
  ASSERT_NO_FATAL_FAILURE(buildModel(zc, model));
  startPresolve(zc, 2);
  setValues(zc->app_x, x);
  const EvalArraySet arrays = getEvalArrays(zc);
  ASSERT_EQ(evalCode(evalFCGA(zc, arrays, nullptr, 1, 0, 1, 0)), 0);
}

struct SingletonRowCase {
  const char *name;
  int goal;
  char bnd;  // the bound the row moved
  double x0, z;
  V lambda;  // c0 | x0 after the postsolve
};

// 2 x0 <= 6 turned into x0 <= 3: the row takes x0's bound multiplier only
// when 2 x0 lies at the side the multiplier's sign names.
TEST(SingletonRowPostsolve, TakesTheMultiplierOnlyAtTheSideItNames) {
  const std::vector<SingletonRowCase> cases{
      {"at the side", 0, 'u', 3, 4, {2, 0}},
      {"within the tolerance of the side", 0, 'u', 3 - 1e-6, 4, {2, 0}},
      {"below the side: the bound is another one's", 0, 'u', 2, 4, {0, 4}},
      {"the multiplier of a lower bound", 0, 'u', 3, -4, {0, -4}},
      {"maximising at the side", 1, 'u', 3, -4, {-2, 0}},
      {"both bounds, the side the sign names", 0, 'b', 3, 4, {2, 0}},
      {"both bounds, a lower side the row does not have", 0, 'b', 3, -4, {0, -4}},
  };
  for (const SingletonRowCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(evaluateAt(zc, Model{{0}, {10}, {{{2}, -kInf, 6}}}, {c.x0}));
    zc->objGoal = c.goal;
    V lambda{0.5, c.z};
    postsolveSingletonCon(zc, SingletonConRecord{0, 0, 2.0, c.bnd}, lambda.data());
    EXPECT_EQ(lambda, c.lambda);
  }
}

struct FixedSideCase {
  const char *name;
  int goal;
  bool upperSide;  // the side the row was fixed at
  V before, after;  // c0 | x0, x1
};

// -x0 + x1 in [-5, 0] fixed at one side: a multiplier of the wrong sign
// goes to the bound multipliers of the row's variables, which keeps
// c + J' lambda + z as it was.
TEST(FixedSidePostsolve, GivesTheRowTheSignOfItsSide) {
  const std::vector<FixedSideCase> cases{
      {"upper side, wrong sign", 0, true, {-2, -3, 0}, {0, -1, -2}},
      {"upper side, right sign", 0, true, {0.5, -0.5, -2.5}, {0.5, -0.5, -2.5}},
      {"lower side, wrong sign", 0, false, {2, 3, -4}, {0, 1, -2}},
      {"maximising, upper side, wrong sign", 1, true, {2, 3, -4}, {0, 1, -2}},
  };
  for (const FixedSideCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(evaluateAt(zc, Model{{0, 0}, {kInf, 5}, {{{-1, 1}, -5, 0}}}, {0, 0}));
    zc->objGoal = c.goal;
    V lambda = c.before;
    postsolveFixedSide(zc, FixedSideRecord{0, c.upperSide ? 1 : 0}, lambda.data());
    EXPECT_EQ(lambda, c.after);
  }
}

}  // namespace
}  // namespace presolvetest
