// The start point of one multistart solve. Outcomes: the sub-context's
// initial primal values or its ncvx_qcqp_init option set, and the number of
// random candidates the clustering test rejected (0 without random points).
#include "multistart/start_point.h"

#include <stdexcept>
#include <string>

#include "context/context.h"
#include "minlp/driver/random_point.h"

namespace zorvan {
namespace multistart {

namespace {

constexpr std::int32_t kQuadraticStrategyOffset = 2;  // strategy 3 is ncvx_qcqp_init 1

// A failed call on the sub-context ends the task.
void check(int code, const char *call) {
  if (code != 0)
    throw std::runtime_error(std::string("set_start_point: ") + call + " failed with code " + std::to_string(code) +
                             ".");
}

// The root task's start point, which strategies 0 and 2 need.
const double *root_point(const MachineGlobalData &machine) {
  if (!machine.initial_point_) throw std::runtime_error("set_start_point: the initial point is not set.");
  return machine.initial_point_.get();
}

// A random candidate around the root point, drawn again while the clustering
// test (when on) finds it in a known basin and K is not exceeded.
std::int32_t draw_random_start(MachineGlobalData &machine, const TimeStampData &start_data,
                               std::vector<double> &point, std::mt19937_64 &generator, ZV_context *sub_context) {
  ZV_context *zc = machine.context_;
  const MultiStartPopulation &population = start_data.population_;
  std::int32_t rejected = 0;
  for (;;) {
    std::unique_ptr<double[]> candidate = generate_random_point(zc, root_point(machine), generator);
    const bool accept = zc->options.ms_initpt_cluster == 0 || population.max_rejections_ < rejected ||
                        !population.is_in_known_basin(candidate.get(), sub_context);
    if (accept) {
      check(ZV_set_var_primal_init_values_all(sub_context, candidate.get()), "ZV_set_var_primal_init_values_all");
      point.assign(candidate.get(), candidate.get() + zc->app_n);
      return rejected;
    }
    ++rejected;
  }
}

}  // namespace

std::int32_t set_start_point(MachineGlobalData &machine, const TimeStampData &start_data,
                             InitialPointStrategy strategy, std::vector<double> &point, std::mt19937_64 &generator,
                             ZV_context *sub_context) {
  const char *const setter = "ZV_set_var_primal_init_values_all";
  switch (strategy) {
    case InitialPointStrategy::SOLVER_START_POINT:
      check(ZV_set_var_primal_init_values_all(sub_context, root_point(machine)), setter);
      return 0;
    case InitialPointStrategy::USER_START_POINT:
      check(ZV_set_var_primal_init_values_all(sub_context, machine.user_start_point().data()), setter);
      return 0;
    case InitialPointStrategy::RANDOM_POINT:
      return draw_random_start(machine, start_data, point, generator, sub_context);
    case InitialPointStrategy::NCVX_QCQP_LINEAR:
    case InitialPointStrategy::NCVX_QCQP_HYBRID:
    case InitialPointStrategy::NCVX_QCQP_PENALTY:
    case InitialPointStrategy::NCVX_QCQP_CVXQUAD:
      check(ZV_set_int_param(sub_context, ZV_PARAM_NCVX_QCQP_INIT,
                             static_cast<int>(strategy) - kQuadraticStrategyOffset),
            "ZV_set_int_param");
      return 0;
  }
  throw std::runtime_error("set_start_point: unknown strategy " + std::to_string(static_cast<int>(strategy)) + ".");
}

}  // namespace multistart
}  // namespace zorvan
