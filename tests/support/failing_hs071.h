// HS071 (with its exact Hessian) whose host function or gradient routine
// fails on chosen calls: it returns a code, or leaves an undefined value in
// what it returns. The routines count their calls atomically, since the
// multi-algorithm mode calls them from several threads.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "context/context.h"

namespace zvtest {

enum class FailingRoutine { Functions, Gradients };

enum class HostFault {
  Code,           // the routine returns `code`
  NanConstraint,  // c0 is NaN
  InfConstraint,  // c0 is +inf
  NanObjective,   // the objective is NaN
  NanGradient,    // the first gradient entry is NaN
  ScatteredNan,   // c1 is NaN on about `code` in 16 calls, spread over the calls
};

struct FailingHs071 {
  FailingRoutine routine = FailingRoutine::Functions;
  HostFault fault = HostFault::Code;
  int code = 0;
  int firstCall = 0;  // the routine's first failing call, from 1; 0: none fails
  int lastCall = 0;   // the last failing call; 0: every call from firstCall on
  int sleepMicros = 0;  // every function call sleeps this long first
  std::atomic<int> functionCalls{0};
  std::atomic<int> gradientCalls{0};
};

// The model of buildHs071Model (with the Hessian routine) evaluated by host.
void buildFailingHs071(ZV_context *zc, FailingHs071 *host);

// The function routine fails at `call` only, with `fault` (and `code`).
void failFunctionsOnce(FailingHs071 *host, int call, HostFault fault, int code = 0);

// What the host reads after one ZV_solve at outlev 2 of a model built on host.
struct FailingOutcome {
  int rc = 0;
  int functionCalls = 0;  // of this solve
  int iterations = -1;
  double f = 0.0;
  double seconds = 0.0;  // wall time of ZV_solve
  std::vector<double> x;
  std::string log;
};
FailingOutcome solveFailing(ZV_context *zc, FailingHs071 *host);

// HS071 at x: objective, constraint values and the largest violation of its
// bounds and constraints.
struct Hs071Values {
  double f = 0.0;
  double c[2] = {0.0, 0.0};
  double violation = 0.0;
};
Hs071Values hs071At(const double *x);

}  // namespace zvtest
