/*
 * Checks the protocol that exported calls follow on a context: entry check, call-order guards,
 * argument checks, then work run under the context's lock. Three small helper calls near the top
 * combine those steps through `ApiCall`, and the tests run them or single guards against a fresh
 * fixture, comparing return code, exact output text and the context's `returnCode`, `solveState`
 * and `stickyError`. Those fields are how one call affects the next: a sticky error makes later
 * calls fail without output, while query errors and out-of-memory leave the context usable. Later
 * tests cover exceptions and re-entrant calls inside the lock, and the last one runs a real solve
 * whose evaluation routine calls back into the context.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "context/alloc.h"
#include "context/api_call.h"
#include "context/fatal_error.h"
#include "context/model_instance.h"
#include "support/test_support.h"

namespace {

// A setter over variables, written the way every exported call is.
int setVarLoBnds(ZV_context *zc, int nV, const int *indexVars, const double *xLoBnds) {
  // The checks run from the context outwards: the pointer first, then the model, then the count,
  // then the arrays. Each later step reads through what the earlier one has checked, so
  // `zc->model` is not consulted for a null context.
  const ApiCall call{zc, "ZV_set_var_lobnds"};
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(NEED_VARS)) return rc;
  // A zero count succeeds before the array checks, so null arrays are accepted with it. A negative
  // count does not stop here and is refused by `countWithin()`, still ahead of the null checks.
  if (nV == 0) return 0;
  if (int rc = call.countWithin(nV, Items::Vars)) return rc;
  if (int rc = call.notNull(indexVars, "indexVars")) return rc;
  if (int rc = call.notNull(xLoBnds, "xLoBnds")) return rc;
  // Items are checked and stored one by one, with no rollback. With indices {0, 7} and five
  // variables, slot 0 is written first, then 7 is refused, and the value in slot 0 stays.
  return call.locked([&] {
    for (int k = 0; k < nV; ++k) {
      if (int rc = call.index(Items::Vars, indexVars[k])) return rc;
      // The index is checked first because the bound is stored through it just below. `isfinite`
      // rejects infinities as well as NaN, so an unbounded variable has to be given as a large
      // finite number here.
      if (!std::isfinite(xLoBnds[k])) return call.undefinedBound(Items::Vars, "lower", indexVars[k]);
      zc->app_xLoBnds[indexVars[k]] = xLoBnds[k];
    }
    return 0;
  });
}

// The `_all` form of the same setter.
int setVarLoBndsAll(ZV_context *zc, const double *xLoBnds) {
  // This call has its own `ApiCall`, so a missing model is reported under the `_all` name. Once
  // the index list exists, the work goes through the plain setter, whose own checks report under
  // the plain name.
  const ApiCall call{zc, "ZV_set_var_lobnds_all"};
  return call.overAllItems(Items::Vars, NEED_VARS, [&](int n, const int32_t *indices) {
    return setVarLoBnds(zc, n, indices, xLoBnds);
  });
}

// A getter with a count, as query calls are written.
int getVarLoBnds(ZV_context *zc, int nV) {
  // As a `Query`, a bad count is still printed and stored in `returnCode`, but it sets neither
  // `stickyError` nor `solveState`. Failed call-order guards are recorded in full even for
  // queries.
  const ApiCall call{zc, "ZV_get_var_lobnds", CallKind::Query};
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(NEED_VARS)) return rc;
  return call.countWithin(nV, Items::Vars);
}

// A context with five variables and their lower bounds.
class FiveVariables : public ::testing::Test {
 protected:
  // Puts the context in the state the setter's guards need: `varsAdded` satisfies `NEED_VARS`, and
  // `app_n` is the limit for counts and indices. The array must hold as many doubles as `app_n`
  // says, because a checked index is used on it directly. Tests also rely on untouched slots
  // reading 0.0.
  FiveVariables() {
    zc->model->varsAdded = 1;
    zc->app_n = 5;
    allocDoubles(zc.get(), &zc->app_xLoBnds, 5);
  }
  // The destructor body runs before the members are destroyed, so the context is still alive while
  // its array is released.
  ~FiveVariables() override {
    freeDoubles(&zc->app_xLoBnds);
  }
  // Must be declared before `out`, which is built from `zc.get()`. Members are destroyed in
  // reverse order, so the capture also goes away before the context it reads from.
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out{zc.get()};
};

TEST(ContextPointer, NullAndBadMagicAreRefusedWithTheirMessages) {
  uint32_t notAContext[4] = {0x12345678u, 0, 0, 0};
  auto *bad = reinterpret_cast<ZV_context *>(notAContext);
  const std::string nullLine = "Fatal: ZV_set_var_lobnds() passed NULL for zorvan context pointer.\n";
  const std::string magicLine = "Fatal: ZV_set_var_lobnds() passed zorvan context pointer with bad magic number.\n";
  // `quiet` silences the line for a null pointer only; a bad magic number is reported with either
  // setting. Both cases return -516.
  struct Case {
    ZV_context *zc;
    int quiet;
    std::string expected;
  } cases[] = {{nullptr, 0, nullLine}, {nullptr, 1, ""}, {bad, 0, magicLine}, {bad, 1, magicLine}};
  for (const Case &c : cases) {
    // There is no usable context here whose output could be captured, so these messages are read
    // from stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ((ApiCall{c.zc, "ZV_set_var_lobnds"}.enter(c.quiet)), -516);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << "quiet " << c.quiet;
  }
  // A refused pointer may belong to anything, so the check must not write through it. The first
  // two words are compared to show they are unchanged.
  EXPECT_EQ(notAContext[0], 0x12345678u);
  EXPECT_EQ(notAContext[1], 0u);
}

TEST(ContextPointer, DebugExecutionTracesCallsAndWatchesTheChecksum) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  EXPECT_EQ(checkContextPointer(zc.get(), 0, "ZV_x"), 0);
  EXPECT_EQ(out.text(), "");

  // The trace line needs the raised debug level, as the silent call above shows. The status in it
  // is `solveState`, here 6.
  zc->options.debug = 2;
  zc->solveState = 6;
  EXPECT_EQ(checkContextPointer(zc.get(), 0, "ZV_x"), 0);
  EXPECT_EQ(out.text(), "--- Debug: entered ZV_x, status=6\n");

  // During a solve the stored checksum is compared; 0 means none stored.
  zc->inSolve = 1;
  // The checksum covers pointer values, so it varies between runs; 0 means
  // "none stored", so move an unrelated member until the sum is non-zero.
  while (contextChecksum(zc.get()) == 0) zc->msSeed += 1;
  zc->checksumWord = contextChecksum(zc.get());
  out.clear();
  checkContextPointer(zc.get(), 0, "ZV_x");
  EXPECT_EQ(out.text(), "--- Debug: entered ZV_x, status=6\n");
  zc->options.maxit += 1;  // a host writing into the context from a callback
  out.clear();
  // A mismatch only adds a warning; the check still returns 0, so the host's call goes on.
  EXPECT_EQ(checkContextPointer(zc.get(), 0, "ZV_x"), 0);
  EXPECT_EQ(out.text(),
            "--- Debug: entered ZV_x, status=6\n---   WARNING: ZVL_context corrupted by application!\n");
  // `maxit` still differs from what was summed, yet the warning disappears, because a stored 0
  // turns the comparison off.
  zc->checksumWord = 0;
  out.clear();
  checkContextPointer(zc.get(), 0, "ZV_x");
  EXPECT_EQ(out.text(), "--- Debug: entered ZV_x, status=6\n");
  zc->options.maxit -= 1;
  zc->inSolve = 0;
}

TEST(ContextPointer, ChecksumCountsTruncatedBounds) {
  zvtest::ContextFixture zc;
  double bounds[3] = {-1e30, 3.9, NAN};  // huge and undefined bounds must not overflow
  zc->pre_n = 3;
  zc->pre_xLoBnds = bounds;
  const int before = contextChecksum(zc.get());
  EXPECT_GE(before, -255);
  EXPECT_LE(before, 255);
  bounds[1] = 3.2;  // same integer part
  // Bounds enter the sum by their integer part: 3.9 and 3.2 both count as 3 and leave it equal,
  // while 4.0 counts as 4 and changes it. A host write that alters only the fraction of a bound
  // therefore goes unnoticed.
  EXPECT_EQ(contextChecksum(zc.get()), before);
  bounds[1] = 4.0;
  EXPECT_NE(contextChecksum(zc.get()), before);
  // The context was lent a stack array, so it is detached before the fixture is torn down and
  // nothing can release or read it there.
  zc->pre_xLoBnds = nullptr;
  zc->pre_n = 0;
}

TEST_F(FiveVariables, AppliesItemsUntilTheFirstBadIndex) {
  const int idx[] = {0, 7};
  const double lo[] = {-2.0, 1.0};
  EXPECT_EQ(setVarLoBnds(zc.get(), 2, idx, lo), -528);
  EXPECT_EQ(zc->app_xLoBnds[0], -2.0);
  EXPECT_EQ(out.text(),
            "ERROR: Variable index 7 outside of range.\n"
            "       The index should be less than 5 and non-negative.\n");
  // A failure inside the locked loop is recorded like one from the checks before it: code stored,
  // `solveState` set to 5, sticky flag raised.
  EXPECT_EQ(zc->returnCode, -528);
  EXPECT_EQ(zc->solveState, 5);
  EXPECT_EQ(zc->stickyError, 1);
}

TEST_F(FiveVariables, ZeroCountTouchesNothing) {
  EXPECT_EQ(setVarLoBnds(zc.get(), 0, nullptr, nullptr), 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->stickyError, 0);
  EXPECT_EQ(zc->solveState, 0);
}

TEST_F(FiveVariables, BuilderErrorIsStickyAndLaterCallsFailSilently) {
  // -1 passes the zero shortcut and is refused by the count check, so the null arrays are not
  // reached.
  EXPECT_EQ(setVarLoBnds(zc.get(), -1, nullptr, nullptr), -526);
  EXPECT_EQ(out.text(), "ERROR: The number of variables passed to ZV_set_var_lobnds() must be non-negative.\n");
  EXPECT_EQ(zc->stickyError, 1);
  EXPECT_EQ(zc->solveState, 5);
  out.clear();
  const int idx[] = {1};
  const double lo[] = {4.0};
  // The arguments are valid now, but the sticky error makes both the setter and the getter return
  // -515 without output. Nothing is stored, and `returnCode` keeps -526, the error that started
  // it, so a host can still find the cause.
  EXPECT_EQ(setVarLoBnds(zc.get(), 1, idx, lo), -515);
  EXPECT_EQ(getVarLoBnds(zc.get(), 1), -515);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->app_xLoBnds[1], 0.0);
  EXPECT_EQ(zc->returnCode, -526);
}

TEST_F(FiveVariables, AllFormCoversEveryItem) {
  const double lo[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(setVarLoBndsAll(zc.get(), lo), 0);
  EXPECT_EQ(zc->app_xLoBnds[4], 5.0);
  // The `_all` form has to check the context before it can read the number of items, so a null
  // pointer gives the same -516 as the plain setter.
  EXPECT_EQ(setVarLoBndsAll(nullptr, lo), -516);
  {
    zvtest::ForcedAllocationFailure fail(0);  // the index list cannot be made
    EXPECT_EQ(setVarLoBndsAll(zc.get(), lo), -503);
  }
  // Out-of-memory sets `solveState` to 5 but is not sticky. That is why the next refusal below can
  // still print its message; after a sticky error it would be silent.
  EXPECT_EQ(zc->solveState, 5);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
  out.clear();
  zc->model->varsAdded = 0;
  EXPECT_EQ(setVarLoBndsAll(zc.get(), lo), -515);
  EXPECT_EQ(out.text(), "ERROR: ZV_add_var*() must be called before ZV_set_var_lobnds_all().\n");
}

TEST_F(FiveVariables, QueryErrorIsNotSticky) {
  EXPECT_EQ(getVarLoBnds(zc.get(), -3), -526);
  EXPECT_EQ(out.text(), "ERROR: The number of variables passed to ZV_get_var_lobnds() must be non-negative.\n");
  EXPECT_EQ(zc->returnCode, -526);
  EXPECT_EQ(zc->stickyError, 0);
  EXPECT_EQ(zc->solveState, 0);
  const int idx[] = {4};
  const double lo[] = {1.5};
  // The failed query left no sticky error, so a setter on the same context still works.
  EXPECT_EQ(setVarLoBnds(zc.get(), 1, idx, lo), 0);
  EXPECT_EQ(zc->app_xLoBnds[4], 1.5);
}

TEST(CallOrderGuards, EachGuardRefusesWithAFullRecord) {
  const std::string fn = "ZV_f";
  // Each row breaks one precondition and names the guard expected to notice. `needModel()` looks
  // only at the requested parts, in the order variables, constraints, objective, residuals, and
  // reports the first one missing: with only variables added, a request for all three names the
  // constraints and not the objective. `NEED_NONE` asks for no part but still requires
  // `newInterfaceReady`.
  struct Case {
    const char *what;
    void (*setUp)(ZV_context *, ModelInstance *);
    int (*guard)(const ApiCall &);
    std::string message;
  } cases[] = {
      {"no new interface", [](ZV_context *zc, ModelInstance *) { zc->newInterfaceReady = 0; },
       [](const ApiCall &c) { return c.needModel(NEED_NONE); },
       "ERROR: ZV_new*() must be called before calling ZV_f().\n"},
      {"no model yet", [](ZV_context *zc, ModelInstance *) { zc->model = nullptr; },
       [](const ApiCall &c) { return c.needModel(NEED_VARS); }, "ERROR: ZV_add_var*() must be called before ZV_f().\n"},
      {"no constraints", [](ZV_context *, ModelInstance *m) { m->varsAdded = 1; },
       [](const ApiCall &c) { return c.needModel(NEED_VARS | NEED_CONS | NEED_OBJ); },
       "ERROR: ZV_add_con*() must be called before ZV_f().\n"},
      {"no objective", [](ZV_context *, ModelInstance *m) { m->varsAdded = m->consAdded = 1; },
       [](const ApiCall &c) { return c.needModel(NEED_VARS | NEED_CONS | NEED_OBJ | NEED_RSDS); },
       "ERROR: ZV_add_obj*() must be called before ZV_f().\n"},
      {"no residuals", [](ZV_context *, ModelInstance *m) { m->objAdded = 1; },
       [](const ApiCall &c) { return c.needModel(NEED_OBJ | NEED_RSDS); },
       "ERROR: ZV_add_rsd*() must be called before ZV_f().\n"},
      {"never solved", [](ZV_context *, ModelInstance *) {}, [](const ApiCall &c) { return c.solvedBefore(); },
       "ERROR: ZV_f() can only be called to modify the existing problem\n"
       "       after an initial solve has been performed.\n"},
      {"after a solve", [](ZV_context *zc, ModelInstance *) { zc->modelChangeLevel = -1; },
       [](const ApiCall &c) { return c.notAfterSolve(); },
       "ERROR: ZV_f() cannot be called to modify the existing problem\n       after a solve.\n"},
      {"older context", [](ZV_context *zc, ModelInstance *) { zc->newInterfaceReady = 0; },
       [](const ApiCall &c) { return c.contextCreated(); },
       "ERROR: ZV_new*() must be called before calling ZV_f().\n"},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    // One row sets `zc->model` to null, so the pointer is kept here and put back at the end of the
    // loop body, before the fixture is destroyed.
    ModelInstance *model = zc->model;
    c.setUp(zc.get(), model);
    // Query calls get the full record from a guard as well.
    EXPECT_EQ(c.guard(ApiCall{zc.get(), fn.c_str(), CallKind::Query}), -515) << c.what;
    EXPECT_EQ(out.text(), c.message) << c.what;
    EXPECT_EQ(zc->returnCode, -515) << c.what;
    EXPECT_EQ(zc->solveState, 5) << c.what;
    EXPECT_EQ(zc->stickyError, 1) << c.what;
    zc->model = model;
  }
}

TEST(CallOrderGuards, PassWhenTheModelIsReady) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  ModelInstance *model = zc->model;
  model->varsAdded = model->consAdded = model->objAdded = model->rsdsAdded = 1;
  const ApiCall call{zc.get(), "ZV_f"};
  EXPECT_EQ(call.needModel(NEED_VARS | NEED_CONS | NEED_OBJ | NEED_RSDS), 0);
  EXPECT_EQ(call.notAfterSolve(), 0);
  EXPECT_EQ(call.contextCreated(), 0);
  // The level a fresh fixture starts with passes `notAfterSolve()` but is refused by
  // `solvedBefore()` in the "never solved" row above. The two guards want different states, so the
  // level is raised between them.
  zc->modelChangeLevel = 1;
  EXPECT_EQ(call.solvedBefore(), 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->stickyError, 0);
}

TEST(ArgumentErrors, SharedCodesAndTexts) {
  // The code depends on the kind of item as well as the mistake: a bad index gives -528 for
  // variables, -510 for both kinds of constraint and -532 for residuals. Undefined coefficients
  // and undefined constants share a code, -507 for constraints, -531 for residuals and -529 for
  // the objective, so only the text tells them apart.
  struct Case {
    int (*check)(const ApiCall &);
    int code;
    std::string message;
  } cases[] = {
      {[](const ApiCall &c) { return c.countNonNegative(-1, Items::Cons); }, -526,
       "ERROR: The number of constraints passed to ZV_f() must be non-negative.\n"},
      {[](const ApiCall &c) { return c.countNonNegative(-1, Items::Rsds); }, -526,
       "ERROR: The number of residuals passed to ZV_f() must be non-negative.\n"},
      {[](const ApiCall &c) { return c.countNonNegative(-1, Items::CompCons); }, -526,
       "ERROR: The number of complementarity constraints passed to ZV_f() must be non-negative.\n"},
      {[](const ApiCall &c) { return c.countNonNegative(-2, Items::Nonzeros); }, -526,
       "ERROR: The number of nonzero elements passed to ZV_f() must be non-negative.\n"},
      {[](const ApiCall &c) { return c.countWithin(6, Items::Vars); }, -526,
       "ERROR: The number of variables passed to ZV_f() must not exceed 5.\n"},
      {[](const ApiCall &c) { return c.countWithin(4, Items::Cons); }, -526,
       "ERROR: The number of constraints passed to ZV_f() must not exceed 3.\n"},
      {[](const ApiCall &c) { return c.countWithin(3, Items::Rsds); }, -526,
       "ERROR: The number of residuals passed to ZV_f() must not exceed 2.\n"},
      {[](const ApiCall &c) { return c.notNull(nullptr, "indexCons"); }, -517,
       "ERROR: Parameter indexCons passed to ZV_f() is NULL.\n"},
      {[](const ApiCall &c) { return c.callbackNotNull(nullptr); }, -517,
       "ERROR: Callback structure cb passed to ZV_f() is NULL.\n"},
      {[](const ApiCall &c) { return c.index(Items::Vars, -1); }, -528,
       "ERROR: Variable index -1 outside of range.\n       The index should be less than 5 and non-negative.\n"},
      {[](const ApiCall &c) { return c.index(Items::Cons, 3); }, -510,
       "ERROR: Constraint index 3 outside of range.\n       The index should be less than 3 and non-negative.\n"},
      {[](const ApiCall &c) { return c.index(Items::CompCons, 1); }, -510,
       "ERROR: Complementarity constraint index 1 outside of range.\n"
       "       The index should be less than 1 and non-negative.\n"},
      {[](const ApiCall &c) { return c.index(Items::Rsds, 9); }, -532,
       "ERROR: Residual index 9 outside of range.\n       The index should be less than 2 and non-negative.\n"},
      {[](const ApiCall &c) { return c.undefinedBound(Items::Cons, "equality", 2); }, -513,
       "ERROR: The equality bound specified for constraint index 2 is undefined.\n"},
      {[](const ApiCall &c) { return c.undefinedBound(Items::Vars, "fixed", 4); }, -514,
       "ERROR: The fixed bound specified for variable index 4 is undefined.\n"},
      {[](const ApiCall &c) { return c.undefinedConCoef(3, 1, 2); }, -507,
       "ERROR: Coefficient 3 corresponding to constraint 1 and variable 2.\n       is undefined.\n"},
      {[](const ApiCall &c) { return c.undefinedObjCoef(0, 4); }, -529,
       "ERROR: Objective coefficient 0 corresponding to variable 4.\n       is undefined.\n"},
      {[](const ApiCall &c) { return c.undefinedRsdCoef(1, 0, 3); }, -531,
       "ERROR: Coefficient 1 corresponding to residual 0 and variable 3.\n       is undefined.\n"},
      {[](const ApiCall &c) { return c.undefinedConstant(Items::Cons, 0, 2); }, -507,
       "ERROR: constants[0] corresponding to constraint 2 is undefined.\n"},
      {[](const ApiCall &c) { return c.undefinedConstant(Items::Rsds, 1, 1); }, -531,
       "ERROR: constants[1] corresponding to residual 1 is undefined.\n"},
      {[](const ApiCall &c) { return c.undefinedObjConstant(); }, -529,
       "ERROR: Objective constant passed to ZV_f() is undefined.\n"},
      {[](const ApiCall &c) { return c.badVarType(7, 2); }, -527, "ERROR: Bad value 7 for variable type (x[2]).\n"},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    // The four sizes differ, so a limit taken from the wrong field would show up in the message
    // text. They also place the rows on the edge: constraint index 3 is refused with three
    // constraints, and a count of 4 is one too many.
    zc->app_n = 5;
    zc->app_m = 3;
    zc->rsd_n = 2;
    zc->app_ncc = 1;
    EXPECT_EQ(c.check(ApiCall{zc.get(), "ZV_f"}), c.code) << c.message;
    EXPECT_EQ(out.text(), c.message);
    EXPECT_EQ(zc->returnCode, c.code);
    EXPECT_EQ(zc->stickyError, 1);
  }
}

TEST(ArgumentErrors, ValidArgumentsPass) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  zc->app_n = 5;
  const ApiCall call{zc.get(), "ZV_f"};
  const double value = 0.0;
  // The limits are inclusive for counts and exclusive for indices: with five variables a count of
  // 5 passes, and 4 is the last valid index. Nonzeros have no upper limit in `countWithin()`, so
  // 1000 passes as well.
  EXPECT_EQ(call.countWithin(5, Items::Vars), 0);
  EXPECT_EQ(call.countWithin(1000, Items::Nonzeros), 0);
  EXPECT_EQ(call.index(Items::Vars, 4), 0);
  EXPECT_EQ(call.notNull(&value, "values"), 0);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->stickyError, 0);
  zc->app_n = 0;
}

TEST(StartValueWarnings, NameTheSkippedItem) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  warnUndefinedPrimalStart(zc.get(), 3);
  // The flag chooses the wording: true names a variable as x[1], false a constraint as c[0]. These
  // are warnings, so the context is not marked as failed.
  warnUndefinedDualStart(zc.get(), true, 1);
  warnUndefinedDualStart(zc.get(), false, 0);
  EXPECT_EQ(out.text(),
            "WARNING: Initial primal value x[3] is undefined.\n"
            "         Skip initializing this variable.\n"
            "WARNING: Initial dual value corresponding to variable x[1] is undefined.\n"
            "         Skip initializing this dual variable.\n"
            "WARNING: Initial dual value corresponding to constraint c[0] is undefined.\n"
            "         Skip initializing this dual variable.\n");
  EXPECT_EQ(zc->stickyError, 0);
}

TEST(ModelChangeLevel, OnlyRisesBetweenSolves) {
  // A level of 0 stays 0 whatever changes. From any other level in the table the result is the
  // larger of the old level and the change's own, which is 1 for linear, 2 for quadratic and 3 for
  // callbacks. So -1 with a quadratic change gives 2, and 3 with the same change stays 3.
  struct Case {
    int32_t before;
    ModelChange change;
    int32_t after;
  } cases[] = {{0, CHANGE_LINEAR, 0},    {0, CHANGE_CALLBACKS, 0},  {-1, CHANGE_LINEAR, 1},
               {2, CHANGE_LINEAR, 2},    {-1, CHANGE_QUADRATIC, 2}, {1, CHANGE_QUADRATIC, 2},
               {3, CHANGE_QUADRATIC, 3}, {1, CHANGE_CALLBACKS, 3}};
  zvtest::ContextFixture zc;
  for (const Case &c : cases) {
    zc->modelChangeLevel = c.before;
    markModelChanged(zc.get(), c.change);
    EXPECT_EQ(zc->modelChangeLevel, c.after) << c.before << " + " << c.change;
  }
}

// ---- The locked work: out of memory, exceptions, re-entrant calls ----

int growingCall(ZV_context *zc, double **block) {
  const ApiCall call{zc, "ZV_grow"};
  if (int rc = call.enter()) return rc;
  return call.locked([&] {
    // The second call resizes the block made by the first, giving two points where a forced
    // failure can hit. The results are not checked here: a failure comes out of `locked()` as -503
    // instead of the lambda's 0.
    allocDoubles(zc, block, 10);
    allocDoubles(zc, block, 1000);
    return 0;
  });
}

TEST(OutOfMemory, ForcedFailureReturnsThroughTheWrapper) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  double *block = nullptr;
  {
    zvtest::ForcedAllocationFailure fail(1);  // the resize fails
    EXPECT_EQ(growingCall(zc.get(), &block), -503);
  }
  EXPECT_EQ(block, nullptr);  // the old block was released with the failed resize
  EXPECT_EQ(out.text(), "ERROR: Not enough memory.\n");
  EXPECT_EQ(zc->returnCode, -503);
  EXPECT_EQ(zc->solveState, 5);
  // Unlike an argument error, running out of memory does not block later calls, which the second
  // `growingCall()` below depends on. It starts again from a null block, so both allocations are
  // repeated.
  EXPECT_EQ(zc->stickyError, 0);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
  EXPECT_EQ(growingCall(zc.get(), &block), 0);  // the context still works
  ASSERT_NE(block, nullptr);
  freeDoubles(&block);
}

TEST(OutOfMemory, HintLinesFollowTheResolvedOptions) {
  // The hints follow the settings in effect. `hessopt` 2 suggests only 6, while 1 and 3 suggest 4
  // or 6, and 4 gives no hint. The linsolver hint appears when either the option (third row) or
  // the resolved value (fifth row) is 3. In the fourth row, a linear problem with storage already
  // at 1 gets no hints, although its algorithm and `hessopt` values appear in rows that do.
  struct Case {
    int algorithm, storage, isLinear, hessopt, nlpAlgorithm, resolvedLinsolver, linsolver, cgPrecond;
    std::string hints;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, ""},
      {1, 0, 0, 2, 0, 0, 0, 0,
       "HINT: Setting bar_linsys_storage=1 may use much less memory.\n"
       "HINT: Setting hessopt=6 may use much less memory.\n"
       "HINT: Using algorithm=2 may use much less memory.\n"},
      {2, 0, 0, 1, 0, 0, 3, 1,
       "HINT: Setting bar_linsys_storage=1 may use much less memory.\n"
       "HINT: Setting hessopt=4 or hessopt=6 may use much less memory.\n"
       "HINT: Setting something other than linsolver=3 may use much less memory.\n"
       "HINT: Setting cg_precond=0 may use much less memory.\n"},
      {1, 1, 1, 1, 0, 0, 0, 0, ""},
      {0, 0, 0, 3, 3, 3, 0, 0,
       "HINT: Setting hessopt=4 or hessopt=6 may use much less memory.\n"
       "HINT: Setting something other than linsolver=3 may use much less memory.\n"},
      {3, 0, 0, 4, 0, 0, 0, 0, ""},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    zc->resolvedAlgorithm = c.algorithm;
    zc->resolvedBarLinsysStorage = c.storage;
    zc->pre_isLinear = c.isLinear;
    zc->resolvedHessopt = c.hessopt;
    zc->options.nlp_algorithm = c.nlpAlgorithm;
    zc->resolvedLinsolver = c.resolvedLinsolver;
    zc->options.linsolver = c.linsolver;
    zc->options.cg_precond = c.cgPrecond;
    double *block = nullptr;
    // Armed only after the fixture and the capture are set up, so the first allocation it can hit
    // is the one in `growingCall()`.
    zvtest::ForcedAllocationFailure fail(0);
    EXPECT_EQ(growingCall(zc.get(), &block), -503);
    EXPECT_EQ(out.text(), "ERROR: Not enough memory.\n" + c.hints);
  }
}

TEST(OutOfMemory, SilentAtOutlevZero) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  // Output level 0 suppresses the error line and the hints, but the return code and `solveState`
  // still report the failure.
  zc->options.outlev = 0;
  zc->resolvedAlgorithm = 1;
  double *block = nullptr;
  zvtest::ForcedAllocationFailure fail(0);
  EXPECT_EQ(growingCall(zc.get(), &block), -503);
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(zc->solveState, 5);
}

TEST(LockedWork, NoExceptionLeavesTheWrapper) {
  // A `ZvFatalError` carries its own code and adds no text. An exception of unknown type, here an
  // int, becomes -600 with a message naming the call. `reportOutOfMemory()` ends like a
  // `bad_alloc`, so the `return 0` after it does not decide the result.
  struct Case {
    void (*raise)(ZV_context *);
    int code;
    std::string message;
  } cases[] = {
      {[](ZV_context *) { throw std::bad_alloc(); }, -503, "ERROR: Not enough memory.\n"},
      {[](ZV_context *) { throw ZvFatalError{-501}; }, -501, ""},
      {[](ZV_context *) { throw 42; }, -600, "ERROR: ZV_g() stopped on an internal error.\n"},
      {[](ZV_context *zc) { reportOutOfMemory(zc); }, -503, "ERROR: Not enough memory.\n"},
  };
  for (const Case &c : cases) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    const ApiCall call{zc.get(), "ZV_g"};
    EXPECT_EQ(call.locked([&]() -> int {
      c.raise(zc.get());
      return 0;
    }),
              c.code);
    EXPECT_EQ(out.text(), c.message);
    EXPECT_EQ(zc->returnCode, c.code);
    EXPECT_EQ(zc->solveState, 5);
    // `guarded()` must translate the same exceptions to the same codes. The output was compared
    // before this point, so any text it prints is not checked.
    EXPECT_EQ(call.guarded([&]() -> int {
      c.raise(zc.get());
      return 0;
    }),
              c.code);
  }
}

const std::string kReentrantMessage =
    "ERROR: ZV_set_var_lobnds() cannot be called from a callback while a call on the same context\n"
    "       is running (for example from an evaluation routine during a solve).\n";

TEST_F(FiveVariables, CallbackCallingBackIntoItsContextIsRefused) {
  const int idx[] = {2};
  const double lo[] = {8.0};
  int inner = 0;
  // A normal refusal sets `solveState` to 5. Starting from 6 makes it visible that this refusal
  // leaves the state of the running call alone.
  zc->solveState = 6;
  const ApiCall solve{zc.get(), "ZV_solve"};
  EXPECT_EQ(solve.locked([&] {
    // The inner code is only kept in a variable, so the outer call still returns 0. Passing the
    // refusal on is left to the host routine.
    inner = setVarLoBnds(zc.get(), 1, idx, lo);  // what a host routine would do
    return 0;
  }),
            0);
  EXPECT_EQ(inner, -515);
  EXPECT_EQ(out.text(), kReentrantMessage);
  EXPECT_EQ(zc->app_xLoBnds[2], 0.0);
  EXPECT_EQ(zc->solveState, 6);  // the running call's state is left alone
  EXPECT_EQ(zc->stickyError, 0);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
  // The same call succeeds once the lock is released, since the refusal was not sticky.
  EXPECT_EQ(setVarLoBnds(zc.get(), 1, idx, lo), 0);
  EXPECT_EQ(zc->app_xLoBnds[2], 8.0);
}

TEST_F(FiveVariables, WorkerServingALockedCallIsRefused) {
  const int idx[] = {3};
  const double lo[] = {1.0};
  int inner = 0;
  const ApiCall solve{zc.get(), "ZV_solve"};
  solve.locked([&] {
    std::thread worker([&] {
      // Marks this thread as working for the context. The lock belongs to the thread that is
      // waiting in `join()`, so if the setter waited for it here, neither thread could go on; with
      // the mark the call is refused at once.
      const ContextServingScope serving(zc.get());
      inner = setVarLoBnds(zc.get(), 1, idx, lo);
    });
    worker.join();
    return 0;
  });
  EXPECT_EQ(inner, -515);
  EXPECT_EQ(out.text(), kReentrantMessage);
  // Asked on the test's own thread: once `locked()` has returned, that thread no longer counts as
  // working for the context.
  EXPECT_FALSE(ContextLock::threadWorksFor(zc.get()));
}

TEST(LockedWork, OtherContextsCanBeLockedInside) {
  zvtest::ContextFixture parent;
  zvtest::ContextFixture clone;
  const ApiCall outer{parent.get(), "ZV_solve"};
  const ApiCall inner{clone.get(), "ZV_solve"};
  // The re-entry rule applies per context, so a thread holding one lock may take another
  // context's. The 7 shows that the lambda's result passes unchanged through both wrappers.
  EXPECT_EQ(outer.locked([&] { return inner.locked([] { return 7; }); }), 7);
}

}  // namespace

namespace {

// min (x0 - 1)^2 + (x1 - 2)^2; with *writes set the routine first writes
// into the context, as a faulty host would, then asks for the iteration count.
int probingFc(ZV_context_ptr zc, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *writes) {
  const double *x = rq->x;
  *rs->obj = (x[0] - 1.0) * (x[0] - 1.0) + (x[1] - 2.0) * (x[1] - 2.0);
  // `writes` is the user pointer registered with the callback. The write has to come before the
  // exported call below, because the checksum is compared on entry to that call.
  if (*static_cast<bool *>(writes)) zc->options.ms_maxsolves += 1;
  int iterations = 0;
  ZV_get_number_iters(zc, &iterations);
  return 0;
}

// Entries follow the variable list given at registration, {0, 1}. At x = (0, 0) the gradient is
// (-2, -4), and both entries are zero at the minimum (1, 2).
int probingGa(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  rs->objGrad[0] = 2.0 * (rq->x[0] - 1.0);
  rs->objGrad[1] = 2.0 * (rq->x[1] - 2.0);
  return 0;
}

}  // namespace

// A debug 2 solve: an exported call from an evaluation routine warns when
// the routine wrote into the context, and only then.
TEST(ContextPointer, SolveWarnsWhenARoutineWritesIntoTheContext) {
  for (bool writes : {false, true}) {
    zvtest::ContextFixture zc;
    const int vars[2] = {0, 1};
    ASSERT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(zc.get(), 1, 0, nullptr, probingFc, &cb), 0);
    // The callback receives the address of the loop variable, which stays alive until the solve in
    // this pass has finished.
    ASSERT_EQ(ZV_set_cb_user_params(zc.get(), cb, &writes), 0);
    ASSERT_EQ(ZV_set_cb_grad(zc.get(), cb, 2, vars, 0, nullptr, nullptr, probingGa), 0);
    // Only objective and gradient routines are registered, so the Hessian has to be approximated.
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_HESSOPT, ZV_HESSOPT_BFGS), 0);
    ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_DEBUG, 2), 0);
    // Capturing starts after the set-up calls, so the log checked below comes from the solve.
    zvtest::OutputCapture out(zc.get());
    EXPECT_EQ(ZV_solve(zc.get()), 0) << out.text();
    const std::string log = out.text();
    // Shows that the routine's exported call really was traced. Without this, a missing warning in
    // the run that writes nothing would prove little.
    EXPECT_NE(log.find("--- Debug: entered ZVL_get_number_iters"), std::string::npos) << log;
    EXPECT_EQ(log.find("---   WARNING: ZVL_context corrupted by application!") != std::string::npos, writes) << log;
  }
}
