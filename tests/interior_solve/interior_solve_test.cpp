// Interior-point solves through the C interface on problems with known
// optima: values, points, multipliers, exit lines, the option variants of
// the direct method, the limits and an unbounded problem.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "interior_solve_helpers.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using zvtest::ContextFixture;
using zvtest::KnownModel;

using zvtest::kNotAvailable;
using zvtest::expectOptimum;
using zvtest::Outcome;
using zvtest::setInt;
using zvtest::solveInterior;
// Rosenbrock's objective at its standard start (-1.2, 1).
constexpr double kRosenbrockStartObjective = 24.2;

// Every solve of this file starts here.
#define ZV_SOLVE(out, zc, n, m) const Outcome out = solveInterior((zc), (n), (m))

TEST(InteriorSolve, Hs071DefaultOptions) {
  ContextFixture zc;
  const KnownModel known = zvtest::buildHs071(zc.get());
  ZV_SOLVE(out, zc.get(), 4, 2);
  expectOptimum(out, known);
  EXPECT_NEAR(out.f, 17.0140173, 1e-6);
  // Constraint multipliers of the published solution (grad f + J^T lambda = 0 on the free variables).
  ASSERT_EQ(out.lambda.size(), 2u);
  EXPECT_NEAR(out.lambda[0], -0.55229366, 1e-6);
  EXPECT_NEAR(out.lambda[1], 0.16146857, 1e-6);
  EXPECT_NE(out.log.find("EXIT: Locally optimal solution found."), std::string::npos) << out.log;
}

TEST(InteriorSolve, Hs071OptionVariants) {
  const std::vector<std::pair<const char *, int>> variants = {
      {"linsolver", ZV_LINSOLVER_MA27},
      {"linsolver", ZV_LINSOLVER_MA57},
      {"linsolver", ZV_LINSOLVER_DENSEQR},
      {"bar_murule", 1},
      {"bar_murule", 2},
      {"bar_murule", 3},
      {"bar_murule", 4},
      {"bar_murule", 5},
      {"bar_murule", 6},
      {"bar_murule", 7},
      {"bar_linsys", ZV_BAR_LINSYS_COMPACT1},
      {"bar_linsys", ZV_BAR_LINSYS_COMPACT2},
      {"bar_linsys", ZV_BAR_LINSYS_ELIMINATE_INEQS},
      {"bar_linsys_storage", ZV_BAR_LINSYS_STORAGE_LOWMEM},
      {"bar_linsys_storage", ZV_BAR_LINSYS_STORAGE_NORMAL},
      {"bar_refinement", ZV_BAR_REFINEMENT_YES},
  };
  for (const auto &v : variants) {
    SCOPED_TRACE(std::string(v.first) + " " + std::to_string(v.second));
    ContextFixture zc;
    const KnownModel known = zvtest::buildHs071(zc.get());
    setInt(zc.get(), v.first, v.second);
    ZV_SOLVE(out, zc.get(), 4, 2);
    expectOptimum(out, known);
  }
}

TEST(InteriorSolve, Hs035FromTheMiddle) {
  ContextFixture zc;
  const KnownModel known = zvtest::buildHs035(zc.get());
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), std::vector<double>(3, 0.5).data()), 0);
  ZV_SOLVE(out, zc.get(), 3, 1);
  expectOptimum(out, known);
}

TEST(InteriorSolve, Hs006AndRosenbrockFromTheStandardStart) {
  struct Case {
    const char *name;
    KnownModel (*build)(ZV_context *);
    int m;
    int linesearch;
  };
  const std::vector<Case> cases = {
      {"HS006", zvtest::buildHs006, 1, ZV_LINESEARCH_AUTO},
      {"Rosenbrock", [](ZV_context *zc) { return zvtest::buildRosenbrock(zc); }, 0, ZV_LINESEARCH_AUTO},
      {"Rosenbrock weakwolfe", [](ZV_context *zc) { return zvtest::buildRosenbrock(zc); }, 0,
       ZV_LINESEARCH_WEAKWOLFE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ContextFixture zc;
    const KnownModel known = c.build(zc.get());
    setInt(zc.get(), "linesearch", c.linesearch);
    ZV_SOLVE(out, zc.get(), 2, c.m);
    expectOptimum(out, known);
  }
}

TEST(InteriorSolve, RosenbrockFromItsMinimumStopsAtIterationZero) {
  ContextFixture zc;
  zvtest::buildRosenbrock(zc.get(), 1.0, 1.0);
  ZV_SOLVE(out, zc.get(), 2, 0);
  EXPECT_EQ(out.rc, 0);
  EXPECT_EQ(out.iters, 0);
  EXPECT_NE(out.log.find("WARNING: The initial point is a stationary point"), std::string::npos) << out.log;
}

TEST(InteriorSolve, SmallLpAndQp) {
  {
    ContextFixture zc;
    const KnownModel known = zvtest::buildSmallLp(zc.get());
    ZV_SOLVE(out, zc.get(), 2, 2);
    expectOptimum(out, known);
    for (size_t i = 0; i < known.lambda.size(); ++i) EXPECT_NEAR(out.lambda[i], known.lambda[i], 1e-4) << i;
    EXPECT_NE(out.log.find("EXIT: Optimal solution found."), std::string::npos) << out.log;
  }
  ContextFixture zc;
  const KnownModel known = zvtest::buildSmallQp(zc.get());
  ZV_SOLVE(out, zc.get(), 2, 1);
  expectOptimum(out, known);
}

// Models whose only inequalities are variable bounds, loaded whole: the
// LP min -x0 - x1 on [0, 2]^2 (optimum (2, 2), f = -4, both upper bounds
// active) without and with the row x0 - x1 = 0, and the QP
// min (x0 + x1)^2 - x2 s.t. x0 - x1 = 0, x0, x1 free, 0 <= x2 <= 1
// (optimum (0, 0, 1), f = -1, x2's upper bound active).
struct BoundOnlyCase {
  const char *name;
  int rows;
  bool quadratic;
  KnownModel known;
  std::vector<double> boundMultipliers;  // ZV_get_solution's bound entries: grad f + J^T l_c + l_x = 0
};

void loadBoundOnlyCase(ZV_context *zc, const BoundOnlyCase &c) {
  const int rowCons[2] = {0, 0}, rowVars[2] = {0, 1};
  const double rowCoefs[2] = {1.0, -1.0}, rowBound[1] = {0.0};
  if (!c.quadratic) {
    const double cost[2] = {-1.0, -1.0}, lo[2] = {0.0, 0.0}, up[2] = {2.0, 2.0};
    ASSERT_EQ(ZV_load_lp(zc, 2, cost, lo, up, c.rows, rowBound, rowBound, c.rows > 0 ? 2 : 0, rowCons, rowVars,
                         rowCoefs),
              0);
    return;
  }
  const double cost[3] = {0.0, 0.0, -1.0}, lo[3] = {-1e20, -1e20, 0.0}, up[3] = {1e20, 1e20, 1.0};
  const int h1[3] = {0, 0, 1}, h2[3] = {0, 1, 1};
  const double h[3] = {1.0, 2.0, 1.0};
  ASSERT_EQ(ZV_load_qp(zc, 3, cost, lo, up, 1, rowBound, rowBound, 2, rowCons, rowVars, rowCoefs, 3, h1, h2, h), 0);
}

// The convex initial point of such a model could land on a lower bound
// while the bound multipliers pointed at the upper ones, and the run ended
// there after one iteration as optimal (objective 0). Every start rule,
// with and without presolve, reaches the optimum.
TEST(InteriorSolve, BoundOnlyModelsReachTheOptimumUnderEachStartRule) {
  const BoundOnlyCase cases[] = {
      {"LP without rows", 0, false, {{2.0, 2.0}, -4.0, {}}, {1.0, 1.0}},
      {"LP with an equality row", 1, false, {{2.0, 2.0}, -4.0, {}}, {}},
      {"QP with an equality row", 1, true, {{0.0, 0.0, 1.0}, -1.0, {}}, {0.0, 0.0, 1.0}},
  };
  for (const BoundOnlyCase &c : cases) {
    for (int presolve : {0, 1}) {
      for (int initpt : {0, 1, 2, 3}) {
        SCOPED_TRACE(std::string(c.name) + " presolve " + std::to_string(presolve) + " bar_initpt " +
                     std::to_string(initpt));
        ContextFixture zc;
        loadBoundOnlyCase(zc.get(), c);
        setInt(zc.get(), "presolve", presolve);
        setInt(zc.get(), "bar_initpt", initpt);
        const int n = static_cast<int>(c.known.x.size());
        ZV_SOLVE(out, zc.get(), n, c.rows);
        expectOptimum(out, c.known, 1e-6, 1e-6);
        std::vector<double> lambda(static_cast<size_t>(n + c.rows)), x(static_cast<size_t>(n));
        int status = 0;
        double f = 0.0;
        ASSERT_EQ(ZV_get_solution(zc.get(), &status, &f, x.data(), lambda.data()), 0);
        for (size_t j = 0; j < c.boundMultipliers.size(); ++j) {
          EXPECT_NEAR(lambda[c.rows + j], c.boundMultipliers[j], 1e-6) << "bound multiplier " << j;
        }
      }
    }
  }
}

// The LPs and QPs of the shared builders with presolve off under each
// start rule.
TEST(InteriorSolve, SmallLpsAndQpsWithoutPresolveUnderEachStartRule) {
  struct Case {
    const char *name;
    KnownModel (*build)(ZV_context *);
    int n, m;
  };
  const Case cases[] = {{"small LP", zvtest::buildSmallLp, 2, 2},
                        {"small QP", zvtest::buildSmallQp, 2, 1},
                        {"HS035", zvtest::buildHs035, 3, 1},
                        {"probe LP", zvtest::buildProbeLp, 3, 1}};
  for (const Case &c : cases) {
    for (int initpt : {0, 1, 2, 3}) {
      SCOPED_TRACE(std::string(c.name) + " bar_initpt " + std::to_string(initpt));
      ContextFixture zc;
      const KnownModel known = c.build(zc.get());
      setInt(zc.get(), "presolve", 0);
      setInt(zc.get(), "bar_initpt", initpt);
      ZV_SOLVE(out, zc.get(), c.n, c.m);
      expectOptimum(out, known, 1e-5, 1e-6);
    }
  }
}

TEST(InteriorSolve, Hs071LimitsAgreeWithTheReportedFeasibility) {
  struct Limit {
    const char *name;
    double value;
    int feasibleCode, infeasibleCode;
  };
  const std::vector<Limit> limits = {
      {"maxit", 2, -400, -410},
      {"maxfevals", 3, -402, -412},
      {"maxtime_real", 1e-6, -401, -411},
  };
  for (const Limit &l : limits) {
    SCOPED_TRACE(l.name);
    ContextFixture zc;
    zvtest::buildHs071(zc.get());
    if (std::string(l.name) == "maxtime_real") {
      ASSERT_EQ(ZV_set_double_param_by_name(zc.get(), l.name, l.value), 0);
    } else {
      setInt(zc.get(), l.name, static_cast<int>(l.value));
    }
    ZV_SOLVE(out, zc.get(), 4, 2);
    const bool feasible = out.relFeas <= 1e-6;
    EXPECT_EQ(out.rc, feasible ? l.feasibleCode : l.infeasibleCode) << out.relFeas;
  }
}

TEST(InteriorSolve, UnboundedObjectiveStopsAtObjrange) {
  ContextFixture zc;
  // min -x0 s.t. x0 - x1^2 <= 0.
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  const int v0 = 0, v1 = 1;
  const double minusOne = -1.0, one = 1.0;
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 1, &v0, &minusOne), 0);
  ASSERT_EQ(ZV_add_con(zc.get(), nullptr), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc.get(), 0, 0.0), 0);
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc.get(), 1, 0, &v0, &one), 0);
  ASSERT_EQ(ZV_add_con_quadratic_struct_one(zc.get(), 1, 0, &v1, &v1, &minusOne), 0);
  ASSERT_EQ(ZV_set_double_param_by_name(zc.get(), "objrange", 1e6), 0);
  ZV_SOLVE_OR_SKIP(out, zc.get(), 2, 1);
  EXPECT_EQ(out.rc, -300);
  EXPECT_NE(out.log.find("EXIT: Problem appears to be unbounded. Iterate is feasible and objective"),
            std::string::npos)
      << out.log;
}

// Unbounded LPs and a QP without presolve: the direct iteration's steps
// soon grow only linearly, so the objective would reach objrange only after
// tens of thousands of iterations; the diverging iterates end the run with
// -300 at once. A bounded LP whose solution lies at a large finite bound is
// no divergence.
TEST(InteriorSolve, UnboundedModelsWithoutPresolveEndWith300) {
  // min c0 x0 + c1 x1 (+ x0^2 / 2 for the QP) s.t. a0 x0 + a1 x1 <= 1 (>= 1
  // for the QP), x0 in [0, up0], x1 >= lo1.
  struct Case {
    const char *what;
    double c0, c1, a0, a1, up0, lo1;
    bool quadratic;
    int algorithm;
    int rc;
    double x0;  // the solution's x0 for a bounded case
  };
  const double inf = 1e30;
  const Case cases[] = {
      {"LP along (1, 1)", -1, -1, 1, -1, inf, 0, false, ZV_ALG_BAR_DIRECT, -300, 0},
      {"LP along (1, 1), default algorithm", -1, -1, 1, -1, inf, 0, false, ZV_ALG_AUTOMATIC, -300, 0},
      {"LP, one variable without constraint", -1, 0, 0, 0, inf, 0, false, ZV_ALG_BAR_DIRECT, -300, 0},
      {"QP with a free variable", 0, -1, 1, 1, inf, -inf, true, ZV_ALG_BAR_DIRECT, -300, 0},
      {"LP bounded at 1e12", -1, -1, -1, 1, 1e12, 0, false, ZV_ALG_BAR_DIRECT, 0, 1e12},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    ContextFixture zc;
    const double c[2] = {k.c0, k.c1}, lo[2] = {0.0, k.lo1}, up[2] = {k.up0, inf};
    const double side[1] = {1.0}, a[2] = {k.a0, k.a1};
    const int rows[2] = {0, 0}, cols[2] = {0, 1}, h[1] = {0};
    const double hv[1] = {1.0};
    const double *rowLo = k.quadratic ? side : nullptr, *rowUp = k.quadratic ? nullptr : side;
    const int m = k.a0 != 0.0 || k.a1 != 0.0 ? 1 : 0;
    if (k.quadratic) {
      ASSERT_EQ(ZV_load_qp(zc.get(), 2, c, lo, up, m, rowLo, rowUp, 2 * m, rows, cols, a, 1, h, h, hv), 0);
    } else {
      ASSERT_EQ(ZV_load_lp(zc.get(), 2, c, lo, up, m, rowLo, rowUp, 2 * m, rows, cols, a), 0);
    }
    setInt(zc.get(), "presolve", 0);
    setInt(zc.get(), "nlp_algorithm", k.algorithm);
    ZV_SOLVE(out, zc.get(), 2, m);
    EXPECT_EQ(out.rc, k.rc) << out.log;
    EXPECT_LT(out.iters, 50);
    if (k.rc == -300) {
      // The objective has not passed objrange: the exit line does not say it has.
      EXPECT_NE(out.log.find("EXIT: Problem appears to be unbounded.\n"), std::string::npos) << out.log;
      EXPECT_LT(out.f, -1e14);
    } else {
      EXPECT_NEAR(out.x[0], k.x0, 1e-6 * k.x0);
    }
  }
}

TEST(InteriorSolve, DebugFilesOfADirectAndACgSolve) {
  const std::vector<std::string> names = {"zdbg_summIP.log",   "zdbg_stepIP.log", "zdbg_barrierIP.log",
                                          "zdbg_normalIP.log", "zdbg_tangIP.log", "zdbg_directIP.log",
                                          "zdbg_profileIP.log"};
  for (int algorithm : {ZV_ALG_BAR_DIRECT, ZV_ALG_BAR_CG}) {
    SCOPED_TRACE(algorithm);
    ContextFixture zc;
    zvtest::ScratchDir dir;
    zvtest::buildHs071(zc.get());
    setInt(zc.get(), "nlp_algorithm", algorithm);
    setInt(zc.get(), "debug", 1);
    ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", dir.path().c_str()), 0);
    ZV_SOLVE_OR_SKIP(out, zc.get(), 4, 2);
    for (const std::string &name : names) {
      struct stat st {};
      const bool expected = name != "zdbg_directIP.log" || algorithm == ZV_ALG_BAR_DIRECT;
      EXPECT_EQ(stat(dir.path(name).c_str(), &st) == 0, expected) << name;
    }
  }
}

// The direct-step table: its header, then one line per direct step, each
// ending in the step norms, the step lengths, the label and the shifts.
TEST(InteriorSolve, DirectStepTableHoldsHeaderAndOneLinePerStep) {
  const std::string rule = std::string(2 * 72 + 12, '-') + "\n";
  const std::vector<std::string> labels = {"TRY_FULL", "TRY_CUT_S", "TRY_CUT_L", "REJ_CUT_S",
                                           "REJ_CUT_L", "REJ_CUT",   "REJ_INERT"};
  for (int murule : {ZV_BAR_MURULE_ADAPTIVE, ZV_BAR_MURULE_DAMPMPC, ZV_BAR_MURULE_QUALITY}) {
    SCOPED_TRACE(murule);
    ContextFixture zc;
    zvtest::ScratchDir dir;
    zvtest::buildHs071(zc.get());
    setInt(zc.get(), "nlp_algorithm", ZV_ALG_BAR_DIRECT);
    setInt(zc.get(), "bar_murule", murule);
    setInt(zc.get(), "debug", 1);
    setInt(zc.get(), "outlev", 1);
    ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", dir.path().c_str()), 0);
    int iters = -1;
    {
      ZV_SOLVE_OR_SKIP(out, zc.get(), 4, 2);
      ASSERT_EQ(out.rc, 0);
      ASSERT_EQ(ZV_get_number_iters(zc.get(), &iters), 0);
    }
    char release[256] = {0};
    ZVL_get_release(static_cast<int>(sizeof release) - 1, release);
    const std::string text = zvtest::readAll(dir.path("zdbg_directIP.log"));
    const std::string title = std::string(release) + " (Barrier Algorithm)\nDirect Step information\n\n";
    ASSERT_EQ(text.compare(0, title.size(), title), 0) << text;
    const size_t columns = text.find("  Iter     mu      muDYN", title.size());
    ASSERT_EQ(columns, title.size()) << text;
    const size_t ruleAt = text.find(rule, columns);
    ASSERT_NE(ruleAt, std::string::npos) << text;
    std::istringstream body(text.substr(ruleAt + rule.size()));
    std::string line;
    int steps = 0, lastStep = 0, tried = 0, correctorLines = 0;
    bool continued = false;  // the previous line held a corrector only
    while (std::getline(body, line)) {
      SCOPED_TRACE(line);
      const int step = std::stoi(line);
      if (continued) {
        EXPECT_EQ(step, lastStep);
      } else {
        EXPECT_GE(step, std::max(lastStep, 1));
      }
      lastStep = step;
      // Corrector columns: the step number and eight numbers.
      double v[8];
      const bool corrector = std::sscanf(line.c_str(), "%*d %lf %lf %lf %lf %lf %lf %lf %lf", &v[0], &v[1], &v[2],
                                         &v[3], &v[4], &v[5], &v[6], &v[7]) == 8;
      correctorLines += corrector;
      const size_t bar = line.rfind(" | ");
      continued = bar == std::string::npos;
      if (continued) {
        EXPECT_TRUE(corrector);
        continue;
      }
      ++steps;
      double d = -1, dl = -1, aP = -1, aD = -1, shift = -1, reg = -1;
      char label[16] = {0};
      const int read = std::sscanf(line.c_str() + bar + 3, "%lf %lf %lf %lf %15s %lf %lf", &d, &dl, &aP, &aD, label,
                                   &shift, &reg);
      if (read == 7) {
        EXPECT_GT(d, 0.0);
        EXPECT_GT(aP, 0.0);
        EXPECT_LE(aP, 1.0);
        EXPECT_GT(aD, 0.0);
        EXPECT_LE(aD, 1.0);
        EXPECT_GE(shift, 0.0);
        EXPECT_NE(std::find(labels.begin(), labels.end(), label), labels.end());
        tried += std::string(label).rfind("TRY", 0) == 0;
      } else {
        EXPECT_NE(line.find("REJ_INERT"), std::string::npos);
      }
    }
    EXPECT_FALSE(continued);
    // Only the Mehrotra rule shows its correctors.
    EXPECT_EQ(correctorLines > 0, murule == ZV_BAR_MURULE_DAMPMPC);
    // Every iteration took a tried direct step; the last one is numbered last.
    EXPECT_GE(tried, iters);
    EXPECT_GE(steps, iters);
    EXPECT_EQ(lastStep, iters);
  }
}

TEST(InteriorSolve, DebugFilesShowTheStartObjectiveAtIterationZero) {
  ContextFixture zc;
  zvtest::ScratchDir dir;
  zvtest::buildRosenbrock(zc.get());  // no bounds: the run starts at (-1.2, 1) itself
  setInt(zc.get(), "debug", 1);
  ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", dir.path().c_str()), 0);
  ZV_SOLVE(out, zc.get(), 2, 0);
  EXPECT_EQ(out.rc, 0);
  for (const char *name : {"zdbg_summIP.log", "zdbg_stepIP.log"}) {
    const std::string text = zvtest::readAll(dir.path(name));
    const std::string rowStart = "       0  ---";
    const size_t row = text.find(rowStart);
    ASSERT_NE(row, std::string::npos) << name << "\n" << text;
    EXPECT_NEAR(std::stod(text.substr(row + rowStart.size())), kRosenbrockStartObjective, 1e-9) << name;
  }
}

// min -x0^2 - x1^2 with x0 + x1 = 1 in [-10, 10]^2, marked convex: the
// first factorisation shows the wrong inertia, which the summary debug file
// reports; on the compact form 2 the retry switches to form 1 and says so.
TEST(InteriorSolve, WrongInertiaOfAConvexMarkedModelIsInTheSummaryFile) {
  for (int form : {ZV_BAR_LINSYS_COMPACT1, ZV_BAR_LINSYS_COMPACT2}) {
    SCOPED_TRACE(form);
    ContextFixture zc;
    zvtest::ScratchDir dir;
    const double c[2] = {0.0, 0.0}, lo[2] = {-10.0, -10.0}, up[2] = {10.0, 10.0};
    const double side[1] = {1.0}, a[2] = {1.0, 1.0};
    const int rows[2] = {0, 0}, cols[2] = {0, 1}, h[2] = {0, 1};
    const double hv[2] = {-2.0, -2.0};
    ASSERT_EQ(ZV_load_qp(zc.get(), 2, c, lo, up, 1, side, side, 2, rows, cols, a, 2, h, h, hv), 0);
    setInt(zc.get(), "presolve", 0);
    setInt(zc.get(), "nlp_algorithm", ZV_ALG_BAR_DIRECT);
    setInt(zc.get(), "convex", ZV_CONVEX_YES);
    setInt(zc.get(), "bar_linsys", form);
    setInt(zc.get(), "debug", 1);
    ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", dir.path().c_str()), 0);
    ZV_SOLVE(out, zc.get(), 2, 1);
    const std::string text = zvtest::readAll(dir.path("zdbg_summIP.log"));
    EXPECT_NE(text.find("WARNING: Model marked as CONVEX has wrong inertia!\n"), std::string::npos) << text;
    const bool switched = text.find("***Updated KKT linear system...\n") != std::string::npos;
    EXPECT_EQ(switched, form == ZV_BAR_LINSYS_COMPACT2) << text;
  }
}

}  // namespace
