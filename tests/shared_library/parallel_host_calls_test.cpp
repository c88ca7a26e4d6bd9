// The shared library as a host links it: its parallel finite-difference pass
// calls a host routine on several threads, and with concurrent_evals no the
// named critical section that serialises those calls still holds once the
// version script has made its lock a local symbol of the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "zorvan.h"

namespace {

constexpr int kVars = 8;

// Host routines inside at once, and the most ever seen.
struct Entries {
  std::atomic<int> inside{0}, most{0};
};

// min sum (x_i - i)^2 s.t. sum x_i = 20, values only. Each entry waits a
// moment for a second thread to come in, so unserialised calls overlap.
int values(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  auto *entries = static_cast<Entries *>(user);
  const int now = ++entries->inside;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
  while (entries->inside.load() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  int seen = entries->most.load();
  const int peak = std::max(now, entries->inside.load());
  while (peak > seen && !entries->most.compare_exchange_weak(seen, peak)) {
  }
  double f = 0.0, sum = 0.0;
  for (int i = 0; i < kVars; ++i) {
    f += (rq->x[i] - i) * (rq->x[i] - i);
    sum += rq->x[i];
  }
  *rs->obj = f;
  rs->c[0] = sum;
  --entries->inside;
  return 0;
}

TEST(SharedLibraryParallelHostCalls, ConcurrentEvalsNoEntersTheHostOneThreadAtATime) {
  for (const int concurrent : {ZV_CONCURRENT_EVALS_NO, ZV_CONCURRENT_EVALS_YES}) {
    Entries entries;
    ZV_context *zc = nullptr;
    ASSERT_EQ(ZV_new(&zc), 0);
    ASSERT_EQ(ZV_add_vars(zc, kVars, nullptr), 0);
    ASSERT_EQ(ZV_add_con(zc, nullptr), 0);
    ASSERT_EQ(ZV_set_con_eqbnd(zc, 0, 20.0), 0);
    const int con = 0;
    EvalCallback *cb = nullptr;
    ASSERT_EQ(ZV_add_eval_callback(zc, 1, 1, &con, values, &cb), 0);
    ASSERT_EQ(ZV_set_cb_user_params(zc, cb, &entries), 0);
    for (const auto &[id, value] : std::vector<std::pair<int, int>>{{ZV_PARAM_GRADOPT, ZV_GRADOPT_FORWARD},
                                                                    {ZV_PARAM_HESSOPT, ZV_HESSOPT_BFGS},
                                                                    {ZV_PARAM_NUMTHREADS, 1},
                                                                    {ZV_PARAM_FINDIFF_NUMTHREADS, 4},
                                                                    {ZV_PARAM_CONCURRENT_EVALS, concurrent},
                                                                    {ZV_PARAM_OUTLEV, 0}}) {
      ASSERT_EQ(ZV_set_int_param(zc, id, value), 0) << id;
    }
    EXPECT_EQ(ZV_solve(zc), 0) << concurrent;
    double obj = 0.0;
    ASSERT_EQ(ZV_get_obj_value(zc, &obj), 0);
    EXPECT_NEAR(obj, 8.0, 1e-5) << concurrent;  // at x_i = i - 1
    if (concurrent == ZV_CONCURRENT_EVALS_NO) {
      EXPECT_EQ(entries.most.load(), 1);
    } else {
      EXPECT_GT(entries.most.load(), 1);  // the pass did run on several threads
    }
    ZV_free(&zc);
  }
}

}  // namespace
