/*
 * Builds small test models whose evaluation routines report to a shared HostWatch, and reads back
 * what a run printed and found. The build step registers a model's routines with the watch as
 * their user pointer, so each evaluation passes through watched(), which counts it in and out. The
 * watch must therefore outlive the solves on that context. The remaining helpers set the run's
 * options and turn its output into rows that can be compared between runs.
 */
#include "multistart/ms_run_fixture.h"

#include <unistd.h>

#include <algorithm>
#include <regex>
#include <sstream>

namespace mstest {

namespace {

HostWatch &watch_of(void *user) { return *static_cast<HostWatch *>(user); }

// Runs a host routine's body inside the watch.
template <typename Body>
int watched(void *user, Body body) {
  // The body must return normally, or leave() is skipped and the running count stays too high. The
  // 0 tells the solver that the evaluation succeeded.
  HostWatch &w = watch_of(user);
  w.enter();
  body();
  w.leave();
  return 0;
}

// The tilt 0.3 x makes the left basin the deeper one: the value is 0.3 at 1 and -0.3 at -1.
double well(double x) { return (x * x - 1.0) * (x * x - 1.0) + 0.3 * x; }

int well_fc(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  return watched(user, [&] { *result->obj = well(request->x[0]); });
}
int well_ga(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  return watched(user, [&] {
    const double x = request->x[0];
    result->objGrad[0] = 4.0 * x * (x * x - 1.0) + 0.3;
  });
}

int camel_fc(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  return watched(user, [&] {
    const double x = request->x[0], y = request->x[1];
    *result->obj = (4.0 - 2.1 * x * x + x * x * x * x / 3.0) * x * x + x * y + (-4.0 + 4.0 * y * y) * y * y;
  });
}
int camel_ga(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  return watched(user, [&] {
    const double x = request->x[0], y = request->x[1];
    // Derivative of the expanded form 4x^2 - 2.1x^4 + x^6/3 + xy.
    result->objGrad[0] = 8.0 * x - 8.4 * x * x * x + 2.0 * x * x * x * x * x + y;
    result->objGrad[1] = x - 8.0 * y + 16.0 * y * y * y;
  });
}

int rosenbrock_fc(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  return watched(user, [&] {
    const double x = request->x[0], y = request->x[1];
    *result->obj = 100.0 * (y - x * x) * (y - x * x) + (1.0 - x) * (1.0 - x);
  });
}
int rosenbrock_ga(ZV_context_ptr, EvalCallback *, EvalRequest *request, EvalResult *result, void *user) {
  return watched(user, [&] {
    const double x = request->x[0], y = request->x[1];
    // At the start (-1.2, 1), y - x^2 is -0.44, which gives -211.2 - 4.4 = -215.6.
    result->objGrad[0] = -400.0 * x * (y - x * x) - 2.0 * (1.0 - x);
    result->objGrad[1] = 200.0 * (y - x * x);
  });
}

// The size comes from lo, so up must be as long. All variables are listed for the gradient, so ga
// has to fill n entries. A failed ASSERT leaves just this function; the caller goes on.
void build(ZV_context *zc, HostWatch *watch, const std::vector<double> &lo, const std::vector<double> &up,
           ZV_eval_routine fc, ZV_eval_routine ga) {
  const int n = static_cast<int>(lo.size());
  ASSERT_EQ(ZV_add_vars(zc, n, nullptr), 0);
  ASSERT_EQ(ZV_set_var_lobnds_all(zc, lo.data()), 0);
  ASSERT_EQ(ZV_set_var_upbnds_all(zc, up.data()), 0);
  EvalCallback *cb = nullptr;
  ASSERT_EQ(ZV_add_eval_callback(zc, 1, 0, nullptr, fc, &cb), 0);
  std::vector<int> variables(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) variables[static_cast<std::size_t>(j)] = j;
  ASSERT_EQ(ZV_set_cb_grad(zc, cb, n, variables.data(), 0, nullptr, nullptr, ga), 0);
  ASSERT_EQ(ZV_set_cb_user_params(zc, cb, watch), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_HESSOPT, ZV_HESSOPT_BFGS), 0);
}

}  // namespace

void HostWatch::enter() {
  const int now = ++inside;
  int most = most_inside.load();
  // A failed exchange reloads most. If threads with 3 and 4 race and 4 is stored first, the one
  // with 3 sees 4 and stops, so the maximum cannot fall.
  while (now > most && !most_inside.compare_exchange_weak(most, now)) {
  }
  ++calls;
  // Sleeping after being counted in keeps the routine inside longer, which lets overlaps show.
  if (sleep_microseconds > 0) usleep(static_cast<useconds_t>(sleep_microseconds));
}

void HostWatch::leave() { --inside; }

void build_well(ZV_context *zc, HostWatch *watch) { build(zc, watch, {-2.0}, {2.0}, well_fc, well_ga); }

void build_camel(ZV_context *zc, HostWatch *watch) {
  build(zc, watch, {-3.0, -2.0}, {3.0, 2.0}, camel_fc, camel_ga);
}

void build_rosenbrock(ZV_context *zc, HostWatch *watch) {
  build(zc, watch, {-5.0, -5.0}, {5.0, 5.0}, rosenbrock_fc, rosenbrock_ga);
  const double start[] = {-1.2, 1.0};
  ASSERT_EQ(ZV_set_var_primal_init_values_all(zc, start), 0);
}

void set_multistart(ZV_context *zc, int maxsolves, int terminate, int threads) {
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_MULTISTART, 1), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_MSMAXSOLVES, maxsolves), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_MSTERMINATE, terminate), 0);
  ASSERT_EQ(ZV_set_int_param(zc, ZV_PARAM_MS_NUMTHREADS, threads), 0);
}

std::vector<std::string> report_rows(const std::string &text) {
  // Three integers, the third possibly negative, then at least four spaces; the whole line must
  // match.
  static const std::regex row(R"(^ *\d+ +\d+ +-?\d+ {4}.*)");
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, row)) rows.push_back(line);
  return rows;
}

std::string timing_free(const std::string &row) {
  std::istringstream fields(row);
  std::vector<std::string> words;
  for (std::string word; fields >> word;) words.push_back(word);
  // Too short to have both columns removed, so it is returned as it is.
  if (words.size() < 3) return row;
  words.erase(words.begin() + 1);  // ThreadID
  words.pop_back();                // Real Time
  std::string joined;
  // Single spaces replace the column padding: "3 2 0 1.5 0.01" becomes "3 0 1.5 ".
  for (const std::string &word : words) joined += word + " ";
  return joined;
}

std::vector<double> primal_values(ZV_context *zc) {
  // A negative count would turn into a huge size in the cast.
  std::vector<double> x(static_cast<std::size_t>(std::max(zc->app_n, 0)));
  EXPECT_EQ(ZV_get_var_primal_values_all(zc, x.data()), 0);
  return x;
}

double objective(ZV_context *zc) {
  double f = 0.0;
  // EXPECT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(ZV_get_obj_value(zc, &f), 0);
  return f;
}

}  // namespace mstest
