// HS071 whose host routines misbehave at chosen calls: the function routine
// returns a code, or an undefined constraint value, from a given call on,
// and every call may sleep. The plan counts the calls it sees.
#pragma once

#include "context/context.h"

namespace zvtest {

struct FaultPlan {
  int failFromCall = 0;      // first failing function call (1-based); 0 never
  int failCalls = 1 << 30;   // how many calls fail from there on
  int code = 0;              // returned by a failing call; 0: c0 = value instead
  double value = 0.0;        // the constraint value of a failing call when code is 0
  int sleepMicros = 0;       // every function call sleeps this long
  int calls = 0;             // function calls so far
  bool failsNow() const { return failFromCall > 0 && calls >= failFromCall && calls < failFromCall + failCalls; }
};

// HS071 (with its Hessian routine) evaluated through `plan`.
void buildFaultyHs071(ZV_context *zc, FaultPlan *plan);

}  // namespace zvtest
