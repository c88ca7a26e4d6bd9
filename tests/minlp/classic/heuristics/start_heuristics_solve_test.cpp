// The start heuristics of the standard method through ZV_solve: the pump
// and the complementarity search stopping at the root under mip_terminate 1
// with their rounded point, and the probes still reaching their optima when
// the search only supplies an incumbent.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kTol = 1e-6;
constexpr int kStandardMethod = 4;
constexpr int kHybridMethod = 2;

int collect(const char *text, void *log) {
  *static_cast<std::string *>(log) += text;
  return 0;
}

struct Solved {
  int rc = 0;
  double obj = 0.0;
  std::vector<double> x, incumbent;
  int incumbentRc = 0;
  std::string log;
};

Solved solveWith(ZV_context *zc, const std::vector<std::pair<int, int>> &options, int method = kStandardMethod) {
  Solved s;
  EXPECT_EQ(ZV_set_puts_callback(zc, collect, &s.log), 0);
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_MIP_METHOD, method), 0);
  EXPECT_EQ(ZV_set_int_param(zc, ZV_PARAM_MIP_CUTTINGPLANE, 0), 0);
  for (const auto &[id, value] : options) EXPECT_EQ(ZV_set_int_param(zc, id, value), 0) << id;
  s.rc = ZV_solve(zc);
  int n = 0;
  EXPECT_EQ(ZV_get_number_vars(zc, &n), 0);
  s.x.assign(static_cast<size_t>(n), -1.0);
  s.incumbent.assign(static_cast<size_t>(n), -1.0);
  EXPECT_EQ(ZV_get_var_primal_values_all(zc, s.x.data()), 0);
  EXPECT_EQ(ZV_get_obj_value(zc, &s.obj), 0);
  s.incumbentRc = ZV_get_mip_incumbent_x(zc, s.incumbent.data());
  return s;
}

TEST(StartHeuristicsSolve, PumpStopsAtTheRootWithTheRoundedRelaxationPoint) {
  zvtest::ContextFixture zc;
  zvtest::buildCallbackMiqp(zc.get());
  const Solved s = solveWith(zc.get(), {{ZV_PARAM_MIP_HEUR_FEASPUMP, 1}, {ZV_PARAM_MIP_TERMINATE, 1}});
  EXPECT_EQ(s.rc, -404) << s.log;
  EXPECT_NEAR(s.x[0], 2.0, kTol);
  EXPECT_NEAR(s.x[1], 1.0, kTol);
  EXPECT_NEAR(s.obj, 0.25, kTol);
  EXPECT_NE(s.log.find("Zorvan searching for integer feasible point using heuristic\n"), std::string::npos);
  EXPECT_NE(s.log.find("Zorvan found integer feasible point in 1 heuristic iteration\n"), std::string::npos) << s.log;
}

// Without the derived cover (mip_knapsack 0) the root relaxation stays
// fractional at (1, 2/3, 1).
TEST(StartHeuristicsSolve, ComplementaritySearchStopsAtTheRootWithABinaryPoint) {
  zvtest::ContextFixture zc;
  zvtest::buildCallbackKnapsack(zc.get());
  const Solved s = solveWith(zc.get(), {{ZV_PARAM_MIP_HEUR_MPEC, 1},
                                        {ZV_PARAM_MIP_HEUR_FEASPUMP, 0},
                                        {ZV_PARAM_MIP_KNAPSACK, 0},
                                        {ZV_PARAM_MIP_TERMINATE, 1}});
  EXPECT_EQ(s.rc, -404) << s.log;
  ASSERT_EQ(s.incumbentRc, 0);
  for (int j = 0; j < 3; ++j) {
    EXPECT_TRUE(s.incumbent[j] == 0.0 || s.incumbent[j] == 1.0) << j;
    EXPECT_NEAR(s.x[j], s.incumbent[j], kTol) << j;  // the point the run ends with
  }
  EXPECT_LE(2 * s.incumbent[0] + 3 * s.incumbent[1] + s.incumbent[2], 5.0 + kTol);
}

// The dive's point is the first incumbent: under mip_terminate 1 the run
// ends with it at the root.
TEST(StartHeuristicsSolve, DiveSuppliesTheFirstIncumbent) {
  for (int terminate : {1, 0}) {
    zvtest::ContextFixture zc;
    zvtest::buildCallbackMiqp(zc.get());
    const Solved s = solveWith(zc.get(), {{ZV_PARAM_MIP_HEUR_DIVING, 1}, {ZV_PARAM_MIP_TERMINATE, terminate}});
    SCOPED_TRACE(terminate);
    EXPECT_EQ(s.rc, terminate == 1 ? -404 : 0) << s.log;
    EXPECT_NE(s.log.find("Zorvan running diving heuristic\n"), std::string::npos);
    EXPECT_NEAR(s.x[0], 2.0, kTol);
    EXPECT_NEAR(s.x[1], 1.0, kTol);
    EXPECT_NEAR(s.obj, 0.25, kTol);
  }
}

// The node lines of the log: each rounding line ("* node left r value")
// must improve on the incumbent of the lines before it. Returns the number
// of rounding lines.
int checkRoundingLines(const std::string &log, bool maximize) {
  std::istringstream lines(log);
  std::string line;
  int rounding = 0;
  bool have = false;
  double incumbent = 0.0;
  while (std::getline(lines, line)) {
    if (line.rfind("* ", 0) != 0 || line.find("iter") != std::string::npos) continue;
    std::istringstream fields(line.substr(2));
    std::vector<std::string> tokens;
    for (std::string t; fields >> t;) tokens.push_back(t);
    if (tokens.size() == 5 && tokens[2] == "r") {
      const double value = std::stod(tokens[3]);
      EXPECT_TRUE(!have || (maximize ? value > incumbent : value < incumbent)) << line;
      incumbent = value;
      have = true;
      ++rounding;
    } else if (tokens.size() >= 6) {
      incumbent = std::stod(tokens[tokens.size() - 2]);
      have = true;
    }
  }
  return rounding;
}

// The probes and the convex MINLP reach their optima under every option
// setting of the heuristics, with the standard and the hybrid method; a
// rounded incumbent is announced by its line.
TEST(StartHeuristicsSolve, ProbesReachTheirOptimaWithEachHeuristic) {
  using Options = std::vector<std::pair<int, int>>;
  const Options noSearch = {{ZV_PARAM_MIP_HEUR_FEASPUMP, 0}, {ZV_PARAM_MIP_HEUR_MPEC, 0}, {ZV_PARAM_MIP_KNAPSACK, 0}};
  struct Case {
    const char *name;
    Options options;
  };
  std::vector<Case> cases = {{"AUTO", {}},
                             {"complementarity",
                              {{ZV_PARAM_MIP_HEUR_MPEC, 1},
                               {ZV_PARAM_MIP_HEUR_FEASPUMP, 0},
                               {ZV_PARAM_MIP_KNAPSACK, 0},
                               {ZV_PARAM_MIP_TERMINATE, 0}}}};
  for (int mode : {2, 3, 4}) {
    Options o = noSearch;
    o.push_back({ZV_PARAM_MIP_ROUNDING, mode});
    cases.push_back({"rounding", o});
  }
  for (int method : {kStandardMethod, kHybridMethod}) {
    int roundingLines = 0;
    for (const Case &k : cases) {
      for (int model = 0; model < 3; ++model) {
        zvtest::ContextFixture zc;
        const zvtest::KnownMipModel known = model == 0   ? zvtest::buildCallbackMiqp(zc.get())
                                            : model == 1 ? zvtest::buildCallbackKnapsack(zc.get())
                                                         : zvtest::buildConvexMinlp6009759(zc.get());
        const Solved s = solveWith(zc.get(), k.options, method);
        SCOPED_TRACE(testing::Message() << "method " << method << ", " << k.name << " "
                                        << (k.options.empty() ? 0 : k.options.back().second) << ", model " << model);
        EXPECT_EQ(s.rc, 0) << s.log;
        EXPECT_NEAR(s.obj, known.optimum.f, 1e-5);
        roundingLines += checkRoundingLines(s.log, model == 1);
      }
    }
    EXPECT_GE(roundingLines, 3) << method;
  }
}

// The complementarity search solves its subproblem by a one-start
// multistart; the search, its log and the result do not depend on the
// thread count.
TEST(StartHeuristicsSolve, SameSearchWithAnyThreadCount) {
  const auto run = [](int threads) {
    zvtest::ContextFixture zc;
    zvtest::buildCallbackKnapsack(zc.get());
    Solved s = solveWith(zc.get(), {{ZV_PARAM_MIP_HEUR_MPEC, 1},
                                    {ZV_PARAM_MIP_HEUR_FEASPUMP, 0},
                                    {ZV_PARAM_MIP_KNAPSACK, 0},
                                    {ZV_PARAM_MIP_OUTLEVEL, 1},
                                    {ZV_PARAM_NUMTHREADS, threads}});
    const size_t from = s.log.find("Zorvan searching"), to = s.log.find("\nEXIT");
    EXPECT_NE(from, std::string::npos) << s.log;
    s.log = s.log.substr(from, to == std::string::npos ? std::string::npos : to - from);
    return s;
  };
  const Solved one = run(1);
  EXPECT_EQ(one.rc, 0) << one.log;
  EXPECT_NEAR(one.obj, 9.0, kTol);
  for (int threads : {2, 4}) {
    const Solved other = run(threads);
    EXPECT_EQ(other.rc, one.rc) << threads;
    EXPECT_EQ(other.x, one.x) << threads;
    EXPECT_EQ(other.log, one.log) << threads;
  }
}

}  // namespace
