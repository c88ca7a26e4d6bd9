// The setters of the other host callbacks and of the older routines.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/test_support.h"
#include "zorvan.h"

namespace {

// Checks what the callback setters leave in the context, using stub routines whose addresses are
// compared with the stored slots. The first test takes setters that also store a user pointer: it
// sets, removes, passes a null context and finally tries again under a sticky error, with a new
// context for each case. The second takes the older setters, which have no user pointer, and runs
// them all on one context. Both are tables that pair a setter with the member it must fill.
int pointRoutine(ZV_context_ptr, const double *, const double *, void *) { return 0; }
int initptRoutine(ZV_context_ptr, int, double *, double *, void *) { return 0; }
int linsolverRoutine(ZV_context_ptr, LinsolverRequest *, LinsolverResult *, void *) { return 0; }
// The older setters share one routine type without arguments, so this stub serves all of them.
void olderRoutine(void) {}

TEST(HostCallbacks, SettersStoreRoutineAndUserPointer) {
  int user = 0;
  // The setters take different routine types; wrapping them in std::function lets one loop run
  // them all.
  struct Case {
    std::function<int(ZV_context *, bool)> set;  // bool: set (true) or remove
    std::function<bool(const ZV_context *)> stored;
  };
  // Builds the case for setters that take a point routine. The setter and the member pointers are
  // captured by value because the lambdas outlive this call; user is captured by reference and
  // lives until the end of the test.
  auto point = [&](auto setter, ZV_point_routine ZV_context::*slot, void *ZV_context::*userSlot) {
    return Case{[=, &user](ZV_context *zc, bool on) { return setter(zc, on ? pointRoutine : nullptr, &user); },
                [=, &user](const ZV_context *zc) { return zc->*slot == &pointRoutine && zc->*userSlot == &user; }};
  };
  std::vector<Case> cases{
      point(ZV_set_newpt_callback, &ZV_context::newptCallback, &ZV_context::newptUserParams),
      point(ZV_set_mip_node_callback, &ZV_context::mipNodeCallback, &ZV_context::mipNodeUserParams),
      point(ZV_set_mip_usercuts_callback, &ZV_context::mipUserCutsCallback, &ZV_context::mipUserCutsUserParams),
      point(ZV_set_mip_lazyconstraints_callback, &ZV_context::mipLazyConsCallback,
            &ZV_context::mipLazyConsUserParams),
      point(ZV_set_ms_process_callback, &ZV_context::msProcessCallback, &ZV_context::msProcessUserParams),
      point(ZV_set_ms_callback, &ZV_context::msCallback, &ZV_context::msUserParams),
      {[&](ZV_context *zc, bool on) { return ZV_set_ms_initpt_callback(zc, on ? initptRoutine : nullptr, &user); },
       [&](const ZV_context *zc) { return zc->msInitptCallback == &initptRoutine && zc->msInitptUserParams == &user; }},
      {[&](ZV_context *zc, bool on) { return ZV_set_linsolver_callback(zc, on ? linsolverRoutine : nullptr, &user); },
       [&](const ZV_context *zc) {
         return zc->linsolverCallback == &linsolverRoutine && zc->linsolverUserParams == &user;
       }},
  };
  for (size_t k = 0; k < cases.size(); ++k) {
    // A new context for each case, since the sticky error set at the end of one would make the
    // next setter return -515.
    zvtest::ContextFixture zc;
    EXPECT_EQ(cases[k].set(zc.get(), true), 0) << k;
    EXPECT_TRUE(cases[k].stored(zc.get())) << k;
    EXPECT_EQ(cases[k].set(zc.get(), false), 0) << k;
    // Removal passes &user again, so this shows that the routine slot was emptied and says nothing
    // about the user pointer.
    EXPECT_FALSE(cases[k].stored(zc.get())) << k;
    EXPECT_EQ(cases[k].set(nullptr, true), -516) << k;
    // The slot is empty after the removal above, so a refused setter that stored its routine
    // anyway would show up in the last check.
    zc->stickyError = 1;
    EXPECT_EQ(cases[k].set(zc.get(), true), -515) << k;
    EXPECT_FALSE(cases[k].stored(zc.get())) << k;
  }
}

// A NULL routine clears the function, gradient, Hessian and least-squares
// slots and leaves the others as they were.
TEST(OlderRoutineSetters, NullRoutineStoredOrKept) {
  struct Case {
    int (*set)(ZV_context_ptr, ZVL_routine);
    ZvGenericRoutine ZV_context::*slot;
    // True if a NULL routine leaves the earlier one in place, false if it clears the slot.
    bool keptOnNull;
  };
  const std::vector<Case> cases{
      {ZVL_set_func_callback, &ZV_context::oldFuncCallback, false},
      {ZVL_set_func_callback64, &ZV_context::oldFuncCallback64, false},
      {ZVL_set_grad_callback, &ZV_context::oldGradCallback, false},
      {ZVL_set_grad_callback64, &ZV_context::oldGradCallback64, false},
      {ZVL_set_hess_callback, &ZV_context::oldHessCallback, false},
      {ZVL_set_hess_callback64, &ZV_context::oldHessCallback64, false},
      {ZVL_set_newpt_callback, &ZV_context::oldNewptCallback, true},
      {ZVL_set_newpt_callback64, &ZV_context::oldNewptCallback64, true},
      {ZVL_set_newpoint_callback, &ZV_context::oldNewpointCallback, true},
      {ZVL_set_ms_process_callback, &ZV_context::oldMsProcessCallback, true},
      {ZVL_set_ms_process_callback64, &ZV_context::oldMsProcessCallback64, true},
      {ZVL_set_mip_node_callback, &ZV_context::oldMipNodeCallback, true},
      {ZVL_set_mip_node_callback64, &ZV_context::oldMipNodeCallback64, true},
      {ZVL_set_ms_initpt_callback, &ZV_context::oldMsInitptCallback, true},
      {ZVL_lsq_set_res_callback, &ZV_context::oldLsqResCallback, false},
      {ZVL_lsq_set_res_callback64, &ZV_context::oldLsqResCallback64, false},
      {ZVL_lsq_set_res_callback_nvec, &ZV_context::oldLsqResCallbackNvec, false},
      {ZVL_lsq_set_jac_callback, &ZV_context::oldLsqJacCallback, false},
      {ZVL_lsq_set_jac_callback64, &ZV_context::oldLsqJacCallback64, false},
      {ZVL_lsq_set_jac_callback_nvec, &ZV_context::oldLsqJacCallbackNvec, false},
  };
  zvtest::ContextFixture zc;
  // The same flag makes the setters of the first test return -515; here the calls must still
  // return 0.
  zc->stickyError = 1;  // no call-order check
  for (size_t k = 0; k < cases.size(); ++k) {
    const Case &c = cases[k];
    // A routine has to be stored first, or the NULL call below could not tell a kept slot from a
    // cleared one.
    EXPECT_EQ(c.set(zc.get(), olderRoutine), 0) << k;
    EXPECT_EQ(zc.get()->*c.slot, &olderRoutine) << k;
    EXPECT_EQ(c.set(zc.get(), nullptr), 0) << k;
    // For example, after NULL the function slot reads nullptr, while the new-point slot still
    // holds olderRoutine.
    EXPECT_EQ(zc.get()->*c.slot, c.keptOnNull ? &olderRoutine : nullptr) << k;
    EXPECT_EQ(c.set(nullptr, olderRoutine), -516) << k;
  }
}

}  // namespace
