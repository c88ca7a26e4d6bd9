// The long sweep of the presolve multiplier property: seeded random small
// LPs and convex QPs solved through ZV_solve with presolve off and on; for
// every pair that solves (and whose presolve-off multipliers are valid),
// the objectives must agree and the presolve-on multipliers must satisfy the
// model's first-order conditions. Prints every faulty seed with its faults
// and model, the seeds that solve only one way or whose presolve-off
// multipliers are invalid, and the counts.
//
// Usage: bench_presolve_multiplier_sweep [first seed] [count] [-v] (default 1
// 20000; -v prints each model to stderr before its solves).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "presolve/random_qp_models.h"

namespace {

constexpr unsigned long long kDefaultFirstSeed = 1, kDefaultCount = 20000;

}  // namespace

int main(int argc, char **argv) {
  const unsigned long long first = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : kDefaultFirstSeed;
  const unsigned long long count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : kDefaultCount;
  const bool verbose = argc > 3 && std::strcmp(argv[3], "-v") == 0;
  unsigned long long both = 0, onlyOff = 0, onlyOn = 0, neither = 0, offInvalid = 0, faulty = 0;
  for (unsigned long long seed = first; seed < first + count; ++seed) {
    const presolvetest::RandomRun run = presolvetest::randomRun(seed);
    if (verbose) std::fprintf(stderr, "seed %llu: %s\n", seed, presolvetest::describeRun(run).c_str());
    const presolvetest::PairOutcome o = presolvetest::checkPresolveOffAndOn(run);
    if (o.bothSolved) {
      ++both;
    } else if (o.off.rc == 0) {
      ++onlyOff;
      std::printf("seed %llu: solved with presolve off only (on: %d)\n  %s\n", seed, o.on.rc,
                  presolvetest::describeRun(run).c_str());
    } else if (o.on.rc == 0) {
      ++onlyOn;
      std::printf("seed %llu: solved with presolve on only (off: %d)\n  %s\n", seed, o.off.rc,
                  presolvetest::describeRun(run).c_str());
    } else {
      ++neither;
    }
    if (!o.offViolations.empty()) {
      ++offInvalid;
      std::printf("seed %llu: presolve off gives invalid multipliers (%s)\n  %s\n", seed,
                  o.offViolations.front().c_str(), presolvetest::describeRun(run).c_str());
    }
    if (o.faults.empty()) continue;
    ++faulty;
    std::printf("seed %llu:\n", seed);
    for (const std::string &f : o.faults) std::printf("  %s\n", f.c_str());
    std::printf("  %s\n", presolvetest::describeRun(run).c_str());
  }
  std::printf("models %llu: both solved %llu, off only %llu, on only %llu, neither %llu; invalid without presolve %llu; "
              "faulty pairs %llu\n",
              count, both, onlyOff, onlyOn, neither, offInvalid, faulty);
  return faulty == 0 && onlyOff == 0 ? 0 : 1;
}
