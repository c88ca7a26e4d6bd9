// The check of the host's lazy constraints on a solved sub-context.
#include "minlp/driver/lazy_constraints.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "context/clone.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/expect_error.h"
#include "minlp/nodes/context_rows.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

// Runs the lazy constraint check against a scripted host routine. The fixture registers
// lazy_routine on the main context with a Host as its user pointer, and clones sub-contexts that
// stand for solved nodes. A test sets the Host's switches, passes a sub-context and a return code
// to the check, and then reads three things: whether the point stands, the cuts collected in
// DynamicData, and what the Host recorded. The switches have to be set before the check, because
// the routine reads them while it runs.
constexpr int kRows = 10;

// What the host's routine does, and what it saw.
struct Host {
  int rows_to_add = 0;
  bool make_sticky = false;
  bool lock_main = false;
  int sleep_microseconds = 0;
  ZV_context *main_context = nullptr;
  // Atomic because the serialisation test has several threads checking at once. The highest number
  // of overlapping calls ends up in most_running.
  std::atomic<int> calls{0}, running{0}, most_running{0};
  int main_call_result = 0;
};

int lazy_routine(ZV_context *sub, const double *x, const double *lambda, void *user) {
  auto *host = static_cast<Host *>(user);
  ++host->calls;
  const int now = ++host->running;
  int most = host->most_running;
  // Raises the maximum without a lock. A failed exchange reloads most with the stored value, so
  // the loop ends once this thread has stored its count or another has stored one at least as
  // large: with now = 2, finding 3 there stops it.
  while (now > most && !host->most_running.compare_exchange_weak(most, now)) {
  }
  if (host->sleep_microseconds > 0) std::this_thread::sleep_for(std::chrono::microseconds(host->sleep_microseconds));
  // Compares addresses, not values: the routine has to receive the sub-context's own arrays.
  EXPECT_EQ(x, sub->app_x);
  EXPECT_EQ(lambda, sub->app_l);
  // Row k reads 2 x_k <= 5 + k. The model has two variables, so rows_to_add may be at most 2.
  for (int k = 0; k < host->rows_to_add; ++k) {
    int row = -1;
    EXPECT_EQ(ZV_add_cons(sub, 1, &row), 0);
    EXPECT_EQ(ZV_set_con_upbnd(sub, row, 5.0 + k), 0);
    EXPECT_EQ(ZV_add_con_linear_term(sub, row, k, 2.0), 0);
  }
  if (host->make_sticky) sub->stickyError = 1;
  if (host->lock_main) host->main_call_result = ZV_set_var_lobnd(host->main_context, 0, -1.0);
  // Has to come after the sleep and the calls above, or overlapping calls would not show up in
  // most_running.
  --host->running;
  return 0;
}

// A main context of two variables and ten rows, and sub-contexts cloned
// from it as the branch and bound makes them.
class LazyConstraints : public ::testing::Test {
 protected:
  void SetUp() override {
    drivertest::add_typed_variables(zc.get(), {ZVL_VARTYPE_INTEGER, ZVL_VARTYPE_CONTINUOUS}, 0.0, 10.0);
    ASSERT_EQ(ZV_add_cons(zc.get(), kRows, nullptr), 0);
    for (int row = 0; row < kRows; ++row) zvtest::linearRow(zc.get(), row, {0, 1}, {1.0, double(row)});
    host.main_context = zc.get();
    ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(zc.get(), lazy_routine, &host), 0);
    machine = std::make_unique<drivertest::StateMachine>(zc.get(), drivertest::parameters());
    task = std::make_unique<drivertest::ScriptedTask>(*machine, nullptr);
  }
  void TearDown() override {
    // The sub-contexts are freed here, before the fixture's members, and with them the main
    // context they were cloned from, are destroyed.
    for (ZV_context *sub : subs) ZV_free(&sub);
  }
  // Clones the main context, copies model and parameters into the clone and updates it. The
  // fixture keeps the pointer in subs and frees it in TearDown, so a test must not free it. The
  // push into subs is not synchronised; call this from one thread only.
  ZV_context *sub_context() {
    ZV_context *sub = cloneSolverInstance(zc.get(), nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
    EXPECT_NE(sub, nullptr);
    EXPECT_EQ(copyModelAndParams(zc.get(), sub, 1, 0, 0), 0);
    EXPECT_EQ(ZV_update(sub), 0);
    subs.push_back(sub);
    return sub;
  }
  // Returns true when the point stands, which is the case when the routine was not called or added
  // no row.
  bool check(ZV_context *sub, int code, zorvan::ZorvanTask::DynamicData &data) {
    return zorvan::check_lazy_constraints(zc.get(), sub, code, data);
  }

  zvtest::ContextFixture zc;
  Host host;
  drivertest::RootTaskSlot root;
  std::unique_ptr<drivertest::StateMachine> machine;
  std::unique_ptr<drivertest::ScriptedTask> task;
  std::vector<ZV_context *> subs;
};

TEST_F(LazyConstraints, NoCallWithoutAUsablePoint) {
  zorvan::ZorvanTask::DynamicData data(*task);
  EXPECT_TRUE(check(sub_context(), -200, data));
  EXPECT_EQ(host.calls, 0);
  // Code -200 passes quietly without a call, whereas -519 is a code the check does not know and
  // has to throw, again before the routine is reached. The sub-context of the first check is used
  // again.
  minlptest::expect_error<std::logic_error>([&] { check(subs[0], -519, data); },
                                            "Unhandled return code after relaxation: '-519'.");
  EXPECT_EQ(host.calls, 0);
}

TEST_F(LazyConstraints, NothingAddedStandsAndTheTimeCounts) {
  zorvan::ZorvanTask::DynamicData data(*task);
  host.sleep_microseconds = 2000;
  EXPECT_TRUE(check(sub_context(), -403, data));
  EXPECT_EQ(host.calls, 1);
  // The routine sleeps for 2000 microseconds and sleep_for waits at least that long, so 0.002
  // seconds is a firm lower limit; an upper one would depend on the machine's load.
  EXPECT_GE(data.lazy_constraint_time, 0.002);
  EXPECT_TRUE(data.lazy_constraints.empty());
}

TEST_F(LazyConstraints, AddedRowsBecomeLazyConstraintCuts) {
  zorvan::ZorvanTask::DynamicData data(*task);
  ZV_context *sub = sub_context();
  host.rows_to_add = 2;
  EXPECT_FALSE(check(sub, 0, data));
  ASSERT_EQ(sub->app_m, kRows + 2);
  ASSERT_EQ(data.lazy_constraints.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const zorvan::Cut &cut = *data.lazy_constraints[static_cast<std::size_t>(k)];
    EXPECT_EQ(cut.cut_type, zorvan::CUT_LAZY_CONSTRAINT);
    // New rows are appended after the ten of the model, so cut k has to match stored row 10 + k,
    // with upper bound 5 for the first and 6 for the second.
    const minlptest::StoredRow row = minlptest::stored_row(sub, kRows + k);
    EXPECT_EQ(std::vector<int>(cut.variable_indices.begin(), cut.variable_indices.end()), row.indices);
    EXPECT_EQ(cut.values, row.values);
    EXPECT_EQ(cut.upper_bound, 5.0 + k);
  }
}

// Rounds that cut off their point go on; a round whose rows all hold at
// its point, or the last allowed round, settles: the next check stands
// without calling the routine.
TEST_F(LazyConstraints, RoundsSettleWhenTheirRowsCutNothingOffOrRunOut) {
  // At x0 = 1 the added row gives 2 <= 5 and holds, so the first round settles. At x0 = 10 it
  // gives 20 > 5 in every round, so only the limit on the rounds ends them.
  const struct {
    const char *name;
    double x0;   // the point's first value; the routine's first row is 2 x0 <= 5
    int rounds;  // rounds until settled
  } cases[] = {{"rows that hold", 1.0, 1}, {"rows that cut off", 10.0, zorvan::LazyRounds::kMostRounds}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    zorvan::ZorvanTask::DynamicData data(*task);
    zorvan::LazyRounds lazy;
    // The Host is shared by both cases, so its count starts again here, while data and lazy are
    // new for each case.
    host.calls = 0;
    host.rows_to_add = 1;
    for (int round = 1; round <= c.rounds; ++round) {
      ZV_context *sub = sub_context();
      sub->app_x[0] = c.x0;
      // The settling round returns false as well, since it did add a row; only the check after it
      // lets the point stand.
      EXPECT_FALSE(lazy.point_stands(zc.get(), sub, 0, data));
      EXPECT_EQ(lazy.settled(), round == c.rounds) << round;
    }
    EXPECT_TRUE(lazy.point_stands(zc.get(), sub_context(), 0, data));
    EXPECT_EQ(host.calls, c.rounds);
    // Every round adds the same row to a fresh clone, and each one is kept: equal rows are not
    // merged here.
    EXPECT_EQ(data.lazy_constraints.size(), static_cast<std::size_t>(c.rounds));
  }
}

TEST_F(LazyConstraints, AStickySubContextFailsTheUpdate) {
  zorvan::ZorvanTask::DynamicData data(*task);
  host.make_sticky = true;
  // The routine adds no row in this test, yet the error appears, so the update after the routine
  // runs even when nothing was added.
  minlptest::expect_error<std::runtime_error>([&] { check(sub_context(), 0, data); },
                                              "check_lazy_constraints: 'ZV_update'; return code: -515.");
}

TEST_F(LazyConstraints, ALockingCallOnTheMainContextIsRefused) {
  zorvan::ZorvanTask::DynamicData data(*task);
  host.lock_main = true;
  ZV_context *sub = sub_context();
  const zvtest::OutputCapture out(zc.get());
  // The refused call does not fail the check: the routine gets -515, the bound of the main context
  // stays at 0, and the point stands because no row was added.
  EXPECT_TRUE(check(sub, 0, data));
  EXPECT_EQ(host.main_call_result, -515);
  EXPECT_NE(out.text().find("cannot be called from a callback"), std::string::npos) << out.text();
  EXPECT_EQ(zc->app_xLoBnds[0], 0.0);
  EXPECT_TRUE(zvtest::contextMutexIsFree(zc.get()));
}

// With concurrent_evals 0 the routine runs one call at a time, whatever the
// number of threads checking sub-contexts.
TEST_F(LazyConstraints, SerialisedWithoutConcurrentEvaluations) {
  zc->options.concurrent_evals = 0;
  host.sleep_microseconds = 1000;
  constexpr int kThreads = 4;
  std::vector<ZV_context *> sub(kThreads);
  // The clones are made before the parallel region because sub_context appends to a shared vector.
  for (ZV_context *&s : sub) s = sub_context();
  std::vector<std::unique_ptr<zorvan::ZorvanTask::DynamicData>> data;
  // Each thread gets its own DynamicData, so the threads share only the main context, the Host and
  // the atomic counter.
  for (int t = 0; t < kThreads; ++t) data.push_back(std::make_unique<zorvan::ZorvanTask::DynamicData>(*task));
  std::atomic<int> stood{0};
#pragma omp parallel num_threads(kThreads)
  {
    const int t = omp_get_thread_num();
    for (int repeat = 0; repeat < 3; ++repeat) {
      if (zorvan::check_lazy_constraints(zc.get(), sub[t], 0, *data[t])) ++stood;
    }
  }
  // Four threads with three checks each make 12 calls. The sleep in the routine keeps each call
  // open long enough for an overlap to be noticed.
  EXPECT_EQ(host.calls, 3 * kThreads);
  EXPECT_EQ(stood, 3 * kThreads);
  EXPECT_EQ(host.most_running, 1);
}

}  // namespace
