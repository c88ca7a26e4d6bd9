// A builder that runs out of memory part-way leaves the model half-grown: the
// context then refuses every later call instead of working on freed stores.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/test_support.h"
#include "zorvan.h"

namespace {

using BuildStep = std::function<int(ZV_context *)>;

// A small model built step by step: variables, constraints, linear and
// quadratic terms, residuals and a complementarity pair.
const std::vector<BuildStep> &buildSteps() {
  static const std::vector<BuildStep> steps = {
      [](ZV_context *zc) { return ZV_add_vars(zc, 4, nullptr); },
      [](ZV_context *zc) { return ZV_add_cons(zc, 3, nullptr); },
      [](ZV_context *zc) {
        const int cons[] = {0, 1, 2, 2}, vars[] = {0, 1, 2, 3};
        const double coefs[] = {1.0, 2.0, 3.0, 4.0};
        return ZV_add_con_linear_struct(zc, 4, cons, vars, coefs);
      },
      [](ZV_context *zc) {
        const int cons[] = {2}, v1[] = {0}, v2[] = {1};
        const double coefs[] = {1.0};
        return ZV_add_con_quadratic_struct(zc, 1, cons, v1, v2, coefs);
      },
      [](ZV_context *zc) {
        const int v1[] = {0, 1}, v2[] = {0, 2};
        const double coefs[] = {1.0, -1.0};
        return ZV_add_obj_quadratic_struct(zc, 2, v1, v2, coefs);
      },
      [](ZV_context *zc) { return ZV_add_rsds(zc, 2, nullptr); },
      [](ZV_context *zc) {
        const int rsds[] = {0, 1}, vars[] = {2, 3};
        const double coefs[] = {1.0, 1.0};
        return ZV_add_rsd_linear_struct(zc, 2, rsds, vars, coefs);
      },
      [](ZV_context *zc) {
        const int types[] = {0}, a[] = {2}, b[] = {3};
        return ZV_add_compcons(zc, 1, types, a, b, nullptr);
      },
  };
  return steps;
}

// Calls that index the stores the steps grew.
const std::vector<BuildStep> &laterCalls() {
  static const std::vector<BuildStep> calls = {
      [](ZV_context *zc) { return ZV_set_con_lobnd(zc, 2, 1.0); },
      [](ZV_context *zc) { return ZV_set_con_upbnd(zc, 1, 5.0); },
      [](ZV_context *zc) { return ZV_set_var_lobnd(zc, 3, 0.0); },
      [](ZV_context *zc) {
        const int cons[] = {2}, vars[] = {1};
        const double coefs[] = {3.0};
        return ZV_add_con_linear_struct(zc, 1, cons, vars, coefs);
      },
      [](ZV_context *zc) { return ZV_add_cons(zc, 1, nullptr); },
      [](ZV_context *zc) { return ZV_solve(zc); },
  };
  return calls;
}

TEST(BuilderOutOfMemory, EveryFailedStepMakesLaterCallsRefused) {
  int failures = 0;
  for (long allowed = 0;; ++allowed) {
    zvtest::ContextFixture zc;
    zvtest::OutputCapture quiet(zc.get());
    int failedAt = -1;
    {
      const zvtest::ForcedAllocationFailure failing(allowed);
      for (size_t s = 0; s < buildSteps().size() && failedAt < 0; ++s) {
        const int rc = buildSteps()[s](zc.get());
        if (rc != 0) {
          EXPECT_EQ(rc, -503) << "allowed " << allowed << ", step " << s;
          failedAt = static_cast<int>(s);
        }
      }
    }
    if (failedAt < 0) break;  // the whole model fits: every allocation was reached
    ++failures;
    for (size_t k = 0; k < laterCalls().size(); ++k) {
      EXPECT_EQ(laterCalls()[k](zc.get()), -515) << "allowed " << allowed << ", later call " << k;
    }
    ASSERT_LT(allowed, 10000);
  }
  EXPECT_GT(failures, 0);
}

}  // namespace
