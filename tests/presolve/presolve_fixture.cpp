/*
 * Builds small optimisation models through the library's exported calls, brings a context to the
 * state presolve starts from, and checks what comes back. A test first fills a context with one of
 * the builders, then either starts presolve by hand or runs the whole analysis; both routes go
 * through the same preparation step, which needs the model to be complete. The context carries all
 * state between the steps. Failures are reported through GoogleTest expectations inside the
 * helpers, so a helper that hands back a value can return after a failed check.
 */
#include "presolve/presolve_fixture.h"

#include <algorithm>
#include <string>

#include "context/alloc.h"
#include "context/clone.h"
#include "presolve/problem/classify.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_techniques.h"
#include "presolve/problem/presolved_setup.h"
#include "presolve/problem/scaling_bracket.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace presolvetest {

void prepareModel(ZV_context *zc) {
  zvtest::finalizeAsSolve(zc);
  const double range = zc->options.bndrange;
  // At least one entry is requested, so a model with no variables or no constraints still asks for
  // a nonzero size.
  allocInts(zc, &zc->app_xBoundKind, static_cast<uint64_t>(std::max(zc->app_n, 1)));
  allocInts(zc, &zc->app_cBoundKind, static_cast<uint64_t>(std::max(zc->app_m, 1)));
  for (int32_t j = 0; j < zc->app_n; ++j) {
    zc->app_xBoundKind[j] = boundKindOf(zc->app_xLoBnds[j], zc->app_xUpBnds[j], range);
  }
  // The counters restart at zero, so preparing the same context twice does not add the counts up.
  zc->nRangedCons = zc->nLinearCons = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    zc->app_cBoundKind[i] = boundKindOf(zc->app_cLoBnds[i], zc->app_cUpBnds[i], range);
    zc->nRangedCons += zc->app_cBoundKind[i] == BOUND_RANGE ? 1 : 0;
    zc->nLinearCons += zc->app_cType[i] == 1 ? 1 : 0;
  }
  // Counts Jacobian entries, not rows, and looks up the kinds stored by the loop above, so it must
  // run after it. A ranged row with two entries adds 1 to nRangedCons and 2 here.
  zc->nnzJRanged = 0;
  for (int64_t k = 0; k < zc->app_nnzJ; ++k) {
    zc->nnzJRanged += zc->app_cBoundKind[zc->app_jacIndexCons[k]] == BOUND_RANGE ? 1 : 0;
  }
}

void buildFreeAndRangedModel(ZV_context *zc) {
  EXPECT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  EXPECT_EQ(ZV_add_cons(zc, 3, nullptr), 0);
  EXPECT_EQ(ZV_set_con_lobnd(zc, 1, 1.0), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 1, 3.0), 0);
  EXPECT_EQ(ZV_set_con_upbnd(zc, 2, 4.0), 0);
  // Coordinate form: entry k puts coefs[k] in row cons[k] at variable vars[k], so k = 3 gives x1
  // the coefficient 2 in row 1.
  const std::vector<int> cons{0, 0, 1, 1, 2, 2}, vars{0, 1, 0, 1, 1, 2};
  const std::vector<double> coefs{1.0, 1.0, 1.0, 2.0, 1.0, 1.0};
  EXPECT_EQ(ZV_add_con_linear_struct(zc, 6, cons.data(), vars.data(), coefs.data()), 0);
  // The temporary vectors live until the end of the full expression, so their pointers hold for
  // the duration of the call.
  EXPECT_EQ(ZV_add_obj_linear_struct(zc, 3, std::vector<int>{0, 1, 2}.data(),
                                     std::vector<double>{1.0, 1.0, 1.0}.data()),
            0);
}

ZV_context *warmNodeOf(ZV_context *parent, int32_t lastN, int32_t lastM) {
  ZV_context *node = cloneSolverInstance(parent, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  EXPECT_NE(node, nullptr);
  // EXPECT_NE records the failure but carries on, so this return keeps the null pointer from being
  // used below.
  if (node == nullptr) return nullptr;
  EXPECT_EQ(copyModelAndParams(parent, node, 1, 1, 1), 0);
  node->presolveWarmStart = 1;
  node->lastSolveN = lastN;
  node->lastSolveM = lastM;
  return node;
}

// A failed ASSERT leaves only this function, and the caller runs on with a half-built model unless
// it checks for fatal failures. The length of lo sets the number of variables; up and the coefs of
// each row must be at least as long.
void buildModel(ZV_context *zc, const Model &model) {
  const int n = static_cast<int>(model.lo.size()), m = static_cast<int>(model.rows.size());
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, model.lo.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, model.up.data()), 0);
  for (int j = 0; j < static_cast<int>(model.start.size()); ++j) {
    // NaN is the one value unequal to itself, so this skips variables without a start value. The
    // vector may also be shorter than the variable count.
    if (model.start[j] == model.start[j]) {
      ASSERT_EQ(ZV_set_var_primal_init_value(zc, j, model.start[j]), 0);
    }
  }
  if (!model.types.empty()) {
    ASSERT_EQ(ZV_set_var_types_all(zc, model.types.data()), 0);
  }
  if (m > 0) {
    ASSERT_EQ(ZV_add_cons(zc, m, nullptr), 0);
  }
  for (int i = 0; i < m; ++i) {
    ASSERT_EQ(ZV_set_con_lobnd(zc, i, model.rows[i].lo), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc, i, model.rows[i].up), 0);
    for (int j = 0; j < n; ++j) {
      // Zeros of the dense row are left out, so they create no terms.
      if (model.rows[i].coefs[j] != 0.0) {
        ASSERT_EQ(ZV_add_con_linear_term(zc, i, j, model.rows[i].coefs[j]), 0);
      }
    }
  }
  for (int j = 0; j < static_cast<int>(model.obj.size()); ++j) {
    ASSERT_EQ(ZV_add_obj_linear_term(zc, j, model.obj[j]), 0);
  }
  if (model.goal != 0) {
    ASSERT_EQ(ZV_set_obj_goal(zc, model.goal), 0);
  }
  if (model.pair) {
    ASSERT_EQ(ZV_add_compcon(zc, ZV_CCTYPE_VAR, 0, 1, nullptr), 0);
  }
}

void buildFromTerms(ZV_context *zc, int goal, const std::vector<double> &c, const std::vector<double> &xLo,
                    const std::vector<double> &xUp, const std::vector<Term> &terms, const std::vector<double> &cLo,
                    const std::vector<double> &cUp) {
  const int n = static_cast<int>(c.size()), m = static_cast<int>(cLo.size());
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, xLo.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, xUp.data()), 0);
  ASSERT_EQ(ZV_add_cons(zc, m, nullptr), 0);
  ASSERT_EQ(ZV_set_con_lobnds_all(zc, cLo.data()), 0);
  ASSERT_EQ(ZV_set_con_upbnds_all(zc, cUp.data()), 0);
  // Terms go in one by one and unmerged, so a row and variable pair may occur more than once.
  for (const Term &t : terms) ASSERT_EQ(ZV_add_con_linear_term(zc, t.row, t.var, t.coef), 0);
  for (int j = 0; j < n; ++j) {
    if (c[j] != 0.0) {
      ASSERT_EQ(ZV_add_obj_linear_term(zc, j, c[j]), 0);
    }
  }
  ASSERT_EQ(ZV_set_obj_goal(zc, goal), 0);
}

// Expects lambda to hold the m constraint multipliers first, then one bound multiplier per
// variable. For min x0 with x0 >= 1, c = 1 and a bound multiplier of -1 give a residual of 0, and
// the negative sign requires x0 to be near 1. Feasibility of x is not tested as such.
void expectLinearOptimality(int goal, const std::vector<double> &c, const std::vector<double> &xLo,
                            const std::vector<double> &xUp, const std::vector<Term> &terms,
                            const std::vector<double> &cLo, const std::vector<double> &cUp,
                            const std::vector<double> &x, const std::vector<double> &lambda, double tol) {
  const size_t n = c.size(), m = cLo.size();
  std::vector<double> r = c, activity(m, 0.0);
  // One pass adds A' lambda to the costs in r and A x to activity; repeated terms sum up in both.
  for (const Term &t : terms) {
    r[t.var] += t.coef * lambda[t.row];
    activity[t.row] += t.coef * x[t.var];
  }
  // Maximising flips the signs: a multiplier of 2 becomes -2 and is then held against the lower
  // side.
  const double sigma = goal == 0 ? 1.0 : -1.0;
  auto expectSide = [&](const std::string &what, double v, double value, double lo, double up) {
    if (sigma * v < -tol) {
      EXPECT_NEAR(value, lo, tol) << what << " has a lower-side multiplier " << v;
    }
    if (sigma * v > tol) {
      EXPECT_NEAR(value, up, tol) << what << " has an upper-side multiplier " << v;
    }
  };
  for (size_t i = 0; i < m; ++i) expectSide("c" + std::to_string(i), lambda[i], activity[i], cLo[i], cUp[i]);
  for (size_t j = 0; j < n; ++j) {
    r[j] += lambda[m + j];
    EXPECT_NEAR(r[j], 0.0, tol) << "stationarity of x" << j;
    expectSide("x" + std::to_string(j), lambda[m + j], x[j], xLo[j], xUp[j]);
  }
}

PresolveErrorRecord presolveError(ZV_context *zc) {
  PresolveErrorRecord e;
  EXPECT_EQ(ZV_get_presolve_error(zc, &e.component, &e.index, &e.error, &e.violation), 1);
  return e;
}

// The violation is compared exactly, without a tolerance, so the expected number must be the same
// double.
void expectPresolveError(ZV_context *zc, int component, int index, int error, double violation) {
  const PresolveErrorRecord e = presolveError(zc);
  EXPECT_EQ(e.component, component);
  EXPECT_EQ(e.index, index);
  EXPECT_EQ(e.error, error);
  EXPECT_EQ(e.violation, violation);
}

// Takes the set-up steps one by one and does not call presolveAnalyze, so the caller drives the
// returned data from there.
PresolveData *startPresolve(ZV_context *zc, int32_t initpt) {
  prepareModel(zc);
  initPresolvedProblem(zc, 0, 0);
  initPresolveBounds(zc);
  zc->resolvedPresolveInitpt = initpt;
  return newPresolveData(zc);
}

// Copies as many entries as values holds and checks no length, so dst must have room for them.
void setValues(double *dst, const std::vector<double> &values) { std::copy(values.begin(), values.end(), dst); }

EvalArraySet evaluatePresolvedPoint(ZV_context *zc, const std::vector<double> &x, const std::vector<double> &lambda) {
  setValues(zc->pre_x, x);
  setValues(zc->pre_l, lambda);
  // Belongs between the two writes and the evaluation: it takes the point just stored back to the
  // application problem.
  unscaleSolution(zc, zc->presolveData);
  const EvalArraySet arrays = getEvalArrays(zc);
  EXPECT_EQ(evalCode(evalFCGA(zc, arrays, nullptr, 0, 1, 1, 0)), 0);
  return arrays;
}

void PresolveModel::presolve() {
  prepareModel(ctx());
  // The ASSERT ends only this method; a test that goes on afterwards should check for a fatal
  // failure first.
  ASSERT_EQ(presolveAnalyze(ctx()), 1);
}

}  // namespace presolvetest
