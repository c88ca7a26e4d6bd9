// A solver on the local-search model of a host model, initialised at a
// given start point.
#pragma once

#include <memory>
#include <vector>

#include "host_model.h"
#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace lstest {

class StartedSolver {
 public:
  StartedSolver(HostModel &host, std::vector<double> start, zorvan::LocalSearchParameters parameters = {});
  StartedSolver(const StartedSolver &) = delete;
  StartedSolver &operator=(const StartedSolver &) = delete;

  zorvan::LocalSearchSolver *operator->() { return solver.get(); }
  zorvan::LocalSearchSolver &operator*() { return *solver; }

  zorvan::LocalSearchParameters parameters;
  zorvan::LocalSearchModel model;
  std::unique_ptr<zorvan::LocalSearchSolver> solver;
};

}  // namespace lstest
