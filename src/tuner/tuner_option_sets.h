// The tuner's option sets for a run: the built-in entries, the numbering of
// combinations and the options of a sub-solve clone for one combination.
#pragma once

#include <cstdint>
#include <memory>

#include "context/context.h"
#include "options/tuner_file.h"
#include "tuner/tuner_best_solve.h"

// No algorithm is known for the skip rules.
constexpr int kTunerNoAlgorithm = 0;

// Creates the run's record into *best, fills the option sets with the
// built-in entries unless a tuner options file was loaded and clears all
// statistics. 0, or -1 when the combination count overflows (the two ERROR
// lines printed, -525 stored as the context's code).
int tunerBuildOptionSets(ZV_context *zc, std::unique_ptr<TunerBestSolve> *best);

// The integer an integer entry's value stands for: truncated, saturated to
// the int range.
int tunerTruncatedValue(double x);

// The value index that combination c selects in entry k.
int64_t tunerValueIndex(const TunerOptionSets *sets, int32_t k, int64_t c);

// Whether entry k with value x is left out under the algorithm: rule 1
// (bar_ options under algorithms 3 and 4), rule 2 (act_ options under 1
// and 2), rule 3 (hessopt 4 or 5 under 1 and 4, only when withHessopt) and
// rule 4 (linsolver 1).
bool tunerSkipsEntry(const TunerOptionSets *sets, int32_t k, double x, int algorithm, bool withHessopt);

// Sets the clone's options for combination c and reports its algorithm;
// 1 when c changes nothing against c - 1 (a duplicate), else 0.
int tunerApplyCombination(ZV_context *parent, ZV_context *clone, int64_t c, int *algorithm);
