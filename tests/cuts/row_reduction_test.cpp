// The row reductions of the separation row set: continuous terms relaxed
// over the MIP context's bounds, integer terms fixed at the node's point
// moved into the sides; and, on seeded random rows, that no integer point
// with feasible continuous values is cut off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "cut_test_model.h"
#include "cuts/row_set.h"
#include "linalg/timers.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using cuttest::kInf;
using cuttest::rowCoefs;
using cuttest::RowSetHolder;

constexpr int C = ZVL_VARTYPE_CONTINUOUS, Z = ZVL_VARTYPE_INTEGER, B = ZVL_VARTYPE_BINARY;

// Builds the row set of a one-row model at x (in a node whose bounds the
// caller may change first) and reduces it.
struct Reduced {
  Reduced(const cuttest::CutModel &model, const std::vector<double> &x) : x(x) {
    cuttest::buildCutModel(ctx.get(), model);
    cuttest::setPointValues(ctx.get(), x);
    timerStart(ctx->timers, 23);
    sub = std::make_unique<cuttest::NodeContext>(ctx.get());
  }
  const CUTSrowSet &run() {
    EXPECT_EQ(CUTSbuildRowSet(ctx.get(), sub->get(), &rows.set, nullptr, x.data(), CUTS_ROWS_MODEL), 0);
    EXPECT_EQ(CUTSreduceRowsAtNode(ctx.get(), sub->get(), &rows.set, x.data()), 0);
    return rows.set;
  }
  zvtest::ContextFixture ctx;
  std::unique_ptr<cuttest::NodeContext> sub;
  RowSetHolder rows;
  std::vector<double> x;
};

TEST(RowReduction, ContinuousTermsGoOverTheirBounds) {
  // 1 <= 2 x0 + x1 <= 10 with x0 continuous in [0, 3]: -5 <= x1 <= 10, and
  // its negated copy -2 x0 - x1 <= -1 gives -x1 <= 5.
  Reduced r({{0, 0}, {3, 5}, {C, Z}, {{{0, 1}, {2, 1}, 1, 10}}}, {1.0, 1.0});
  const CUTSrowSet &set = r.run();
  ASSERT_EQ(set.numRows, 2);
  EXPECT_EQ(rowCoefs(set, 0), (std::vector<double>{0, 1}));  // zeroed, not removed
  EXPECT_EQ(set.lo[0], -5.0);
  EXPECT_EQ(set.up[0], 10.0);
  EXPECT_EQ(rowCoefs(set, 1), (std::vector<double>{0, -1}));
  EXPECT_EQ(set.lo[1], -kInf);
  EXPECT_EQ(set.up[1], 5.0);
}

TEST(RowReduction, AMissingBoundMakesItsSideInfinite) {
  // x0 - x1 <= 4 with x1 continuous and unbounded above: -x1 is unbounded below.
  Reduced r({{0, 0}, {5, kInf}, {Z, C}, {{{0, 1}, {1, -1}, -DBL_MAX, 4}}}, {1.0, 1.0});
  const CUTSrowSet &set = r.run();
  ASSERT_EQ(set.numRows, 1);
  EXPECT_EQ(set.up[0], kInf);
}

TEST(RowReduction, FixedIntegersAtThePointMoveIntoTheSides) {
  struct Case {
    const char *name;
    double nodeLo, nodeUp, x1;
    std::vector<double> coefs;
    double up;
  };
  const std::vector<Case> cases = {
      {"fixed at x", 2, 2, 2.0, {1, 0}, 4.0},
      {"fixed, x elsewhere", 2, 2, 1.5, {1, 3}, 10.0},
      {"not fixed", 1, 2, 2.0, {1, 3}, 10.0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // x0 + 3 x1 <= 10, x1 integer.
    Reduced r({{0, 0}, {5, 5}, {Z, Z}, {{{0, 1}, {1, 3}, -DBL_MAX, 10}}}, {1.0, c.x1});
    r.sub->get()->app_xLoBnds[1] = c.nodeLo;
    r.sub->get()->app_xUpBnds[1] = c.nodeUp;
    const CUTSrowSet &set = r.run();
    EXPECT_EQ(rowCoefs(set, 0), c.coefs);
    EXPECT_EQ(set.up[0], c.up);
  }
}

// Random one-row models: integer, binary and bounded continuous columns,
// with or without a constant, some integers fixed in the node at the point.
struct RandomRow {
  cuttest::CutModel model;
  std::vector<double> x;
  std::vector<std::pair<int, double>> fixed;  // node fixings (variable, value)
};

RandomRow drawRow(std::mt19937 &rng) {
  std::uniform_int_distribution<int> pick(0, 5), count(2, 5), coef(-4, 4), side(-4, 6);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  RandomRow r;
  const int n = count(rng);
  cuttest::ModelRow row{{}, {}, -DBL_MAX, DBL_MAX, pick(rng) < 3 ? 0.0 : 0.5 * coef(rng)};
  for (int j = 0; j < n; ++j) {
    const int kind = pick(rng) % 3;
    const double lo = kind == 1 ? 0 : -1 - pick(rng) % 2;
    const double up = kind == 1 ? 1 : lo + 1 + pick(rng) % 3 + (kind == 0 ? 0.5 : 0.0);
    r.model.types.push_back(kind == 0 ? C : kind == 1 ? B : Z);
    r.model.xLo.push_back(lo);
    r.model.xUp.push_back(up);
    const double value = lo + (up - lo) * unit(rng);
    r.x.push_back(kind == 0 ? value : std::round(value));
    // Some integers fixed in the node, mostly at the point's value.
    const int fix = pick(rng);
    if (kind != 0 && fix == 0) r.fixed.push_back({j, r.x.back()});
    if (kind != 0 && fix == 1) r.fixed.push_back({j, r.x.back() > lo ? lo : up});
    int a = coef(rng);
    if (a == 0) a = 1;
    row.vars.push_back(j);
    row.coefs.push_back(kind == 0 ? 0.5 * a : a);
  }
  const int sides = pick(rng) % 4;  // upper, lower, ranged, equality
  const double lo = side(rng);
  if (sides != 0) row.lo = lo;
  if (sides == 0) row.up = lo;
  if (sides == 2) row.up = lo + 1 + pick(rng);
  if (sides == 3) row.up = lo;
  r.model.rows.push_back(row);
  return r;
}

// The range of the continuous part of the row over the MIP bounds.
void continuousRange(const RandomRow &r, double *low, double *high) {
  *low = *high = 0.0;
  const cuttest::ModelRow &row = r.model.rows[0];
  for (size_t k = 0; k < row.vars.size(); ++k) {
    const int j = row.vars[k];
    if (r.model.types[j] != C) continue;
    const double a = row.coefs[k];
    *low += std::min(a * r.model.xLo[j], a * r.model.xUp[j]);
    *high += std::max(a * r.model.xLo[j], a * r.model.xUp[j]);
  }
}

// Calls visit(point) for every integer point in the node's box (continuous
// entries left at 0).
template <typename Visit>
void forEachIntegerPoint(const RandomRow &r, const ZV_context *sub, Visit visit) {
  const size_t n = r.x.size();
  std::vector<double> point(n, 0.0);
  std::vector<double> lo(n), up(n);
  for (size_t j = 0; j < n; ++j) {
    const bool integer = r.model.types[j] != C;
    lo[j] = integer ? sub->app_xLoBnds[j] : 0.0;
    up[j] = integer ? sub->app_xUpBnds[j] : 0.0;
    point[j] = lo[j];
  }
  for (;;) {
    visit(point);
    size_t j = 0;
    while (j < n && point[j] >= up[j]) point[j] = lo[j], ++j;
    if (j == n) return;
    point[j] += 1.0;
  }
}

TEST(RowReduction, NoFeasibleIntegerPointIsCutOff) {
  std::mt19937 rng(1402);
  int checkedPoints = 0, reducedRows = 0;
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const RandomRow r = drawRow(rng);
    Reduced red(r.model, r.x);
    for (const auto &[j, v] : r.fixed) {
      red.sub->get()->app_xLoBnds[j] = v;
      red.sub->get()->app_xUpBnds[j] = v;
    }
    const CUTSrowSet &set = red.run();
    double low = 0.0, high = 0.0;
    continuousRange(r, &low, &high);
    const cuttest::ModelRow &row = r.model.rows[0];
    forEachIntegerPoint(r, red.sub->get(), [&](const std::vector<double> &p) {
      double activity = row.constant;
      for (size_t k = 0; k < row.vars.size(); ++k) activity += row.coefs[k] * p[row.vars[k]];
      if (activity + high < row.lo || activity + low > row.up) return;  // no continuous values fit
      ++checkedPoints;
      for (int32_t s = 0; s < set.numRows; ++s) {
        const double a = cuttest::rowActivity(set, s, p);
        EXPECT_LE(a, set.up[s] + 1e-9) << "row " << s;
        EXPECT_GE(a, set.lo[s] - 1e-9) << "row " << s;
      }
    });
    for (int32_t s = 0; s < set.numRows; ++s) reducedRows += set.up[s] < kInf ? 1 : 0;
  }
  EXPECT_GT(checkedPoints, 500);
  EXPECT_GT(reducedRows, 50);
}

}  // namespace
