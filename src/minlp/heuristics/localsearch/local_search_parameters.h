// One parameter set of a local-search run: a plain value record, copied into
// each task and again for each run. The defaults are those of a node's
// local search.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "zorvan.h"

namespace zorvan {

// LocalSearchParameters::startMode.
constexpr std::int32_t kLowerBoundStart = 0;
constexpr std::int32_t kUpperBoundStart = 1;
constexpr std::int32_t kRandomStart = 2;

struct LocalSearchParameters {
  std::string name;  // suffix of the task's name ("lb", "ub", "random1", "random2")
  double tolerance = 1e-6;  // carried; the search does not read it
  double epsilon = 0x1p-51;  // relative tolerance of the jump values
  bool splitEqualities = false;  // an equality row becomes a lower and an upper row
  bool relaxContinuous = false;  // printed at the start; the search does not read it
  std::int32_t maxIterations = std::numeric_limits<std::int32_t>::max();
  std::int64_t extra = 0;  // carried; the search does not read it
  // Start values, clamped into the bounds, when not empty; else startMode.
  std::vector<double> startPoint;
  std::int32_t seed = 0;              // of engine64
  std::int32_t randomStartSeed = 53;  // of engine32, with startMode 2
  std::int32_t verbosity = 0;
  double weightUpdateDecay = 1.0;  // carried; the weight update does not read it
  double cutoffImprovement = 0.02;  // relative improvement demanded by the cutoff row
  std::int32_t startMode = 0;  // 0 lower bound, 1 upper bound, 2 random
  std::int64_t timeCheckEffort = 500000;
  std::int64_t maxEffortWithoutImprovement = std::numeric_limits<std::int64_t>::max();
  std::int32_t effortFactor = 100;  // stop when the effort passes this times the terms
  double randomVariableProbability = 0.001;
  double randomConstraintVariableProbability = 0.01;
  std::int64_t sampleSize = 25;
  bool binaryCliques = false;
};

// The four sets of the root: "lb", "ub", "random1", "random2".
std::vector<LocalSearchParameters> make_local_search_parameters(ZV_context *zc);

}  // namespace zorvan
