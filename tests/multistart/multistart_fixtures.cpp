/*
 * Provides the shared pieces of the multistart tests: a machine with time stamps set by hand,
 * sub-contexts cloned from a user's context, solutions made from plain values, and the double-well
 * model. build_double_well comes before make_sub_context, which copies the model into the clone.
 * The evaluation routine and the test share one EvaluationLog through the user pointer. The
 * routine compares its context with the one noted there, so a test can tell calls on the original
 * context from calls on a clone.
 */
#include "multistart/multistart_fixtures.h"

#include "context/clone.h"
#include "context/context.h"

namespace mstest {

namespace {

bnblib::MachineParameters parameters(std::int64_t threads) {
  bnblib::MachineParameters p;
  p.number_of_threads = threads;
  // One thread gets one task per time stamp and more threads get two each, so 4 threads give 8.
  p.number_of_tasks_per_time_stamp = threads == 1 ? 1 : 2 * threads;
  return p;
}

int double_well_fc(ZV_context_ptr zc, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  auto *log = static_cast<EvaluationLog *>(user);
  ++log->calls;
  // Objective calls alone are counted; the gradient routine leaves the log as it is.
  if (zc == log->forbidden) ++log->forbidden_calls;
  *result->obj = double_well(request->x[0]);
  return 0;
}

int double_well_ga(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *) {
  const double x = request->x[0];
  // The derivative of (x^2 - 1)^2 + 0.3 x; at x = 1 the first term vanishes and 0.3 is left, so
  // the minimum lies a little left of 1.
  result->objGrad[0] = 4.0 * x * (x * x - 1.0) + 0.3;
  return 0;
}

}  // namespace

StateMachine::StateMachine(ZV_context *context, std::int64_t threads)
    : MachineGlobalData(context, parameters(threads)) {}

void StateMachine::set_time_stamp(std::int64_t time_stamp) {
  current_time_stamp_ = time_stamp;
  time_stamp_datas_[time_stamp] = create_time_stamp_data();
  // The next stamp needs an entry too, because next() reads it. Data already stored under either
  // number is replaced.
  time_stamp_datas_[time_stamp + 1] = create_time_stamp_data();
}

// ZV_free takes the address of a pointer; here that is the parameter, a copy of the one the
// unique_ptr holds.
void ContextDeleter::operator()(ZV_context *zc) const { ZV_free(&zc); }

SubContext make_sub_context(ZV_context *user) {
  SubContext sub(cloneSolverInstance(user, nullptr, nullptr, nullptr, CLONE_MULTISTART));
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value; the
  // test on sub then guards the copy.
  EXPECT_NE(sub, nullptr);
  if (sub) {
    EXPECT_EQ(copyModelAndParams(user, sub.get(), user->integerModel, 0, 0), 0);
  }
  return sub;
}

SubContext make_sub_context(zorvan::multistart::MachineGlobalData &machine) {
  SubContext sub(cloneSolverInstance(machine.context_, nullptr, nullptr, nullptr, CLONE_MULTISTART));
  EXPECT_NE(sub, nullptr);
  if (sub) machine.copy_user_model(sub.get());
  return sub;
}

std::shared_ptr<zorvan::Solution> solution(ZV_context *zc, const std::vector<double> &x, double objective,
                                           double feasibility_error, int code, const std::vector<double> &c) {
  // An empty c becomes app_m zeros, so the constraint array has the length of the model.
  const std::vector<double> values = c.empty() ? std::vector<double>(static_cast<std::size_t>(zc->app_m), 0.0) : c;
  return std::make_shared<zorvan::Solution>(zc, x.data(), nullptr, nullptr, values.data(), objective,
                                            feasibility_error, 0.0, 1.0, "MSF", code);
}

double double_well(double x) { return (x * x - 1.0) * (x * x - 1.0) + 0.3 * x; }

void build_double_well(ZV_context *zc, EvaluationLog *log) {
  ASSERT_EQ(ZV_add_vars(zc, 1, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnd(zc, 0, -2.0), 0);
  ASSERT_EQ(ZV_set_var_upbnd(zc, 0, 2.0), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, double_well_fc, &cb), 0);
  const int variable = 0;
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, 1, &variable, 0, nullptr, nullptr, double_well_ga), 0);
  // The log is reached by pointer, so it has to exist for as long as the model is evaluated.
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, log), 0);
  log->forbidden = zc;
  zc->feasErrorScale = 1.0;
}

}  // namespace mstest
