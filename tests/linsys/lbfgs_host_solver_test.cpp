// L-BFGS KKT solves with the host's linear-solver routine: the routine is
// entered by one thread at a time even when the solve has several threads
// (the correction's preparation runs its solves in parallel only for the
// library's own back ends).
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "linsys/linsys_fixtures.h"
#include "support/hs071_model.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

using Vec = std::vector<double>;

constexpr int kOverlapFailure = -1;

// A dense host solver that fails when a second thread enters it.
struct SerialHost {
  int n = 0;
  Vec a;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  std::atomic<int> solves{0};
};

int serialHost(ZV_context_ptr, LinsolverRequest *r, LinsolverResult *result, void *user) {
  SerialHost &h = *static_cast<SerialHost *>(user);
  if (h.inside.fetch_add(1) != 0) {
    ++h.overlaps;
    --h.inside;
    return kOverlapFailure;
  }
  if (r->phase == LINSOLVER_TASK_FACTOR) {
    h.n = r->size;
    h.a = linsys_test::denseFromRequest(*r);
    // The L-BFGS matrix is positive definite on the variables: one negative
    // eigenvalue per constraint row.
    result->negeig = r->size - r->primalSize;
  } else if (r->phase == LINSOLVER_TASK_SOLVE) {
    const Vec x = linsys_test::denseSolve(h.a, Vec(r->rhs, r->rhs + h.n));
    std::copy(x.begin(), x.end(), result->solution);
    ++h.solves;
  }
  --h.inside;
  return 0;
}

TEST(LbfgsHostSolver, HostRoutineIsNeverEnteredTwiceAtOnce) {
  for (const int linsolver : {ZV_LINSOLVER_HYBRID, ZV_LINSOLVER_MA57, ZV_LINSOLVER_MA27}) {
    SCOPED_TRACE(linsolver);
    zvtest::ContextFixture zc;
    zvtest::buildHs071Model(zc.get());
    SerialHost host;
    ASSERT_EQ(ZV_set_linsolver_callback(zc.get(), serialHost, &host), 0);
    for (const auto &[param, value] :
         {std::pair{ZV_PARAM_NLP_ALGORITHM, ZV_ALG_BAR_DIRECT}, std::pair{ZV_PARAM_HESSOPT, ZV_HESSOPT_LBFGS},
          std::pair{ZV_PARAM_LINSOLVER, linsolver}, std::pair{ZV_PARAM_NUMTHREADS, 4}, std::pair{ZV_PARAM_OUTLEV, 0}}) {
      ASSERT_EQ(ZV_set_int_param(zc.get(), param, value), 0) << param;
    }
    EXPECT_EQ(ZV_solve(zc.get()), 0);
    EXPECT_EQ(host.overlaps.load(), 0);
    EXPECT_GT(host.solves.load(), 0);
    double f = 0.0;
    ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
    EXPECT_NEAR(f, 17.0140172891563, 1e-5);
  }
}

}  // namespace
