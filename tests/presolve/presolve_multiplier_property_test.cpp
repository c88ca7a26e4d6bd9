// The presolve multiplier property on a fixed seed set of random small LPs
// and convex QPs (randomRun): for every model that solves with presolve off
// and on, the objectives agree and the presolve-on multipliers satisfy the
// model's first-order conditions. The seeds are a plain range and the seeds
// on which the long sweep (bench/presolve_multiplier_sweep.cpp) once found
// a fault. Models that do not solve both ways, or whose presolve-off
// multipliers fail the conditions themselves, are counted, not judged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "presolve/random_qp_models.h"

namespace presolvetest {
namespace {

constexpr uint64_t kFirstSeed = 1, kRangeSeeds = 50;
// Found by the sweep: wrong multipliers from var-bound records, singleton
// rows, fixed sides and saved columns, and a crash of the presolve in the
// multi-algorithm clones (228, 402).
const std::vector<uint64_t> kFoundSeeds{228, 402, 486, 497, 509, 826, 1023, 1193, 1315, 1316, 1592, 1716, 1787, 1883};
// Most of the models are judged; far fewer would mean the generator or the
// solves went wrong, leaving the property untested.
constexpr double kLeastJudgedShare = 0.7;

TEST(PresolveMultiplierProperty, PresolveKeepsTheOptimumAndValidMultipliers) {
  std::vector<uint64_t> seeds;
  for (uint64_t s = kFirstSeed; s < kFirstSeed + kRangeSeeds; ++s) seeds.push_back(s);
  seeds.insert(seeds.end(), kFoundSeeds.begin(), kFoundSeeds.end());
  size_t judged = 0;
  for (const uint64_t seed : seeds) {
    const RandomRun run = randomRun(seed);
    const PairOutcome o = checkPresolveOffAndOn(run);
    judged += o.bothSolved && o.offViolations.empty() ? 1 : 0;
    for (const std::string &f : o.faults) ADD_FAILURE() << "seed " << seed << ": " << f << "\n  " << describeRun(run);
  }
  EXPECT_GE(static_cast<double>(judged), kLeastJudgedShare * static_cast<double>(seeds.size()));
}

// The same seed gives the same model and options.
TEST(PresolveMultiplierProperty, SeedsAreReproducible) {
  EXPECT_EQ(describeRun(randomRun(7)), describeRun(randomRun(7)));
  EXPECT_NE(describeRun(randomRun(7)), describeRun(randomRun(8)));
}

}  // namespace
}  // namespace presolvetest
