// Jump values of continuous and integer variables on host models, the cost
// of quadratic rows along one variable, and a check against a grid search.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

#include "host_model.h"
#include "started_solver.h"

namespace {

using lstest::HostModel;
using lstest::StartedSolver;
using zorvan::QuadConstRoots;

// Stands for a missing bound, on variables and rows alike.
constexpr double kMax = DBL_MAX;

// One model with its start and the value variable 0 should jump to. Rows not named in weights keep
// the weight the solver started with; the costs worked out in the cases below take that as 1.
struct JumpCase {
  const char *name;
  std::function<void(HostModel &)> make;  // variable 0 is the one that jumps
  std::vector<double> start;
  std::vector<std::pair<int, double>> weights;  // (row, weight) set before the jump
  double expected;
};

// Adds lo <= coefficient * x0 <= up, a row in variable 0 alone, so its ends divided by the
// coefficient are the values where the row starts or stops holding.
void row_of(HostModel &h, double lo, double up, double coefficient = 1.0) {
  const int r = h.row(lo, up);
  h.linear(r, 0, coefficient);
}

TEST(LocalSearchJumpValue, ValuesOfSmallModels) {
  const std::vector<JumpCase> cases = {
      {"in no row, inside finite bounds: the lower bound", [](HostModel &h) { h.variable(0, 10); }, {4}, {}, 0},
      {"in no row, at the lower bound: the upper bound", [](HostModel &h) { h.variable(0, 10); }, {0}, {}, 10},
      {"in no row, without bounds: where it is", [](HostModel &h) { h.variable(-kMax, kMax); }, {3}, {}, 3},
      {"an integer in x <= 3.5: 3",
       [](HostModel &h) {
         // The row's end 3.5 is no integer; rounding down to 3 keeps the row satisfied, while 4
         // would break it.
         h.variable(-kMax, 10, 1);
         row_of(h, -kMax, 3.5);
       },
       {8}, {}, 3},
      {"a continuous variable in x <= 3.5: 3.5",
       [](HostModel &h) {
         h.variable(-kMax, 10);
         row_of(h, -kMax, 3.5);
       },
       {8}, {}, 3.5},
      {"an equality weighs twice a one-sided row",
       [](HostModel &h) {
         // At 4 the >= row costs 1.5 * 2 = 3; at 6 the equality costs 2 * 2 = 4, so 4 wins.
         // Counted once, the equality would cost 2 and the jump would go to 6.
         h.variable(0, 10);
         row_of(h, 4, 4);
         row_of(h, 6, kMax);
       },
       {0}, {{1, 1.5}}, 4},
      {"a <= and a >= row at one point weigh once",
       [](HostModel &h) {
         // At 4 the last row costs 1.5 * 2 = 3; at 6 only the <= row is violated, for 2, so 6
         // wins. Counting the pair like an equality would make 6 cost 4 and turn the result to 4.
         h.variable(0, 10);
         row_of(h, -kMax, 4);
         row_of(h, 4, kMax);
         row_of(h, 6, kMax);
       },
       {0}, {{2, 1.5}}, 6},
      {"the coefficient does not scale the distance",
       [](HostModel &h) {
         // At 2 the second row costs 1; at 3 the first costs 1.5 * 1, its distance taken in x and
         // not as 4 * 3 - 8 = 4.
         h.variable(0, 10);
         row_of(h, -kMax, 8, 4);  // x <= 2
         row_of(h, 3, kMax);
       },
       {0}, {{0, 1.5}}, 2},
      {"a negative discriminant: the vertex",
       [](HostModel &h) {
         // The discriminant is 4 - 8 = -4, so there is no root to offer; the violation is least at
         // the vertex 2 / 2 = 1.
         h.variable(-10, 10);
         const int r = h.row(-kMax, -2);  // x^2 - 2x + 2 <= 0 never holds
         h.quadratic(r, 0, 0, 1);
         h.linear(r, 0, -2);
       },
       {-5}, {}, 1},
      {"real roots: the nearer side where the row holds",
       [](HostModel &h) {
         h.variable(0, 10);
         // The roots of x^2 = 4 are -2 and 2; -2 lies below the lower bound, and from 2 upwards
         // the row holds.
         const int r = h.row(4, kMax);
         h.quadratic(r, 0, 0, 1);
       },
       {0}, {}, 2},
      {"candidates equal to the current value lose",
       [](HostModel &h) {
         // Staying at 2 costs nothing, but the jump has to move if it can: of the two bounds, 0
         // costs 2 and 10 costs 8.
         h.variable(0, 10);
         row_of(h, 2, kMax);
         row_of(h, -kMax, 2);
       },
       {2}, {}, 0},
      {"unless every candidate is the current value", [](HostModel &h) { h.variable(2, 2); }, {2}, {}, 2},
      {"without a finite lower bound, the farther of two >= rows",
       [](HostModel &h) {
         // At 3 the second row is still short by 2; at 5 both rows hold.
         h.variable(-kMax, kMax);
         row_of(h, 3, kMax);
         row_of(h, 5, kMax);
       },
       {0}, {}, 5},
      {"without a finite lower bound, weights pull to the heavier row",
       [](HostModel &h) {
         // At 1 the >= row costs 2; at 3 the <= row costs 2.5 * 2 = 5.
         h.variable(-kMax, kMax);
         row_of(h, 3, kMax);
         row_of(h, -kMax, 1);
       },
       {2}, {{1, 2.5}}, 1},
  };
  for (const JumpCase &c : cases) {
    SCOPED_TRACE(c.name);
    HostModel host;
    c.make(host);
    StartedSolver solver(host, c.start);
    // Written straight into the started solver's row data, so the weights have to be in place
    // before the jump value is computed.
    for (const auto &[row, weight] : c.weights) solver->constraintData[row].weight = weight;
    EXPECT_EQ(solver->compute_jump_value(0), c.expected);
  }
}

// The candidates of an integer variable from the roots of x^2 (or -x^2)
// against rhs: rounded towards where the row holds; continuous ones keep the
// roots.
TEST(LocalSearchJumpValue, RootsOfIntegerVariablesAreRounded) {
  struct Case {
    double sign;
    double lo;
    double up;
    int type;
    std::set<double> roots;
  };
  const double r = std::sqrt(6.5);
  // The root is about 2.55. Where x^2 has to be at least 6.5 the integers go outwards to 3, where
  // at most 6.5 inwards to 2; a negative sign swaps the two. The equalities go to the nearest
  // integer: 2.55 to 3, and the root of 6, about 2.45, to 2.
  const std::vector<Case> cases = {
      {1, 6.5, kMax, 1, {-3, 3}},  {1, -kMax, 6.5, 1, {-2, 2}}, {-1, -6.5, kMax, 1, {-2, 2}},
      {-1, -kMax, -6.5, 1, {-3, 3}}, {1, 6.5, 6.5, 1, {-3, 3}}, {1, 6, 6, 1, {-2, 2}},
      {1, 6.5, kMax, 0, {-r, r}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.sign << " x^2 in [" << c.lo << ", " << c.up << "], type " << c.type);
    HostModel host;
    host.variable(-10, 10, c.type);
    const int row = host.row(c.lo, c.up);
    host.quadratic(row, 0, 0, c.sign);
    StartedSolver solver(host, {0});
    // The returned value does not matter here; the call is made for the candidates it leaves in
    // jumpCandidates.
    solver->compute_jump_value(0);
    std::set<double> candidates;
    for (const auto &[v, change] : solver->jumpCandidates) {
      EXPECT_EQ(change, 0.0);
      // The variable's bounds are candidates too. No expected root goes beyond 3 in size, so
      // dropping -10 and 10 loses none.
      if (v != -10 && v != 10) candidates.insert(v);
    }
    EXPECT_EQ(candidates, c.roots);
  }
}

// Continuous variables in linear rows with random weights: the jump value
// costs no more than any point of a fine grid whenever the current value is
// no minimum itself. The cost of a row is its weight times the distance to
// the values where it holds, twice for an equality.
TEST(LocalSearchJumpValue, NoGridPointCostsLessThanTheJump) {
  // Counts the seeds that reach the comparison, so that the test cannot pass by skipping nearly
  // all of them.
  int compared = 0;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> uniform(-4, 4);
    HostModel host;
    host.variable(-5, 5);
    host.variable(-5, 5);
    const int rows = 1 + static_cast<int>(rng() % 5);
    for (int r = 0; r < rows; ++r) {
      const double rhs = uniform(rng);
      // Kind 0 keeps both ends and makes an equality, 1 drops the lower end (<=) and 2 the upper
      // end (>=).
      const int kind = static_cast<int>(rng() % 3);
      const int row = host.row(kind == 1 ? -kMax : rhs, kind == 2 ? kMax : rhs);
      host.linear(row, 0, uniform(rng));
      host.linear(row, 1, uniform(rng));
    }
    StartedSolver solver(host, {uniform(rng), uniform(rng)});
    std::vector<double> weights;
    // The same weight, 1 to 4, goes to the solver and to the list that cost reads; both are
    // indexed by row.
    for (auto &data : solver->constraintData) weights.push_back(data.weight = 1.0 + (rng() % 4));
    const double jump = solver->compute_jump_value(0);
    ASSERT_GE(jump, -5.0);
    ASSERT_LE(jump, 5.0);
    // Works out the cost independently of the solver, from the model's terms: variable 0 takes the
    // value v, the other keeps its current value.
    auto cost = [&](double v) {
      double sum = 0.0;
      for (std::size_t r = 0; r < solver.model.constraints.size(); ++r) {
        const zorvan::Constraint &row = solver.model.constraints[r];
        double a = 0.0;
        double coefficient = 0.0;
        for (const auto &t : row.terms) {
          if (t.first == 0) coefficient = t.coefficient;
          a += t.coefficient * (t.first == 0 ? v : solver->values[t.first]);
        }
        const double violation = row.type == 0 ? 2.0 * std::fabs(a - row.rhs)
                                               : std::max(0.0, row.type == 1 ? a - row.rhs : row.rhs - a);
        // Dividing by the size of variable 0's coefficient turns the violation into a distance
        // along that variable. For 2 x0 + x1 <= 3 with x1 = 1, weight 3 and v = 2, the violation
        // is 2, the distance 1 and the cost 3. The coefficient must not be 0.
        sum += weights[r] * violation / std::fabs(coefficient);
      }
      return sum;
    };
    double grid_min = std::numeric_limits<double>::infinity();
    // 4001 points from -5 to 5, both bounds included.
    for (int k = 0; k <= 4000; ++k) grid_min = std::min(grid_min, cost(-5.0 + k * 0.0025));
    // Candidates equal to the current value lose, so from a minimum the jump may have to go to a
    // dearer point; such seeds prove nothing.
    if (cost(solver->values[0]) <= grid_min + 1e-6) continue;
    ++compared;
    // The cost is convex and piecewise linear in v, so its minimum over the bounds lies at a row's
    // end or at a bound, and no grid point can be cheaper beyond rounding.
    EXPECT_LE(cost(jump), grid_min + 1e-9) << "jump " << jump;
  }
  EXPECT_GT(compared, 100);
}

TEST(LocalSearchJumpValue, NaNDataRaise) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char *name;
    double lower_bound;
    double coefficient;
    bool square;
  };
  const std::vector<Case> cases = {
      {"a NaN linear coefficient", 0, nan, false},
      {"a NaN square coefficient", 0, nan, true},
      {"a NaN lower bound and no candidate", nan, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The model is put together directly, without a host context, so the NaN values reach the
    // solver as they are.
    zorvan::LocalSearchModel model;
    model.add_variable(0, c.lower_bound, DBL_MAX);
    const std::int64_t row = model.add_constraint(1, 1.0, 1e-6);
    std::vector<std::vector<zorvan::VariableQuadStruct>> occurrences(1);
    if (c.square) {
      model.add_quadratic_term(0, 0, row, c.coefficient);
      // The second field is the term's other variable: 0 itself for the square, -1 for a linear
      // term.
      occurrences[0].push_back({row, 0, c.coefficient});
    } else if (c.coefficient == c.coefficient) {
      // no term
    } else {
      model.add_linear_term(0, row, c.coefficient);
      occurrences[0].push_back({row, -1, c.coefficient});
    }
    model.build_variable_rows(occurrences);
    zorvan::LocalSearchParameters p;
    p.startPoint = {2.0};
    zorvan::LocalSearchSolver solver(model, p);
    // Outside the try, so an exception thrown this early fails the test instead of passing for the
    // expected one.
    solver.initialise();
    try {
      solver.reset_move(0);
      ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument &e) {
      EXPECT_STREQ(e.what(), "Feasibility Jump: jump value computed is NAN.");
    }
  }
}

// quadratic_violation on both sides of the roots 1 and 2 (g = +-(t^2 - 3t + 2),
// weight 2) and without real roots (g = +-(t^2 + 1), unweighted).
TEST(LocalSearchJumpValue, QuadraticViolationAgainstHandValues) {
  struct Case {
    int type;
    double a;
    bool roots;
    double t;
    double expected;
  };
  // P(t) = 2 (t - 1)(t - 2): -0.5 at 1.5, 4 at 3, 12 at -1.
  const std::vector<Case> cases = {
      {1, 1, true, 1.5, 0},   {1, 1, true, 3, 4},     {2, 1, true, 1.5, 0.5}, {2, 1, true, -1, 0},
      {0, 1, true, 1.5, 0.5}, {0, 1, true, 3, 4},     {1, -1, true, 1.5, 0.5}, {1, -1, true, 3, 0},
      {2, -1, true, 1.5, 0},  {2, -1, true, -1, 12},  {0, -1, true, 1.5, 0.5}, {0, -1, true, -1, 12},
      {1, 1, false, 2, 5},    {2, 1, false, 2, 0},    {0, 1, false, 2, 5},    {1, -1, false, 2, 0},
      {2, -1, false, 2, 5},   {0, -1, false, 2, 5},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << ", a " << c.a << ", roots " << c.roots << ", t " << c.t);
    QuadConstRoots q;
    // Type 0 is an equality, 1 a <= row and 2 a >= row, each against 0.
    q.type = c.type;
    q.weight = 2.0;
    q.quadratic = c.a;
    // Gives a(t^2 - 3t + 2) with roots and a(t^2 + 1) without. For a = -1 at t = -1 the first is
    // -6, doubled by the weight -12, so a >= row is violated by 12 and a <= row not at all.
    q.linear = c.roots ? -3.0 * c.a : 0.0;
    q.constant = c.roots ? 2.0 * c.a : c.a;
    q.lowerRoot = c.roots ? 1.0 : 0.0;
    q.upperRoot = c.roots ? 2.0 : 0.0;
    // The flag alone marks the missing roots, as both root fields then hold 0. Taking those for
    // real roots at t = 2 would give 2 * 2 * 2 = 8 instead of the expected 5.
    q.noRealRoot = !c.roots;
    EXPECT_DOUBLE_EQ(zorvan::quadratic_violation(q, c.t), c.expected);
  }
}

}  // namespace
