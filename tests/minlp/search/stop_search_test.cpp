// A search stopped from outside ends with -504, "EXIT: Termination by user."
// and the best point found so far: an interrupt (SIGINT) raised by a host
// thread while the tree grows, and -504 from the host's function or gradient
// routine during the search. A second solve on the same context then runs
// normally.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "search_models.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr int kUserStop = -504;
constexpr int kNodeLimitFeasible = -406;
constexpr const char *kStopText = "EXIT: Termination by user.";
constexpr double kStein45Optimum = 30.0;

std::atomic<int> stray_interrupts{0};
void count_stray_interrupt(int) { ++stray_interrupts; }

std::atomic<bool> tree_started{false};
int note_tree_start(ZV_context_ptr, const double *, const double *, void *) {
  tree_started = true;
  return 0;
}

// stein45's objective sum x at x, which must be integral.
double stein45_objective(const std::vector<double> &x) {
  double total = 0.0;
  for (const double v : x) {
    EXPECT_NEAR(v, std::round(v), 1e-6);
    total += v;
  }
  return total;
}

TEST(StopSearch, AnInterruptFromAHostThreadEndsTheSearchAsTheUsersStop) {
  const zvtest::ScratchDir dir;
  const std::string mps = dir.path("stein45.mps");
  ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/stein45.mps.gz", mps));
  // An interrupt outside the search lands here instead of ending the process.
  void (*saved)(int) = std::signal(SIGINT, count_stray_interrupt);
  stray_interrupts = 0;
  tree_started = false;

  zvtest::ContextFixture zc;
  ASSERT_EQ(ZV_load_mps_file(zc.get(), mps.c_str()), 0);
  searchtest::set_option(zc.get(), "mip_numthreads", 1);
  ASSERT_EQ(ZV_set_mip_node_callback(zc.get(), note_tree_start, nullptr), 0);
  std::thread host([] {
    while (!tree_started) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::raise(SIGINT);
  });
  const auto start = std::chrono::steady_clock::now();
  const searchtest::SearchResult stopped = searchtest::solve(zc.get());
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  host.join();

  EXPECT_EQ(stopped.rc, kUserStop) << stopped.output;
  EXPECT_NE(stopped.output.find(kStopText), std::string::npos) << stopped.output;
  EXPECT_EQ(stray_interrupts, 0) << "the interrupt reached the search";
  EXPECT_LT(wall.count(), 15.0);
  // The best point so far: stein45 finds covers within half a second.
  double incumbent = 0.0;
  ASSERT_EQ(ZV_get_mip_incumbent_obj(zc.get(), &incumbent), 0) << stopped.output;
  std::vector<double> x(stopped.x.size());
  ASSERT_EQ(ZV_get_var_primal_values_all(zc.get(), x.data()), 0);
  EXPECT_GE(incumbent, kStein45Optimum - 1e-6);
  EXPECT_NEAR(stein45_objective(x), incumbent, 1e-6);

  // The next solve on the same context is not stopped.
  searchtest::set_option(zc.get(), "mip_maxnodes", 20);
  const searchtest::SearchResult again = searchtest::solve(zc.get());
  EXPECT_EQ(again.rc, kNodeLimitFeasible) << again.output;
  EXPECT_EQ(again.output.find(kStopText), std::string::npos);
  std::signal(SIGINT, saved);
}

// min (x0 - 1.5)^2 + (x1 - 2.5)^2 + (x2 - 0.5)^2 over integers in [0, 4]
// with x0 + x1 + x2 <= 4, the objective through the host's routines, which
// answer -504 from call stop_from on (function or gradient routine).
struct HostRoutines {
  int stop_from = 1 << 30;
  bool in_gradient = false;
  int calls = 0;
};

constexpr double kCentre[3] = {1.5, 2.5, 0.5};
constexpr double kOptimum = 0.75;

int answer(HostRoutines &h, bool gradient) {
  ++h.calls;
  return gradient == h.in_gradient && h.calls >= h.stop_from ? kUserStop : 0;
}

int centred_fc(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  if (const int code = answer(*static_cast<HostRoutines *>(user), false)) return code;
  double f = 0.0;
  for (int j = 0; j < 3; ++j) f += (rq->x[j] - kCentre[j]) * (rq->x[j] - kCentre[j]);
  *rs->obj = f;
  return 0;
}

int centred_ga(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *user) {
  if (const int code = answer(*static_cast<HostRoutines *>(user), true)) return code;
  for (int j = 0; j < 3; ++j) rs->objGrad[j] = 2.0 * (rq->x[j] - kCentre[j]);
  return 0;
}

int centred_h(ZV_context_ptr, EvalCallback *, EvalRequest *rq, EvalResult *rs, void *) {
  const bool no_f = rq->evalType == EVALH_NO_F || rq->evalType == EVALHV_NO_F || rq->sigma == nullptr;
  const double s = no_f ? 0.0 : 2.0 * *rq->sigma;
  if (rq->evalType == EVALHV || rq->evalType == EVALHV_NO_F) {
    for (int j = 0; j < 3; ++j) rs->hessVec[j] = s * rq->vec[j];
    return 0;
  }
  for (int j = 0; j < 3; ++j) rs->hess[j] = s;
  return 0;
}

void build_centred(ZV_context *zc, HostRoutines *routines) {
  ASSERT_EQ(ZV_add_vars(zc, 3, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, std::vector<double>{0, 0, 0}.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, std::vector<double>{4, 4, 4}.data()), 0);
  ASSERT_EQ(ZV_set_var_types_all(zc, std::vector<int>(3, ZVL_VARTYPE_INTEGER).data()), 0);
  int row = -1;
  ASSERT_EQ(ZV_add_con(zc, &row), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, row, 4.0), 0);
  for (int j = 0; j < 3; ++j) ASSERT_EQ(ZV_add_con_linear_term(zc, row, j, 1.0), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, centred_fc, &cb), 0);
  const int gv[] = {0, 1, 2}, h1[] = {0, 1, 2}, h2[] = {0, 1, 2};
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 3, gv, 0, nullptr, nullptr, centred_ga), 0);
  ASSERT_EQ(ZV_set_cb_hess(zc, cb, 3, h1, h2, centred_h), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, routines), 0);
  searchtest::switch_search_helpers_off(zc);
  searchtest::set_option(zc, "mip_numthreads", 1);
}

TEST(StopSearch, AHostRoutinesStopDuringTheSearchEndsIt) {
  for (const bool in_gradient : {false, true}) {
    SCOPED_TRACE(in_gradient ? "gradient routine" : "function routine");
    HostRoutines routines;
    routines.in_gradient = in_gradient;
    zvtest::ContextFixture zc;
    build_centred(zc.get(), &routines);
    const searchtest::SearchResult full = searchtest::solve(zc.get());
    ASSERT_EQ(full.rc, 0) << full.output;
    EXPECT_NEAR(full.objective, kOptimum, 1e-6);
    ASSERT_GT(full.nodes, 3);

    // Stopped halfway through the calls of the whole search.
    routines.stop_from = routines.calls / 2;
    routines.calls = 0;
    const searchtest::SearchResult stopped = searchtest::solve(zc.get());
    EXPECT_EQ(stopped.rc, kUserStop) << stopped.output;
    EXPECT_NE(stopped.output.find(kStopText), std::string::npos) << stopped.output;
    EXPECT_LT(stopped.nodes, full.nodes);
    double incumbent = 0.0;
    if (ZV_get_mip_incumbent_obj(zc.get(), &incumbent) == 0) {
      EXPECT_GE(incumbent, kOptimum - 1e-6);
    }

    routines.stop_from = 1 << 30;
    const searchtest::SearchResult again = searchtest::solve(zc.get());
    EXPECT_EQ(again.rc, 0) << again.output;
    EXPECT_NEAR(again.objective, kOptimum, 1e-6);
  }
}

}  // namespace
