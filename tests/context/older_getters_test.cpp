/*
 * Checks what a host reads back through the older interface: counters, error measures, the
 * solution, derivative values and basis statuses, along with its way of setting the output
 * routine. Most tests write the context's fields directly, or point them at local arrays, and then
 * call the ZVL getters, so they need no solve; the last test runs real ones. Contexts come from
 * both fixtures, since the getters must work on those of either interface. Output arrays are
 * filled with marker values first, which shows what a getter wrote and what it left alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "context/older/older_getters.h"
#include "older_fixture.h"
#include "support/model_builders.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Pairs each counter getter with the context field it must return, so that the tests can loop over
// them. Plain and major iterations share nIters, so the eight rows reach seven fields.
const struct {
  const char *name;
  int (*get)(ZV_context_ptr);
  int32_t ZV_context::*member;
} kCounters[] = {
    {"ZVL_get_number_FC_evals", ZVL_get_number_FC_evals, &ZV_context::nFCEvals},
    {"ZVL_get_number_GA_evals", ZVL_get_number_GA_evals, &ZV_context::nGAEvals},
    {"ZVL_get_number_H_evals", ZVL_get_number_H_evals, &ZV_context::nHEvals},
    {"ZVL_get_number_HV_evals", ZVL_get_number_HV_evals, &ZV_context::nHVEvals},
    {"ZVL_get_number_iters", ZVL_get_number_iters, &ZV_context::nIters},
    {"ZVL_get_number_major_iters", ZVL_get_number_major_iters, &ZV_context::nIters},
    {"ZVL_get_number_minor_iters", ZVL_get_number_minor_iters, &ZV_context::nMinorIters},
    {"ZVL_get_number_cg_iters", ZVL_get_number_cg_iters, &ZV_context::nCGIters},
};

TEST(OlderGetters, FreshContextsHoldNoResults) {
  zvtest::OlderContextFixture older;
  zvtest::ContextFixture model;
  for (ZV_context *zc : {older.get(), model.get()}) {
    for (const auto &c : kCounters) EXPECT_EQ(c.get(zc), 0) << c.name;
    EXPECT_EQ(ZVL_get_abs_feas_error(zc), 0.0);
    EXPECT_EQ(ZVL_get_abs_opt_error(zc), 0.0);
    // Without results the relative errors are NaN while the absolute ones are 0.0. NaN compares
    // unequal even to itself, hence isnan here.
    EXPECT_TRUE(std::isnan(ZVL_get_rel_feas_error(zc)));
    EXPECT_TRUE(std::isnan(ZVL_get_rel_opt_error(zc)));
  }
  // Nothing to copy yet: the host's arrays stay as they are.
  std::vector<double> c(2, 7.0);
  EXPECT_EQ(ZVL_get_constraint_values(older.get(), c.data()), 0);
  EXPECT_EQ(ZVL_get_objgrad_values(older.get(), c.data()), 0);
  EXPECT_EQ(ZVL_get_hessian_values(older.get(), c.data()), 0);
  EXPECT_EQ(c, (std::vector<double>{7.0, 7.0}));
  int status = -1;
  double obj = -1.0;
  // The status and the objective are written even when there is nothing to report, but both arrays
  // keep their 7.0. One buffer can therefore serve for both here.
  EXPECT_EQ(ZVL_get_solution(older.get(), &status, &obj, c.data(), c.data()), 0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(obj, 0.0);
  EXPECT_EQ(c, (std::vector<double>{7.0, 7.0}));
}

TEST(OlderGetters, CountersAndErrorsOfTheLastSolve) {
  zvtest::ContextFixture zc;
  int value = 3;
  // Values are handed out from 3 upwards. nIters is written twice, first 7 and then 8, so the
  // checks below compare with the field and not with the number handed out.
  for (const auto &c : kCounters) zc.get()->*c.member = value++;
  EXPECT_EQ(ZVL_get_number_iters(zc.get()), ZVL_get_number_major_iters(zc.get()));
  for (const auto &c : kCounters) EXPECT_EQ(c.get(zc.get()), zc.get()->*c.member) << c.name;
  zc->absFeasError = 1e-6;
  zc->feasErrorScale = 4.0;
  zc->absOptError = 3e-8;
  zc->optErrorScale = 2.0;
  // A relative error is the absolute one divided by its scale: 1e-6 / 4.0 = 2.5e-7 and 3e-8 / 2.0
  // = 1.5e-8. Scales that are powers of two add no rounding, so exact comparison works.
  EXPECT_EQ(ZVL_get_rel_feas_error(zc.get()), 2.5e-7);
  EXPECT_EQ(ZVL_get_abs_opt_error(zc.get()), 3e-8);
  EXPECT_EQ(ZVL_get_rel_opt_error(zc.get()), 1.5e-8);
}

TEST(OlderGetters, BadContextAndMissingOutputs) {
  CaptureStderr();
  EXPECT_EQ(ZVL_get_number_iters(nullptr), -516);
  EXPECT_EQ(GetCapturedStderr(), "Fatal: ZVL_get_number_iters() passed NULL for zorvan context pointer.\n");
  CaptureStderr();
  // Getters that return a double give the error code as a double too.
  EXPECT_EQ(ZVL_get_abs_feas_error(nullptr), -516.0);
  EXPECT_EQ(ZVL_get_hessian_values(nullptr, nullptr), -516);
  // Ends the capture, which googletest needs before another can start, and drops the text.
  GetCapturedStderr();

  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  double obj = 0.0;
  int status = 0;
  double x[2];
  // Neither the status nor the objective may be missing.
  EXPECT_EQ(ZVL_get_solution(zc.get(), nullptr, &obj, x, nullptr), -517);
  EXPECT_EQ(ZVL_get_solution(zc.get(), &status, nullptr, x, nullptr), -517);
  for (auto get : {ZVL_get_constraint_values, ZVL_get_objgrad_values, ZVL_get_jacobian_values,
                   ZVL_lsq_get_jacobian_values, ZVL_get_hessian_values}) {
    EXPECT_EQ(get(zc.get(), nullptr), -517);
  }
  // A missing output pointer is reported by the return value alone: nothing is printed, and
  // neither returnCode nor stickyError changes.
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->returnCode, 0);
  EXPECT_EQ(zc->stickyError, 0);
}

TEST(OlderGetters, SolutionOfTheContext) {
  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  ASSERT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  const double start[2] = {1.5, -2.0};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc.get(), start), 0);
  const double dual[1] = {0.25};
  ASSERT_EQ(ZV_set_con_dual_init_values_all(zc.get(), dual), 0);
  // The getter takes the status from returnCode and the objective from app_f, so setting both by
  // hand is enough to imitate a finished solve.
  zc->returnCode = -401;
  zc->app_f = 3.5;
  int status = 0;
  double obj = 0.0;
  std::vector<double> x(2), lambda(3, 9.0);
  ASSERT_EQ(ZVL_get_solution(zc.get(), &status, &obj, x.data(), lambda.data()), 0);
  EXPECT_EQ(status, -401);
  EXPECT_EQ(obj, 3.5);
  EXPECT_EQ(x, (std::vector<double>{1.5, -2.0}));
  // Constraint multipliers come first, then one for each variable: 1 + 2 = 3 entries. The
  // variables' multipliers were never set and must overwrite the 9.0 with 0.0.
  EXPECT_EQ(lambda, (std::vector<double>{0.25, 0.0, 0.0}));
  // An integer model reports no multipliers.
  zc->integerModel = 1;
  // The marker is put back so that the zeros below are known to be written by this call. x may be
  // NULL, unlike the status and the objective.
  lambda.assign(3, 9.0);
  ASSERT_EQ(ZVL_get_solution(zc.get(), &status, &obj, nullptr, lambda.data()), 0);
  EXPECT_EQ(lambda, std::vector<double>(3, 0.0));
}

TEST(OlderGetters, HessianValuesBySource) {
  zvtest::ContextFixture zc;
  std::vector<double> app{1.0, 2.0}, pre{5.0, 6.0, 7.0};
  // The context now points into the local vectors and does not own them; the end of the test takes
  // the pointers out again.
  zc->app_hess = app.data();
  zc->app_nnzH = 2;
  zc->pre_hess = pre.data();
  zc->pre_nnzH = 3;
  // The same stored Hessian as the new-interface getters: Gauss-Newton
  // applied only through products keeps no values.
  struct Case {
    int hessopt;
    int presolve;
    int gnByProducts;
    int result;
    std::vector<double> copied;
  } cases[] = {
      {1, 1, 0, 0, {1, 2, -1}},  {7, 1, 0, 0, {1, 2, -1}},   {7, 1, 1, 1, {-1, -1, -1}},
      {6, 0, 0, 1, {-1, -1, -1}}, {4, 0, 0, 1, {-1, -1, -1}}, {2, 1, 0, 1, {-1, -1, -1}},
      {3, 0, 0, 0, {5, 6, 7}},
  };
  for (const Case &c : cases) {
    zc->resolvedHessopt = c.hessopt;
    zc->options.presolve = c.presolve;
    zc->gnByProducts = c.gnByProducts;
    std::vector<double> out(3, -1.0);
    EXPECT_EQ(ZVL_get_hessian_values(zc.get(), out.data()), c.result) << c.hessopt;
    EXPECT_EQ(out, c.copied) << c.hessopt;
  }
  // The vectors are destroyed before the fixture, which was declared earlier, so it must not find
  // pointers to their storage when it releases the context.
  zc->app_hess = nullptr;
  zc->pre_hess = nullptr;
}

// Output routine that appends each text to the std::string behind the user pointer. It casts
// without a check, so it must be registered with such a pointer.
int collect(const char *text, void *user) {
  static_cast<std::string *>(user)->append(text);
  return 0;
}

TEST(OlderGetters, OutputRoutineKeepsItsUserPointer) {
  zvtest::ContextFixture zc;
  std::string first, second;
  ASSERT_EQ(ZV_set_puts_callback(zc.get(), collect, &first), 0);
  // This setter takes no user pointer and must keep the one given before; collect would otherwise
  // append through a wrong pointer.
  ASSERT_EQ(ZVL_set_puts_callback(zc.get(), collect), 0);
  EXPECT_EQ(zc->putsUserParams, &first);
  ASSERT_EQ(ZV_add_compcon(zc.get(), 0, 0, 1, nullptr), -515);  // no variables yet: a message
  EXPECT_NE(first.find("ERROR: "), std::string::npos);
  EXPECT_EQ(ZVL_set_puts_callback(zc.get(), nullptr), 0);
  EXPECT_EQ(zc->putsCallback, nullptr);
  EXPECT_EQ(ZVL_set_puts_callback(nullptr, collect), -516);
}

TEST(OlderGetters, StoredBasisStatus) {
  zvtest::OlderContextFixture zc;
  const int cType[1] = {0};
  const double cLo[1] = {0.0}, cUp[1] = {1.0};
  ASSERT_EQ(ZVL_init_problem(zc.get(), 2, 0, 0, nullptr, nullptr, 1, cType, cLo, cUp, 0, nullptr, nullptr, 0,
                             nullptr, nullptr, nullptr, nullptr),
            0);
  // On a context of the older interface the basis can be stored as soon as the problem is loaded,
  // without a solve.
  EXPECT_EQ(ZVL_setVarStatus(zc.get(), 1, 3), 0);
  EXPECT_EQ(ZVL_setConStatus(zc.get(), 0, 2), 0);
  EXPECT_EQ(ZVL_getVarStatus(zc.get(), 1), 3);
  // A status that was never set reads as 0.
  EXPECT_EQ(ZVL_getVarStatus(zc.get(), 0), 0);
  EXPECT_EQ(ZVL_getConStatus(zc.get(), 0), 2);
  // Refused: an index out of range, a status that is no basis code, a bad
  // context, and a context whose basis no solve has made yet.
  EXPECT_EQ(ZVL_getVarStatus(zc.get(), 2), -528);
  EXPECT_EQ(ZVL_setConStatus(zc.get(), 1, 0), -510);
  // Stored statuses lie in 0 to 3, so a negative value from a getter can be told apart as an error
  // code.
  EXPECT_EQ(ZVL_setVarStatus(zc.get(), 0, 4), -517);
  EXPECT_EQ(ZVL_setVarStatus(zc.get(), 0, -1), -517);
  EXPECT_EQ(ZVL_getVarStatus(zc.get(), 1), 3);
  EXPECT_EQ(ZVL_getConStatus(nullptr, 0), -516);
  zvtest::ContextFixture model;
  ASSERT_EQ(ZV_add_vars(model.get(), 1, nullptr), 0);
  std::string log;
  {
    zvtest::OutputCapture capture(model.get());
    EXPECT_EQ(ZVL_setVarStatus(model.get(), 0, 1), -515);
    log = capture.text();
  }
  EXPECT_NE(log.find("ERROR: ZVL_setVarStatus() needs the basis of a solve"), std::string::npos) << log;
  // The refused call must not create the basis array as a side effect.
  EXPECT_EQ(model->app_xBasisStatus, nullptr);
}

// A host reads the basis of an active-set LP solve and stores it into a
// second context, which gives it back.
TEST(OlderGetters, HostReadsTheActiveSetLpBasisAndStoresItInAnotherContext) {
  zvtest::ContextFixture first, second;
  for (ZV_context *zc : {first.get(), second.get()}) {
    zvtest::buildSmallLp(zc);
    // The active-set LP is the application problem itself: no presolve.
    ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_NLP_ALGORITHM, ZV_ALG_ACT_CG), 0);
    ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_LP_ALGORITHM, 0), 0);
    ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_PRESOLVE, 0), 0);
    ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_OUTLEV, 0), 0);
  }
  ASSERT_EQ(ZV_solve(first.get()), 0);
  std::vector<int> vars(2), cons(2);
  for (int j = 0; j < 2; ++j) vars[j] = ZVL_getVarStatus(first.get(), j);
  for (int i = 0; i < 2; ++i) cons[i] = ZVL_getConStatus(first.get(), i);
  // At the vertex (1.6, 1.2) both variables are basic, both rows tight.
  EXPECT_EQ(vars, (std::vector<int>{3, 3}));
  EXPECT_EQ(cons, (std::vector<int>{0, 0}));

  ASSERT_EQ(ZVL_setVarStatus(second.get(), 0, 1), -515);  // no solve yet
  ASSERT_EQ(ZV_set_int_param(second.get(), ZV_PARAM_MAXIT, 0), 0);
  // The second context is solved for the basis this leaves behind, since the setter was refused
  // with -515 just before. The return code is not checked, as the statuses are overwritten next.
  ZV_solve(second.get());
  for (int j = 0; j < 2; ++j) ASSERT_EQ(ZVL_setVarStatus(second.get(), j, vars[j]), 0);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(ZVL_setConStatus(second.get(), i, cons[i]), 0);
  for (int j = 0; j < 2; ++j) EXPECT_EQ(ZVL_getVarStatus(second.get(), j), vars[j]);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(ZVL_getConStatus(second.get(), i), cons[i]);
}

}  // namespace
