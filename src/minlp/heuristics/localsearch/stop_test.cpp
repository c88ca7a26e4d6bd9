// The stop test at the start of every search step. Outcomes: a point that
// violates no row (the search ends with it, whatever the limits), the total
// effort limit, the limit of effort without improvement, the machine's stop
// request, or going on.
#include <cstdint>
#include <cstdio>
#include <limits>

#include "minlp/heuristics/localsearch/local_search_solver.h"

namespace zorvan {

namespace {

const char *const kTotalEffortReason = "total effort too big";
const char *const kNoImprovementReason = "callback effort limit exceeded.";
const char *const kStopRequestReason = "time limit exceeded.";

// factor x terms (0 when either is not positive), the largest count when
// the product does not fit.
std::int64_t effort_limit(std::int32_t factor, std::int64_t terms) {
  if (factor <= 0 || terms <= 0) return 0;
  if (terms > std::numeric_limits<std::int64_t>::max() / factor) return std::numeric_limits<std::int64_t>::max();
  return factor * terms;
}

}  // namespace

bool LocalSearchSolver::record_if_solved(std::int64_t step, LocalSearchResult &result) {
  if (!violated.empty()) return false;
  fewestViolated = 0;
  lastImprovementEffort = totalEffort;
  lastCheckEffort = totalEffort;
  effortSinceImprovement = 0;
  stopStep = static_cast<std::int32_t>(step);
  if (verbosity > 0) {
    std::printf("Found solution of objetive %e at step %li  with total effor %ld\n", objectiveValue,
                static_cast<long>(step), static_cast<long>(totalEffort));
  }
  bestPoint = values;
  result.solution.insert(result.solution.end(), values.begin(), values.end());
  result.numberOfIterations = step;
  result.totalEffort = totalEffort;
  result.finalNumberViolated = 0;
  return true;
}

bool LocalSearchSolver::check_stop(std::int64_t step, LocalSearchResult &result,
                                   bnblib::AbstractMachineGlobalData &machine) {
  // A point of the model is kept before any limit is looked at.
  if (record_if_solved(step, result)) return false;
  const auto violated_count = static_cast<std::int64_t>(violated.size());
  const char *reason = stop_reason(step, machine);
  if (reason == nullptr) {
    if (violated_count < fewestViolated) {
      lastImprovementEffort = totalEffort;
      fewestViolated = violated_count;
    }
    return true;
  }
  status = reason;
  result.terminationReason = reason;
  stopStep = static_cast<std::int32_t>(step);
  result.numberOfIterations = step;
  result.totalEffort = totalEffort;
  result.finalNumberViolated = static_cast<std::int32_t>(violated_count);
  return false;
}

const char *LocalSearchSolver::stop_reason(std::int64_t step, bnblib::AbstractMachineGlobalData &machine) {
  const std::int64_t terms = model.linearTermCount + model.quadraticTermCount;
  if (totalEffort > effort_limit(parameters.effortFactor, terms)) {
    if (verbosity > 0) {
      std::printf("Feasibility Jump: quitting because total effort %ld > 100 * nnz at step %li \n",
                  static_cast<long>(totalEffort), static_cast<long>(step));
    }
    return kTotalEffortReason;
  }
  if (totalEffort - lastCheckEffort > parameters.timeCheckEffort) {
    lastCheckEffort = totalEffort;
    effortSinceImprovement = totalEffort - lastImprovementEffort;
    if (effortSinceImprovement > parameters.maxEffortWithoutImprovement) {
      if (verbosity > 0) {
        std::printf("Feasibility Jump: quitting because effort %ld > %ld at step %li \n",
                    static_cast<long>(effortSinceImprovement),
                    static_cast<long>(parameters.maxEffortWithoutImprovement), static_cast<long>(step));
      }
      return kNoImprovementReason;
    }
  }
  if (machine.must_stop()) {
    if (verbosity > 0) {
      std::printf("Feasibility Jump: Time limit exceeded at step %li over %i iterations \n", static_cast<long>(step),
                  parameters.maxIterations);
    }
    return kStopRequestReason;
  }
  return nullptr;
}

}  // namespace zorvan
