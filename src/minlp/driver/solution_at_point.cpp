// The solution at a given point of the main context: its model evaluated in
// application space, no multipliers. A failed evaluation gives an infeasible
// solution (objective and constraint values not numbers) and a warning, so
// that stale values never make a point the incumbent.
#include <cmath>
#include <limits>
#include <mutex>

#include "context/scratch_array.h"
#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/point_evaluation.h"
#include "minlp/driver/solution.h"
#include "output/message.h"
#include "solve/feasibility.h"

namespace zorvan {

namespace {

// Evaluations on a main context write its counters, timers and evaluation
// flags; workers make them one at a time.
std::mutex &main_context_evaluation_mutex() {
  static std::mutex mutex;
  return mutex;
}

// The evaluation of a main context, one worker at a time.
int evaluate_point(ZV_context *zc, double *x, double *objective, double *c) {
  const std::lock_guard<std::mutex> lock(main_context_evaluation_mutex());
  return evaluate_model_at(zc, x, objective, c);
}

}  // namespace

std::shared_ptr<Solution> make_solution_at_point(ZV_context *context, const double *point,
                                                 const std::string &origin) {
  const std::int32_t n = context->app_n;
  const std::int32_t m = context->app_m;
  Scratch<double> x(context, n);
  Scratch<double> c(context, m);
  for (std::int32_t j = 0; j < n; ++j) x[j] = point[j];
  double objective = 0.0;
  const int code = evaluate_point(context, x.get(), &objective, c.get());
  double error = 0.0;
  if (code == 0) {
    error = feasError(context, x.get(), c.get(), nullptr, nullptr, nullptr);
  } else {
    logMessage(context,
               "WARNING: The objective and constraints could not be evaluated at the point of %s (code %d); "
               "the point is taken as infeasible.\n",
               origin.c_str(), code);
    objective = std::numeric_limits<double>::quiet_NaN();
    for (std::int32_t i = 0; i < m; ++i) c[i] = std::numeric_limits<double>::quiet_NaN();
    error = std::numeric_limits<double>::infinity();
  }
  return std::make_shared<Solution>(context, point, nullptr, nullptr, c.get(), objective, error, 0.0,
                                    context->optErrorScale, origin, 0);
}

std::shared_ptr<Solution> MachineGlobalData::solution_at_main_point(const double *point, const std::string &origin) {
  const std::lock_guard<std::mutex> lock(mutex_);
  return make_solution_at_point(context_, point, origin);
}

}  // namespace zorvan
