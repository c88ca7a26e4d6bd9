/*
 * Checks how variables are declared as complementary pairs, by building small models and comparing
 * return codes, message texts and the context's app_cc arrays with fixed values. The fixture tests
 * work on a context with eight variables, while the error tables hold callbacks that receive the
 * context they act on. Order matters: variables must exist before pairs, pairs before their
 * tolerances, and a solve closes the declaration. The last tests cover the ZVL_ entry points and
 * checkCompConsFeasible(), which uses the declared pairs to adjust a caller's list of lower
 * bounds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "context/compcons_pairs.h"
#include "older_fixture.h"
#include "support/call_cases.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

// Copies a C array into a vector so that EXPECT_EQ compares the elements and not the pointers. The
// caller must make sure that n entries are readable.
std::vector<int> ints(const int *p, int n) { return std::vector<int>(p, p + n); }

// Variables 0 to 7 exist in every test, so 8 is the first index out of range. The constructor body
// runs after the member initialisers, so the capture is already attached while the variables are
// added. It uses EXPECT_EQ because the ASSERT_ macros return from the function, which a
// constructor does not allow.
class CompCons : public ::testing::Test {
 protected:
  CompCons() { EXPECT_EQ(ZV_add_vars(zc.get(), 8, nullptr), 0); }
  // Returns a copy, so a result taken before a call can be compared with the state after it. An
  // entry of -1 marks a variable that is in no pair.
  std::vector<int> partners() const { return ints(zc->app_ccPartner, zc->app_n); }
  zvtest::ContextFixture zc;
  // Must stay below zc: members are initialised in the order of declaration, and this one needs
  // zc.get().
  zvtest::OutputCapture out{zc.get()};
};

TEST_F(CompCons, AddedPairsAreNumberedInOrder) {
  const int types[3] = {0, 0, 0};
  const int first[3] = {0, 2, 4};
  const int second[3] = {1, 3, 5};
  int idx[3] = {-1, -1, -1};
  // The count is 2 although the arrays hold three entries, so the pair (4, 5) is not declared and
  // idx[2] keeps its -1 until the next call fills it.
  ASSERT_EQ(ZV_add_compcons(zc.get(), 2, types, first, second, idx), 0);
  EXPECT_EQ(ints(idx, 2), (std::vector<int>{0, 1}));
  // The larger index comes first on purpose. The two index lists keep the order given, 7 in the
  // first and 4 in the second.
  ASSERT_EQ(ZV_add_compcon(zc.get(), 0, 7, 4, &idx[2]), 0);
  EXPECT_EQ(idx[2], 2);
  int count = -1;
  ASSERT_EQ(ZV_get_number_compcons(zc.get(), &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(ints(zc->app_ccIndexList1, 3), (std::vector<int>{0, 2, 7}));
  EXPECT_EQ(ints(zc->app_ccIndexList2, 3), (std::vector<int>{1, 3, 4}));
  // The partner table is symmetric: the pair (7, 4) puts 4 at position 7 and 7 at position 4.
  // Variables 5 and 6 stay at -1.
  EXPECT_EQ(partners(), (std::vector<int>{1, 0, 3, 2, 7, -1, -1, 4}));
  EXPECT_EQ(zc->presolveStale, 1);
  // A variable added later is in no pair.
  ASSERT_EQ(ZV_add_var(zc.get(), nullptr), 0);
  // The partner table has to grow with the ninth variable, or this read would lie past its end.
  EXPECT_EQ(zc->app_ccPartner[8], -1);
  EXPECT_EQ(out.text(), "");
}

TEST_F(CompCons, RefusedPairListsAddNothing) {
  // This pair takes number 0. It gives the refused lists something to clash with and makes 1 the
  // next free number, which the loop below relies on.
  ASSERT_EQ(ZV_add_compcon(zc.get(), 0, 1, 2, nullptr), 0);
  const std::vector<int> before = partners();
  struct Case {
    const char *what;
    std::vector<int> types, first, second;
    int code;
    std::string message;
  };
  // Apart from the fault under test the entries are valid, so the code and text point to one
  // cause. In the first case, for example, variables 3 to 7 and 0 are free and in range, and just
  // the type at position 2 is refused. The texts name ZV_set_compcons() although the loop calls
  // ZV_add_compcons().
  const Case cases[] = {
      {"type 1 at position 2", {0, 0, 1}, {3, 4, 5}, {6, 7, 0}, -515,
       "ERROR: The current version of Zorvan only supports complementarity constraints\n"
       "       of type ZV_CCTYPE_VAR (two non-negative variables). ccTypes[2] is\n"
       "       marked as an invalid type.\n"},
      {"negative second index", {0}, {3}, {-1}, -510,
       "ERROR: A negative variable index was passed to ZV_set_compcons().\n"
       "       indexComps2[0]=-1.\n"},
      {"first index too large", {0, 0}, {3, 8}, {4, 5}, -510,
       "ERROR: Variable index passed to ZV_set_compcons() is out of bounds.\n"
       "       indexComps1[1]=8 (must be less than 8).\n"},
      // Every pair is checked before any is stored: the first pair of the
      // list would be valid on its own.
      {"variable repeated within the list", {0, 0}, {4, 6}, {6, 7}, -510,
       "ERROR: Zorvan only allows a variable to appear once in a complementarity constraint.\n"
       "Variable 6 appears more than once.  Please reformulate.\n"},
      {"variable of an existing pair", {0}, {5}, {2}, -510,
       "ERROR: Zorvan only allows a variable to appear once in a complementarity constraint.\n"
       "Variable 2 appears more than once.  Please reformulate.\n"},
      {"variable paired with itself", {0}, {3}, {3}, -510,
       "ERROR: Zorvan only allows a variable to appear once in a complementarity constraint.\n"
       "Variable 3 appears more than once.  Please reformulate.\n"},
  };
  // The cases share one context, so each refusal must leave it as it was for the next case to
  // start from the same single pair.
  for (const Case &c : cases) {
    out.clear();
    const int count = static_cast<int>(c.types.size());
    std::vector<int> idx(count, -1);
    EXPECT_EQ(ZV_add_compcons(zc.get(), count, c.types.data(), c.first.data(), c.second.data(), idx.data()),
              c.code)
        << c.what;
    EXPECT_EQ(out.text(), c.message) << c.what;
    EXPECT_EQ(zc->app_ncc, 1) << c.what;
    EXPECT_EQ(partners(), before) << c.what;
    // Unlike the errors in the next test, these refusals do not set the sticky flag. That is what
    // lets the loop go on and the valid pair after it be accepted.
    EXPECT_EQ(zc->stickyError, 0) << c.what;
    EXPECT_EQ(zc->returnCode, 0) << c.what;
    EXPECT_EQ(idx[0], 1) << c.what;  // the indices are written before the check
  }
  // The refused pair (4, 6) can be declared on its own afterwards.
  ASSERT_EQ(ZV_add_compcon(zc.get(), 0, 4, 6, nullptr), 0);
  EXPECT_EQ(zc->app_ncc, 2);
}

// Holds the errors about arguments and call order, each given as a call, its return code and its
// full message. The callbacks work on the context passed to them, so no fixture is needed.
TEST(CompConsErrors, ArgumentAndCallOrderErrorsAreSticky) {
  const int types[1] = {0}, first[1] = {0}, second[1] = {1};
  // Two variables make the pair (0, 1) valid, so the case after a solve can fail just because of
  // the solve. The lambda returns nothing, as ASSERT_EQ requires.
  auto addVars = [](ZV_context *zc) { ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0); };
  zvtest::expectBuilderErrors(
      {
          {"negative count", [&](ZV_context *zc) { return ZV_add_compcons(zc, -1, types, first, second, nullptr); },
           -526, "ERROR: The number of complementarity constraints passed to ZV_add_compcons() must be non-negative.\n"},
          {"NULL second list", [&](ZV_context *zc) { return ZV_set_compcons(zc, 1, types, first, nullptr); }, -517,
           "ERROR: Parameter indexComps2 passed to ZV_set_compcons() is NULL.\n"},
          {"after a solve",
           [&](ZV_context *zc) {
             // Puts the context into its state after a solve without running one here. The pair
             // that follows would otherwise be acceptable.
             zvtest::finalizeAsSolve(zc);
             return ZV_add_compcon(zc, 0, 0, 1, nullptr);
           },
           -515,
           "ERROR: ZV_add_compcons() cannot be called to modify the existing problem\n       after a solve.\n"},
          {"feasibility tolerances without pairs",
           [&](ZV_context *zc) {
             // Index 0 and the tolerance would suit a model with one pair. The call is refused
             // because there is no pair at all.
             const int idx[1] = {0};
             const double tol[1] = {1e-3};
             return ZV_set_compcon_feastols(zc, 1, idx, tol);
           },
           -526,
           "ERROR: There are currently no complementarity constraints in the model.\n"
           "       First call ZV_set_compcons() before calling ZV_set_compcon_feastols().\n"},
      },
      addVars);
  // Needs a table of its own, because the setup above adds the variables whose absence is tested
  // here. This setup does nothing.
  zvtest::expectBuilderErrors({{"before any variable",
                                [&](ZV_context *zc) { return ZV_add_compcons(zc, 1, types, first, second, nullptr); },
                                -515, "ERROR: ZV_add_var*() must be called before ZV_add_compcons().\n"}},
                              [](ZV_context *) {});
}

TEST_F(CompCons, PairAttributes) {
  // Without pairs the _all forms have nothing to do.
  EXPECT_EQ(ZV_set_compcon_scalings_all(zc.get(), nullptr), 0);
  EXPECT_EQ(out.text(), "");
  const int types[2] = {0, 0}, first[2] = {0, 2}, second[2] = {1, 3};
  ASSERT_EQ(ZV_set_compcons(zc.get(), 2, types, first, second), 0);

  const double factors[2] = {2.0, 3.0};
  ASSERT_EQ(ZV_set_compcon_scalings_all(zc.get(), factors), 0);
  EXPECT_EQ(zc->conScalingsSet, 1);
  // Added after the factors were set, this pair gets the default factor 1, which gives {2, 3, 1}.
  ASSERT_EQ(ZV_add_compcon(zc.get(), 0, 4, 5, nullptr), 0);
  EXPECT_EQ(std::vector<double>(zc->app_ccScaleFactors, zc->app_ccScaleFactors + 3),
            (std::vector<double>{2, 3, 1}));
  // NaN is in the list because it compares false with everything, so a plain test for "less than
  // or equal to zero" would let it through.
  for (double bad : {0.0, -1.0, std::nan("")}) {
    out.clear();
    EXPECT_EQ(ZV_set_compcon_scaling(zc.get(), 0, bad), 0);
    EXPECT_EQ(out.text(),
              "WARNING: ccScaleFactors[0] corresponding to complementarity constraint 0\n"
              "         is non-positive.  The default scaling will be used.\n");
    // The first bad value, 0.0, replaces the 2.0 set above. For the other two the factor is
    // already 1.0, and the check shows that the bad value was not stored over it.
    EXPECT_EQ(zc->app_ccScaleFactors[0], 1.0);
  }

  // Setting one tolerance makes room for all three pairs. The two that were not named read 0.
  ASSERT_EQ(ZV_set_compcon_feastol(zc.get(), 2, 1e-4), 0);
  EXPECT_EQ(std::vector<double>(zc->app_ccFeasTols, zc->app_ccFeasTols + 3), (std::vector<double>{0, 0, 1e-4}));
  EXPECT_EQ(zc->feasTolsSet, 1);

  // The names follow the index list and not its order: names[0] goes to pair 2 and names[1] to
  // pair 0. Pair 1 is left out and keeps a null name.
  const int idx[2] = {2, 0};
  const char *names[2] = {"long_pair", "p"};
  ASSERT_EQ(ZV_set_compcon_names(zc.get(), 2, idx, names), 0);
  EXPECT_STREQ(zc->app_ccNames[2], "long_pair");
  EXPECT_STREQ(zc->app_ccNames[0], "p");
  EXPECT_EQ(zc->app_ccNames[1], nullptr);
  EXPECT_EQ(zc->namesSet, 1);
  EXPECT_EQ(zc->stickyError, 0);
}

// The zc parameter of the callbacks hides the fixture's member of the same name, so the calls act
// on the context handed to them. The setup therefore builds its own model of four variables and
// two pairs.
TEST_F(CompCons, PairAttributeErrors) {
  const int types[2] = {0, 0}, first[2] = {0, 2}, second[2] = {1, 3};
  const double tols[3] = {1e-3, 1e-3, 1e-3};
  // Three entries for two pairs, with every index in range, so the count alone is at fault.
  const int tooMany[3] = {0, 1, 0};
  // With pairs 0 and 1 declared, 2 is the first index past the end.
  const int outside[1] = {2};
  // The singular ZV_set_compcon_name() reports its error under the plural name and as ccNames[0],
  // that is, as a list of length one.
  zvtest::expectBuilderErrors(
      {
          {"more entries than pairs",
           [&](ZV_context *zc) { return ZV_set_compcon_feastols(zc, 3, tooMany, tols); }, -526,
           "ERROR: The number of complementarity constraints passed to ZV_set_compcon_feastols()\n"
           "       exceeds the number of complementarity constraints in the model.\n"},
          {"pair index out of range", [&](ZV_context *zc) { return ZV_set_compcon_scalings(zc, 1, outside, tols); },
           -510,
           "ERROR: Complementarity constraint index 2 outside of range.\n"
           "       The index should be less than 2 and non-negative.\n"},
          {"NULL index list", [&](ZV_context *zc) { return ZV_set_compcon_names(zc, 1, nullptr, nullptr); }, -517,
           "ERROR: Parameter indexCompCons passed to ZV_set_compcon_names() is NULL.\n"},
          {"singular form without a name", [&](ZV_context *zc) { return ZV_set_compcon_name(zc, 0, nullptr); }, -517,
           "ERROR: Parameter ccNames[0] passed to ZV_set_compcon_names() is NULL.\n"},
      },
      [&](ZV_context *zc) {
        ASSERT_EQ(ZV_add_vars(zc, 4, nullptr), 0);
        ASSERT_EQ(ZV_set_compcons(zc, 2, types, first, second), 0);
      });
}

// The ZVL_ functions report the same kinds of mistake, but stickyError stays 0, so one model can
// go through several refusals in a row.
TEST(OlderCompCons, DeclarationErrorsAreNotSticky) {
  zvtest::OlderContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  const int first[1] = {0}, second[1] = {1};
  EXPECT_EQ(ZVL_addcompcons(zc.get(), 1, first, second), -515);
  EXPECT_EQ(out.text(), "ERROR: Cannot call ZVL_addcompcons before ZVL_init_problem.\n");
  EXPECT_EQ(zc->stickyError, 0);

  // A second context is needed because the first has no problem set up, so its calls stop at that
  // check.
  zvtest::ContextFixture model;
  zvtest::OutputCapture modelOut(model.get());
  ASSERT_EQ(ZV_add_vars(model.get(), 3, nullptr), 0);
  // A first call with no pairs leaves the one-time declaration open.
  ASSERT_EQ(ZVL_set_compcons(model.get(), 0, nullptr, nullptr), 0);
  ASSERT_EQ(ZVL_set_compcons(model.get(), 1, first, second), 0);
  // The one-time rule belongs to ZVL_set_compcons(). The calls to ZVL_addcompcons() below get past
  // this point and fail on their own arguments.
  EXPECT_EQ(ZVL_set_compcons(model.get(), 1, first, second), -515);
  EXPECT_EQ(modelOut.text(), "ERROR: Can only call ZVL_set_compcons once to set all complementarities.\n");
  modelOut.clear();
  // More pairs than variables is refused silently.
  const int many[4] = {0, 1, 2, 0};
  // Four pairs against three variables give -507.
  EXPECT_EQ(ZVL_addcompcons(model.get(), 4, many, many), -507);
  EXPECT_EQ(modelOut.text(), "");
  // Variable 2 is in range and still free, so -3 is the sole reason for the refusal.
  const int neg[1] = {-3}, two[1] = {2};
  EXPECT_EQ(ZVL_addcompcons(model.get(), 1, two, neg), -510);
  EXPECT_EQ(modelOut.text(),
            "ERROR: A negative variable index was passed to ZVL_addcompcons.\n"
            "       indexList2[0]=-3.\n");
  EXPECT_EQ(model->stickyError, 0);
  EXPECT_EQ(model->returnCode, 0);
  // What remains is the pair (0, 1) from the one successful declaration.
  EXPECT_EQ(model->app_ncc, 1);
}

// In a complementary pair at least one variable must be 0 and neither may be negative.
// checkCompConsFeasible() returns 1 if the lower bounds allow this and 0 if not, and it changes
// the caller's array in place.
TEST(CompConsBounds, LowerBoundsOfPairedVariables) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 4, nullptr), 0);
  const int first[2] = {0, 2}, second[2] = {1, 3};
  ASSERT_EQ(ZVL_addcompcons(zc.get(), 2, first, second), 0);

  // The negative bounds -1 and -5 are raised to 0. The 0.5 of x[3] may stay, because its partner
  // x[2] can still be 0.
  std::vector<double> lo{-1.0, 0.0, -5.0, 0.5};
  EXPECT_EQ(checkCompConsFeasible(zc.get(), lo.data()), 1);
  EXPECT_EQ(lo, (std::vector<double>{0.0, 0.0, 0.0, 0.5}));
  EXPECT_EQ(out.text(), "Zorvan modified bounds for complementarity constraints.\n");

  out.clear();
  // The pair (0, 1) is fine, but x[2] >= 1 and x[3] >= 2 leave neither variable able to reach 0.
  lo = {0.0, 0.0, 1.0, 2.0};
  EXPECT_EQ(checkCompConsFeasible(zc.get(), lo.data()), 0);
  EXPECT_EQ(out.text(),
            "ERROR: Infeasible problem specification.\n"
            "       Variables x[2] and x[3] are complementary but\n"
            "       constrained to be strictly positive.  At least one\n"
            "       of these variables must be 0 at the solution.\n");

  // Once the variables have names, the message uses them in place of x[2] and x[3]. The bounds are
  // passed again unchanged, and just the line with the names is compared.
  const char *names[4] = {"a", "b", "c", "d"};
  ASSERT_EQ(ZV_set_var_names_all(zc.get(), names), 0);
  out.clear();
  EXPECT_EQ(checkCompConsFeasible(zc.get(), lo.data()), 0);
  EXPECT_NE(out.text().find("       Variables c and d are complementary but\n"), std::string::npos);
}

}  // namespace
