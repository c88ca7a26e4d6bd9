/*
 * Stores the start point in the parameters first, then builds the model and initialises the solver
 * from the object's own members.
 */
#include "started_solver.h"

#include <utility>

namespace lstest {

StartedSolver::StartedSolver(HostModel &host, std::vector<double> start, zorvan::LocalSearchParameters p)
    : parameters(std::move(p)) {
  parameters.startPoint = std::move(start);
  model = host.build(parameters);
  solver = std::make_unique<zorvan::LocalSearchSolver>(model, parameters);
  solver->initialise();
}

}  // namespace lstest
