/*
 * Checks how quadratic terms are added to a model, merged, turned into linear terms, refused and
 * deleted. Tests build a model of four variables and two constraints, add terms through the
 * single, list or one-constraint calls, and then inspect the stores directly or finalize the model
 * and evaluate it. Expected values come from a dense computation written here independently of the
 * stores, or from sums worked out by hand. Finalizing stands in for a solve: deletions are refused
 * before the first one and take effect at the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "support/call_cases.h"
#include "support/model_builders.h"
#include "support/structure_eval.h"
#include "support/test_support.h"

namespace {

using zvtest::CallCase;
using zvtest::finalizeAsSolve;

const double kNaN = std::nan("");

// The sizes 4 and 2 are the limits quoted in the expected range messages, so changing them means
// changing those texts. A failing ASSERT leaves only this helper, not the test that called it.
void makeModel(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
}

// A term q * x_i * x_j as the host gives it; con -1 is the objective.
struct Term {
  int con;
  int i;
  int j;
  double q;
};

// Dense reference values of sum q x_i x_j per function.
struct Reference {
  double f = 0.0;
  // The Jacobian is stored by rows, one per constraint with n entries, and the Hessian is a full n
  // by n square with both triangles filled.
  std::vector<double> c, grad, jac, hess;
  // Adds up each term directly, with no merging or sorting, so repeated and mirrored terms need no
  // special case. The vector lambda needs one weight for each of the m constraints.
  Reference(const std::vector<Term> &terms, const std::vector<double> &x, const std::vector<double> &lambda, int m)
      : c(m, 0.0), grad(x.size(), 0.0), jac(m * x.size(), 0.0), hess(x.size() * x.size(), 0.0) {
    const size_t n = x.size();
    for (const Term &t : terms) {
      const double value = t.q * x[t.i] * x[t.j];
      double *g = t.con < 0 ? grad.data() : jac.data() + t.con * n;
      (t.con < 0 ? f : c[t.con]) += value;
      // Both lines run for a square term too, which gives the factor 2 of its derivative. For 3 *
      // x0 * x0 at x0 = 1.5 they add 4.5 twice, giving 9.
      g[t.i] += t.q * x[t.j];
      g[t.j] += t.q * x[t.i];
      // This is the Hessian of the Lagrangian: the objective has weight 1 and each constraint its
      // multiplier.
      const double w = t.con < 0 ? 1.0 : lambda[t.con];
      // An off-diagonal term puts q in each triangle. On the diagonal both lines hit the same
      // entry, so q = 3 gives the second derivative 6.
      hess[t.i * n + t.j] += w * t.q;
      hess[t.j * n + t.i] += w * t.q;
    }
  }
};

// Objective terms go in one at a time, while all constraint terms are collected and passed in a
// single call. Both ways of adding are covered, but the order between objective and constraint
// terms is not preserved.
void addTerms(ZV_context *zc, const std::vector<Term> &terms) {
  std::vector<int> cons, v1, v2;
  std::vector<double> q;
  for (const Term &t : terms) {
    if (t.con < 0) {
      ASSERT_EQ(ZV_add_obj_quadratic_term(zc, t.i, t.j, t.q), 0);
      continue;
    }
    cons.push_back(t.con);
    v1.push_back(t.i);
    v2.push_back(t.j);
    q.push_back(t.q);
  }
  ASSERT_EQ(ZV_add_con_quadratic_struct(zc, static_cast<int64_t>(q.size()), cons.data(), v1.data(), v2.data(),
                                        q.data()),
            0);
}

TEST(QuadraticBuilders, TermsInEitherTriangleAreStoredInNormalForm) {
  zvtest::ContextFixture zc;
  makeModel(zc.get());
  // The pair (3, 1) is stored as (1, 3), with the smaller index as the row.
  ASSERT_EQ(ZV_add_con_quadratic_term(zc.get(), 1, 3, 1, 1.5), 0);
  // A diagonal coefficient is doubled in the Hessian values, so 4 is stored as 8, while the
  // off-diagonal 1.5 above stays as it is.
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc.get(), 2, 2, 4.0), 0);
  const ModelInstance *m = zc->model;
  ASSERT_EQ(m->nHessNnz, 2);
  EXPECT_EQ(std::vector<int>(m->naHessRows, m->naHessRows + 2), (std::vector<int>{1, 2}));
  EXPECT_EQ(std::vector<int>(m->naHessCols, m->naHessCols + 2), (std::vector<int>{3, 2}));
  EXPECT_EQ(std::vector<double>(m->daHessVals, m->daHessVals + 2), (std::vector<double>{1.5, 8.0}));
  EXPECT_EQ(std::vector<int>(m->naHessObjConIndex, m->naHessObjConIndex + 2), (std::vector<int>{1, -1}));
  EXPECT_EQ(zc->app_cType[1], 2);
  // Constraint 0 has received no term, so its type is still the initial -1.
  EXPECT_EQ(zc->app_cType[0], -1);
  EXPECT_EQ(zc->objType, 2);
  EXPECT_EQ(m->objAdded, 1);
  EXPECT_EQ(m->conQuadraticAdded, 1);
  EXPECT_EQ(m->quadratic->nObjTerms, 1);
  EXPECT_EQ(m->quadratic->nConTerms, 1);
}

// Terms of the objective and two constraints in both triangles, on the
// diagonal, repeated and mirrored, evaluated against a dense computation.
TEST(QuadraticBuilders, ValuesGradientsAndHessianMatchADenseComputation) {
  zvtest::ContextFixture zc;
  makeModel(zc.get());
  const std::vector<Term> terms = {
      {-1, 0, 0, 3.0}, {-1, 3, 1, -2.0}, {-1, 1, 3, 0.5},  {0, 2, 0, 1.5}, {0, 0, 2, 2.5},
      {0, 1, 1, -1.0}, {1, 3, 3, 2.0},   {1, 2, 1, 4.0},   {1, 2, 1, 1.0}, {-1, 2, 3, 1.25},
  };
  addTerms(zc.get(), terms);
  // Both terms go to constraint 1, as -0.5 * x3 * x0 and 2 * x0 * x0. They are repeated in the
  // reference list below, which must stay in step with what is added here.
  const int oneVars1[2] = {3, 0};
  const int oneVars2[2] = {0, 0};
  const double oneCoefs[2] = {-0.5, 2.0};
  ASSERT_EQ(ZV_add_con_quadratic_struct_one(zc.get(), 2, 1, oneVars1, oneVars2, oneCoefs), 0);
  std::vector<Term> all = terms;
  all.push_back({1, 3, 0, -0.5});
  all.push_back({1, 0, 0, 2.0});
  finalizeAsSolve(zc.get());

  // No entry is zero, so a lost or misplaced term changes the results instead of vanishing in a
  // product.
  const std::vector<double> x{1.5, -2.0, 0.5, 3.0};
  const std::vector<double> lambda{0.7, -1.3};
  const Reference ref(all, x, lambda, 2);
  const zvtest::StructureValues v = zvtest::evalStructure(zc.get(), x);
  EXPECT_NEAR(v.f, ref.f, 1e-12);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(v.c[i], ref.c[i], 1e-12) << i;
  for (size_t k = 0; k < ref.grad.size(); ++k) EXPECT_NEAR(v.grad[k], ref.grad[k], 1e-12) << k;
  for (size_t k = 0; k < ref.jac.size(); ++k) EXPECT_NEAR(v.jac[k], ref.jac[k], 1e-12) << k;
  const std::vector<double> hess = zvtest::quadraticHessian(zc.get(), lambda, true);
  for (size_t k = 0; k < ref.hess.size(); ++k) EXPECT_NEAR(hess[k], ref.hess[k], 1e-12) << k;
  // Mirrored and repeated terms were merged into one term per pair.
  EXPECT_EQ(zc->model->quadratic->nObjTerms, 3);
  // The objective pairs are (0,0), (1,3) and (2,3). Constraint 0 has (0,2) and (1,1), and
  // constraint 1 has (3,3), (1,2), (0,3) and (0,0), which makes six.
  EXPECT_EQ(zc->model->quadratic->nConTerms, 6);
}

TEST(QuadraticBuilders, NegativeSecondIndexMakesALinearTerm) {
  zvtest::ContextFixture zc;
  makeModel(zc.get());
  const int cons[3] = {0, 0, 1};
  const int vars1[3] = {1, 2, 3};
  // Any negative second index marks a linear term, not just -1. The last entry is a true quadratic
  // term, dropped because its coefficient is 0.
  const int vars2[3] = {-1, -5, 3};
  const double coefs[3] = {2.5, 0.0, 0.0};  // constraint zeros are dropped
  ASSERT_EQ(ZV_add_con_quadratic_struct(zc.get(), 3, cons, vars1, vars2, coefs), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc.get(), 0, -1, 0.0), 0);  // objective zeros are kept
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc.get(), 0, 1, 0.0), 0);
  const ModelInstance *m = zc->model;
  EXPECT_EQ(m->linear->nConTerms, 1);
  EXPECT_EQ(m->linear->nObjTerms, 1);
  EXPECT_EQ(m->quadratic->nConTerms, 0);
  EXPECT_EQ(m->quadratic->nObjTerms, 1);
  EXPECT_EQ(zc->app_cType[0], 1);
  // The only term of constraint 1 was dropped, so its type does not change.
  EXPECT_EQ(zc->app_cType[1], -1);
  // The zero coefficient on x0 * x1 is enough to make the objective quadratic, because that term
  // is kept.
  EXPECT_EQ(zc->objType, 2);
  finalizeAsSolve(zc.get());
  const zvtest::StructureValues v = zvtest::evalStructure(zc.get(), {1.0, 2.0, 3.0, 4.0});
  // Only 2.5 * x1 is left in constraint 0, and x1 is 2.
  EXPECT_DOUBLE_EQ(v.c[0], 5.0);
  EXPECT_DOUBLE_EQ(v.c[1], 0.0);
}

TEST(QuadraticBuilders, AFailingTermStoresNoQuadraticTermButKeepsEarlierLinearOnes) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  makeModel(zc.get());
  const int cons[3] = {0, 0, 0};
  const int vars1[3] = {0, 1, 2};
  const int vars2[3] = {1, -1, 2};
  // The list holds a valid quadratic term, a valid linear term and then an undefined coefficient.
  // The linear term is stored by the time the last entry fails, while the quadratic one is not, so
  // a failed call can still change the model.
  const double coefs[3] = {1.0, 2.0, kNaN};
  EXPECT_EQ(ZV_add_con_quadratic_struct(zc.get(), 3, cons, vars1, vars2, coefs), -507);
  EXPECT_EQ(zc->model->quadratic->nTerms, 0);
  EXPECT_EQ(zc->model->nHessNnz, 0);
  EXPECT_EQ(zc->model->linear->nConTerms, 1);
  EXPECT_EQ(zc->stickyError, 1);
}

TEST(QuadraticBuilders, ArgumentErrorsGiveCodeAndMessage) {
  const int i0[1] = {0};
  const double one[1] = {1.0};
  // Some cases also fix the order of checks: constraint 2 is reported although both variables 9
  // are out of range as well. The one-constraint form reports null coefs under the name of the
  // list form. The range message for the second variable omits "non-negative" because a negative
  // value there is allowed.
  const std::vector<CallCase> cases = {
      {"negative count", [&](ZV_context *c) { return ZV_add_obj_quadratic_struct(c, -1, i0, i0, one); }, -526,
       "ERROR: The number of nonzero elements passed to ZV_add_obj_quadratic_struct() must be non-negative.\n"},
      {"negative count, one", [&](ZV_context *c) { return ZV_add_con_quadratic_struct_one(c, -1, 0, i0, i0, one); },
       -526,
       "ERROR: The number of nonzero elements passed to ZV_add_con_quadratic_struct_one() must be non-negative.\n"},
      {"NULL indexCons", [&](ZV_context *c) { return ZV_add_con_quadratic_struct(c, 1, nullptr, i0, i0, one); }, -517,
       "ERROR: Parameter indexCons passed to ZV_add_con_quadratic_struct() is NULL.\n"},
      {"NULL indexVars1", [&](ZV_context *c) { return ZV_add_con_quadratic_struct(c, 1, i0, nullptr, i0, one); },
       -517, "ERROR: Parameter indexVars1 passed to ZV_add_con_quadratic_struct() is NULL.\n"},
      {"NULL indexVars2", [&](ZV_context *c) { return ZV_add_obj_quadratic_struct(c, 1, i0, nullptr, one); }, -517,
       "ERROR: Parameter indexVars2 passed to ZV_add_obj_quadratic_struct() is NULL.\n"},
      {"NULL coefs", [&](ZV_context *c) { return ZV_add_con_quadratic_struct_one(c, 1, 0, i0, i0, nullptr); }, -517,
       "ERROR: Parameter coefs passed to ZV_add_con_quadratic_struct() is NULL.\n"},
      {"constraint index", [](ZV_context *c) { return ZV_add_con_quadratic_term(c, 2, 9, 9, 1.0); }, -510,
       "ERROR: Constraint index 2 in indexCons[0] outside of range.\n"
       "       The index should be less than 2 and non-negative.\n"},
      {"first variable negative", [](ZV_context *c) { return ZV_add_obj_quadratic_term(c, -1, 0, 1.0); }, -528,
       "ERROR: Variable index -1 in indexVars1[0] outside of range.\n"
       "       The index should be less than 4 and non-negative.\n"},
      {"second variable too large", [](ZV_context *c) { return ZV_add_con_quadratic_term(c, 0, 0, 4, 1.0); }, -528,
       "ERROR: Variable index 4 in indexVars2[0] outside of range.\n"
       "       The index should be less than 4.\n"},
      {"constraint coefficient", [](ZV_context *c) { return ZV_add_con_quadratic_term(c, 1, 3, 2, kNaN); }, -507,
       "ERROR: Constraint quadratic coefficient 0 corresponding to\n"
       "       constraint index=1, variable1 index=3, variable2 index=2 is undefined.\n"},
      {"objective coefficient", [](ZV_context *c) { return ZV_add_obj_quadratic_term(c, 1, 0, kNaN); }, -529,
       "ERROR: Objective quadratic coefficient 0 corresponding to\n"
       "       variable1 index=1, variable2 index=0 is undefined.\n"},
      {"delete before a solve", [&](ZV_context *c) { return ZV_del_con_quadratic_struct(c, 1, i0, i0, i0); }, -515,
       "ERROR: ZV_del_con_quadratic_struct() can only be called to modify the existing problem\n"
       "       after an initial solve has been performed.\n"},
      {"delete all before a solve", [](ZV_context *c) { return ZV_del_obj_quadratic_struct_all(c); }, -515,
       "ERROR: ZV_del_obj_quadratic_struct_all() can only be called to modify the existing problem\n"
       "       after an initial solve has been performed.\n"},
  };
  zvtest::expectBuilderErrors(cases, makeModel);
}

TEST(QuadraticBuilders, DeletionErrorsAndGuards) {
  // Passed as v and v + 1, the first pair is (0, 4), so the first variable is valid and the second
  // is the one reported.
  const int v[3] = {0, 4, 1};
  // The first entry is valid throughout. In the second, both variables are valid and only
  // constraint 2 is out of range.
  const int cons[2] = {1, 2};
  const int valid[2] = {0, 1};
  const std::vector<CallCase> cases = {
      {"second variable", [&](ZV_context *c) { return ZV_del_obj_quadratic_struct(c, 2, v, v + 1); }, -528,
       "ERROR: Variable index 4 outside of range.\n"
       "       The index should be less than 4 and non-negative.\n"},
      {"constraint after both variables", [&](ZV_context *c) { return ZV_del_con_quadratic_struct(c, 2, cons, valid, valid); },
       -510,
       "ERROR: Constraint index 2 outside of range.\n"
       "       The index should be less than 2 and non-negative.\n"},
      {"one form after a solve",
       [&](ZV_context *c) { return ZV_add_con_quadratic_struct_one(c, 1, 0, v, v, std::vector<double>{1.0}.data()); },
       -515,
       "ERROR: ZV_add_con_quadratic_struct_one() cannot be called to modify the existing problem\n"
       "       after a solve.\n"},
  };
  // Deletions before a solve are refused with -515, so the model is finalized first to let these
  // calls reach their index checks.
  zvtest::expectBuilderErrors(cases, [](ZV_context *c) {
    makeModel(c);
    finalizeAsSolve(c);
  });
  // The list form takes the same data after a solve.
  zvtest::ContextFixture zc;
  makeModel(zc.get());
  finalizeAsSolve(zc.get());
  const double q[1] = {1.0};
  // With a count of 1 only v[0] is read, so this adds x0 * x0 to constraint 0 and the invalid 4 is
  // never looked at.
  EXPECT_EQ(ZV_add_con_quadratic_struct(zc.get(), 1, v, v, v, q), 0);
  EXPECT_EQ(zc->modelChangeLevel, 2);

  // The objective deletion wants constraints; deleting all of it does not.
  zvtest::ContextFixture noCons;
  zvtest::OutputCapture out(noCons.get());
  ASSERT_EQ(ZV_add_vars(noCons.get(), 2, nullptr), 0);
  // This model has variables but no constraints, which is the state that separates the two
  // deletion calls below.
  finalizeAsSolve(noCons.get());
  EXPECT_EQ(ZV_del_obj_quadratic_struct_all(noCons.get()), 0);
  EXPECT_EQ(ZV_del_obj_quadratic_struct(noCons.get(), 1, v, v), -515);
  EXPECT_EQ(out.text(), "ERROR: ZV_add_con*() must be called before ZV_del_obj_quadratic_struct().\n");
}

TEST(QuadraticBuilders, DeletionsActAtTheNextSolveOnTermsOfTheLastOne) {
  zvtest::ContextFixture zc;
  makeModel(zc.get());
  // The objective also gets a linear term on x3 next, which no quadratic deletion may remove.
  addTerms(zc.get(), {{0, 1, 3, 2.0}, {0, 2, 2, 1.0}, {1, 0, 1, 3.0}, {-1, 0, 0, 1.0}, {-1, 1, 2, 1.0}});
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 3, 1.0), 0);
  finalizeAsSolve(zc.get());

  const int dCons[2] = {0, 1};
  const int dVars1[2] = {3, 2};  // (0, 3, 1) names the stored (0, 1, 3); (1, 2, 2) was never added
  const int dVars2[2] = {1, 2};
  // Naming a pair that was never added is not an error; the call returns 0 and that entry has no
  // effect.
  ASSERT_EQ(ZV_del_con_quadratic_struct(zc.get(), 2, dCons, dVars1, dVars2), 0);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc.get(), 0, 1, 3, 5.0), 0);  // added after: kept
  ASSERT_EQ(ZV_del_obj_quadratic_struct_all(zc.get()), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc.get(), 3, 3, 0.5), 0);  // kept as well
  EXPECT_EQ(zc->modelChangeLevel, 2);
  // Five terms from the start plus the two added since. Deleted terms stay in the store until the
  // model is finalized again.
  EXPECT_EQ(zc->model->quadratic->nTerms, 7);  // nothing removed yet

  finalizeAsSolve(zc.get());
  const std::vector<double> x{1.0, 2.0, 3.0, 4.0};
  const zvtest::StructureValues v = zvtest::evalStructure(zc.get(), x);
  // The 2 * x1 * x3 term is gone and its replacement with 5 counts, so the value is 40 + 9 = 49.
  // With the deleted term still present it would be 65.
  EXPECT_DOUBLE_EQ(v.c[0], 5.0 * 2.0 * 4.0 + 3.0 * 3.0);
  EXPECT_DOUBLE_EQ(v.c[1], 3.0 * 1.0 * 2.0);
  // Of the quadratic objective only the later 0.5 * x3 * x3 is left, giving 8, and the linear term
  // adds 4.
  EXPECT_DOUBLE_EQ(v.f, 0.5 * 16.0 + 4.0);
  EXPECT_EQ(zc->objType, 2);

  // Without quadratic objective terms the objective is linear again.
  const int obj[1] = {3};
  // The pair (3, 3) is the last quadratic objective term, so removing it leaves just the linear
  // x3, whose value is 4.
  ASSERT_EQ(ZV_del_obj_quadratic_struct(zc.get(), 1, obj, obj), 0);
  finalizeAsSolve(zc.get());
  EXPECT_EQ(zc->objType, 1);
  EXPECT_EQ(zc->model->objQuadraticAdded, 0);
  EXPECT_DOUBLE_EQ(zvtest::evalStructure(zc.get(), x).f, 4.0);
}

}  // namespace
