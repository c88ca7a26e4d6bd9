/*
 * Exercises the linear and quadratic term stores, the shared Jacobian and Hessian lists and their
 * finalisation beneath the exported calls. A fixture creates variables and constraints and then
 * appends terms straight to the stores. Finalisation merges duplicate index pairs and tells the
 * contributors their final positions; the evaluators use these to add into the caller's arrays, so
 * it has to run before them. Terms appended or deletions recorded afterwards take effect at the
 * next finalisation. The last test makes ZV_new run out of memory at successive allocations.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "context/alloc.h"
#include "context/linear_store.h"
#include "context/model_finalize.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "eval/eval_callback.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

using zvtest::finalizeAsSolve;

// A model with n variables and m constraints, made through the exported calls.
class StoreModel : public ::testing::Test {
 protected:
  // Comes first in a test, since the terms refer to these variables and constraints. m may be 0.
  void make(int n, int m) {
    ASSERT_EQ(ZV_add_vars(zc.get(), n, nullptr), 0);
    ASSERT_EQ(ZV_add_cons(zc.get(), m, nullptr), 0);
  }
  ModelInstance *model() const { return zc->model; }
  LinearStore *lin() const { return zc->model->linear; }
  QuadraticStore *quad() const { return zc->model->quadratic; }
  // The helpers bypass the exported setters, so tests that change a finalised model often set
  // modelChangeLevel by hand. The index and coefficient vectors must have equal length; only the
  // size of vars is passed on.
  void linear(std::vector<int> cons, std::vector<int> vars, std::vector<double> coefs) {
    appendLinearConTerms(lin(), static_cast<int64_t>(vars.size()), cons.data(), vars.data(), coefs.data());
  }
  void objLinear(std::vector<int> vars, std::vector<double> coefs) {
    appendLinearObjTerms(lin(), static_cast<int64_t>(vars.size()), vars.data(), coefs.data());
  }
  // con -1: objective.
  void quadratic(std::vector<int> cons, std::vector<int> v1, std::vector<int> v2, std::vector<double> coefs) {
    appendQuadraticTerms(quad(), static_cast<int64_t>(v1.size()), cons.data(), v1.data(), v2.data(),
                         coefs.data());
  }
  // Registers a callback with the given Jacobian and Hessian sparsity, as
  // the callback sparsity setters do: entries with tag 3 whose list places
  // the record keeps.
  EvalCallback *callback(std::vector<std::pair<int, int>> jac, std::vector<std::pair<int, int>> hess = {}) {
    // Returns the record that the model keeps. Before finalisation its IndexMod fields hold places
    // in the tagged lists; afterwards naCJacIndex and naHessIndex hold positions in the merged
    // application patterns.
    ZV_context *c = zc.get();
    EvalCallback *cb = newEvalCallback(c, model());
    cb->nCJacNnz = static_cast<int64_t>(jac.size());
    // One element more than needed, so the request is not empty when the callback has no Jacobian
    // entries.
    allocInt64s(c, &cb->naCJacIndexMod, jac.size() + 1);
    // Must precede the append: a finalised list has given up its tag array, which the loop below
    // writes to.
    reopenJacobianPattern(c, model());
    // Grown to the final size in one step, because the loop stores by index without a check. The
    // count itself only advances in the loop.
    growJacobianList(c, model(), model()->nCJacNnz + cb->nCJacNnz);
    for (size_t e = 0; e < jac.size(); ++e) {
      const int64_t place = model()->nCJacNnz++;
      model()->naCJacRows[place] = jac[e].first;
      model()->naCJacCols[place] = jac[e].second;
      model()->daCJacVals[place] = 0.0;
      model()->naCJacTypes[place] = TERM_CALLBACK;
      cb->naCJacIndexMod[e] = place;
    }
    cb->nHessNnz = static_cast<int64_t>(hess.size());
    allocInt64s(c, &cb->naHessIndex, hess.size() + 1);
    // The same order as for the Jacobian: reopen, grow, then append.
    reopenHessianPattern(c, model());
    growHessianList(c, model(), model()->nHessNnz + cb->nHessNnz);
    for (size_t e = 0; e < hess.size(); ++e) {
      const int64_t place = model()->nHessNnz++;
      model()->naHessRows[place] = hess[e].first;
      model()->naHessCols[place] = hess[e].second;
      model()->daHessVals[place] = 0.0;
      model()->naHessTypes[place] = TERM_CALLBACK;
      model()->naHessObjConIndex[place] = 0;
      cb->naHessIndex[e] = place;
    }
    return cb;
  }
  // Usable only while the list is open or reopened, as finalisation sets the tag array to NULL.
  std::vector<int> jacTags() const {
    return std::vector<int>(model()->naCJacTypes, model()->naCJacTypes + model()->nCJacNnz);
  }
  // The application Jacobian pair at position p.
  std::pair<int, int> jacPair(int64_t p) const { return {zc->app_jacIndexCons[p], zc->app_jacIndexVars[p]}; }
  // In the merged pattern the smaller variable index comes first: a term given as (1, 0) is found
  // as (0, 1).
  std::pair<int, int> hessPair(int64_t p) const {
    return {zc->app_hessIndexVars1[p], zc->app_hessIndexVars2[p]};
  }

  zvtest::ContextFixture zc;
};

TEST_F(StoreModel, FreshModelHasOpenEmptyLists) {
  // A new model's lists are open but own no arrays yet.
  EXPECT_EQ(model()->jacState, LIST_OPEN);
  EXPECT_EQ(model()->hessState, LIST_OPEN);
  EXPECT_EQ(model()->naCJacRows, nullptr);
  EXPECT_EQ(model()->naHessRows, nullptr);
  EXPECT_EQ(*model()->cste, 0.0);
  EXPECT_EQ(quad()->objRange[0], 0);
  EXPECT_EQ(quad()->objRange[1], 0);
  EXPECT_EQ(quad()->conStarts[0], 0);
  make(3, 2);
  linear({0, 1, 1}, {0, 1, 2}, {1, 2, 3});
  // The append alone updates the list, the tags, the constraint type and the linear flag; no
  // finalisation has run here.
  EXPECT_EQ(model()->nCJacNnz, 3);
  EXPECT_EQ(jacTags(), (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(zc->app_cType[1], 1);
  EXPECT_EQ(lin()->conHasLinear[1], 1);
}

TEST_F(StoreModel, DuplicatePairsShareOnePositionKnownToEveryContributor) {
  make(6, 4);
  // (3, 5) occurs twice here and once more in the callback, so five contributions end up in three
  // positions.
  linear({3, 1, 3}, {5, 2, 5}, {1.0, 2.0, 4.0});
  EvalCallback *cb = callback({{3, 5}, {0, 0}});
  finalizeAsSolve(zc.get());
  EXPECT_EQ(zc->app_nnzJ, 3);  // (0,0), (1,2), (3,5)
  EXPECT_EQ(jacPair(0), std::make_pair(0, 0));
  EXPECT_EQ(jacPair(1), std::make_pair(1, 2));
  EXPECT_EQ(jacPair(2), std::make_pair(3, 5));
  // A position a callback contributes to shows 3 even if linear terms share it, as at (3, 5). The
  // purely linear (1, 2) shows 1.
  EXPECT_EQ(std::string(zc->app_jacSources, zc->app_jacSources + 3), std::string("\3\1\3"));
  // Row i runs from entry i up to entry i + 1. Constraint 2 has no entries, so its start equals
  // the next one, 2.
  EXPECT_EQ(std::vector<int64_t>(zc->app_jacRowStarts, zc->app_jacRowStarts + 5),
            (std::vector<int64_t>{0, 1, 2, 2, 3}));
  EXPECT_EQ(zc->app_jacRowCounts[2], 0);
  // Both linear terms on (3, 5) and the callback entry hold position 2.
  ASSERT_EQ(lin()->nConTerms, 3);
  // Compares each term with its own row and column, so the check does not depend on how
  // finalisation orders the terms.
  for (int64_t k = 0; k < 3; ++k) {
    EXPECT_EQ(jacPair(lin()->conPositions[k]), std::make_pair(lin()->conRows[k], lin()->conCols[k]));
  }
  EXPECT_EQ(cb->naCJacIndex[0], 2);
  EXPECT_EQ(cb->naCJacIndex[1], 0);
  // Both coefficients land in the one shared position.
  std::vector<double> jac(3, 0.0), grad(6, 0.0);
  // Position 2 receives 1 + 4 = 5. Position 0 belongs to the callback alone and stays 0.
  evalLinearGA(lin(), grad.data(), jac.data());
  EXPECT_EQ(jac, (std::vector<double>{0.0, 2.0, 5.0}));
}

// With presolve on, the finalised list keeps its full index arrays.
class ReopenModel : public StoreModel, public ::testing::WithParamInterface<int> {};

TEST_P(ReopenModel, ReopenAfterASolveRestoresEveryEntryWithItsTag) {
  // Has to be set before the first finalisation, which decides what the list keeps.
  zc->options.presolve = GetParam();
  make(3, 2);
  linear({0, 0, 1}, {0, 1, 2}, {1, 1, 1});
  quadratic({1}, {0}, {1}, {1.0});
  EvalCallback *cb = callback({{0, 2}, {1, 1}});
  finalizeAsSolve(zc.get());
  EXPECT_EQ(model()->jacState, LIST_FINALIZED);
  // Three linear entries, two gradient entries of x0 x1 and two of the callback. They cover six
  // distinct pairs, because (1, 1) comes from both the product and the callback.
  EXPECT_EQ(model()->nCJacNnz, 7);
  EXPECT_EQ(lin()->nConTerms, 3);
  EXPECT_EQ(quad()->nJacEntries, 2);
  EXPECT_EQ(model()->naCJacTypes, nullptr);
  EXPECT_EQ(model()->nJacVals, 3);
  EXPECT_EQ(model()->nJacIndex, 6);
  EXPECT_EQ(model()->nJacRowCols, GetParam() != 0 ? 7 : 6);
  // Appending to a finalised list reopens it by itself.
  linear({0}, {2}, {5.0});
  EXPECT_EQ(model()->jacState, LIST_REOPENED);
  // The rebuilt order is linear, quadratic gradient, callback, then the new term. The callback
  // entries therefore sit at places 5 and 6, and the record's list places must agree.
  EXPECT_EQ(jacTags(), (std::vector<int>{1, 1, 1, 2, 2, 3, 3, 1}));
  EXPECT_EQ(model()->naCJacRows[5], 0);
  EXPECT_EQ(model()->naCJacCols[5], 2);
  EXPECT_EQ(model()->naCJacRows[6], 1);
  EXPECT_EQ(model()->naCJacCols[6], 1);
  EXPECT_EQ(cb->naCJacIndexMod[0], 5);
  EXPECT_EQ(cb->naCJacIndexMod[1], 6);
  // The next solve merges the new term with the callback entry (0, 2).
  zc->modelChangeLevel = 1;
  finalizeAsSolve(zc.get());
  // Still six: the new term falls on (0, 2), which the callback already had.
  EXPECT_EQ(zc->app_nnzJ, 6);  // (0,0) (0,1) (0,2) (1,0) (1,1) (1,2)
  EXPECT_EQ(jacPair(cb->naCJacIndex[0]), std::make_pair(0, 2));
  EXPECT_EQ(jacPair(cb->naCJacIndex[1]), std::make_pair(1, 1));
  for (int64_t e = 0; e < quad()->nJacEntries; ++e) {
    EXPECT_EQ(jacPair(quad()->jacPositions[e]), std::make_pair(quad()->jacRows[e], quad()->jacCols[e]));
  }
}

INSTANTIATE_TEST_SUITE_P(Presolve, ReopenModel, ::testing::Values(0, 1));

TEST_F(StoreModel, ModelWithoutConstraintsLeavesTheJacobianAlone) {
  make(2, 0);
  objLinear({1}, {3.0});
  finalizeAsSolve(zc.get());
  EXPECT_EQ(zc->app_nnzJ, 0);
  // With m = 0 the list is not finalised at all and stays open, while the objective gradient is
  // still built.
  EXPECT_EQ(model()->jacState, LIST_OPEN);
  EXPECT_EQ(model()->objGradNnz, 1);
  EXPECT_EQ(zc->app_objGrad[1], 3.0);
  EXPECT_EQ(model()->naObjTypes[1], TERM_LINEAR);
}

// The diagonal term 3 x2^2 is stored as the Hessian entry 6.
TEST_F(StoreModel, DiagonalQuadraticTermStoredAsHessianEntry) {
  make(3, 0);
  quadratic({-1}, {2}, {2}, {3.0});
  // The append sets the type at once, before finalisation.
  EXPECT_EQ(zc->objType, 2);
  finalizeAsSolve(zc.get());
  ASSERT_EQ(quad()->nObjTerms, 1);
  // The second derivative of 3 x2^2 is 6. The value must therefore halve diagonal entries: 6 * 2 *
  // 2 / 2 = 12, while the gradient 6 * 2 = 12 uses the entry as it is.
  EXPECT_EQ(quad()->coefs[0], 6.0);
  const double x[3] = {0.0, 0.0, 2.0};
  double f = 0.0;
  evalQuadraticFC(quad(), x, &f, nullptr);
  EXPECT_EQ(f, 12.0);
  std::vector<double> grad(3, 0.0);
  evalQuadraticGA(quad(), x, grad.data(), nullptr);
  EXPECT_EQ(grad, (std::vector<double>{0.0, 0.0, 12.0}));
  std::vector<double> hess(zc->app_nnzH, 0.0);
  // Constraint multipliers may be NULL here because the only term belongs to the objective.
  evalQuadraticH(quad(), EVALH, nullptr, nullptr, hess.data(), nullptr);
  EXPECT_EQ(hessPair(quad()->positions[0]), std::make_pair(2, 2));
  EXPECT_EQ(hess[quad()->positions[0]], 6.0);
  EXPECT_EQ(model()->naObjTypes[2], TERM_QUADRATIC);
}

// f = 2 x0 - x1 + 3 x2^2 + x0 x1
// c0 = x0 + 2 x1 - 2 x2 + x0 x1 + 2 x1 x0     (the two products merge into 3 x0 x1)
// c1 = x2 + x0 x1 + x1^2
class SmallModel : public StoreModel {
 protected:
  // Finalises once, so the tests start from merged terms. The pairs (0, 1) and (1, 0) are both
  // used on purpose, to show that they meet in one term.
  void SetUp() override {
    make(3, 2);
    objLinear({0, 1}, {2.0, -1.0});
    quadratic({-1, -1}, {2, 1}, {2, 0}, {3.0, 1.0});
    linear({0, 0, 0, 1}, {0, 1, 2, 2}, {1.0, 2.0, -2.0, 1.0});
    quadratic({0, 0, 1, 1}, {0, 1, 0, 1}, {1, 0, 1, 1}, {1.0, 2.0, 1.0, 1.0});
    finalizeAsSolve(zc.get());
  }
  // Gives 0.0 for a pair outside the pattern. Ask with i <= j: this model's pattern holds (0, 1),
  // so (1, 0) would quietly read as 0.
  double hessAt(const std::vector<double> &hess, int i, int j) const {
    for (int64_t p = 0; p < zc->app_nnzH; ++p) {
      if (hessPair(p) == std::make_pair(i, j)) return hess[p];
    }
    return 0.0;
  }
  double jacAt(const std::vector<double> &jac, int i, int j) const {
    for (int64_t p = 0; p < zc->app_nnzJ; ++p) {
      if (jacPair(p) == std::make_pair(i, j)) return jac[p];
    }
    return 0.0;
  }
  const std::vector<double> x{1.0, 2.0, 2.0};
};

TEST_F(SmallModel, FinalisationMergesTermsOfOneFunction) {
  EXPECT_EQ(quad()->nObjTerms, 2);
  EXPECT_EQ(quad()->nConTerms, 3);  // c0: 3 x0 x1; c1: x0 x1, x1^2
  // Objective and constraint terms share the same arrays, objective first. The constraint starts
  // are therefore offset by the 2 objective terms: c0 owns term 2, c1 owns terms 3 and 4.
  EXPECT_EQ(std::vector<int64_t>(quad()->conStarts, quad()->conStarts + 3), (std::vector<int64_t>{2, 3, 5}));
  // The coefficients 1 and 2 given for x0 x1 in c0 add up.
  EXPECT_EQ(quad()->coefs[2], 3.0);
  // Terms of different functions stay separate, since each is scaled by its own multiplier, but
  // they add into the same slot.
  EXPECT_EQ(quad()->positions[2], quad()->positions[3]);  // x0 x1 of c0 and c1 share a Hessian slot
  EXPECT_EQ(zc->app_nnzH, 3);                             // (0,1) (1,1) (2,2)
  EXPECT_EQ(zc->app_cType[0], 2);
  EXPECT_EQ(zc->app_cType[1], 2);
  // One quadratic-gradient entry per constraint and variable of its terms, in term order.
  ASSERT_EQ(quad()->nJacEntries, 4);
  // In c1 the variable x1 occurs in both x0 x1 and x1^2, yet gets one entry, so each constraint
  // contributes x0 and x1.
  EXPECT_EQ(std::vector<int>(quad()->jacCols, quad()->jacCols + 4), (std::vector<int>{0, 1, 0, 1}));
  EXPECT_EQ(std::vector<int64_t>(quad()->jacRowStarts, quad()->jacRowStarts + 3),
            (std::vector<int64_t>{0, 2, 4}));
}

TEST_F(SmallModel, EvaluationsMatchHandComputedValues) {
  // The linear and quadratic evaluators add to the same f and c, so both have to start from zero.
  double f = 0.0;
  std::vector<double> c(2, 0.0);
  evalLinearFC(lin(), x.data(), &f, c.data());
  evalQuadraticFC(quad(), x.data(), &f, c.data());
  EXPECT_DOUBLE_EQ(f, 2 - 2 + 12 + 2);        // 14
  EXPECT_DOUBLE_EQ(c[0], 1 + 4 - 4 + 6);      // 7
  EXPECT_DOUBLE_EQ(c[1], 2 + 2 + 4);          // 8

  std::vector<double> grad(3, 0.0), jac(zc->app_nnzJ, 0.0);
  evalLinearGA(lin(), grad.data(), jac.data());
  evalQuadraticGA(quad(), x.data(), grad.data(), jac.data());
  EXPECT_EQ(grad, (std::vector<double>{2 + 2, -1 + 1, 12}));
  // x1 is 2 here, so the linear coefficient 1 and the product 3 x0 x1 give 7 in one shared
  // position.
  EXPECT_DOUBLE_EQ(jacAt(jac, 0, 0), 1 + 3 * 2);
  EXPECT_DOUBLE_EQ(jacAt(jac, 0, 1), 2 + 3 * 1);
  EXPECT_DOUBLE_EQ(jacAt(jac, 0, 2), -2);
  EXPECT_DOUBLE_EQ(jacAt(jac, 1, 0), 2);
  EXPECT_DOUBLE_EQ(jacAt(jac, 1, 1), 1 + 2 * 2);
  EXPECT_DOUBLE_EQ(jacAt(jac, 1, 2), 1);

  const double lambda[2] = {0.5, -2.0};
  std::vector<double> hess(zc->app_nnzH, 0.0);
  evalQuadraticH(quad(), EVALH, lambda, nullptr, hess.data(), nullptr);
  // Objective 1, c0 0.5 * 3 and c1 -2 * 1 meet in this slot, giving 0.5.
  EXPECT_DOUBLE_EQ(hessAt(hess, 0, 1), 1 + 0.5 * 3 - 2.0 * 1);
  EXPECT_DOUBLE_EQ(hessAt(hess, 1, 1), -2.0 * 2);
  EXPECT_DOUBLE_EQ(hessAt(hess, 2, 2), 6);
  // Cleared so that no value from the first run can pass for a result of the run without the
  // objective.
  std::fill(hess.begin(), hess.end(), 0.0);
  evalQuadraticH(quad(), EVALH_NO_F, lambda, nullptr, hess.data(), nullptr);
  EXPECT_DOUBLE_EQ(hessAt(hess, 2, 2), 0.0);
  EXPECT_DOUBLE_EQ(hessAt(hess, 0, 1), 0.5 * 3 - 2.0 * 1);

  // Hessian-vector products against the dense Lagrangian Hessian.
  const double v[3] = {1.0, -1.0, 3.0};
  // Built from the values just checked, with the off-diagonal entry written on both sides: the
  // pattern stores (0, 1) once, but a product must use it for both variables. Hc lacks the
  // objective, so 0.5 becomes -0.5 and the 6 disappears.
  const double H[3][3] = {{0, 0.5, 0}, {0.5, -4, 0}, {0, 0, 6}};
  const double Hc[3][3] = {{0, -0.5, 0}, {-0.5, -4, 0}, {0, 0, 0}};
  std::vector<double> hv(3, 0.0), hvNoF(3, 0.0);
  evalQuadraticH(quad(), EVALHV, lambda, v, nullptr, hv.data());
  evalQuadraticH(quad(), EVALHV_NO_F, lambda, v, nullptr, hvNoF.data());
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(hv[i], H[i][0] * v[0] + H[i][1] * v[1] + H[i][2] * v[2]) << i;
    EXPECT_DOUBLE_EQ(hvNoF[i], Hc[i][0] * v[0] + Hc[i][1] * v[1] + Hc[i][2] * v[2]) << i;
  }
  // With zero multipliers only the objective part remains.
  const double zero[2] = {0.0, 0.0};
  std::fill(hv.begin(), hv.end(), 0.0);
  evalQuadraticH(quad(), EVALHV, zero, v, nullptr, hv.data());
  // x0 x1 swaps the first two entries of v, giving -1 and 1, and 3 x2^2 gives 6 * 3 = 18.
  EXPECT_EQ(hv, (std::vector<double>{-1.0, 1.0, 18.0}));
}

TEST_F(SmallModel, GradientsAgreeWithDifferencesOfValues) {
  // Takes the point by value and starts from fresh zeros, so repeated calls do not build on one
  // another.
  auto values = [&](std::vector<double> at) {
    double f = 0.0;
    std::vector<double> c(2, 0.0);
    evalLinearFC(lin(), at.data(), &f, c.data());
    evalQuadraticFC(quad(), at.data(), &f, c.data());
    return std::make_pair(f, c);
  };
  std::vector<double> grad(3, 0.0), jac(zc->app_nnzJ, 0.0);
  evalLinearGA(lin(), grad.data(), jac.data());
  evalQuadraticGA(quad(), x.data(), grad.data(), jac.data());
  // Central differences have no truncation error for quadratic functions, so only rounding
  // remains, far below the tolerance of 1e-6.
  const double h = 1e-6;
  for (int j = 0; j < 3; ++j) {
    std::vector<double> plus = x, minus = x;
    plus[j] += h;
    minus[j] -= h;
    const auto vp = values(plus), vm = values(minus);
    EXPECT_NEAR(grad[j], (vp.first - vm.first) / (2 * h), 1e-6) << j;
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(jacAt(jac, i, j), (vp.second[i] - vm.second[i]) / (2 * h), 1e-6) << i << "," << j;
    }
  }
}

// Terms added after a solve reach the evaluations at the next finalisation,
// whatever change level the caller recorded.
TEST_F(SmallModel, TermsAddedAfterASolveAreFinalisedAgain) {
  // No change level is set here: the appends alone must bring about the second finalisation.
  quadratic({1}, {2}, {2}, {1.0});  // c1 += x2^2
  linear({1}, {0}, {1.0});          // c1 += x0
  finalizeAsSolve(zc.get());
  double f = 0.0;
  std::vector<double> c(2, 0.0);
  evalLinearFC(lin(), x.data(), &f, c.data());
  evalQuadraticFC(quad(), x.data(), &f, c.data());
  // The old value 8 plus x2^2 = 4 plus x0 = 1.
  EXPECT_DOUBLE_EQ(c[1], 8 + 4 + 1);
  // Sized after the second finalisation, as new terms can change the number of entries.
  std::vector<double> grad(3, 0.0), jac(zc->app_nnzJ, 0.0);
  evalLinearGA(lin(), grad.data(), jac.data());
  evalQuadraticGA(quad(), x.data(), grad.data(), jac.data());
  EXPECT_DOUBLE_EQ(jacAt(jac, 1, 0), 2 + 1);
  EXPECT_DOUBLE_EQ(jacAt(jac, 1, 2), 1 + 4);
}

TEST_F(StoreModel, SmallQpSatisfiesFirstOrderConditionsAtItsOptimum) {
  const zvtest::KnownModel qp = zvtest::buildSmallQp(zc.get());
  finalizeAsSolve(zc.get());
  double f = 0.0;
  double c = 0.0;
  evalLinearFC(lin(), qp.x.data(), &f, &c);
  evalQuadraticFC(quad(), qp.x.data(), &f, &c);
  EXPECT_DOUBLE_EQ(f, qp.f);
  EXPECT_DOUBLE_EQ(c, 2.0);  // active at its upper bound
  std::vector<double> grad(2, 0.0), jac(zc->app_nnzJ, 0.0);
  evalLinearGA(lin(), grad.data(), jac.data());
  evalQuadraticGA(quad(), qp.x.data(), grad.data(), jac.data());
  // The objective gradient plus the multiplier times the constraint gradient must vanish. Using
  // jac[j] directly relies on the single constraint containing both variables, in column order.
  for (int j = 0; j < 2; ++j) EXPECT_DOUBLE_EQ(grad[j] + qp.lambda[0] * jac[j], 0.0);
}

TEST_F(StoreModel, SmallLpSatisfiesFirstOrderConditionsAtItsOptimum) {
  const zvtest::KnownModel lp = zvtest::buildSmallLp(zc.get());
  finalizeAsSolve(zc.get());
  double f = 0.0;
  std::vector<double> c(2, 0.0);
  evalLinearFC(lin(), lp.x.data(), &f, c.data());
  EXPECT_DOUBLE_EQ(f, lp.f);
  EXPECT_DOUBLE_EQ(c[0], 4.0);
  EXPECT_DOUBLE_EQ(c[1], 6.0);
  std::vector<double> grad(2, 0.0), jac(zc->app_nnzJ, 0.0);
  evalLinearGA(lin(), grad.data(), jac.data());
  // With two constraints the entries are matched by their index pairs, not by position.
  for (int j = 0; j < 2; ++j) {
    double r = grad[j];
    for (int64_t p = 0; p < zc->app_nnzJ; ++p) {
      if (zc->app_jacIndexVars[p] == j) r += lp.lambda[zc->app_jacIndexCons[p]] * jac[p];
    }
    EXPECT_NEAR(r, 0.0, 1e-15) << j;
  }
}

TEST_F(StoreModel, EvaluationsWithoutTermsChangeNothing) {
  make(2, 1);
  finalizeAsSolve(zc.get());
  const double x[2] = {1.0, 1.0};
  // Nonzero starting values show that the evaluators add to their outputs and do not reset them.
  double f = 7.0;
  double c = 5.0;
  evalLinearFC(lin(), x, &f, &c);
  evalQuadraticFC(quad(), x, &f, &c);
  EXPECT_EQ(f, 7.0);
  EXPECT_EQ(c, 5.0);
}

TEST_F(StoreModel, LinearDeletionsTouchOnlyTermsOfTheLastSolve) {
  make(3, 3);
  linear({0, 0, 1, 2, 0}, {1, 1, 0, 2, 2}, {1, 2, 3, 4, 5});
  EvalCallback *cb = callback({{2, 0}});
  finalizeAsSolve(zc.get());
  // Delete (0, 1), which has two terms, and (2, 2), the only term of c2;
  // then add a new term on (0, 1).
  const int cons[2] = {0, 2};
  const int vars[2] = {1, 2};
  // Only records the request; the terms go at the next finalisation. The term with coefficient 7
  // is appended afterwards on a deleted pair and has to survive.
  recordLinearConDeletes(lin(), 2, cons, vars);
  linear({0}, {1}, {7});
  zc->modelChangeLevel = 1;
  finalizeAsSolve(zc.get());
  ASSERT_EQ(lin()->nConTerms, 3);
  std::vector<std::pair<int, int>> terms;
  std::vector<double> coefs;
  for (int64_t k = 0; k < lin()->nConTerms; ++k) {
    terms.emplace_back(lin()->conRows[k], lin()->conCols[k]);
    coefs.push_back(lin()->conCoefs[k]);
  }
  EXPECT_EQ(terms, (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 0}}));
  // 7 is the new term on (0, 1), whose old terms 1 and 2 are gone; 5 and 3 were not touched.
  EXPECT_EQ(coefs, (std::vector<double>{7, 5, 3}));
  // c2 has lost its only linear term, so its type returns to -1, while its callback entry (2, 0)
  // stays in the pattern.
  EXPECT_EQ(zc->app_cType[2], -1);
  EXPECT_EQ(zc->app_cType[0], 1);
  EXPECT_EQ(jacPair(cb->naCJacIndex[0]), std::make_pair(2, 0));
  EXPECT_EQ(std::vector<int64_t>(lin()->conRowStarts, lin()->conRowStarts + 4),
            (std::vector<int64_t>{0, 2, 3, 3}));
}

TEST_F(StoreModel, ObjectiveDeletionsMakeTheObjectiveConstant) {
  make(2, 0);
  objLinear({0, 1, 0}, {1, 2, 3});
  EXPECT_EQ(zc->objType, 1);
  finalizeAsSolve(zc.get());
  // x0 is given twice, and 1 + 3 = 4 lands in one gradient slot.
  EXPECT_EQ(zc->app_objGrad[0], 4.0);
  const int vars[2] = {0, 1};
  recordLinearObjDeletes(lin(), 2, vars);
  zc->modelChangeLevel = 1;
  finalizeAsSolve(zc.get());
  EXPECT_EQ(lin()->nObjTerms, 0);
  EXPECT_EQ(*lin()->objHasLinear, 0);
  // Without any terms left, the objective goes from type 1 to -1.
  EXPECT_EQ(zc->objType, -1);
  EXPECT_EQ(model()->objGradNnz, 0);
}

TEST_F(StoreModel, QuadraticDeletionsAtTheNextSolve) {
  make(3, 1);
  objLinear({0}, {1.0});
  // x0^2 and x1 x2 for the objective, x0 x1 and x2^2 for c0.
  quadratic({-1, -1, 0, 0}, {0, 1, 0, 2}, {0, 2, 1, 2}, {1, 1, 1, 1});
  EvalCallback *cb = callback({}, {{2, 2}, {0, 1}});
  finalizeAsSolve(zc.get());
  EXPECT_EQ(quad()->nTerms, 4);
  // The tagged list keeps duplicates: four terms plus two callback entries.
  EXPECT_EQ(model()->nHessNnz, 6);
  EXPECT_EQ(hessPair(cb->naHessIndex[0]), std::make_pair(2, 2));
  EXPECT_EQ(cb->naHessIndex[0], quad()->positions[3]);  // shared with the term x2^2 of c0
  EXPECT_EQ(cb->naHessIndex[1], quad()->positions[2]);
  // Delete x2 x2 of c0 (given as the pair (2, 2)) and all objective terms.
  const int con[1] = {0};
  const int two[1] = {2};
  // Two kinds of deletion meet here: one listed pair of c0, and a flag that drops the objective's
  // quadratic terms.
  recordQuadraticDeletes(quad(), 1, con, two, two);
  quad()->deleteAllObj = 1;
  zc->modelChangeLevel = 2;
  finalizeAsSolve(zc.get());
  ASSERT_EQ(quad()->nTerms, 1);
  EXPECT_EQ(quad()->nObjTerms, 0);
  EXPECT_EQ(quad()->cons[0], 0);
  EXPECT_EQ(model()->objQuadraticAdded, 0);
  EXPECT_EQ(zc->objType, 1);  // the linear objective term remains
  // One surviving term and two callback entries; the term shares (0, 1) with the callback, which
  // leaves two positions.
  EXPECT_EQ(model()->nHessNnz, 3);
  EXPECT_EQ(zc->app_nnzH, 2);  // (0,1) and the callback's (2,2)
  // (2, 2) stays in the pattern because the callback still needs it, although the term that shared
  // it is gone.
  EXPECT_EQ(hessPair(cb->naHessIndex[0]), std::make_pair(2, 2));
  EXPECT_EQ(hessPair(cb->naHessIndex[1]), std::make_pair(0, 1));
  // c0 keeps one quadratic-gradient entry per variable of x0 x1.
  EXPECT_EQ(quad()->nJacEntries, 2);
  EXPECT_EQ(model()->daHessVals[0], 1.0);
}

TEST_F(StoreModel, ResidualListGetsPositionsAndUnitValues) {
  make(2, 0);
  // Set directly on the context, so the two residuals exist without an exported call.
  zc->rsd_n = 2;
  const int rsds[3] = {1, 0, 1};
  const int vars[3] = {0, 1, 0};
  const double coefs[3] = {2.0, 3.0, 4.0};
  appendLinearRsdTerms(lin(), 3, rsds, vars, coefs);
  finalizeAsSolve(zc.get());
  // Residual 1 has two terms on x0, so three terms give two positions.
  EXPECT_EQ(zc->rsd_nnzJ, 2);
  EXPECT_EQ(std::vector<int64_t>(zc->rsd_jacIndexRsds, zc->rsd_jacIndexRsds + 2), (std::vector<int64_t>{0, 1}));
  // The finalised array holds ones, not coefficients; those arrive through evalLinearRsdJac, where
  // 2 + 4 = 6.
  EXPECT_EQ(std::vector<double>(zc->rsd_jac, zc->rsd_jac + 2), (std::vector<double>{1.0, 1.0}));
  const double x[2] = {1.0, 10.0};
  std::vector<double> r(2, 0.0), rj(2, 0.0);
  evalLinearRsd(lin(), x, r.data());
  evalLinearRsdJac(lin(), rj.data());
  // r0 = 3 * 10 and r1 = (2 + 4) * 1.
  EXPECT_EQ(r, (std::vector<double>{30.0, 6.0}));
  EXPECT_EQ(rj, (std::vector<double>{3.0, 6.0}));
}

TEST(ModelInstance, CreationFailureReleasesTheContext) {
  // Fail each allocation of ZV_new in turn until it succeeds.
  for (long allowed = 0; allowed < 20; ++allowed) {
    ZV_context *zc = nullptr;
    // Plain stdout is captured because a failed creation leaves no context to attach a capture to.
    testing::internal::CaptureStdout();
    int rc = 0;
    {
      // Ends with the block, before the captured text is fetched, which needs memory itself.
      zvtest::ForcedAllocationFailure fail(allowed);
      rc = ZV_new(&zc);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    if (rc == 0) {
      ASSERT_NE(zc, nullptr);
      EXPECT_NE(zc->model, nullptr);
      EXPECT_EQ(ZV_free(&zc), 0);
      // Failing with 0, 1 and 2 allocations allowed means that creation needs at least three.
      EXPECT_GT(allowed, 2);
      return;
    }
    EXPECT_EQ(rc, -503) << allowed;
    // After a failure the caller's pointer must be NULL, so there is nothing left for it to free.
    EXPECT_EQ(zc, nullptr) << allowed;
    // Which message appears depends on whether creation failed at the solver instance or at the
    // model instance.
    EXPECT_TRUE(printed == "Out of memory -- cannot create Zorvan solver instance.\n" ||
                printed == "ERROR: Out of memory -- cannot create Zorvan model instance.\n")
        << printed;
  }
  FAIL() << "ZV_new never succeeded";
}

}  // namespace
