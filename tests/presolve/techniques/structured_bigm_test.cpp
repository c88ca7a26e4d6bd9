// Structured big-M coefficients in relaxed node contexts (binaries known by
// their saved types): the lowered M of a switched row through the whole
// presolve, the rows it leaves alone, and the points the lowered row keeps.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/model_instance.h"
#include "eval/dispatchers.h"
#include "options/option_resolve.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_fixture.h"
#include "presolve/presolved_rows.h"
#include "zorvan.h"

namespace presolvetest {
namespace {

using V = std::vector<double>;
using I = std::vector<int32_t>;
const double kInf = DBL_MAX;
constexpr double kTol = 1e-9;

// Variables: x0 = x, x1 = b, x2 = y, x3 = b2, with x, y in [0, 10] and
// b, b2 in [0, 1] (relaxed binaries).
const V kLo{0, 0, 0, 0}, kUp{10, 1, 10, 1};
constexpr int X = 0, B = 1, Y = 2, B2 = 3;

struct BigMRow {
  std::vector<std::pair<int, double>> linear, squares;
  double constant, lo, up;
  bool hostSquare = false;  // x^2 from a host routine that fails at the origin
};

// x^2 from the host; the routine fails at the origin.
int squareRoutine(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const double *x = rq->x;
  if (x[X] == 0.0 && x[B] == 0.0) return -1;
  if (rq->evalType == EVALFC) {
    rs->c[0] = x[X] * x[X];
  } else {
    rs->jac[0] = 2.0 * x[X];
  }
  return 0;
}

void buildRows(ZV_context *zc, const std::vector<BigMRow> &rows) {
  ASSERT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, kLo.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, kUp.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, static_cast<int>(rows.size()), nullptr), 0);
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    const BigMRow &r = rows[i];
    ASSERT_EQ(ZV_set_con_lobnd(zc, i, r.lo), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc, i, r.up), 0);
    for (const auto &[j, a] : r.linear) ASSERT_EQ(ZV_add_con_linear_term(zc, i, j, a), 0);
    for (const auto &[j, a] : r.squares) {
      ASSERT_EQ(ZV_add_con_quadratic_struct(zc, 1, I{i}.data(), I{j}.data(), I{j}.data(), V{a}.data()), 0);
    }
    if (r.constant != 0.0) {
      ASSERT_EQ(ZV_add_con_constant(zc, i, r.constant), 0);
    }
    if (r.hostSquare) {
      EvalCallback *cb = nullptr;
      ASSERT_EQ(ZV_add_eval_callback(zc, 0, 1, I{i}.data(), squareRoutine, &cb), 0);
      ASSERT_EQ(ZV_set_cb_grad(zc, cb, 0, nullptr, 1, I{i}.data(), I{X}.data(), squareRoutine), 0);
      ASSERT_EQ(ZV_set_cb_gradopt(zc, cb, ZV_GRADOPT_EXACT), 0);
    }
  }
}

// A relaxed node context of the mixed-integer search: continuous variables
// whose saved types mark the binaries (none when savedTypes is empty).
void presolveRelaxed(ZV_context *zc, const I &savedTypes, std::string *log) {
  zc->isNodeSubproblem = 1;
  zc->options.scale = ZV_SCALE_NEVER;
  zc->options.presolve_dbg = 2;
  prepareModel(zc);
  if (!savedTypes.empty()) {
    allocInts(zc, &zc->app_xTypeSaved, savedTypes.size());
    std::copy(savedTypes.begin(), savedTypes.end(), zc->app_xTypeSaved);
  }
  if (zc->model->nCallbacks > 0) zc->model->anyExactGradient = 1;
  resolvePresolveOptions(zc, 0);
  zvtest::OutputCapture out(zc);
  ASSERT_EQ(presolveAnalyze(zc), 1);
  *log = out.text();
}

const BigMRow kLink{{{X, 1}, {B, -10}}, {}, 0, -kInf, 0};
const BigMRow kLinkY{{{Y, 1}, {B2, -10}}, {}, 0, -kInf, 0};
const I kSaved{0, 2, 0, 2};

struct BigMCase {
  const char *name;
  std::vector<BigMRow> rows;  // the big-M row is c1
  I saved;
  double coef, lo, up;  // b's coefficient and the presolved sides of c1
  const char *line;     // a line of the log, "" for none
};

TEST(StructuredBigM, LowersMOnlyInRowsAllOfWhoseVariablesTheBinarySwitches) {
  const std::vector<BigMCase> cases{
      {"x - 10b <= 0 and x^2 + x + 100b <= 100",
       {kLink, {{{X, 1}, {B, 100}}, {{X, 1}}, 0, -kInf, 100}},
       kSaved, 0, -kInf, 0, "        -> bigM value in constraint c1 updated: 100 -> 0\n"},
      // The presolved sides leave the constant out: 0 is -5 - (-5).
      {"with a constant: x^2 + x + 100b - 5 <= 95 becomes x^2 + x + 0b - 5 <= -5",
       {kLink, {{{X, 1}, {B, 100}}, {{X, 1}}, -5, -kInf, 95}},
       kSaved, 0, -kInf, 0, "        -> bigM value in constraint c1 updated: 100 -> 0\n"},
      {"the same as >= rows",
       {{{{X, -1}, {B, 10}}, {}, 0, 0, kInf}, {{{X, -1}, {B, -100}}, {{X, -1}}, 0, -100, kInf}},
       kSaved, 0, 0, kInf, "        -> bigM value in constraint c1 updated: -100 -> 0\n"},
      {"a variable switched by another binary",
       {kLink, {{{X, 1}, {Y, 1}, {B, 100}}, {{X, 1}}, 0, -kInf, 100}, kLinkY},
       kSaved, 100, -kInf, 100, ""},
      {"two binaries",
       {kLink, {{{X, 1}, {B, 100}, {B2, 100}}, {{X, 1}}, 0, -kInf, 100}, kLinkY},
       kSaved, 100, -kInf, 100, ""},
      {"a link row with a nonzero side",
       {{{{X, 1}, {B, -10}}, {}, 0, -kInf, 1}, {{{X, 1}, {B, 100}}, {{X, 1}}, 0, -kInf, 100}},
       kSaved, 100, -kInf, 100, ""},
      {"no saved types",
       {kLink, {{{X, 1}, {B, 100}}, {{X, 1}}, 0, -kInf, 100}},
       {}, 100, -kInf, 100, ""},
      {"the origin cannot be evaluated",
       {kLink, {{{X, 1}, {B, 100}}, {}, 0, -kInf, 100, true}},
       kSaved, 100, -kInf, 100, "    1 structured constraints identified\n"},
      // y is in g only through y^2: at b = 0 it is free, and g(0) would
      // bound y^2 by 0 instead of 100.
      {"a variable of the nonlinear part that no binary switches",
       {kLink, {{{X, 1}, {B, 100}}, {{X, 1}, {Y, 1}}, 0, -kInf, 100}},
       kSaved, 100, -kInf, 100, ""},
  };
  for (const BigMCase &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture fixture;
    ZV_context *zc = fixture.get();
    ASSERT_NO_FATAL_FAILURE(buildRows(zc, c.rows));
    std::string log;
    ASSERT_NO_FATAL_FAILURE(presolveRelaxed(zc, c.saved, &log));
    ASSERT_EQ(zc->app_cPresolveRemoved[1], 0);
    const std::vector<DenseRow> rows = presolvedRows(zc);
    EXPECT_EQ(rows[1].coefs[B], c.coef);
    EXPECT_EQ(rows[1].lo, c.lo);
    EXPECT_EQ(rows[1].up, c.up);
    // The link row stays as it is.
    EXPECT_EQ(rows[0].coefs, (V{c.rows[0].linear[0].second, c.rows[0].linear[1].second, 0, 0}));
    if (*c.line != '\0') {
      EXPECT_NE(log.find(c.line), std::string::npos) << log;
    }
    EXPECT_EQ(log.find("bigM value") != std::string::npos, c.coef == 0) << log;
  }
}

// The presolved problem of x - 10b <= 0, x^2 + x + 100b - 5 <= 95, evaluated
// over a grid of (x, b): on b = 0 and b = 1 it admits exactly the points of
// the model, and between them no point the model excludes.
TEST(StructuredBigM, LoweredRowKeepsThePointsOfIntegerBAndTightensTheRelaxation) {
  zvtest::ContextFixture fixture;
  ZV_context *zc = fixture.get();
  ASSERT_NO_FATAL_FAILURE(buildRows(zc, {kLink, {{{X, 1}, {B, 100}}, {{X, 1}}, -5, -kInf, 95}}));
  std::string log;
  ASSERT_NO_FATAL_FAILURE(presolveRelaxed(zc, kSaved, &log));
  EXPECT_NE(log.find("    1 binary variable identified\n    1 structured constraints identified\n"),
            std::string::npos)
      << log;
  ASSERT_EQ(zc->pre_m, 2);
  ASSERT_EQ(zc->pre_n, 4);
  auto model = [](double x, double b) { return x - 10 * b <= kTol && x * x + x + 100 * b - 5 <= 95 + kTol; };
  auto presolved = [&](double x, double b) {
    setValues(zc->app_x, {x, b, 0, 0});
    const EvalArraySet arrays = getEvalArrays(zc);
    EXPECT_EQ(evalCode(ZvEvaluateFC(zc, arrays, nullptr, 0, 0, 0)), 0);
    for (int32_t r = 0; r < zc->pre_m; ++r) {
      if (zc->pre_c[r] > zc->pre_cUpBnds[r] + kTol) return false;
    }
    return true;
  };
  int cutOff = 0;
  for (double b = 0; b <= 1.0; b += 0.125) {
    for (double x = 0; x <= 10.0; x += 0.25) {
      SCOPED_TRACE(testing::Message() << "x " << x << ", b " << b);
      const bool kept = presolved(x, b);
      if (b == 0.0 || b == 1.0) {
        EXPECT_EQ(kept, model(x, b));
      } else if (kept) {
        EXPECT_TRUE(model(x, b));
      }
      cutOff += model(x, b) && !kept ? 1 : 0;
    }
  }
  EXPECT_GT(cutOff, 0);  // the relaxation is tighter
}

}  // namespace
}  // namespace presolvetest
