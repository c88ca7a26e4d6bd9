// HS071 whose host routines misbehave at chosen calls: the function routine
// returns a code, or an undefined constraint value, from a given call on,
// and every call may sleep. The plan counts the calls it sees.
#pragma once

#include <string>
#include <vector>

#include "context/context.h"

namespace zvtest {

struct FaultPlan {
  int failFromCall = 0;     // first failing function call (1-based); 0 never
  int failCalls = 1 << 30;  // how many calls fail from there on
  int code = 0;             // returned by a failing call; 0: c0 = value instead
  double value = 0.0;       // the constraint value of a failing call when code is 0
  int sleepMicros = 0;      // every function call sleeps this long
  int calls = 0;            // function calls so far
  bool failsNow() const { return failFromCall > 0 && calls >= failFromCall && calls < failFromCall + failCalls; }
};

// A plan whose function routine fails at one call only: it returns `code`,
// or sets c0 = +Inf when code is 0.
FaultPlan failingOnce(int call, int code);

// HS071 (with its Hessian routine) evaluated through `plan`.
void buildFaultyHs071(ZV_context *zc, FaultPlan *plan);

// What the host reads after one ZV_solve at outlev 2.
struct FaultyOutcome {
  int rc = 0;
  int calls = 0;  // function calls of this solve
  int iterations = -1;
  double f = 0.0;
  double seconds = 0.0;  // wall time of ZV_solve
  std::vector<double> x;
  std::string log;
};
FaultyOutcome solveFaulty(ZV_context *zc, FaultPlan *plan);

// HS071's objective at x, and its largest constraint violation (bounds
// included) there.
double hs071Objective(const std::vector<double> &x);
double hs071Violation(const std::vector<double> &x);

}  // namespace zvtest
