// What the host sees after an interior-point solve through the C interface,
// and the check of a solve against a model's known optimum.
#pragma once

#include <string>
#include <vector>

#include "context/context.h"
#include "support/model_builders.h"

namespace zvtest {

// The code of an algorithm slot that has no method behind it yet.
constexpr int kNotAvailable = -600;

struct SolveOutcome {
  int rc = 0;
  std::string log;
  double f = 0.0;
  double relFeas = 0.0;
  double absFeas = 0.0;
  int iters = -1;
  int fcEvals = -1;
  int hessEvals = -1;
  std::vector<double> x, lambda;
};

// Solves at outlev 2 and collects the code, the log, the value, the point,
// the constraint multipliers and the counters.
SolveOutcome solveAndCollect(ZV_context *zc, int n, int m);

// A solve with the options as set: the code, ZV_get_solution's value, point
// and multipliers (m constraint entries, then n bound entries) and the
// iteration count.
struct SolutionRead {
  int rc = 0;
  double f = 0.0;
  int iterations = -1;
  std::vector<double> x, lambda;
};
SolutionRead solveAndRead(ZV_context *zc);

// rc 0, f within fTol (relative, at least absolute) and x within xTol.
void expectOptimum(const SolveOutcome &out, const KnownModel &known, double xTol = 1e-4, double fTol = 1e-6);

}  // namespace zvtest
