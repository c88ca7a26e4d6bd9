// The older interface's derivative check, by reverse communication or over
// the model's callbacks, and its per-variable step setter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "findiff_fixture.h"

namespace {

using fdtest::SmoothModel;

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// A host answering the check's requests with the smooth model's values.
struct ReverseHost {
  // The size of jac is read from the context once, here, so a host is built after the model's
  // Jacobian pattern is in place; the tests call finish() first. The two constraint values have a
  // fixed size.
  explicit ReverseHost(SmoothModel &model) : m(model), c(2), g(model.n), jac(model.ctx()->app_nnzJ) {}

  // Runs the check to its end; the results of the calls and the points of
  // the value requests.
  std::vector<int> run(std::vector<double> &x, int method, int evalErrorAt = -1) {
    std::vector<int> results;
    // The opening call has no values to hand over, hence the null arrays. Its result is the first
    // request: 1 asks for function and constraint values at x, 2 for derivatives at x, 0 ends the
    // check and a negative code is a failure.
    int rc = ZVL_check_first_ders(m.ctx(), x.data(), method, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr);
    results.push_back(rc);
    // The bound of 50 results stops a check that keeps asking from hanging the test; the
    // comparison of the sequence then fails instead.
    while (rc > 0 && results.size() < 50) {
      const int n = m.n;
      if (rc == 1) {
        // The check writes the next point into the caller's x, so the point has to be copied
        // before the following call changes it again. Derivative requests are not recorded.
        points.push_back(x);
        f = fdtest::smoothF(x.data(), n);
        c[0] = 0.0;
        for (int i = 0; i < n; ++i) c[0] += std::sin(x[i]);
        c[1] = x[0] * x[0] * x[1];
      } else {
        fdtest::smoothGrad(x.data(), n, g.data());
        // The error goes into element 0 alone, which leaves x[1] as the control that must not be
        // reported.
        g[0] += wrongBy;
        std::vector<double> dense(2 * n);
        fdtest::smoothJac(x.data(), n, dense.data());
        ZV_context *zc = m.ctx();
        // smoothJac fills a dense matrix by rows, constraint times n plus variable, while the
        // check expects the nonzeros in the order of the context's index arrays. With n = 2,
        // constraint 1 and variable 0 are read from dense[2].
        for (int64_t k = 0; k < zc->app_nnzJ; ++k) jac[k] = dense[zc->app_jacIndexCons[k] * n + zc->app_jacIndexVars[k]];
      }
      // The count of results so far tells which request is being answered. With evalErrorAt = 3
      // the results are 2, 1, 1 and the error goes with the answer to the third. The default -1
      // matches nothing, as there is at least one result by now.
      const int evalError = static_cast<int>(results.size()) == evalErrorAt ? 1 : 0;
      // The first tolerance, 1e-6, is the absolute one and the second, 1e-4, the relative one, as
      // the printed header shows. Both calls in run() pass the same method and tolerances.
      rc = ZVL_check_first_ders(m.ctx(), x.data(), method, 1e-6, 1e-4, evalError, f, c.data(), g.data(), jac.data(),
                                nullptr);
      results.push_back(rc);
    }
    return results;
  }

  SmoothModel &m;
  double f = 0.0;
  std::vector<double> c, g, jac;
  double wrongBy = 0.0;
  std::vector<std::vector<double>> points;
};

TEST(CheckFirstDers, ReverseCommunicationSequences) {
  struct Case {
    int method;
    std::vector<int> sequence;
  };
  const double fwd = 1.4901161193847656e-8;
  const double cen = 6.055527206397526e-6;
  // Central differences (2) ask for the derivatives first and then for two values per variable: 1
  // + 2 * 2 requests before the 0. Forward differences (1) need the value at the base point as
  // well, then the derivatives and one value per variable: 1 + 1 + 2.
  for (const Case &k : {Case{2, {2, 1, 1, 1, 1, 0}}, Case{1, {1, 2, 1, 1, 0}}}) {
    SmoothModel m;
    m.build(2, ZV_GRADOPT_EXACT);
    m.finish();
    ReverseHost host(m);
    std::vector<double> x{0.5, -2.0};
    const zvtest::OutputCapture out(m.ctx());
    EXPECT_EQ(host.run(x, k.method), k.sequence);
    EXPECT_EQ(x, (std::vector<double>{0.5, -2.0}));  // restored
    // The step grows with the size of the variable: 0.5 moves by the plain relative step, -2.0 by
    // twice that. Forward differences list the base point first; central ones have no base value,
    // so their four points are all perturbed. The comparison is exact, so these sums must be
    // formed the same way as in the check.
    const std::vector<std::vector<double>> expected =
        k.method == 2 ? std::vector<std::vector<double>>{{0.5 + cen, -2.0},
                                                         {0.5 - cen, -2.0},
                                                         {0.5, -2.0 + 2.0 * cen},
                                                         {0.5, -2.0 - 2.0 * cen}}
                      : std::vector<std::vector<double>>{{0.5, -2.0}, {0.5 + fwd, -2.0}, {0.5, -2.0 + 2.0 * fwd}};
    EXPECT_EQ(host.points, expected);
    EXPECT_FALSE(contains(out.text(), "WARNING"));
    // State 0 means that no check is under way, so the next call would start a new one.
    EXPECT_EQ(m.ctx()->derivCheck.state, 0);
  }
}

TEST(CheckFirstDers, HeaderAndReportedDiscrepancy) {
  SmoothModel m;
  m.build(2, ZV_GRADOPT_EXACT);
  m.finish();
  ReverseHost host(m);
  host.wrongBy = 0.5;
  std::vector<double> x{0.5, -2.0};
  const zvtest::OutputCapture out(m.ctx());
  // A reported discrepancy is not a failure of the call: the sequence still ends with 0, and the
  // finding shows in the output alone.
  EXPECT_EQ(host.run(x, 2).back(), 0);
  // The text is cut at the first warning to compare the header exactly. Without a warning, find
  // gives npos and the whole output would be compared.
  EXPECT_EQ(out.text().substr(0, out.text().find("\nWARNING")),
            "\n-----------------------------------------------------\n"
            "                 Zorvan 15.0.1\n"
            "Check 1st Derivatives with Central Finite Differences\n"
            "    Print absolute differences >   1.0000e-06\n"
            "      and relative differences >   1.0000e-04\n"
            "-----------------------------------------------------\n\n");
  EXPECT_TRUE(contains(out.text(),
                       "\nWARNING: The discrepancy for the objective gradient element\n"
                       "     corresponding to variable x[0],\n"
                       "     exceeds the derivative check relative and absolute tolerances of 1.000000e-04 / "
                       "1.000000e-06.\n"));
  EXPECT_FALSE(contains(out.text(), "variable x[1]"));
}

TEST(CheckFirstDers, ReverseCommunicationFailuresResetTheCheck) {
  SmoothModel m;
  m.build(2, ZV_GRADOPT_EXACT);
  m.finish();
  ZV_context *zc = m.ctx();
  ReverseHost host(m);
  std::vector<double> x{0.5, -2.0};
  const zvtest::OutputCapture out(zc);
  // The derivative request and the first value request are answered normally. The answer to the
  // third request carries the error flag, so the fourth call returns -502 and the loop stops on
  // the negative code.
  EXPECT_EQ(host.run(x, 2, 3), (std::vector<int>{2, 1, 1, -502}));
  EXPECT_EQ(zc->derivCheck.state, 0);
  // A failed check also gives up its stored reference values, so nothing of it can leak into the
  // next one.
  EXPECT_EQ(zc->derivCheck.refC, nullptr);
  // A missing array ends the check with -517; the next call starts a new one.
  EXPECT_EQ(ZVL_check_first_ders(zc, x.data(), 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), 1);
  // The arguments equal those of the call before, but now they answer request 1, for which the
  // constraint array is missing.
  EXPECT_EQ(ZVL_check_first_ders(zc, x.data(), 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), -517);
  EXPECT_EQ(zc->derivCheck.state, 0);
  // Method 2 starts with request 2, whereas a continued forward check could not restart this way;
  // the result shows that the -517 left nothing behind.
  EXPECT_EQ(ZVL_check_first_ders(zc, x.data(), 2, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), 2);
}

TEST(CheckFirstDers, RefusedCalls) {
  struct Case {
    const char *name;
    std::function<void(ZV_context *)> setUp;
    double *x;
    int method;
    int rc;
    const char *message;
  };
  double x[2] = {0.5, 1.0};
  // Each set-up breaks one precondition in an otherwise valid call. The sticky error is refused
  // with the same code but without any message.
  const std::vector<Case> cases{
      {"NULL x", [](ZV_context *) {}, nullptr, 1, -515, "ERROR: ZVL_check_first_ders given a NULL pointer for x.\n"},
      {"bad method", [](ZV_context *) {}, x, 3, -515, "ERROR: Bad value 3 for 'finiteDiffMethod' in ZVL_check_first_ders.\n"},
      {"while solving", [](ZV_context *zc) { zc->inSolve = 1; }, x, 1, -515,
       "WARNING: Cannot call ZVL_check_first_ders while solving.\n"},
      {"sticky error", [](ZV_context *zc) { zc->stickyError = 1; }, x, 1, -515, ""},
  };
  for (const Case &k : cases) {
    SmoothModel m;
    m.build(2, ZV_GRADOPT_EXACT);
    m.finish();
    k.setUp(m.ctx());
    const zvtest::OutputCapture out(m.ctx());
    EXPECT_EQ(ZVL_check_first_ders(m.ctx(), k.x, k.method, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr),
              k.rc)
        << k.name;
    EXPECT_EQ(out.text(), k.message) << k.name;
    // The flag was set by hand and no solve will clear it, so it is taken back before the model is
    // destroyed.
    m.ctx()->inSolve = 0;
  }
  // A null context has its own code, -516. A context that exists but has no problem loaded gets
  // -515 like the other refusals.
  EXPECT_EQ(ZVL_check_first_ders(nullptr, x, 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), -516);
  ZV_context *older = ZVL_new();
  EXPECT_EQ(ZVL_check_first_ders(older, x, 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), -515);
  ZVL_free(&older);
}

// Registered for its non-null address alone; the values compared in these tests come from
// elsewhere.
void anyRoutine() {}

// With a function and gradient routine of the older interface registered the
// check evaluates the model itself and returns 0 even after reporting.
TEST(CheckFirstDers, OverTheModelWithOlderRoutines) {
  SmoothModel m;
  m.build(2, ZV_GRADOPT_EXACT);
  m.finish();
  ZV_context *zc = m.ctx();
  ASSERT_EQ(ZVL_set_func_callback64(zc, anyRoutine), 0);
  ASSERT_EQ(ZVL_set_grad_callback64(zc, anyRoutine), 0);
  m.host.wrongVar = 1;
  m.host.wrongBy = 1e-2;
  std::vector<double> x{0.5, -2.0};
  const zvtest::OutputCapture out(zc);
  EXPECT_EQ(ZVL_check_first_ders(zc, x.data(), 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(contains(out.text(), "     corresponding to variable x[1],\n"));
  // One evaluation at the base point and one forward step for each of the two variables.
  EXPECT_EQ(zc->nFCEvals, 3);
  EXPECT_EQ(zc->derivCheck.state, 0);

  // Only one routine of the pair: refused.
  ASSERT_EQ(ZVL_set_grad_callback64(zc, nullptr), 0);
  const zvtest::OutputCapture partial(zc);
  // The function routine is still registered, so the pair is incomplete. This is told apart from
  // the other refusals by -500.
  EXPECT_EQ(ZVL_check_first_ders(zc, x.data(), 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), -500);
  EXPECT_TRUE(contains(partial.text(),
                       "ERROR: ZVL_check_first_ders cannot run with partial callbacks.\n"
                       "       Must set both func_callback and grad_callback, or neither.\n"));
}

// The check over the model evaluates the problem as ZV_solve or ZV_update
// assembled it: before that, or after a change of the model, it is refused
// without a word of the check; ZV_update makes it possible.
TEST(CheckFirstDers, OverAModelNotAssembledInItsCurrentState) {
  SmoothModel m;
  // finish() is left out on purpose, so that the first round of the loop meets a model that has
  // not been assembled.
  m.build(2, ZV_GRADOPT_EXACT);
  ZV_context *zc = m.ctx();
  ASSERT_EQ(ZVL_set_func_callback64(zc, anyRoutine), 0);
  ASSERT_EQ(ZVL_set_grad_callback64(zc, anyRoutine), 0);
  std::vector<double> x{0.5, -2.0};
  const std::string refusal =
      "ERROR: ZVL_check_first_ders() cannot be called for a model built or changed through the ZV_\n"
      "       interface since its last ZV_solve() or ZV_update().\n";
  // Round 0 tries the model as built, round 1 after an update followed by a new linear term, which
  // makes the assembled problem out of date again.
  for (int assembledThenChanged : {0, 1}) {
    if (assembledThenChanged != 0) {
      ASSERT_EQ(ZV_update(zc), 0);
      ASSERT_EQ(ZV_add_con_linear_term(zc, 1, 0, 2.0), 0);
    }
    const zvtest::OutputCapture out(zc);
    EXPECT_EQ(ZVL_check_first_ders(zc, x.data(), 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), -515);
    EXPECT_EQ(out.text(), refusal);
    EXPECT_EQ(zc->derivCheck.state, 0);
    // The refusal must not stick to the context, or the check after the ZV_update below would be
    // refused too.
    EXPECT_EQ(zc->stickyError, 0);
  }
  ASSERT_EQ(ZV_update(zc), 0);
  const zvtest::OutputCapture out(zc);
  EXPECT_EQ(ZVL_check_first_ders(zc, x.data(), 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_TRUE(contains(out.text(), "Check 1st Derivatives with Forward Finite Differences\n")) << out.text();
  EXPECT_FALSE(contains(out.text(), "WARNING: The discrepancy")) << out.text();
}

// A problem loaded by ZVL_init_problem alone (no model instance): the
// reverse-communication check and the step setter work on it; the check
// over older routines, which evaluates through the model's callbacks, says
// that it cannot.
TEST(CheckFirstDers, ProblemLoadedByTheOlderCall) {
  ZV_context *zc = ZVL_new();
  ASSERT_NE(zc, nullptr);
  const double xLo[2] = {-10.0, -10.0}, xUp[2] = {10.0, 10.0};
  ASSERT_EQ(ZVL_init_problem(zc, 2, 0, 0, xLo, xUp, 0, nullptr, nullptr, nullptr, 0, nullptr, nullptr, 0, nullptr,
                             nullptr, nullptr, nullptr),
            0);
  ASSERT_EQ(zc->model, nullptr);
  const double steps[2] = {1e-4, 1e-5};
  EXPECT_EQ(ZVL_set_findiff_relstepsizes(zc, steps), 0);
  ASSERT_NE(zc->app_xRelStepSizes, nullptr);
  EXPECT_EQ(zc->app_xRelStepSizes[1], 1e-5);

  // f = x0^2 + 3 x1 with a wrong second gradient element.
  std::vector<double> x{0.5, -2.0};
  // The problem has no constraints, yet c and jac get one element each so that their pointers are
  // not null; missing arrays end a check with -517.
  double grad[2] = {0.0, 0.0}, c[1] = {0.0}, jac[1] = {0.0};
  std::vector<int> results;
  {
    const zvtest::OutputCapture out(zc);
    int rc = ZVL_check_first_ders(zc, x.data(), 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr);
    results.push_back(rc);
    while (rc > 0 && results.size() < 20) {
      const double f = x[0] * x[0] + 3.0 * x[1];
      grad[0] = 2.0 * x[0];
      // The true derivative is 3, so the element is off by 0.5, far above both tolerances, while
      // grad[0] is right.
      grad[1] = 3.5;
      rc = ZVL_check_first_ders(zc, x.data(), 1, 1e-6, 1e-4, 0, f, c, grad, jac, nullptr);
      results.push_back(rc);
    }
    // The same forward sequence as for a model with two variables: base value, derivatives, one
    // value per variable, end.
    EXPECT_EQ(results, (std::vector<int>{1, 2, 1, 1, 0}));
    EXPECT_TRUE(contains(out.text(), "     corresponding to variable x[1],\n")) << out.text();
    EXPECT_FALSE(contains(out.text(), "     corresponding to variable x[0],\n")) << out.text();
  }

  // Registering both routines switches the same call from reverse communication to evaluating by
  // itself, which needs the model instance that is null here.
  ASSERT_EQ(ZVL_set_func_callback64(zc, anyRoutine), 0);
  ASSERT_EQ(ZVL_set_grad_callback64(zc, anyRoutine), 0);
  {
    const zvtest::OutputCapture out(zc);
    EXPECT_EQ(ZVL_check_first_ders(zc, x.data(), 1, 1e-6, 1e-4, 0, 0.0, nullptr, nullptr, nullptr, nullptr), -600);
    EXPECT_TRUE(contains(out.text(), "ERROR: The evaluation of a problem without ZV_ evaluation callbacks"));
  }
  ZVL_free(&zc);
}

TEST(SetFindiffRelStepSizes, StoresAndRemovesTheSteps) {
  SmoothModel m;
  m.build(2, ZV_GRADOPT_FORWARD);
  ZV_context *zc = m.ctx();
  // The zero checks that an element is stored as given and not replaced by a default at this
  // point.
  const double steps[2] = {1e-4, 0.0};
  ASSERT_EQ(ZVL_set_findiff_relstepsizes(zc, steps), 0);
  ASSERT_NE(zc->app_xRelStepSizes, nullptr);
  EXPECT_EQ(zc->app_xRelStepSizes[0], 1e-4);
  EXPECT_EQ(zc->app_xRelStepSizes[1], 0.0);
  // A null array removes the steps set before, and the context's pointer goes back to null.
  ASSERT_EQ(ZVL_set_findiff_relstepsizes(zc, nullptr), 0);
  EXPECT_EQ(zc->app_xRelStepSizes, nullptr);

  zc->inSolve = 1;
  {
    const zvtest::OutputCapture out(zc);
    EXPECT_EQ(ZVL_set_findiff_relstepsizes(zc, steps), -515);
    EXPECT_EQ(out.text(), "ERROR: Cannot call ZVL_set_findiff_relstepsizes while solving.\n");
  }
  zc->inSolve = 0;
  EXPECT_EQ(ZVL_set_findiff_relstepsizes(nullptr, steps), -516);
  // A new context has no problem and so no number of variables to size the steps by.
  ZV_context *older = ZVL_new();
  {
    const zvtest::OutputCapture out(older);
    EXPECT_EQ(ZVL_set_findiff_relstepsizes(older, steps), -515);
    EXPECT_EQ(out.text(),
              "ERROR: Cannot call ZVL_set_findiff_relstepsizes before ZVL_init_problem/ZVL_mip_init_problem.\n");
  }
  ZVL_free(&older);
}

}  // namespace
