// Validity of the knapsack cover rows by enumeration: on seeded random rows
// over at most 12 binaries (mixed signs, weights beyond 32-bit integers,
// bounded integer and continuous terms, constants, binaries fixed in the
// model or the node), every root row and every tree cut holds at every 0-1
// point that some values of the other columns make feasible, and every
// tree cut is violated at the node's point by more than 0.001.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "cuts/knapsack_cover.h"
#include "knapsack_cover_support.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using kctest::Row;

constexpr int Z = ZVL_VARTYPE_INTEGER, C = ZVL_VARTYPE_CONTINUOUS, B = ZVL_VARTYPE_BINARY;
constexpr double kMinViolation = 0.001;
constexpr double kTol = 1e-9;
// Each exact knapsack solve maps a large work array, which the sanitizer
// build makes slow: there a quarter of the rows.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kTrials = 200;
#else
constexpr int kTrials = 800;
#endif

struct RandomRow {
  cuttest::CutModel model;
  std::vector<std::pair<int, double>> nodeFixings;  // binaries fixed in the node
  std::vector<double> x;                            // the node's point
};

// A point on the boundary of the row's relaxation, where covers are
// violated: with sense 1 every binary starts where it lowers the row most
// and, in random order, moves to its other end while the row's upper side
// holds (the last one part of the way), the other columns at their most
// favourable bounds; sense -1 does the same against the lower side.
std::vector<double> boundaryPoint(const cuttest::CutModel &model, double sense, std::mt19937 &rng) {
  const cuttest::ModelRow &row = model.rows[0];
  std::vector<double> x(model.types.size(), 0.0);
  double body = sense * row.constant;
  std::vector<size_t> order;
  for (size_t k = 0; k < row.vars.size(); ++k) {
    const int j = row.vars[k];
    const double a = sense * row.coefs[k];
    x[j] = a > 0 ? model.xLo[j] : model.xUp[j];
    if (std::fabs(x[j]) >= 1e20) return std::vector<double>(model.types.size(), 0.5);  // no favourable bound
    body += a * x[j];
    if (model.types[j] == B && model.xLo[j] < model.xUp[j]) order.push_back(k);
  }
  const double side = sense > 0 ? row.up : -row.lo;
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t k : order) {
    const int j = row.vars[k];
    const double step = std::fabs(row.coefs[k]);
    const double t = std::clamp((side - body) / step, 0.0, 1.0);
    x[j] = x[j] == 0.0 ? t : 1.0 - t;
    body += t * step;
    if (t < 1.0) break;
  }
  return x;
}

RandomRow drawRow(std::mt19937 &rng) {
  std::uniform_int_distribution<int> pick(0, 7), binaries(2, 12), others(0, 2), coef(-9, 9);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double scales[] = {1.0, 1.0, 0.5, 3e9};  // 3e9: weights beyond 2^31
  const double scale = scales[pick(rng) % 4];
  RandomRow r;
  cuttest::ModelRow row{{}, {}, -DBL_MAX, DBL_MAX, pick(rng) < 4 ? 0.0 : 0.5 * coef(rng) * scale};
  const int nb = binaries(rng);
  const int sides = pick(rng) % 4;  // upper, lower, ranged, equality
  double activity = row.constant;
  for (int j = 0; j < nb; ++j) {
    const int fix = pick(rng);
    r.model.types.push_back(B);
    r.model.xLo.push_back(fix == 0 ? 1.0 : 0.0);
    r.model.xUp.push_back(fix == 1 ? 0.0 : 1.0);
    if (fix == 2) r.nodeFixings.push_back({j, pick(rng) % 2});
    int a = coef(rng);
    if (a == 0) a = 1 + pick(rng);
    row.vars.push_back(j);
    row.coefs.push_back(a * scale);
    const double v = r.model.xLo[j] == r.model.xUp[j] ? r.model.xLo[j] : pick(rng) % 2;
    activity += a * scale * v;
    const double value = pick(rng) < 2 ? v : unit(rng);
    r.x.push_back(std::clamp(value, r.model.xLo[j], r.model.xUp[j]));
  }
  const int nOthers = others(rng) + others(rng);
  for (int e = 0; e < nOthers; ++e) {
    const bool integer = pick(rng) % 2 == 0;
    const int kind = pick(rng);  // continuous: 0 bounded above only, 1 below only, else both
    const double lo = integer ? -(pick(rng) % 3) : (kind == 0 ? -DBL_MAX : -1.5);
    const double up = integer ? lo + 1 + pick(rng) % 3 : (kind == 1 ? DBL_MAX : 2.0);
    r.model.types.push_back(integer ? Z : C);
    r.model.xLo.push_back(lo);
    r.model.xUp.push_back(up);
    row.vars.push_back(static_cast<int>(r.model.types.size()) - 1);
    row.coefs.push_back(0.25 * coef(rng) * scale);
    r.x.push_back(std::max(lo, std::min(up, 0.5)));
  }
  const double slack = 4.0 * unit(rng) * scale;
  switch (sides) {
    case 0: row.up = activity + slack; break;
    case 1: row.lo = activity - slack; break;
    case 2: row.lo = activity - slack, row.up = activity + slack * unit(rng); break;
    default: row.lo = row.up = activity; break;
  }
  r.model.rows.push_back(row);
  if (pick(rng) < 6) r.x = boundaryPoint(r.model, sides == 1 ? -1.0 : 1.0, rng);
  return r;
}

// Whether some values of the non-binary columns in their bounds let the
// row hold at the 0-1 point p.
bool feasible(const cuttest::CutModel &model, const std::vector<double> &p) {
  const cuttest::ModelRow &row = model.rows[0];
  double low = row.constant, high = row.constant;
  for (size_t k = 0; k < row.vars.size(); ++k) {
    const int j = row.vars[k];
    const double a = row.coefs[k];
    if (model.types[j] == B) {
      low += a * p[j];
      high += a * p[j];
      continue;
    }
    const double atLo = model.xLo[j] <= -1e20 ? -a * INFINITY : a * model.xLo[j];
    const double atUp = model.xUp[j] >= 1e20 ? a * INFINITY : a * model.xUp[j];
    if (a == 0.0) continue;
    low += std::min(atLo, atUp);
    high += std::max(atLo, atUp);
  }
  return high >= row.lo && low <= row.up;
}

TEST(KnapsackValidity, RootRowsAndTreeCutsKeepEveryFeasiblePoint) {
  std::mt19937 rng(1111);
  int rootRows = 0, treeCuts = 0, points = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE(testing::Message() << "trial " << trial);
    const RandomRow r = drawRow(rng);
    zvtest::ContextFixture ctx;
    zvtest::OutputCapture out(ctx.get());  // unsatisfiable rows warn
    kctest::prepareModel(ctx.get(), r.model, r.x);
    const kctest::RootRun root = kctest::runRoot(ctx.get());

    cuttest::NodeContext sub(ctx.get());
    for (const auto &[j, v] : r.nodeFixings) {
      sub->app_xLoBnds[j] = std::max(v, r.model.xLo[j]);
      sub->app_xUpBnds[j] = std::min(v, r.model.xUp[j]);
    }
    cuttest::PoolHolder pool(ctx.get(), 10);
    EXPECT_EQ(CUTSaddKnapsackTree(ctx.get(), sub.get(), r.x.data(), nullptr, nullptr, pool.get(), nullptr, 1), 0);
    const std::vector<Row> cuts = kctest::poolRows(pool.get());
    for (const Row &cut : cuts) {
      EXPECT_LT(cut.up - cut.activity(r.x), -kMinViolation) << cut;
      EXPECT_EQ(cut.family, 2);
    }
    rootRows += static_cast<int>(root.stored.size());
    treeCuts += static_cast<int>(cuts.size());

    kctest::forEachBinaryPoint(r.model.types, r.model.xLo.data(), r.model.xUp.data(), [&](const std::vector<double> &p) {
      if (!feasible(r.model, p)) return;
      ++points;
      for (const Row &row : root.stored) EXPECT_TRUE(row.holds(p, kTol)) << row;
    });
    kctest::forEachBinaryPoint(r.model.types, sub->app_xLoBnds, sub->app_xUpBnds, [&](const std::vector<double> &p) {
      if (!feasible(r.model, p)) return;
      for (const Row &cut : cuts) EXPECT_TRUE(cut.holds(p, kTol)) << cut;
    });
  }
  // Per trial about two root rows, a quarter tree cut and a hundred points.
  EXPECT_GT(rootRows, kTrials * 5 / 4);
  EXPECT_GT(treeCuts, kTrials / 5);
  EXPECT_GT(points, kTrials * 60);
}

}  // namespace
