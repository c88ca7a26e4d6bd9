// The active-set method end to end through the C interface: known optima
// with their multipliers (constraints, then bounds), exit lines, limits,
// host stops, the stationary start point and the debug files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/hs071_model.h"
#include "support/model_builders.h"
#include "support/interior_outcome.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

// An exception unwound through Clp's initial solve (the engine-failure test)
// leaves Clp's scaling arrays behind.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__lsan_default_suppressions() {
  // LeakSanitizer calls this hook by name and expects one suppression per line; each pattern is
  // matched against the frames of the allocation's stack, so a leak is ignored only if one of
  // these Clp functions is in it.
  return "leak:ClpSimplex::initialSolve\nleak:ClpPackedMatrix::scale\n";
}
#endif

namespace {

using V = std::vector<double>;
using I = std::vector<int>;

using Result = zvtest::SolutionRead;
Result solve(ZV_context *zc) { return zvtest::solveAndRead(zc); }

// The tolerance is relative above magnitude 1 and absolute below it: 17.014 with 1e-6 allows about
// 1.7e-5, while an expected 0 still allows 1e-6 instead of demanding an exact match.
double relTol(double v, double tol) { return tol * std::max(1.0, std::fabs(v)); }

// Compares only as many entries as the expected vectors hold, so an empty lambda skips the
// multiplier check. Multipliers get a fixed absolute 1e-5, unlike x and f, whose tolerance grows
// with the expected value. The log is attached to the failure messages of the code and the
// numbers.
void expectOptimum(const Result &r, const V &x, double f, const V &lambda, const std::string &log,
                   double xTol = 1e-6) {
  EXPECT_EQ(r.rc, 0) << log;
  EXPECT_NEAR(r.f, f, relTol(f, 1e-6)) << log;
  for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(r.x[j], x[j], relTol(x[j], xTol)) << "x" << j;
  for (size_t k = 0; k < lambda.size(); ++k) EXPECT_NEAR(r.lambda[k], lambda[k], 1e-5) << "lambda" << k;
}

// HS071's minimum with the multipliers of the reference solution.
void expectHs071Optimum(const Result &r, const std::string &log) {
  // Six multipliers are expected: two for the constraints, then four for the bounds. The bound on
  // x0 = 1 is the only active one, and the other three are zero.
  expectOptimum(r, {1.0, 4.7429996, 3.8211500, 1.3794083}, 17.0140172891563,
                {-0.5522937, 0.1614686, -1.0878712, 0, 0, 0}, log);
}

// The ASSERT leaves only this helper, not the calling test, which carries on after a rejected
// parameter with the failure already recorded.
void setInts(ZV_context *zc, const std::vector<std::pair<int, int>> &params) {
  for (const auto &p : params) ASSERT_EQ(ZV_set_int_param(zc, p.first, p.second), 0) << p.first;
}

using zvtest::linearRow;
using zvtest::variables;

// max 3 x0 + 2 x1  s.t.  x0 + x1 <= 4,  x0 <= 3,  x >= 0.
void buildMaxLp(ZV_context *zc) {
  // At the vertex (3, 1) the objective is 9 + 2 = 11. Its gradient (3, 2) is cancelled by -2 times
  // the row (1, 1) and -1 times the row (1, 0), which gives the expected multipliers -2 and -1
  // under the convention gradient + A^T lambda = 0.
  variables(zc, {0, 0}, {1e20, 1e20}, {});
  ASSERT_EQ(ZV_set_obj_goal(zc, 1), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, I{0, 1}.data(), V{3, 2}.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  // The limit x0 <= 3 is the second row and not a variable bound, so its multiplier is expected in
  // the constraint part of lambda and both bound multipliers are 0.
  ASSERT_EQ(ZV_set_con_upbnds_all(zc, V{4, 3}.data()), 0);
  linearRow(zc, 0, {0, 1}, {1, 1});
  linearRow(zc, 1, {0}, {1});
}

// min (x0 - c)^2 + (x1 - c)^2  s.t.  1 <= x0 + x1 <= 2,  x free.
void buildRangedQp(ZV_context *zc, double c) {
  // The minimiser without the row is (c, c), so the sign of c picks the active side. For c = 3 the
  // sum 6 exceeds 2, the solution is (1, 1) with f = 4 + 4 = 8 and gradient -4, hence multiplier
  // 4. For c = -3 the sum -6 is below 1, the solution is (0.5, 0.5) with f = 2 * 12.25 = 24.5 and
  // gradient 7, hence multiplier -7.
  variables(zc, {-1e20, -1e20}, {1e20, 1e20}, {});
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 2, I{0, 1}.data(), I{0, 1}.data(), V{1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, I{0, 1}.data(), V{-2 * c, -2 * c}.data()), 0);
  // The constant completes the two squares (18 for c = 3 or -3); without it the reported objective
  // would be off by that amount although x and the multipliers would agree.
  ASSERT_EQ(ZV_add_obj_constant(zc, 2 * c * c), 0);
  ASSERT_EQ(ZV_add_cons(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnd(zc, 0, 1.0), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 2.0), 0);
  linearRow(zc, 0, {0, 1}, {1, 1});
}

// min (x0 - 1)^2 + (x1 - 2)^2 on [0, 5]^2 from its minimiser (1, 2).
void buildStationaryStart(ZV_context *zc) {
  variables(zc, {0, 0}, {5, 5}, {1, 2});
  // The quadratic coefficients are taken without a factor 1/2: x0^2 + x1^2 with the linear terms
  // -2 and -4 has gradient 0 at (1, 2), and the constant 5 = 1 + 4 makes the objective 0 there.
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 2, I{0, 1}.data(), I{0, 1}.data(), V{1, 1}.data()), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, I{0, 1}.data(), V{-2, -4}.data()), 0);
  ASSERT_EQ(ZV_add_obj_constant(zc, 5.0), 0);
}

// min x0 + x1^2 - 2 t x1 with x0 = 3 fixed and x1 = 1 fixed (t 0) or free
// (t 1): the fixed variables' bound multipliers carry the gradient.
void buildFixedQp(ZV_context *zc, bool x1Free) {
  const double inf = 1e30;
  // Equal lower and upper bounds fix a variable. x0 is fixed at 3 in both variants, x1 only when
  // x1Free is false.
  variables(zc, {3, x1Free ? -inf : 1}, {3, x1Free ? inf : 1}, {});
  ASSERT_EQ(ZV_add_obj_quadratic_struct(zc, 1, I{1}.data(), I{1}.data(), V{1}.data()), 0);
  // With x1 fixed, f = 3 + 1 = 4 and the gradient (1, 2) gives bound multipliers (-1, -2). With x1
  // free, f = 3 + 1 - 2 = 2 and the gradient in x1 vanishes at 1, which leaves (-1, 0).
  ASSERT_EQ(ZV_add_obj_linear_struct(zc, 2, I{0, 1}.data(), V{1, x1Free ? -2.0 : 0.0}.data()), 0);
}

using Builder = std::function<void(ZV_context *)>;

// One model with its expected answer, used for the LPs and for the QPs and small NLPs. lambda
// lists the constraints first and then the bounds; left empty, the multipliers are not compared.
struct LpCase {
  const char *name;
  Builder build;
  V x;
  double f;
  V lambda;
};

TEST(ActiveSetSolve, LpsReachTheirVertexWithTheirMultipliers) {
  const LpCase cases[] = {
      {"small", [](ZV_context *zc) { zvtest::buildSmallLp(zc); }, {1.6, 1.2}, -2.8, {0.4, 0.2, 0, 0}},
      {"probe", [](ZV_context *zc) { zvtest::buildProbeLp(zc); }, {3, 0, 1}, 6.0, {-1, 0, -1, -2}},
      {"max", buildMaxLp, {3, 1}, 11.0, {-2, -1, 0, 0}},
  };
  const int lpAlgorithms[] = {ZV_LP_ALG_NLPALGORITHM, ZV_LP_ALG_PRIMALSIMPLEX, ZV_LP_ALG_DUALSIMPLEX};
  for (const LpCase &c : cases) {
    for (int lpAlg : lpAlgorithms) {
      // The value -1 means the presolve parameter is left untouched, so the default setting is
      // covered next to the explicit switch-off.
      for (int presolve : {-1, 0}) {
        for (int algorithm : {ZV_ALG_ACT_CG, ZV_ALG_ACT_SQP}) {
          SCOPED_TRACE(std::string(c.name) + " lp_algorithm " + std::to_string(lpAlg) + " presolve " +
                       std::to_string(presolve) + " nlp_algorithm " + std::to_string(algorithm));
          // A fresh context for each combination keeps settings, model and solution of one solve
          // from reaching the next.
          zvtest::ContextFixture ctx;
          zvtest::OutputCapture out(ctx.get());
          setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, algorithm}, {ZV_PARAM_LP_ALGORITHM, lpAlg}});
          if (presolve == 0) setInts(ctx.get(), {{ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO}});
          c.build(ctx.get());
          const Result r = solve(ctx.get());
          expectOptimum(r, c.x, c.f, c.lambda, out.text());
          EXPECT_NE(out.text().find("EXIT: Optimal solution found."), std::string::npos) << out.text();
        }
      }
    }
  }
}

// Looks the reference value up in the Markdown table of the data directory: it takes the first row
// that starts with the name's cell and parses the number after it. It returns false, with value
// untouched, when there is no such row or the file can't be opened.
bool netlibOptimum(const std::string &name, double *value) {
  std::ifstream in(std::string(ZV_TEST_DATA_DIR) + "/netlib/README.md");
  std::string line;
  const std::string key = "| " + name + " |";
  while (std::getline(in, line)) {
    // A match at position 0 is a prefix test, and the closing bar in the key makes the whole cell
    // match, so a name that merely begins with the wanted one is passed over.
    if (line.rfind(key, 0) != 0) continue;
    *value = std::stod(line.substr(key.size()));
    return true;
  }
  return false;
}

TEST(ActiveSetSolve, NetlibLpsReachTheirOptimum) {
  zvtest::ScratchDir dir;
  // blend is left out: the MPS reader refuses its file.
  for (const std::string name : {"afiro", "adlittle", "sc50a", "sc105", "kb2", "share2b"}) {
    SCOPED_TRACE(name);
    double optimum = 0.0;
    ASSERT_TRUE(netlibOptimum(name, &optimum));
    const std::string path = dir.path(name + ".mps");
    // The files are stored compressed, so each is unpacked into the scratch directory first; the
    // loader is then given a plain path.
    ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/netlib/" + name + ".mps.gz", path));
    for (int lpAlg : {ZV_LP_ALG_DUALSIMPLEX, ZV_LP_ALG_PRIMALSIMPLEX}) {
      zvtest::ContextFixture ctx;
      zvtest::OutputCapture out(ctx.get());
      ASSERT_EQ(ZV_load_mps_file(ctx.get(), path.c_str()), 0);
      // Only the LP algorithm is set here, so the NLP algorithm and presolve stay at their
      // defaults, unlike in the small LP test.
      setInts(ctx.get(), {{ZV_PARAM_LP_ALGORITHM, lpAlg}});
      const Result r = solve(ctx.get());
      EXPECT_EQ(r.rc, 0) << out.text();
      // This tolerance is purely relative, without the floor of 1 that relTol has; a model whose
      // optimum is 0 would have to be hit exactly.
      EXPECT_NEAR(r.f, optimum, 1e-6 * std::fabs(optimum)) << lpAlg;
    }
  }
}

TEST(ActiveSetSolve, Hs071WithEachHessianOption) {
  const V x = {1.0, 4.7429996, 3.8211500, 1.3794083};
  const V lambda = {-0.5522937, 0.1614686, -1.0878712, 0, 0, 0};
  for (int hessopt : {ZV_HESSOPT_EXACT, ZV_HESSOPT_BFGS, ZV_HESSOPT_LBFGS, ZV_HESSOPT_PRODUCT_FINDIFF}) {
    for (int presolve : {-1, 0}) {
      SCOPED_TRACE("hessopt " + std::to_string(hessopt) + " presolve " + std::to_string(presolve));
      zvtest::ContextFixture ctx;
      zvtest::OutputCapture out(ctx.get());
      zvtest::buildHs071(ctx.get());
      setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}, {ZV_PARAM_HESSOPT, hessopt}});
      if (presolve == 0) setInts(ctx.get(), {{ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO}});
      const Result r = solve(ctx.get());
      // A quasi-Newton run stops within the default optimality tolerance
      // a few 1e-6 from the minimiser; its objective and multipliers agree.
      const bool quasiNewton = hessopt == ZV_HESSOPT_BFGS || hessopt == ZV_HESSOPT_LBFGS;
      // Only the tolerance on x is loosened: for x1 = 4.743 it becomes about 4.7e-5 instead of
      // 4.7e-6. The objective and multiplier checks are the same for each Hessian option.
      expectOptimum(r, x, 17.0140172891563, lambda, out.text(), quasiNewton ? 1e-5 : 1e-6);
    }
  }
}

// Penalising every row, the nonlinear rows only, or every row until the
// linear rows hold (then the linear rows lose their elastic columns): the
// same optimum.
TEST(ActiveSetSolve, EachLpPenaltyModeReachesTheSameOptimum) {
  // The two models cover both kinds of row: the single constraint of HS035 is linear, while both
  // constraints of HS071 are nonlinear. The modes that treat linear rows differently therefore
  // show their effect on HS035.
  for (int mode : {ZV_ACT_LPPENALTY_ALL, ZV_ACT_LPPENALTY_NONLINEAR, ZV_ACT_LPPENALTY_DYNAMIC}) {
    SCOPED_TRACE("act_lppenalty " + std::to_string(mode));
    {
      zvtest::ContextFixture ctx;
      zvtest::OutputCapture out(ctx.get());
      zvtest::buildHs035(ctx.get());
      setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}, {ZV_PARAM_ACT_LPPENALTY, mode}});
      expectOptimum(solve(ctx.get()), {4.0 / 3, 7.0 / 9, 4.0 / 9}, 1.0 / 9, {2.0 / 9, 0, 0, 0}, out.text());
    }
    zvtest::ContextFixture ctx;
    zvtest::OutputCapture out(ctx.get());
    zvtest::buildHs071(ctx.get());
    setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}, {ZV_PARAM_ACT_LPPENALTY, mode}});
    expectHs071Optimum(solve(ctx.get()), out.text());
  }
}

TEST(ActiveSetSolve, QpsAndSmallNlpsReachTheirOptimum) {
  // The hs006 entry has no expected multipliers, so only its return code, objective and point are
  // checked. The expected values of the ranged and fixed cases follow from the gradients at their
  // solutions, as worked out at their builders.
  const LpCase cases[] = {
      {"hs035", [](ZV_context *zc) { zvtest::buildHs035(zc); }, {4.0 / 3, 7.0 / 9, 4.0 / 9}, 1.0 / 9,
       {2.0 / 9, 0, 0, 0}},
      {"ranged below", [](ZV_context *zc) { buildRangedQp(zc, 3.0); }, {1, 1}, 8.0, {4, 0, 0}},
      {"ranged above", [](ZV_context *zc) { buildRangedQp(zc, -3.0); }, {0.5, 0.5}, 24.5, {-7, 0, 0}},
      {"small qp", [](ZV_context *zc) { zvtest::buildSmallQp(zc); }, {0.5, 1.5}, -4.5, {1, 0, 0}},
      {"hs006", [](ZV_context *zc) { zvtest::buildHs006(zc); }, {1, 1}, 0.0, {}},
      {"rosenbrock", [](ZV_context *zc) { zvtest::buildRosenbrock(zc); }, {1, 1}, 0.0, {0, 0}},
      {"all variables fixed", [](ZV_context *zc) { buildFixedQp(zc, false); }, {3, 1}, 4.0, {-1, -2}},
      {"fixed and free", [](ZV_context *zc) { buildFixedQp(zc, true); }, {3, 1}, 2.0, {-1, 0}},
  };
  for (const LpCase &c : cases) {
    for (int presolve : {-1, 0}) {
      for (int algorithm : {ZV_ALG_ACT_CG, ZV_ALG_ACT_SQP}) {
        SCOPED_TRACE(std::string(c.name) + " presolve " + std::to_string(presolve) + " nlp_algorithm " +
                     std::to_string(algorithm));
        zvtest::ContextFixture ctx;
        zvtest::OutputCapture out(ctx.get());
        setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, algorithm}});
        if (presolve == 0) setInts(ctx.get(), {{ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO}});
        c.build(ctx.get());
        expectOptimum(solve(ctx.get()), c.x, c.f, c.lambda, out.text());
      }
    }
  }
}

// min -x1 + w x1^2 + x0^2 s.t. x0 + x1 >= 1, x0 >= 0, x1 free, presolve off.
// With w = 0 it is unbounded: the SQP's QP steps (1e-8 on the QP diagonal)
// stop at 1e8 and the objective falls by 1e8 per iteration, so the feasible
// ray of the step ends the run; the active set's steps grow until its
// iterates run away. Small curvature w = 1e-6 bounds it at x1 = 5e5, and a
// row x1 <= 1e6 bounds it too: the rays of their steps give no verdict.
TEST(ActiveSetSolve, UnboundedQpWithoutPresolveEndsWith300) {
  // x1 is compared only in the cases that expect return code 0; in the unbounded case it is a
  // placeholder.
  struct Case {
    const char *what;
    double weight, rowUp;
    int rc;
    double x1;
  };
  const double inf = 1e30;
  const Case cases[] = {
      {"unbounded", 0.0, inf, -300, 0},
      {"small curvature", 1e-6, inf, 0, 5e5},
      {"far row", 0.0, 1e6, 0, 1e6},
  };
  constexpr int kFewIterations = 50;
  for (const Case &k : cases) {
    for (int algorithm : {ZV_ALG_ACT_CG, ZV_ALG_ACT_SQP}) {
      SCOPED_TRACE(std::string(k.what) + " nlp_algorithm " + std::to_string(algorithm));
      zvtest::ContextFixture ctx;
      zvtest::OutputCapture out(ctx.get());
      const double c[2] = {0, -1}, lo[2] = {0, -inf}, up[2] = {inf, inf};
      // Row 0 is x0 + x1 >= 1 and row 1 is x1 <= rowUp. An infinite rowUp means that the second
      // row is not passed at all.
      const double rowLo[2] = {1, -inf}, rowUp[2] = {inf, k.rowUp};
      const int rows[3] = {0, 0, 1}, cols[3] = {0, 1, 1}, hFirst[2] = {0, 1};
      const double a[3] = {1, 1, 1}, h[2] = {1, k.weight};
      // The counts cut the arrays to the case. Row 0 has two entries and row 1 has one, so m + 1
      // is the number of Jacobian entries for m = 1 and m = 2 alike. A zero weight drops the
      // second Hessian entry instead of passing an explicit zero.
      const int m = k.rowUp < inf ? 2 : 1, nnzH = k.weight != 0.0 ? 2 : 1;
      ASSERT_EQ(ZV_load_qp(ctx.get(), 2, c, lo, up, m, rowLo, rowUp, m + 1, rows, cols, a, nnzH, hFirst, hFirst, h), 0);
      setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, algorithm}, {ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO}});
      const Result r = solve(ctx.get());
      EXPECT_EQ(r.rc, k.rc) << out.text();
      // The bound holds for each case, so a run that reaches the right verdict only after a long
      // crawl fails too.
      EXPECT_LT(r.iterations, kFewIterations);
      if (k.rc == -300) {
        EXPECT_NE(out.text().find("EXIT: Problem appears to be unbounded."), std::string::npos) << out.text();
        // The objective must have fallen well beyond what the bounded cases reach: about -2.5e5
        // with small curvature and -1e6 with the far row.
        EXPECT_LT(r.f, -1e7);
      } else {
        // The curvature case has its minimum where -1 + 2e-6 x1 = 0, that is x1 = 5e5. The
        // relative tolerance allows 0.5 there and 1 at the far row.
        EXPECT_NEAR(r.x[1], k.x1, 1e-6 * k.x1);
      }
    }
  }
}

TEST(ActiveSetSolve, LimitsEndHs071WithTheirCodes) {
  struct Case {
    // Each limit has two possible codes, one for stopping at a feasible point and one for stopping
    // at an infeasible point.
    int param, value, feasibleCode, infeasibleCode;
    const char *exitStart;
  };
  const Case cases[] = {
      {ZV_PARAM_MAXIT, 2, -400, -410, "EXIT: Iteration limit reached"},
      {ZV_PARAM_MAXFEVALS, 5, -402, -412, "EXIT: Function evaluation limit reached"},
  };
  for (const Case &c : cases) {
    for (int algorithm : {ZV_ALG_ACT_CG, ZV_ALG_ACT_SQP}) {
      SCOPED_TRACE(std::to_string(c.param) + " nlp_algorithm " + std::to_string(algorithm));
      zvtest::ContextFixture ctx;
      zvtest::OutputCapture out(ctx.get());
      zvtest::buildHs071(ctx.get());
      setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, algorithm}, {c.param, c.value}});
      const Result r = solve(ctx.get());
      // Either code passes, because the test does not fix whether the iterate at which the limit
      // strikes is feasible.
      EXPECT_TRUE(r.rc == c.feasibleCode || r.rc == c.infeasibleCode) << r.rc << out.text();
      EXPECT_NE(out.text().find(c.exitStart), std::string::npos) << out.text();
      // The iteration count is predictable only for the iteration limit; a limit on function
      // evaluations can strike after a number of iterations that depends on the path.
      if (c.param == ZV_PARAM_MAXIT) {
        EXPECT_EQ(r.iterations, 2);
      }
    }
  }
}

TEST(ActiveSetSolve, SqpHs071WithEachHessianOption) {
  const V x = {1.0, 4.7429996, 3.8211500, 1.3794083};
  const V lambda = {-0.5522937, 0.1614686, -1.0878712, 0, 0, 0};
  for (int hessopt : {ZV_HESSOPT_EXACT, ZV_HESSOPT_BFGS, ZV_HESSOPT_LBFGS}) {
    SCOPED_TRACE("hessopt " + std::to_string(hessopt));
    zvtest::ContextFixture ctx;
    zvtest::OutputCapture out(ctx.get());
    zvtest::buildHs071(ctx.get());
    setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_SQP}, {ZV_PARAM_HESSOPT, hessopt}});
    const Result r = solve(ctx.get());
    // BFGS and L-BFGS get the wider tolerance on x, for the same reason as in the CG test of the
    // Hessian options.
    expectOptimum(r, x, 17.0140172891563, lambda, out.text(), hessopt != ZV_HESSOPT_EXACT ? 1e-5 : 1e-6);
  }
}

// Under the qr back end no KKT matrix is factored: the direct EQP solve of
// an SQP iteration has no factors and gives no EQP step, as when the
// inertia is never right (it used to solve on absent factors and crash).
TEST(ActiveSetSolve, Hs071UnderTheQrBackEnd) {
  // Both algorithms must still reach the ordinary HS071 optimum, with the same multipliers and
  // tolerances as under the other back ends.
  for (int algorithm : {ZV_ALG_ACT_CG, ZV_ALG_ACT_SQP}) {
    SCOPED_TRACE("nlp_algorithm " + std::to_string(algorithm));
    zvtest::ContextFixture ctx;
    zvtest::OutputCapture out(ctx.get());
    zvtest::buildHs071(ctx.get());
    setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, algorithm}, {ZV_PARAM_LINSOLVER, ZV_LINSOLVER_DENSEQR}});
    expectHs071Optimum(solve(ctx.get()), out.text());
  }
}

// HS071 whose function routine fails from a given call on (the first
// trial, or one after accepted iterations): the run ends with -500 at the
// last accepted iterate, and what the host reads describes that point: the
// objective and constraint values at it, its feasibility error and the
// optimality error a run stopped there by the iteration limit reports (the
// failed evaluation used to leave an objective of 0; a failure at the first
// trial then reported the start point's optimality error as 0).
struct FailingFunctions {
  // calls counts every invocation, including the failing ones. firstFailure is 1-based and has to
  // be set before the solve, since with the default 0 the very first call would fail.
  int calls = 0;
  int firstFailure = 0;
  static int routine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *self) {
    auto *host = static_cast<FailingFunctions *>(self);
    // The counter is raised before the test, so firstFailure = 4 lets calls 1 to 3 succeed and
    // fails call 4 and each later one. The return comes before any output is written, which leaves
    // the objective and constraint results as the caller passed them.
    if (++host->calls >= host->firstFailure) return -1;
    zvtest::hs071Values(rq->x, rs->obj, rs->c);
    return 0;
  }
};

// What a host can read after the solve, copied out so that it outlives the context.
struct ReturnedPoint {
  Result r;
  double c[2] = {0.0, 0.0};
  double feasError = 0.0, optError = 0.0;
};

// Runs HS071 on the counting routine with a given iteration limit. The same function serves the
// failing run and its reference run, so the two differ only in the failure call and the limit.
ReturnedPoint solveHs071Failing(int algorithm, int firstFailure, int maxit) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  FailingFunctions host;
  // The model keeps a pointer to this local as user data, so it has to stay alive until the solve
  // has returned.
  host.firstFailure = firstFailure;
  zvtest::buildHs071Model(ctx.get(), false, false, true, FailingFunctions::routine, &host);
  setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, algorithm}, {ZV_PARAM_MAXIT, maxit}});
  ReturnedPoint p;
  p.r = solve(ctx.get());
  // The values must be fetched here, while the context exists; it is released when the function
  // returns.
  EXPECT_EQ(ZV_get_con_values_all(ctx.get(), p.c), 0);
  EXPECT_EQ(ZV_get_abs_feas_error(ctx.get(), &p.feasError), 0);
  EXPECT_EQ(ZV_get_abs_opt_error(ctx.get(), &p.optError), 0);
  return p;
}

TEST(ActiveSetSolve, FailingFunctionRoutineReportsTheReturnedPoint) {
  // 2^30 calls are far beyond what these short runs make, so the routine succeeds throughout.
  constexpr int kNeverFails = 1 << 30;
  for (int algorithm : {ZV_ALG_ACT_CG, ZV_ALG_ACT_SQP}) {
    for (int firstFailure : {4, 7, 10}) {
      SCOPED_TRACE("nlp_algorithm " + std::to_string(algorithm) + ", failing from call " +
                   std::to_string(firstFailure));
      const ReturnedPoint p = solveHs071Failing(algorithm, firstFailure, 10000);
      // The remaining checks describe a point returned after a failure, so they are pointless
      // unless the run ended with this code.
      ASSERT_EQ(p.r.rc, -500);
      if (firstFailure == 10) {
        EXPECT_GT(p.r.iterations, 0);  // past the start point
      }
      double f = 0.0, c[2] = {0.0, 0.0};
      // The expected values are recomputed from the returned x, which ties the reported objective
      // and constraints to that very point and not to the trial whose evaluation failed.
      zvtest::hs071Values(p.r.x.data(), &f, c);
      EXPECT_NEAR(p.r.f, f, 1e-12 * std::fabs(f));
      EXPECT_NEAR(p.c[0], c[0], 1e-12 * std::fabs(c[0]));
      EXPECT_NEAR(p.c[1], c[1], 1e-12 * std::fabs(c[1]));
      // The constraints are c0 >= 25 and c1 = 40, and the error is the largest violation. At the
      // start (1, 5, 5, 1) they are 25 and 52, so the error is max(0, 0, 12) = 12.
      EXPECT_NEAR(p.feasError, std::max({0.0, 25.0 - c[0], std::fabs(c[1] - 40.0)}), 1e-9);
      if (p.r.iterations == 0) {
        EXPECT_GT(p.optError, 0.1);  // the start (1, 5, 5, 1) is far from stationary
        // Without an accepted iteration the reference run below would need an iteration limit of
        // 0, so the start point is judged by the size of its optimality error alone.
        continue;
      }
      // The same point reached without failures and stopped by the limit.
      const ReturnedPoint stopped = solveHs071Failing(algorithm, kNeverFails, p.r.iterations);
      // Exact equality is intended: up to the failure both runs make the same calls and must
      // follow the same path. The ASSERT keeps the error comparison from being made at two
      // different points.
      ASSERT_EQ(stopped.r.x, p.r.x);
      EXPECT_DOUBLE_EQ(p.feasError, stopped.feasError);
      EXPECT_DOUBLE_EQ(p.optError, stopped.optError);
    }
  }
}

// Returns one fixed code from each call and counts the calls.
struct NewPointHost {
  int code = 0;
  int calls = 0;
  static int routine(ZV_context *, const double *, const double *, void *self) {
    auto *host = static_cast<NewPointHost *>(self);
    host->calls += 1;
    return host->code;
  }
};

TEST(ActiveSetSolve, NewPointRoutineStopsOrFailsAfterOneIteration) {
  // Each pair is the routine's return value and the solve's code: the stop request -504 comes back
  // unchanged, whereas another negative value, here -3, is reported as the callback error -500.
  for (const auto &c : std::vector<std::pair<int, int>>{{-504, -504}, {-3, -500}}) {
    SCOPED_TRACE(c.first);
    zvtest::ContextFixture ctx;
    zvtest::OutputCapture out(ctx.get());
    zvtest::buildHs071(ctx.get());
    setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}});
    NewPointHost host;
    host.code = c.first;
    ASSERT_EQ(ZV_set_newpt_callback(ctx.get(), NewPointHost::routine, &host), 0);
    const Result r = solve(ctx.get());
    EXPECT_EQ(r.rc, c.second) << out.text();
    // One call and one iteration together show that the routine runs after the first iteration and
    // that its code ends the solve at once.
    EXPECT_EQ(host.calls, 1);
    EXPECT_EQ(r.iterations, 1);
  }
}

struct HookRecord {
  int calls = 0;
  V lastX;
  static void hook(ZV_context *zc, const double *x, const double *, void *self) {
    auto *record = static_cast<HookRecord *>(self);
    record->calls += 1;
    // app_n is the variable count of the model as the host built it, so the copy has the length of
    // the solution vector even if presolve removed variables.
    record->lastX.assign(x, x + zc->app_n);
  }
};

TEST(ActiveSetSolve, IterationHookSeesEveryIterationInApplicationSpace) {
  zvtest::ContextFixture ctx;
  zvtest::buildHs071(ctx.get());
  setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}});
  HookRecord record;
  ctx->iterationHook = HookRecord::hook;
  ctx->iterationHookUserParams = &record;
  const Result r = solve(ctx.get());
  ASSERT_EQ(r.rc, 0);
  // The hook may run more often than there are iterations, so only a lower bound is checked; the
  // next line keeps that bound from holding trivially with zero iterations.
  EXPECT_GE(record.calls, r.iterations);
  EXPECT_GT(r.iterations, 0);
  // The sizes must agree before the loop indexes lastX. The last point seen by the hook has to be
  // the returned solution.
  ASSERT_EQ(record.lastX.size(), r.x.size());
  for (size_t j = 0; j < r.x.size(); ++j) EXPECT_NEAR(record.lastX[j], r.x[j], 1e-12) << j;
}

TEST(ActiveSetSolve, LevelTwoLogsEveryTenthAndTheLastIteration) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  zvtest::buildRosenbrock(ctx.get());
  setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}, {ZV_PARAM_OUTLEV, 2}});
  const Result r = solve(ctx.get());
  ASSERT_EQ(r.rc, 0) << out.text();
  // More than ten iterations are needed so that a row printed for being the tenth can be told from
  // the row printed for being the last.
  ASSERT_GT(r.iterations, 10) << out.text();
  const std::string &log = out.text();
  // The search for rows starts at the rule under the table heading, so numbers in the text above
  // it can't be taken for iterations.
  const size_t table = log.find("--------  --------------");
  ASSERT_NE(table, std::string::npos);
  for (int k = 1; k <= r.iterations; ++k) {
    char head[16];
    // The pattern is a line start, the number right-aligned in eight columns and two blanks.
    // Iteration 1 therefore can't match inside 10 or 11, and the text fits the 16 bytes.
    std::snprintf(head, sizeof head, "\n%8d  ", k);
    const bool shown = log.find(head, table) != std::string::npos;
    // The comparison works both ways: a missing tenth or last row fails, and so does a row for an
    // iteration that is to be left out.
    EXPECT_EQ(shown, k % 10 == 0 || k == r.iterations) << k << log;
  }
}

TEST(ActiveSetSolve, StationaryStartEndsBeforeTheFirstIteration) {
  zvtest::ContextFixture ctx;
  zvtest::OutputCapture out(ctx.get());
  buildStationaryStart(ctx.get());
  setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}});
  const Result r = solve(ctx.get());
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.iterations, 0);
  EXPECT_NE(out.text().find("\nWARNING: The initial point is a stationary point and only the first order\n"
                            "         optimality conditions have been verified.\n"),
            std::string::npos)
      << out.text();
  EXPECT_NEAR(r.x[0], 1.0, 1e-12);
  EXPECT_NEAR(r.x[1], 2.0, 1e-12);
}

bool exists(const std::string &path) { return std::ifstream(path).good(); }

TEST(ActiveSetSolve, DebugFilesWithOutputOnly) {
  // names and titles are parallel arrays: entry k of one belongs to entry k of the other.
  const char *const names[] = {"zdbg_summAS.log",   "zdbg_stepAS.log",   "zdbg_lpAS.log",
                               "zdbg_eqpAS.log",    "zdbg_actsetAS.log", "zdbg_profileAS.log"};
  const char *const titles[] = {"Summary information", "Step information",     "LP subproblem information",
                                "EQP subproblem information", "Active Set information", "Timing information"};
  // With output level 0 the debug setting alone must create no file; level 1 must create all six.
  for (int outlev : {1, 0}) {
    SCOPED_TRACE(outlev);
    zvtest::ScratchDir dir;
    zvtest::ContextFixture ctx;
    zvtest::OutputCapture out(ctx.get());
    zvtest::buildHs035(ctx.get());
    setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}, {ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM},
                        {ZV_PARAM_OUTLEV, outlev}});
    ASSERT_EQ(ZV_set_char_param(ctx.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
    ASSERT_EQ(solve(ctx.get()).rc, 0) << out.text();
    for (int k = 0; k < 6; ++k) {
      if (outlev == 0) {
        EXPECT_FALSE(exists(dir.path(names[k]))) << names[k];
        continue;
      }
      const std::string text = zvtest::readAll(dir.path(names[k]));
      EXPECT_NE(text.find(" (Active-Set Algorithm)"), std::string::npos) << names[k];
      EXPECT_NE(text.find(titles[k]), std::string::npos) << names[k] << text;
    }
    if (outlev == 0) continue;
    const std::string lp = zvtest::readAll(dir.path("zdbg_lpAS.log"));
    EXPECT_NE(lp.find("Total LP subproblems                "), std::string::npos) << lp;
    EXPECT_NE(lp.find("Extra LP iters  (cauchy)  / percent "), std::string::npos) << lp;
    const std::string summary = zvtest::readAll(dir.path("zdbg_summAS.log"));
    // The summary table starts with a row for the start point, iteration 0, which has dashes for
    // its status; the first real iteration is expected to be accepted.
    EXPECT_NE(summary.find("       0  --- "), std::string::npos) << summary;
    EXPECT_NE(summary.find("       1  Acc "), std::string::npos) << summary;
    // The active-set table has no status column, but its lines start with
    // the iteration like every other table, under the "Iter" heading.
    const std::string actset = zvtest::readAll(dir.path("zdbg_actsetAS.log"));
    EXPECT_NE(actset.find("\n       1  "), std::string::npos) << actset;
    const std::string profile = zvtest::readAll(dir.path("zdbg_profileAS.log"));
    EXPECT_NE(profile.find("LP solve time/count ................... "), std::string::npos) << profile;
    EXPECT_NE(profile.find("CPU information\n"), std::string::npos) << profile;
    // The profile's EQP count is the sum of the per-iteration counts (#EQP,
    // the seventh column) of the EQP table: each solve counts once.
    int perIteration = 0;
    std::istringstream eqp(zvtest::readAll(dir.path("zdbg_eqpAS.log")));
    for (std::string line; std::getline(eqp, line);) {
      std::istringstream fields(line);
      std::string iter, result, obj, delta, norm, tol;
      int count = 0;
      // The first six columns are read as text, so any placeholder in them is harmless. Heading
      // and title lines fail when the seventh field is read as an integer, or end before it, and
      // add nothing.
      if (fields >> iter >> result >> obj >> delta >> norm >> tol >> count) perIteration += count;
    }
    const std::string key = "EQP solve time/count .................. ";
    const size_t at = profile.find(key);
    ASSERT_NE(at, std::string::npos) << profile;
    double seconds = 0.0;
    char slash = 0;
    int total = -1;
    // The profile line holds the seconds, a slash and the count. If it can't be parsed, total ends
    // as -1 or 0, and the comparison below fails because perIteration must be positive.
    std::istringstream(profile.substr(at + key.size())) >> seconds >> slash >> total;
    EXPECT_GT(perIteration, 0);
    EXPECT_EQ(total, perIteration) << profile;
  }
}

// Throws from the host output routine at the first line Clp relays once armed.
struct ThrowingOutput {
  bool armed = true;
  std::string text;
  static int put(const char *line, void *self) {
    auto *out = static_cast<ThrowingOutput *>(self);
    // Lines relayed from Clp are recognised by their prefix; the solver's own lines are collected
    // in text for the failure messages.
    const bool relayed = std::string(line).rfind("ZVCLP:", 0) == 0;
    if (relayed && out->armed) {
      // Disarming before the throw limits the failure to a single one; later Clp lines are
      // swallowed without a further exception.
      out->armed = false;
      throw std::runtime_error("engine failure");
    }
    if (!relayed) out->text += line;
    return 0;
  }
};

TEST(ActiveSetSolve, LpEngineFailureTakesNoStepAndEndsWithMinus501) {
  zvtest::ContextFixture ctx;
  zvtest::buildSmallLp(ctx.get());
  // The given start point lies away from the vertex (1.6, 1.2), so the last check can tell that no
  // step was taken.
  ASSERT_EQ(ZV_set_var_primal_init_values_all(ctx.get(), V{0.5, 0.5}.data()), 0);
  // The Clp log has to be switched on here, because the exception is thrown only when a Clp line
  // reaches the host's output routine.
  setInts(ctx.get(), {{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG}, {ZV_PARAM_LP_ALGORITHM, ZV_LP_ALG_NLPALGORITHM},
                      {ZV_PARAM_PRESOLVE, ZV_PRESOLVE_NO}, {ZV_PARAM_OUTLEV, 1},
                      {ZV_PARAM_OUTLEV_INTERNAL, ZV_OUTLEV_INTERNAL_CLP_LOGS}});
  ThrowingOutput out;
  ASSERT_EQ(ZV_set_puts_callback(ctx.get(), &ThrowingOutput::put, &out), 0);
  const Result r = solve(ctx.get());
  // out is declared after ctx and is therefore destroyed first; detaching the routine keeps the
  // context from holding a pointer to a dead object.
  ZV_set_puts_callback(ctx.get(), nullptr, nullptr);
  // A cleared flag proves that a Clp line did arrive and the exception was thrown; otherwise the
  // checks below would say nothing about an engine failure.
  EXPECT_FALSE(out.armed);
  EXPECT_EQ(r.rc, -501) << out.text;
  // The comparison is exact on purpose: the start point must come back unchanged, not merely close
  // to it.
  EXPECT_EQ(r.x, (V{0.5, 0.5}));
}

}  // namespace
