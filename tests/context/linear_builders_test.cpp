/*
 * Tests the calls that add, delete and change linear terms of constraints, the objective and
 * residuals. Additions append terms, while deletions and changes made after a solve are held back
 * and take effect when the model is finalized for the next one. Most value tests therefore follow
 * one path: build, finalize, modify, finalize again, then compare the evaluated values, gradient
 * and Jacobian. Other tests pin down which calls are allowed before or after a solve, the code and
 * message of each rejected argument, and how far modelChangeLevel rises.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "support/call_cases.h"
#include "support/model_builders.h"
#include "support/structure_eval.h"
#include "support/test_support.h"

namespace {

using zvtest::CallCase;
using zvtest::evalStructure;
using zvtest::finalizeAsSolve;

const double kNaN = std::nan("");
const double kInf = std::numeric_limits<double>::infinity();
// This is the tail of the message for calls that need an earlier solve; the reported function name
// is put in front of it.
const std::string kInitialSolve =
    "() can only be called to modify the existing problem\n"
    "       after an initial solve has been performed.\n";

// Three variables, two constraints.
class LinearModel : public ::testing::Test {
 protected:
  // The checks use EXPECT because googletest's ASSERT macros return from the function, which does
  // not compile in a constructor.
  LinearModel() {
    EXPECT_EQ(ZV_add_vars(zc.get(), 3, nullptr), 0);
    EXPECT_EQ(ZV_add_cons(zc.get(), 2, nullptr), 0);
  }
  // Finalizing comes first because it applies the pending deletions and changes; evaluating
  // without it would not show their effect.
  zvtest::StructureValues solveAndEval() {
    finalizeAsSolve(zc.get());
    return evalStructure(zc.get(), x);
  }
  LinearStore *lin() const { return zc->model->linear; }

  // Powers of ten keep the variables apart in a sum, so a coefficient attached to the wrong
  // variable shows up in the value.
  const std::vector<double> x{1.0, 10.0, 100.0};
  zvtest::ContextFixture zc;
  // Declared after zc because it is built from that context, and members are destroyed in reverse
  // order, so the capture ends before the context goes.
  zvtest::OutputCapture out{zc.get()};
};

// Builds the same sizes as the fixture, but as a plain function that can be passed as a setup
// callback. The limits 2 and 3 in the messages below come from here.
void makeLinearModel(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
}

TEST_F(LinearModel, AdditionsInEveryShapeAddUp) {
  const int cons[3] = {0, 1, 0};
  const int vars[3] = {0, 1, 2};
  const double coefs[3] = {2.0, 3.0, 0.0};  // the zero is dropped
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 3, cons, vars, coefs), 0);
  const int oneVars[2] = {2, 0};
  const double oneCoefs[2] = {-1.0, 4.0};
  ASSERT_EQ(ZV_add_con_linear_struct_one(zc.get(), 2, 1, oneVars, oneCoefs), 0);
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), 0, 0, 0.5), 0);  // repeats (0, 0)
  // Two terms remain from the first call after its zero is dropped, two come from the second and
  // one from the third. The repeated (0, 0) is stored as its own term and summed at evaluation.
  EXPECT_EQ(lin()->nConTerms, 5);
  EXPECT_EQ(zc->app_cType[0], 1);
  EXPECT_EQ(zc->app_cType[1], 1);

  const double objCoefs[2] = {1.0, 0.0};  // the zero is kept
  // The count is 2, so the third entry of vars is not used here.
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 2, vars, objCoefs), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 2, 0.0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 0, 5.0), 0);
  // Two terms from the array call and two single ones make four, because objective terms with a
  // zero coefficient are stored too.
  EXPECT_EQ(lin()->nObjTerms, 4);
  EXPECT_EQ(zc->objType, 1);
  EXPECT_EQ(zc->model->objAdded, 1);

  const zvtest::StructureValues v = solveAndEval();
  EXPECT_DOUBLE_EQ(v.c[0], 2.5 * 1.0);
  EXPECT_DOUBLE_EQ(v.c[1], 4.0 * 1.0 + 3.0 * 10.0 - 100.0);
  // Variable 0 has objective coefficients 1 and 5 and the value 1, which gives 6; the zero terms
  // add nothing.
  EXPECT_DOUBLE_EQ(v.f, 6.0);
  EXPECT_EQ(v.grad, (std::vector<double>{6.0, 0.0, 0.0}));
  // The Jacobian is compared as a dense array, row by row: three columns for constraint 0, then
  // three for constraint 1.
  EXPECT_EQ(v.jac, (std::vector<double>{2.5, 0.0, 0.0, 4.0, 3.0, -1.0}));
}

TEST_F(LinearModel, AllZeroConstraintCoefficientsCheckNoIndex) {
  const int badCons[2] = {7, 0};
  const int badVars[2] = {9, 0};
  const double zeros[2] = {0.0, 0.0};
  // Constraint 7 and variable 9 do not exist, but with nothing except zero coefficients the call
  // has nothing to add and returns before looking at them.
  EXPECT_EQ(ZV_add_con_linear_struct(zc.get(), 2, badCons, badVars, zeros), 0);
  EXPECT_EQ(ZV_add_con_linear_term(zc.get(), 5, 5, 0.0), 0);
  EXPECT_EQ(lin()->nConTerms, 0);
  EXPECT_EQ(zc->app_cType[0], -1);
  EXPECT_EQ(out.text(), "");
  // One non-zero coefficient: every term's indices are checked, and none of
  // the call's terms is kept.
  const double someNonZero[2] = {0.0, 1.0};
  // Term 0 is reported although its own coefficient is zero. Its constraint 7 is out of range as
  // well, but the variable is checked first, hence -528 and not -510.
  EXPECT_EQ(ZV_add_con_linear_struct(zc.get(), 2, badCons, badVars, someNonZero), -528);
  EXPECT_EQ(out.text(),
            "ERROR: Variable index 9 outside of range.\n"
            "       The index should be less than 3 and non-negative.\n");
  EXPECT_EQ(lin()->nConTerms, 0);
  // The Jacobian count has to be untouched too, since a failed call must not leave it ahead of the
  // stored terms.
  EXPECT_EQ(zc->model->nCJacNnz, 0);
}

TEST(LinearBuilders, CountZeroAcceptsNullArrays) {
  zvtest::ContextFixture zc;
  makeLinearModel(zc.get());
  ASSERT_EQ(ZV_add_rsds(zc.get(), 1, nullptr), 0);
  EXPECT_EQ(ZV_add_con_linear_struct(zc.get(), 0, nullptr, nullptr, nullptr), 0);
  // With a count of 0, constraint 9 goes unchecked as well.
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc.get(), 0, 9, nullptr, nullptr), 0);
  EXPECT_EQ(ZV_add_obj_linear_struct(zc.get(), 0, nullptr, nullptr), 0);
  EXPECT_EQ(ZV_add_rsd_linear_struct(zc.get(), 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ZV_add_rsd_linear_struct_one(zc.get(), 0, 0, nullptr, nullptr), 0);
  // The deletions and changes below are refused before an initial solve, even though the additions
  // above are not.
  finalizeAsSolve(zc.get());
  EXPECT_EQ(ZV_del_con_linear_struct(zc.get(), 0, nullptr, nullptr), 0);
  EXPECT_EQ(ZV_del_con_linear_struct_one(zc.get(), 0, 0, nullptr), 0);
  EXPECT_EQ(ZV_chg_con_linear_struct(zc.get(), 0, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ZV_chg_con_linear_struct_one(zc.get(), 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(ZV_del_obj_linear_struct(zc.get(), 0, nullptr), 0);
  EXPECT_EQ(ZV_chg_obj_linear_struct(zc.get(), 0, nullptr, nullptr), 0);
  // Finalizing leaves the level at -1, and calls with nothing to do must not raise it, or the
  // model would look modified.
  EXPECT_EQ(zc->modelChangeLevel, -1);
  EXPECT_EQ(zc->stickyError, 0);
}

TEST(LinearBuilders, ArgumentErrorsGiveCodeAndMessage) {
  const int i0[1] = {0};
  const double one[1] = {1.0};
  // The lambdas refer to i0 and one, so the cases run while these arrays exist. In the _one
  // variant a negative count is reported under its own name, but a null array under
  // ZV_add_con_linear_struct, so the expected texts differ in that respect.
  const std::vector<CallCase> cases = {
      {"negative count", [&](ZV_context *c) { return ZV_add_con_linear_struct(c, -1, i0, i0, one); }, -526,
       "ERROR: The number of nonzero elements passed to ZV_add_con_linear_struct() must be non-negative.\n"},
      {"negative count, one", [&](ZV_context *c) { return ZV_add_con_linear_struct_one(c, -2, 0, i0, one); }, -526,
       "ERROR: The number of nonzero elements passed to ZV_add_con_linear_struct_one() must be non-negative.\n"},
      {"NULL indexCons", [&](ZV_context *c) { return ZV_add_con_linear_struct(c, 1, nullptr, i0, one); }, -517,
       "ERROR: Parameter indexCons passed to ZV_add_con_linear_struct() is NULL.\n"},
      {"NULL indexVars", [&](ZV_context *c) { return ZV_add_con_linear_struct_one(c, 1, 0, nullptr, one); }, -517,
       "ERROR: Parameter indexVars passed to ZV_add_con_linear_struct() is NULL.\n"},
      {"NULL coefs", [&](ZV_context *c) { return ZV_add_obj_linear_struct(c, 1, i0, nullptr); }, -517,
       "ERROR: Parameter coefs passed to ZV_add_obj_linear_struct() is NULL.\n"},
      {"NULL indexRsds", [&](ZV_context *c) { return ZV_add_rsd_linear_struct(c, 1, nullptr, i0, one); }, -517,
       "ERROR: Parameter indexRsds passed to ZV_add_rsd_linear_struct() is NULL.\n"},
      {"constraint index", [](ZV_context *c) { return ZV_add_con_linear_term(c, 2, 0, 1.0); }, -510,
       "ERROR: Constraint index 2 outside of range.\n"
       "       The index should be less than 2 and non-negative.\n"},
      {"variable index first", [](ZV_context *c) { return ZV_add_con_linear_term(c, 5, -1, 1.0); }, -528,
       "ERROR: Variable index -1 outside of range.\n"
       "       The index should be less than 3 and non-negative.\n"},
      {"residual index", [](ZV_context *c) { return ZV_add_rsd_linear_term(c, 1, 0, 1.0); }, -532,
       "ERROR: Residual index 1 outside of range.\n"
       "       The index should be less than 1 and non-negative.\n"},
      {"constraint coefficient", [](ZV_context *c) { return ZV_add_con_linear_term(c, 1, 2, kNaN); }, -507,
       "ERROR: Coefficient 0 corresponding to constraint 1 and variable 2.\n"
       "       is undefined.\n"},
      {"objective coefficient", [](ZV_context *c) { return ZV_add_obj_linear_term(c, 2, kInf); }, -529,
       "ERROR: Objective coefficient 0 corresponding to variable 2.\n"
       "       is undefined.\n"},
      {"residual coefficient", [](ZV_context *c) { return ZV_add_rsd_linear_term(c, 0, 1, -kInf); }, -531,
       "ERROR: Coefficient 0 corresponding to residual 0 and variable 1.\n"
       "       is undefined.\n"},
  };
  // A residual is added here so that the residual cases get as far as their index and coefficient
  // checks.
  zvtest::expectBuilderErrors(cases, [](ZV_context *c) {
    makeLinearModel(c);
    ASSERT_EQ(ZV_add_rsds(c, 1, nullptr), 0);
  });
  // This run uses the plain model without residuals, where the missing residuals are reported
  // before any index is looked at.
  zvtest::expectBuilderErrors({{"residuals missing", [](ZV_context *c) { return ZV_add_rsd_linear_term(c, 0, 0, 1.0); },
                                -515, "ERROR: ZV_add_rsd*() must be called before ZV_add_rsd_linear_struct().\n"}},
                              makeLinearModel);
}

TEST(LinearBuilders, SolveOrderGuards) {
  const int i0[1] = {0};
  const double one[1] = {1.0};
  struct Guarded {
    // The single-term calls report the name of the corresponding array call, so this name differs
    // from the function called in those entries.
    const char *name;  // reported name
    std::function<int(ZV_context *)> call;
  };
  const std::vector<Guarded> beforeSolve = {
      {"ZV_del_con_linear_struct", [&](ZV_context *c) { return ZV_del_con_linear_struct(c, 1, i0, i0); }},
      {"ZV_del_con_linear_struct_one", [&](ZV_context *c) { return ZV_del_con_linear_struct_one(c, 1, 0, i0); }},
      {"ZV_del_con_linear_struct", [](ZV_context *c) { return ZV_del_con_linear_term(c, 0, 0); }},
      {"ZV_chg_con_linear_struct", [&](ZV_context *c) { return ZV_chg_con_linear_struct(c, 1, i0, i0, one); }},
      {"ZV_chg_con_linear_struct_one",
       [&](ZV_context *c) { return ZV_chg_con_linear_struct_one(c, 1, 0, i0, one); }},
      {"ZV_chg_con_linear_struct", [](ZV_context *c) { return ZV_chg_con_linear_term(c, 0, 0, 1.0); }},
      {"ZV_del_obj_linear_struct", [&](ZV_context *c) { return ZV_del_obj_linear_struct(c, 1, i0); }},
      {"ZV_del_obj_linear_struct", [](ZV_context *c) { return ZV_del_obj_linear_term(c, 0); }},
      {"ZV_chg_obj_linear_struct", [&](ZV_context *c) { return ZV_chg_obj_linear_struct(c, 1, i0, one); }},
      {"ZV_chg_obj_linear_struct", [](ZV_context *c) { return ZV_chg_obj_linear_term(c, 0, 1.0); }},
  };
  std::vector<CallCase> cases;
  for (const Guarded &g : beforeSolve) cases.push_back({g.name, g.call, -515, "ERROR: " + std::string(g.name) + kInitialSolve});
  // The calls refer to the local arrays and every argument is valid, so the order of calls is the
  // sole reason left for a refusal.
  zvtest::expectBuilderErrors(cases, makeLinearModel);

  // Residual additions have the opposite rule: they are accepted before a solve and refused once
  // one has taken place.
  const std::vector<Guarded> afterSolve = {
      {"ZV_add_rsd_linear_struct", [&](ZV_context *c) { return ZV_add_rsd_linear_struct(c, 1, i0, i0, one); }},
      {"ZV_add_rsd_linear_struct_one",
       [&](ZV_context *c) { return ZV_add_rsd_linear_struct_one(c, 1, 0, i0, one); }},
      {"ZV_add_rsd_linear_struct", [](ZV_context *c) { return ZV_add_rsd_linear_term(c, 0, 0, 1.0); }},
  };
  cases.clear();
  for (const Guarded &g : afterSolve) {
    cases.push_back({g.name, g.call, -515,
                     "ERROR: " + std::string(g.name) +
                         "() cannot be called to modify the existing problem\n       after a solve.\n"});
  }
  zvtest::expectBuilderErrors(cases, [](ZV_context *c) {
    makeLinearModel(c);
    ASSERT_EQ(ZV_add_rsds(c, 1, nullptr), 0);
    // Finalizing at the end of the setup puts each case in the state that follows a solve, with
    // the residual already in place.
    finalizeAsSolve(c);
  });
}

TEST_F(LinearModel, DeletionsTouchOnlyTermsPresentAtTheLastSolve) {
  const int cons[4] = {0, 0, 1, 1};
  const int vars[4] = {0, 0, 1, 2};
  const double coefs[4] = {1.0, 2.0, 3.0, 4.0};
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 4, cons, vars, coefs), 0);
  finalizeAsSolve(zc.get());
  // One deletion covers every stored term of the pair, here the coefficients 1 and 2.
  ASSERT_EQ(ZV_del_con_linear_term(zc.get(), 0, 0), 0);  // both (0, 0) terms
  EXPECT_EQ(zc->modelChangeLevel, 1);
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), 0, 0, 5.0), 0);  // added after the solve: stays
  const int delVars[2] = {1, 0};
  ASSERT_EQ(ZV_del_con_linear_struct_one(zc.get(), 2, 1, delVars), 0);  // (1, 1); (1, 0) was never there
  // Nothing is removed before the next solve.
  EXPECT_EQ(lin()->nConTerms, 5);
  zvtest::StructureValues v = solveAndEval();
  // Of the five terms, the two old (0, 0) terms and (1, 1) are gone. What remains is (1, 2) with 4
  // and the new (0, 0) with 5.
  EXPECT_EQ(lin()->nConTerms, 2);
  EXPECT_DOUBLE_EQ(v.c[0], 5.0);
  EXPECT_DOUBLE_EQ(v.c[1], 400.0);
  EXPECT_EQ(v.jac, (std::vector<double>{5.0, 0.0, 0.0, 0.0, 0.0, 4.0}));

  // The last linear term of a linear constraint leaves it without structure.
  ASSERT_EQ(ZV_del_con_linear_term(zc.get(), 0, 0), 0);
  v = solveAndEval();
  // The type falls back to -1 once the constraint has no terms, while constraint 1 keeps type 1
  // through its remaining term.
  EXPECT_EQ(zc->app_cType[0], -1);
  EXPECT_EQ(zc->app_cType[1], 1);
  EXPECT_DOUBLE_EQ(v.c[0], 0.0);
}

TEST_F(LinearModel, ChangeReplacesTheTermsOfTheLastSolve) {
  const int cons[3] = {0, 0, 1};
  const int vars[3] = {0, 1, 2};
  const double coefs[3] = {1.0, 2.0, 3.0};
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 3, cons, vars, coefs), 0);
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 3, vars, coefs), 0);
  finalizeAsSolve(zc.get());

  // The change replaces the coefficient 1 of the last solve with 7. The 0.5 added next is a
  // separate term, so the pair evaluates to 7.5.
  ASSERT_EQ(ZV_chg_con_linear_term(zc.get(), 0, 0, 7.0), 0);  // replaced
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), 0, 0, 0.5), 0);  // added after: kept beside it
  const int oneVars[2] = {1, 2};
  const double oneCoefs[2] = {0.0, 6.0};                         // (0, 1) removed, (0, 2) new
  ASSERT_EQ(ZV_chg_con_linear_struct_one(zc.get(), 2, 0, oneVars, oneCoefs), 0);
  const int chgCons[1] = {1};
  const int chgVars[1] = {2};
  const double chgCoefs[1] = {-3.0};
  ASSERT_EQ(ZV_chg_con_linear_struct(zc.get(), 1, chgCons, chgVars, chgCoefs), 0);
  ASSERT_EQ(ZV_chg_obj_linear_term(zc.get(), 0, 0.0), 0);  // objective keeps a zero term
  const double objCoefs[2] = {-2.0, 9.0};
  ASSERT_EQ(ZV_chg_obj_linear_struct(zc.get(), 2, oneVars, objCoefs), 0);

  const zvtest::StructureValues v = solveAndEval();
  // Row 0 holds 7 + 0.5, the removed entry and the new 6. In row 1 the old 3 has been replaced by
  // -3, not added to it.
  EXPECT_EQ(v.jac, (std::vector<double>{7.5, 0.0, 6.0, 0.0, 0.0, -3.0}));
  EXPECT_EQ(v.grad, (std::vector<double>{0.0, -2.0, 9.0}));
  // The coefficients 1, 2 and 3 were replaced one for one by 0, -2 and 9, so three terms remain,
  // including the zero.
  EXPECT_EQ(lin()->nObjTerms, 3);
  EXPECT_EQ(out.text(), "");
}

TEST_F(LinearModel, ObjectiveDeletions) {
  const int vars[3] = {0, 1, 0};
  const double coefs[3] = {1.0, 2.0, 3.0};
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 3, vars, coefs), 0);
  finalizeAsSolve(zc.get());
  ASSERT_EQ(ZV_del_obj_linear_term(zc.get(), 0), 0);
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 0, 4.0), 0);
  // The deletion took both terms of variable 0, with 1 and 3, and left the 4 added afterwards.
  EXPECT_EQ(solveAndEval().grad, (std::vector<double>{4.0, 2.0, 0.0}));
  const int both[2] = {0, 1};
  // The evaluation above finalized the model, so the term with 4 is now old enough to be deleted
  // as well.
  ASSERT_EQ(ZV_del_obj_linear_struct(zc.get(), 2, both), 0);
  EXPECT_EQ(solveAndEval().grad, (std::vector<double>{0.0, 0.0, 0.0}));
  EXPECT_EQ(zc->objType, -1);
}

TEST(LinearBuilders, DeletingTheWholeLinearObjectiveActsAtOnce) {
  zvtest::ContextFixture zc;
  makeLinearModel(zc.get());
  const int vars[2] = {0, 1};
  const double coefs[2] = {1.0, 2.0};
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 2, vars, coefs), 0);
  // Unlike the deletions by index, this one empties the store at once, so the checks below need no
  // finalize step. Before a solve it also leaves the change level at 0.
  ASSERT_EQ(ZV_del_obj_linear_struct_all(zc.get()), 0);  // allowed before a solve
  EXPECT_EQ(zc->model->linear->nObjTerms, 0);
  EXPECT_EQ(zc->model->objLinearAdded, 0);
  EXPECT_EQ(zc->objType, -1);
  EXPECT_EQ(zc->modelChangeLevel, 0);

  // On a quadratic objective only the linear part goes; later terms stay.
  ASSERT_EQ(ZV_add_obj_linear_struct(zc.get(), 2, vars, coefs), 0);
  ASSERT_EQ(ZV_add_obj_quadratic_term(zc.get(), 2, 2, 1.0), 0);
  finalizeAsSolve(zc.get());
  ASSERT_EQ(ZV_del_obj_linear_struct_all(zc.get()), 0);
  // The type stays 2 because the quadratic term remains, whereas the purely linear objective above
  // fell back to -1.
  EXPECT_EQ(zc->objType, 2);
  EXPECT_EQ(zc->modelChangeLevel, 1);
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 1, 5.0), 0);
  finalizeAsSolve(zc.get());
  // Variable 1 gets its 5 from the term added after the deletion. Variable 2 gets 2 * 1 * 3 = 6
  // from the quadratic term, and the old coefficients 1 and 2 are gone.
  EXPECT_EQ(evalStructure(zc.get(), {1.0, 1.0, 3.0}).grad, (std::vector<double>{0.0, 5.0, 6.0}));
}

TEST(LinearBuilders, ResidualTermsKeepZeroCoefficients) {
  zvtest::ContextFixture zc;
  makeLinearModel(zc.get());
  ASSERT_EQ(ZV_add_rsds(zc.get(), 2, nullptr), 0);
  const int rsds[2] = {0, 1};
  const int vars[2] = {0, 2};
  const double coefs[2] = {2.0, 0.0};
  ASSERT_EQ(ZV_add_rsd_linear_struct(zc.get(), 2, rsds, vars, coefs), 0);
  const int oneVars[2] = {1, 1};
  const double oneCoefs[2] = {1.0, 0.5};
  ASSERT_EQ(ZV_add_rsd_linear_struct_one(zc.get(), 2, 1, oneVars, oneCoefs), 0);
  ASSERT_EQ(ZV_add_rsd_linear_term(zc.get(), 0, 2, -1.0), 0);
  // Two, two and one terms are stored. Neither the zero coefficient nor the repeated pair (1, 1)
  // reduces the count, in contrast to constraint terms, where a zero is dropped.
  EXPECT_EQ(zc->model->linear->nRsdTerms, 5);
  EXPECT_EQ(zc->rsd_type[0], 1);
  EXPECT_EQ(zc->rsd_type[1], 1);
  EXPECT_EQ(zc->modelChangeLevel, 0);
  finalizeAsSolve(zc.get());
  const double x[3] = {1.0, 10.0, 100.0};
  double r[2] = {0.0, 0.0};
  evalLinearRsd(zc->model->linear, x, r);
  EXPECT_DOUBLE_EQ(r[0], 2.0 - 100.0);
  // The repeated pair sums to 1 + 0.5, times 10 gives 15, and the zero term on variable 2 adds
  // nothing.
  EXPECT_DOUBLE_EQ(r[1], 15.0);
}

TEST_F(LinearModel, ChangeLevelAfterASolve) {
  finalizeAsSolve(zc.get());
  const double zero[1] = {0.0};
  const int i0[1] = {0};
  ASSERT_EQ(ZV_add_con_linear_struct(zc.get(), 1, i0, i0, zero), 0);  // adds nothing
  // A call whose coefficients are all zero stores nothing, so the level stays at the -1 left by
  // finalizing.
  EXPECT_EQ(zc->modelChangeLevel, -1);
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), 0, 1, 1.0), 0);
  EXPECT_EQ(zc->modelChangeLevel, 1);
  ASSERT_EQ(ZV_add_con_quadratic_term(zc.get(), 1, 0, 1, 1.0), 0);
  EXPECT_EQ(zc->modelChangeLevel, 2);
  // The level keeps the highest change since the last solve: a linear addition, worth 1 by itself,
  // must not lower the 2 set by the quadratic term.
  ASSERT_EQ(ZV_add_obj_linear_term(zc.get(), 1, 1.0), 0);
  EXPECT_EQ(zc->modelChangeLevel, 2);
}

TEST(LinearBuilders, OutOfMemoryReturnsTheCodeAndReleasesTheContext) {
  zvtest::ContextFixture zc;
  const zvtest::OutputCapture out(zc.get());
  makeLinearModel(zc.get());
  const int cons[2] = {0, 1};
  // One coefficient has to be non-zero, since with zeros alone the call would return before it
  // allocates. The array cons doubles as the variable indices, which are valid for this model.
  const double coefs[2] = {0.0, 1.0};
  {
    const zvtest::ForcedAllocationFailure failure(0);
    EXPECT_EQ(ZV_add_con_linear_struct(zc.get(), 2, cons, cons, coefs), -503);
  }
  // The code is also recorded in the context, and the mutex check that follows shows that the
  // error path released the lock.
  EXPECT_EQ(zc->returnCode, -503);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

}  // namespace
