// What one solve of one problem reports; plain data so that it crosses the
// pipe from the process that ran the solve.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "problem.h"

namespace nlpbench {

struct SolveSettings {
  double timeLimit = 120.0;     // wall seconds per solve
  double tolerance = 1e-6;      // relative optimality and feasibility
  bool startPointOnly = false;  // Zorvan: evaluate the start point only (nlp_algorithm -2)
  bool showLog = false;         // keep the solvers' output (it goes to stderr)
  // Zorvan options set after the defaults (name, value as written), e.g. debug=1.
  std::vector<std::pair<std::string, std::string>> zorvanOptions;
  // Ipopt options set after the benchmark's own, in the same form.
  std::vector<std::pair<std::string, std::string>> ipoptOptions;
};

struct SolveResult {
  int status = 0;                  // the solver's own return code
  char statusText[40] = {};        // short name of the exit
  bool optimal = false;            // the solver claims an optimal point
  bool timedOut = false;           // killed at the wall-time limit
  bool crashed = false;            // the solving process died
  bool hasPoint = false;           // objective and violation describe a returned point
  double objective = 0.0;          // our evaluation at the returned point
  double reportedObjective = 0.0;  // the solver's own value
  double violation = 0.0;          // max bound/constraint violation at the returned point (scaled)
  long iterations = 0;
  long evaluations = 0;  // objective evaluations
  double seconds = 0.0;     // wall time of the solve call
  double cpuSeconds = 0.0;  // processor time (user + system) of the solving process in that call
};

// Processor time used so far by this process, all threads, in seconds.
double processCpuSeconds();

// Runs solve in a child process and returns its result, or a timed-out or
// crashed result when it does not finish within limit (plus a grace period).
SolveResult runIsolated(const std::function<SolveResult()> &solve, double limit, bool showLog = false);

SolveResult solveWithZorvan(const Problem &p, const SolveSettings &settings);
SolveResult solveWithIpopt(const Problem &p, const SolveSettings &settings);

void setStatusText(SolveResult &r, const char *text);

}  // namespace nlpbench
