// Reading a tuner options file into a context: the option sets the tuner
// enumerates, the built-in ranges of the tunable options, and the recording
// of one tuner-file line.
#pragma once

#include <cstdint>

#include "context/context.h"

constexpr int kTunerMaxOptions = 150;
constexpr int kTunerMaxValues = 100;
constexpr int kTunerNameLength = 50;
constexpr int kTunerMaxAlgorithms = 5;

// One value to try, with the statistics the tuner gathers for it.
struct TunerValueStats {
  double value;
  double totalTime;
  double totalEvals;
  double totalIters;
  double optimalRuns;
  double feasibleRuns;
  double totalGap;
  int32_t runs;
  int32_t totalNodes;
};
static_assert(sizeof(TunerValueStats) == 64, "a value slot is 64 bytes wide");

// The combination count of sets whose product of value counts does not fit
// in 64 bits.
constexpr int64_t kTunerCountOverflow = -1;

// Entry k varies with stride[k]: combination c selects value
// (c / stride[k]) % valueCount[k]. numCombinations is the product of all
// counts, kTunerCountOverflow once it does not fit.
struct TunerOptionSets {
  int32_t numOptions;
  int32_t maxValues;          // largest count of the entries read from file lines
  int32_t hasAlgorithmEntry;  // 1: the last entry is nlp_algorithm
  // 1 once a solve of the current tuner run was feasible (read and written
  // by several threads through tunerFeasibleFound / setTunerFeasibleFound).
  int32_t feasibleFound;
  int64_t numCombinations;
  int64_t valueCount[kTunerMaxOptions];
  int64_t stride[kTunerMaxOptions];
  int64_t valueKind[kTunerMaxOptions];  // 1 integer-like, 2 float
  char optionName[kTunerMaxOptions][kTunerNameLength];
  TunerValueStats values[kTunerMaxOptions][kTunerMaxValues];
};

// Gives the context its zero-filled option sets once.
void allocTunerOptionSets(ZV_context *zc);

// No entries and one combination.
void resetTunerOptionSets(TunerOptionSets *sets);
// product * count for a combination count; kTunerCountOverflow once the
// product is past INT64_MAX (and from then on).
int64_t timesCombinationCount(int64_t product, int64_t count);
// Appends an entry: its name, value kind, count, values and stride; the
// combination count is multiplied by the count.
void appendTunerEntry(TunerOptionSets *sets, const char *name, int64_t kind, int64_t count, const double *values);

// 0 not tunable, 1 tunable with listed values only, 2 tunable over the
// built-in range [*lo, *hi]; *lo and *hi are -1 unless the result is 2.
// Names compare without regard to case.
int tunerOptionRange(const char *name, int *lo, int *hi);

// The recording of a tuner-mode reading: one call per line that the line
// reader applied, then finish() at the end of the stream, which appends the
// algorithm entry when an algorithm list was given.
class TunerLineRecorder {
 public:
  explicit TunerLineRecorder(ZV_context *zc);
  void record(int tokenCount, const char *const *tokens, int kind);
  void finish();

 private:
  void append(const char *name, int64_t kind, int64_t count, const double *values);

  ZV_context *zc_;
  int32_t hessoptAtStart_;
  int algorithmCount_ = 0;
  double algorithms_[kTunerMaxAlgorithms] = {};
};

// Reads the file in tuner mode into fresh option sets, leaving every option
// value as it was; names the file in tuner_optionsfile when that is unset and
// marks the context as having read a tuner file. 0, -521 when a line failed,
// -505 when the file cannot be opened, -515 on a sticky error or during a
// solve, -516 for a bad context.
int loadTunerFile(ZV_context *zc, const char *path);

// The feasible-found flag of the option sets, read by the sub-solves' time
// checks while a worker may set it.
inline bool tunerFeasibleFound(const TunerOptionSets *sets) {
  return __atomic_load_n(&sets->feasibleFound, __ATOMIC_ACQUIRE) != 0;
}
inline void setTunerFeasibleFound(TunerOptionSets *sets, int32_t value) {
  __atomic_store_n(&sets->feasibleFound, value, __ATOMIC_RELEASE);
}
