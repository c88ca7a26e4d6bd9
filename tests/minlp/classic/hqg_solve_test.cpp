// The hybrid method (mip_method 2) through ZV_solve on the callback probes:
// optima with their bounds and gaps, the non-convexity warning, the node,
// solve and first-feasible limits from an integral and a fractional start,
// and the same search under several thread counts.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "context/context.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kTol = 1e-6;
constexpr char kNonconvexWarning[] = "WARNING: Option mip_method=2 not intended for nonconvex problem.\n";

int collect(const char *line, void *self) {
  *static_cast<std::string *>(self) += line;
  return 0;
}

struct Outcome {
  int rc = 0;
  double f = 0.0, incumbent = 0.0, bound = 0.0, absGap = 0.0, relGap = 0.0;
  std::vector<double> x, incumbentX;
  int nodes = 0;
  double improveTolAbs = 0.0, improveTolRel = 0.0;
  std::string log;
};

// Solves the model with mip_method 2 from start under the given integer
// options (id, value).
Outcome solve(const std::function<void(ZV_context *)> &build, const std::vector<double> &start,
              const std::vector<std::pair<int, int>> &options = {}) {
  zvtest::ContextFixture zc;
  build(zc.get());
  Outcome o;
  EXPECT_EQ(ZV_set_puts_callback(zc.get(), collect, &o.log), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_METHOD, 2), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTLEVEL, 1), 0);
  EXPECT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_MIP_OUTINTERVAL, 1), 0);
  for (const auto &[id, value] : options) EXPECT_EQ(ZV_set_int_param(zc.get(), id, value), 0);
  EXPECT_EQ(ZV_set_var_primal_init_values_all(zc.get(), start.data()), 0);
  o.rc = ZV_solve(zc.get());
  const size_t n = start.size();
  o.x.assign(n, 0.0);
  o.incumbentX.assign(n, 0.0);
  EXPECT_EQ(ZV_get_obj_value(zc.get(), &o.f), 0);
  EXPECT_EQ(ZV_get_var_primal_values_all(zc.get(), o.x.data()), 0);
  ZV_get_mip_incumbent_obj(zc.get(), &o.incumbent);
  ZV_get_mip_incumbent_x(zc.get(), o.incumbentX.data());
  EXPECT_EQ(ZV_get_mip_relaxation_bnd(zc.get(), &o.bound), 0);
  EXPECT_EQ(ZV_get_mip_abs_gap(zc.get(), &o.absGap), 0);
  EXPECT_EQ(ZV_get_mip_rel_gap(zc.get(), &o.relGap), 0);
  o.nodes = ZVL_get_mip_num_nodes(zc.get());
  o.improveTolAbs = zc->mipImproveTolAbs;
  o.improveTolRel = zc->mipImproveTolRel;
  return o;
}

void miqp(ZV_context *zc) { zvtest::buildCallbackMiqp(zc); }

// The node lines of the log (from the header on), which carry no time at
// mip_outlevel 1, and the final report up to its times.
std::string nodeTable(const std::string &log) {
  const size_t start = log.find("   Node    Left");
  if (start == std::string::npos) return "";
  // The final report's times differ from run to run.
  const size_t times = log.find("Total program time", start);
  return log.substr(start, times == std::string::npos ? std::string::npos : times - start);
}

// The node count of the last node line.
int lastNodeCount(const std::string &log) {
  int count = -1;
  size_t pos = log.find("  ------  ------");
  while ((pos = log.find('\n', pos)) != std::string::npos && pos + 10 < log.size()) {
    ++pos;
    int k = 0;
    if (std::sscanf(log.c_str() + pos + 1, "%d", &k) == 1) count = k;
  }
  return count;
}

TEST(HqgSolve, ConvexMiqp) {
  const Outcome o = solve(miqp, {0.5, 0.5});
  EXPECT_EQ(o.rc, 0) << o.log;
  EXPECT_NEAR(o.f, 0.25, kTol);
  EXPECT_NEAR(o.x[0], 2.0, kTol);
  EXPECT_NEAR(o.x[1], 1.0, kTol);
  EXPECT_NEAR(o.incumbent, 0.25, kTol);
  EXPECT_NEAR(o.incumbentX[0], 2.0, kTol);
  EXPECT_NEAR(o.incumbentX[1], 1.0, kTol);
  EXPECT_NEAR(o.bound, 0.25, kTol);
  EXPECT_LE(o.relGap, 1e-4);
  EXPECT_NEAR(o.absGap, std::fabs(0.25 - o.bound), 1e-12);
  EXPECT_GE(o.nodes, 1);
  EXPECT_EQ(o.nodes, lastNodeCount(o.log)) << o.log;
  EXPECT_EQ(o.log.find(kNonconvexWarning), std::string::npos);
  EXPECT_NE(o.log.find("Zorvan using Hybrid QG method.\n"), std::string::npos);
  const Outcome unmarked = solve(
      [](ZV_context *zc) {
        zvtest::buildCallbackMiqp(zc);
        zc->objFnType = 0;  // the same model without its convexity mark
      },
      {0.5, 0.5});
  EXPECT_NE(unmarked.log.find(kNonconvexWarning), std::string::npos);
}

// Automatic optimality tolerances give the incumbent positive improvement
// tolerances: an equal or worse point is no improvement, so a node whose
// assignment comes back unimproved ends (" f") instead of being re-queued.
TEST(HqgSolve, ImprovementTolerances) {
  const Outcome automatic = solve(miqp, {0.5, 0.5});
  EXPECT_EQ(automatic.improveTolAbs, 1e-6);
  EXPECT_EQ(automatic.improveTolRel, 1e-6);
  const Outcome given = solve(
      [](ZV_context *zc) {
        zvtest::buildCallbackMiqp(zc);
        EXPECT_EQ(ZV_set_double_param(zc, ZV_PARAM_OPTTOL, 1e-5), 0);
        EXPECT_EQ(ZV_set_double_param(zc, ZV_PARAM_OPTTOLABS, 1e-4), 0);
      },
      {0.5, 0.5});
  EXPECT_EQ(given.improveTolAbs, 1e-4);
  EXPECT_EQ(given.improveTolRel, 1e-5);
  EXPECT_NEAR(given.f, 0.25, kTol);
}

TEST(HqgSolve, ConcaveKnapsackAndConvexMinlp) {
  const Outcome k = solve([](ZV_context *zc) { zvtest::buildCallbackKnapsack(zc); }, {0.5, 0.5, 0.5});
  EXPECT_EQ(k.rc, 0) << k.log;
  EXPECT_NEAR(k.f, 9.0, kTol);
  EXPECT_NEAR(k.x[0], 1.0, kTol);
  EXPECT_NEAR(k.x[1], 1.0, kTol);
  EXPECT_NEAR(k.x[2], 0.0, kTol);
  EXPECT_GE(k.bound, 9.0 - kTol);
  EXPECT_LE(k.relGap, 1e-4);
  const Outcome m = solve([](ZV_context *zc) { zvtest::buildConvexMinlp6009759(zc); }, std::vector<double>(6, 0.5));
  EXPECT_EQ(m.rc, 0) << m.log;
  EXPECT_NEAR(m.f, 6.009759, kTol);
  const std::vector<double> best = {1.300976, 0.0, 1.0, 0.0, 1.0, 0.0};
  for (size_t j = 0; j < best.size(); ++j) EXPECT_NEAR(m.x[j], best[j], kTol) << j;
}

// The limits of the MIQP: integral and feasible points, the same as the
// incumbent the getters report.
TEST(HqgSolve, LimitsFromIntegralAndFractionalStarts) {
  struct Case {
    const char *name;
    int option, value;
    std::vector<double> start;
    int rc;
  };
  const Case cases[] = {
      {"first feasible", ZV_PARAM_MIP_TERMINATE, 1, {0.5, 0.5}, -404},
      {"nodes, integral start", ZV_PARAM_MIP_MAXNODES, 1, {0.0, 0.0}, -406},
      {"nodes, fractional start", ZV_PARAM_MIP_MAXNODES, 1, {0.5, 0.5}, -416},
      {"solves, integral start", ZV_PARAM_MIP_MAXSOLVES, 1, {0.0, 0.0}, -405},
      {"solves, fractional start", ZV_PARAM_MIP_MAXSOLVES, 1, {0.5, 0.5}, -415},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    // Without the start search, which would find the optimum at the root.
    const Outcome o = solve(miqp, k.start, {{k.option, k.value}, {ZV_PARAM_MIP_HEUR_FEASPUMP, 0}});
    EXPECT_EQ(o.rc, k.rc) << o.log;
    if (k.rc == -416 || k.rc == -415) continue;
    for (size_t j = 0; j < 2; ++j) {
      EXPECT_NEAR(o.x[j], std::round(o.x[j]), kTol);
      EXPECT_NEAR(o.x[j], o.incumbentX[j], kTol);
    }
    EXPECT_LE(o.x[0] + o.x[1], 3.0 + kTol);
    EXPECT_NEAR(o.f, o.incumbent, kTol);
  }
}

TEST(HqgSolve, SameSearchWithAnyThreadCount) {
  const Outcome one = solve(miqp, {0.5, 0.5}, {{ZV_PARAM_NUMTHREADS, 1}});
  const Outcome four = solve(miqp, {0.5, 0.5}, {{ZV_PARAM_NUMTHREADS, 4}});
  const int saved = omp_get_max_threads();
  omp_set_num_threads(2);
  const Outcome team = solve(miqp, {0.5, 0.5});
  omp_set_num_threads(saved);
  for (const Outcome *o : {&four, &team}) {
    EXPECT_EQ(o->rc, one.rc);
    EXPECT_EQ(o->nodes, one.nodes);
    EXPECT_EQ(o->incumbent, one.incumbent);
    EXPECT_EQ(o->incumbentX, one.incumbentX);
    EXPECT_EQ(nodeTable(o->log), nodeTable(one.log));
  }
  EXPECT_FALSE(nodeTable(one.log).empty());
}

}  // namespace
