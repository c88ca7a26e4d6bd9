// How one solve of the multistart gets its start point, and the plan of
// strategies for all solves of a run.
#pragma once

#include <cstdint>
#include <vector>

#include "zorvan.h"

namespace zorvan {
namespace multistart {

enum class InitialPointStrategy : std::int32_t {
  SOLVER_START_POINT = 0,  // the root task's start point of the user's model
  USER_START_POINT = 1,    // the user's context's current primal values
  RANDOM_POINT = 2,        // a random point, filtered by the clustering test
  NCVX_QCQP_LINEAR = 3,    // ncvx_qcqp_init 1 on the copied start point
  NCVX_QCQP_HYBRID = 4,    // ncvx_qcqp_init 2
  NCVX_QCQP_PENALTY = 5,   // ncvx_qcqp_init 3
  NCVX_QCQP_CVXQUAD = 6,   // ncvx_qcqp_init 4
};

// One strategy per planned solve (get_ms_maxsolves of zc): the host's start
// point first when it set one, else the solver's; then, for a non-convex
// continuous QP or QCQP with ncvx_qcqp_init automatic, the four quadratic
// initialisations; random points for the rest.
std::vector<InitialPointStrategy> make_start_strategies(ZV_context *zc);

}  // namespace multistart
}  // namespace zorvan
