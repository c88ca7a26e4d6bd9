// The start-point strategy of every planned solve of a multistart run. The
// list has exactly get_ms_maxsolves entries (none when that is 0).
#include <algorithm>
#include <cstddef>

#include "context/context.h"
#include "minlp/driver/random_point.h"
#include "multistart/initial_point_strategy.h"

namespace zorvan {
namespace multistart {

namespace {

constexpr InitialPointStrategy kQuadraticStrategies[] = {
    InitialPointStrategy::NCVX_QCQP_LINEAR, InitialPointStrategy::NCVX_QCQP_HYBRID,
    InitialPointStrategy::NCVX_QCQP_PENALTY, InitialPointStrategy::NCVX_QCQP_CVXQUAD};

// A QP or QCQP without integer variables, not known to be convex, whose
// quadratic initialisation is left to the solver.
bool wants_quadratic_starts(const ZV_context *zc) {
  const bool quadratic = zc->pre_isQuadratic != 0 || zc->pre_isQcqp != 0;
  return quadratic && zc->integerModel == 0 && zc->convexFlag != 1 &&
         zc->options.ncvx_qcqp_init == ZV_NCVX_QCQP_INIT_AUTO;
}

}  // namespace

std::vector<InitialPointStrategy> make_start_strategies(ZV_context *zc) {
  const auto count = static_cast<std::size_t>(std::max<Counter>(get_ms_maxsolves(zc), 0));
  std::vector<InitialPointStrategy> strategies;
  if (count == 0) return strategies;
  strategies.reserve(count);
  strategies.push_back(zc->primalInitMissing == 0 ? InitialPointStrategy::USER_START_POINT
                                                  : InitialPointStrategy::SOLVER_START_POINT);
  if (wants_quadratic_starts(zc)) {
    for (const InitialPointStrategy strategy : kQuadraticStrategies) {
      if (strategies.size() == count) break;
      strategies.push_back(strategy);
    }
  }
  strategies.resize(count, InitialPointStrategy::RANDOM_POINT);
  return strategies;
}

}  // namespace multistart
}  // namespace zorvan
