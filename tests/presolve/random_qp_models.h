// Seeded random small LPs and convex QPs for the property that presolve
// changes neither the optimum nor the validity of the multipliers, and the
// check of one model solved with presolve off and on. Free of the test
// framework: the CI test runs a fixed seed set, bench/ a long sweep.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "presolve/qp_models.h"

namespace presolvetest {

using IntParams = std::vector<std::pair<const char *, int>>;

// A model and the options of its solves (besides presolve).
struct RandomRun {
  QpModel model;
  IntParams params;
};

// A few variables (free, fixed, one- and two-sided, some with honoured
// bounds) and rows (singleton, ranged, equality, scaled and opposite copies
// of earlier rows), all satisfied by one integer point; a linear or convex
// quadratic objective, minimised or maximised; the algorithm and a few
// presolve options drawn as well.
RandomRun randomRun(uint64_t seed);

// The model and options as code, for a test that pins a case.
std::string describeRun(const RandomRun &run);

struct PairOutcome {
  QpSolution off, on;
  bool bothSolved = false;
  // The presolve-off solution fails the first-order conditions itself: a
  // fault of the solve, not of presolve, and presolve on is not judged.
  std::vector<std::string> offViolations;
  std::vector<std::string> faults;  // objective mismatch and first-order violations with presolve on
};

// Solves the run with presolve off and on. When both solve and the
// presolve-off solution satisfies the model's first-order conditions
// (firstOrderViolations): the objectives must agree and the presolve-on
// point and multipliers must satisfy them too, to tolerances relative to the
// scale of the costs and multipliers.
PairOutcome checkPresolveOffAndOn(const RandomRun &run);

}  // namespace presolvetest
