/*
 * Builds small models whose constraints hold the norm of an affine expression, then checks both
 * the stored records and the values computed from them. A term enters as coordinate, variable and
 * coefficient triplets plus optional constants, and has to be finalized before its value is
 * evaluated. The remaining tests cover calls that store no term: an empty matrix folded into a
 * constant, rejected arguments and a failed allocation. In those cases the constraint type and the
 * term count have to stay as they were.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "context/l2norm_structure.h"
#include "context/model_instance.h"
#include "support/call_cases.h"
#include "support/model_builders.h"
#include "support/structure_eval.h"
#include "support/test_support.h"

namespace {

using zvtest::CallCase;

const double kNaN = std::nan("");

// Two variables and three constraints give the limits 2 and 3 quoted by the index messages below.
// It also serves as the setup callback for the error cases.
void makeModel(ZV_context *zc) {
  ASSERT_EQ(ZV_add_vars(zc, 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc, 3, nullptr), 0);
}

// ||(x0, 2 x1) + (1, 0)||.
const int kCoords[2] = {0, 1};
// The arrays are parallel: entry k puts kCoefs[k] in row kCoords[k] and column kVars[k], so the
// matrix has 1 at (0, 0) and 2 at (1, 1).
const int kVars[2] = {0, 1};
const double kCoefs[2] = {1.0, 2.0};
const double kConstants[2] = {1.0, 0.0};

TEST(L2Norm, TermEvaluatesBesideLinearStructure) {
  zvtest::ContextFixture zc;
  makeModel(zc.get());
  ASSERT_EQ(ZV_add_con_linear_term(zc.get(), 2, 0, 3.0), 0);
  ASSERT_EQ(ZV_add_con_L2norm(zc.get(), 1, 2, 2, kCoords, kVars, kCoefs, kConstants), 0);
  ASSERT_EQ(ZV_add_con_L2norm(zc.get(), 2, 3, 2, kCoords, kVars, kCoefs, nullptr), 0);  // ||A x||, a zero row
  // Type 3 marks a constraint with a norm term. Constraint 2 already had a linear term, and it
  // takes the same type while keeping that term, as its value below shows.
  EXPECT_EQ(zc->app_cType[1], 3);
  EXPECT_EQ(zc->app_cType[2], 3);
  ASSERT_EQ(zc->model->nL2Norms, 2);
  const L2NormStructure *term = zc->model->l2Norms[0];
  EXPECT_EQ(term->con, 1);
  EXPECT_EQ(term->dim, 2);
  EXPECT_EQ(term->nnz, 2);
  zvtest::finalizeAsSolve(zc.get());
  const zvtest::StructureValues v = zvtest::evalStructure(zc.get(), {2.0, 2.0});
  EXPECT_DOUBLE_EQ(v.c[0], 0.0);
  // At x = (2, 2) the rows give 2 + 1 = 3 and 2 * 2 + 0 = 4, and the norm of (3, 4) is 5.
  EXPECT_DOUBLE_EQ(v.c[1], 5.0);
  // Without constants the rows are 2, 4 and an empty 0, so the norm is sqrt(4 + 16). The linear
  // term adds 3 * 2 = 6.
  EXPECT_DOUBLE_EQ(v.c[2], std::sqrt(20.0) + 6.0);
}

TEST(L2Norm, EmptyMatrixBecomesAConstant) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  makeModel(zc.get());
  const double b[2] = {3.0, 4.0};
  // With no matrix entries the norm depends on the constants alone: (3, 4) gives 5, which goes to
  // the constraint's constant. No term is stored and the type stays -1.
  ASSERT_EQ(ZV_add_con_L2norm(zc.get(), 0, 2, 0, nullptr, nullptr, nullptr, b), 0);
  EXPECT_EQ(out.text(), "WARNING: The matrix passed to ZV_add_con_L2norm() is empty.  Adding constant structure.\n");
  EXPECT_EQ(zc->app_cConstants[0], 5.0);
  EXPECT_EQ(zc->app_cType[0], -1);
  EXPECT_EQ(zc->model->nL2Norms, 0);
  // Large constants do not overflow the norm.
  const double big[2] = {3e200, 4e200};
  // Squaring 3e200 directly would give 9e400, far above the largest double of about 1.8e308, so a
  // plain sum of squares would end as infinity here.
  ASSERT_EQ(ZV_add_con_L2norm(zc.get(), 1, 2, 0, nullptr, nullptr, nullptr, big), 0);
  EXPECT_DOUBLE_EQ(zc->app_cConstants[1], 5e200);
  // Without constants, or without coordinates, nothing happens.
  out.clear();
  EXPECT_EQ(ZV_add_con_L2norm(zc.get(), 0, 2, 0, nullptr, nullptr, nullptr, nullptr), 0);
  // Constraint 9 does not exist, yet the call succeeds: with no entries and no coordinates it
  // returns before the constraint index is checked.
  EXPECT_EQ(ZV_add_con_L2norm(zc.get(), 9, 0, 0, nullptr, nullptr, nullptr, b), 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->app_cConstants[0], 5.0);
}

TEST(L2Norm, ArgumentErrorsGiveCodeAndMessage) {
  const int badCoords[2] = {0, 2};
  const int badVars[2] = {0, -1};
  const double nanCoefs[2] = {1.0, kNaN};
  const double nanConstants[2] = {0.0, kNaN};
  // The lambdas with [&] refer to the local arrays above, so the cases have to run before this
  // test returns. Code -507 covers both a wrong constraint type and an undefined number; the
  // message tells them apart.
  const std::vector<CallCase> cases = {
      {"second term", [](ZV_context *c) {
         // The first call is there to give constraint 0 its norm term, so that the second meets a
         // constraint that is no longer linear or constant.
         ZV_add_con_L2norm(c, 0, 2, 2, kCoords, kVars, kCoefs, nullptr);
         return ZV_add_con_L2norm(c, 0, 2, 2, kCoords, kVars, kCoefs, nullptr);
       },
       -507,
       "ERROR: Currently L2 norm structure may only be added to constraints\n"
       "       with linear or constant structure.\n"},
      {"quadratic constraint", [](ZV_context *c) {
         ZV_add_con_quadratic_term(c, 0, 0, 1, 1.0);
         return ZV_add_con_L2norm(c, 0, 2, 2, kCoords, kVars, kCoefs, nullptr);
       },
       -507,
       "ERROR: Currently L2 norm structure may only be added to constraints\n"
       "       with linear or constant structure.\n"},
      {"negative count", [](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 2, -1, kCoords, kVars, kCoefs, nullptr); },
       -526, "ERROR: The number of nonzero elements passed to ZV_add_con_L2norm() must be non-negative.\n"},
      {"no coordinates", [](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 0, 2, kCoords, kVars, kCoefs, nullptr); },
       -526, "ERROR: The number of coordinates nCoords passed to ZV_add_con_L2norm() must be positive.\n"},
      {"constraint index", [](ZV_context *c) { return ZV_add_con_L2norm(c, 3, 2, 2, kCoords, kVars, kCoefs, nullptr); },
       -510,
       "ERROR: Constraint index 3 passed to ZV_add_con_L2norm() outside of range.\n"
       "       The index should be less than 3 and non-negative.\n"},
      {"NULL indexCoords", [](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 2, 2, nullptr, kVars, kCoefs, nullptr); },
       -517, "ERROR: Parameter indexCoords passed to ZV_add_con_L2norm() is NULL.\n"},
      {"NULL indexVars", [](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 2, 2, kCoords, nullptr, kCoefs, nullptr); },
       -517, "ERROR: Parameter indexVars passed to ZV_add_con_L2norm() is NULL.\n"},
      {"NULL coefs", [](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 2, 2, kCoords, kVars, nullptr, nullptr); },
       -517, "ERROR: Parameter coefs passed to ZV_add_con_L2norm() is NULL.\n"},
      {"coordinate index", [&](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 2, 2, badCoords, kVars, kCoefs, nullptr); },
       -510,
       "ERROR: L2 norm matrix row/coordinate index 2 in indexCoords[1] outside of range.\n"
       "       The index should be less than 2 and non-negative.\n"},
      {"variable index", [&](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 2, 2, kCoords, badVars, kCoefs, nullptr); },
       -528,
       "ERROR: L2 norm matrix column/variable index -1 in indexVars[1] outside of range.\n"
       "       The index should be less than 2 and non-negative.\n"},
      {"coefficient", [&](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 2, 2, kCoords, kVars, nanCoefs, nullptr); },
       -507,
       "ERROR: L2 norm matrix coefficient 1 corresponding to\n"
       "       coordinate index=1, variable index=1, is undefined.\n"},
      {"constant", [&](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 2, 2, kCoords, kVars, kCoefs, nanConstants); },
       -507, "ERROR: L2 norm value constants[1] is undefined.\n"},
      {"constant, empty matrix",
       [&](ZV_context *c) { return ZV_add_con_L2norm(c, 0, 2, 0, nullptr, nullptr, nullptr, nanConstants); }, -507,
       "WARNING: The matrix passed to ZV_add_con_L2norm() is empty.  Adding constant structure.\n"
       "ERROR: L2 norm value constants[1] is undefined.\n"},
      {"after a solve", [](ZV_context *c) {
         zvtest::finalizeAsSolve(c);
         return ZV_add_con_L2norm(c, 0, 2, 2, kCoords, kVars, kCoefs, nullptr);
       },
       -515,
       "ERROR: ZV_add_con_L2norm() cannot be called to modify the existing problem\n"
       "       after a solve.\n"},
  };
  zvtest::expectBuilderErrors(cases, makeModel);
}

TEST(L2Norm, AFailingCallLeavesNoPartialTerm) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  makeModel(zc.get());
  const int badVars[2] = {0, 7};
  // Entry 0 is valid and entry 1 is not, so an implementation that stored entries while checking
  // them would leave a half-built term or a changed type behind.
  EXPECT_EQ(ZV_add_con_L2norm(zc.get(), 0, 2, 2, kCoords, badVars, kCoefs, nullptr), -528);
  EXPECT_EQ(zc->model->nL2Norms, 0);
  EXPECT_EQ(zc->app_cType[0], -1);
}

TEST(L2Norm, OutOfMemoryGivesItsOwnMessageAndLeavesTheContextUsable) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  makeModel(zc.get());
  {
    // The argument is the number of allocations allowed to succeed first, so 0 fails the first
    // one. The enclosing block ends the forced failure before the same call is repeated below.
    const zvtest::ForcedAllocationFailure failure(0);
    EXPECT_EQ(ZV_add_con_L2norm(zc.get(), 0, 2, 2, kCoords, kVars, kCoefs, nullptr), -503);
  }
  EXPECT_EQ(out.text(), "ERROR: Unable to allocate memory to hold L2 norm structure in ZV_add_con_L2norm().\n");
  EXPECT_EQ(zc->model->nL2Norms, 0);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
  // Nothing was stored and the context takes the call again.
  EXPECT_EQ(ZV_add_con_L2norm(zc.get(), 0, 2, 2, kCoords, kVars, kCoefs, nullptr), 0);
  EXPECT_EQ(zc->model->nL2Norms, 1);
}

}  // namespace
