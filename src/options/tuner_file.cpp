/*
 * Turns a tuner options file into the context's TunerOptionSets, a list of options with candidate
 * values whose product spans all combinations to try. loadTunerFileAs gives the context empty
 * sets, then runs the ordinary options reader in tuner mode inside a snapshot. TunerLineRecorder
 * filters the lines that reader hands it and sends the usable ones through appendTunerEntry, which
 * keeps strides and the combination count in step. Algorithm lines are held in the recorder and
 * appended only by finish(), so that entry comes last.
 */
#include "options/tuner_file.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "context/alloc.h"
#include "context/api_call.h"
#include "context/both_families.h"
#include "options/options_copy.h"
#include "options/options_file.h"
#include "options/param_access.h"
#include "output/message.h"

namespace {

constexpr int32_t kHessoptLbfgs = 6;

// Text that is not a number reads as 0.
double tunerValue(const char *text) {
  double value = 0.0;
  return readDecimalNumber(text, &value) ? value : 0.0;
}

bool hasEntryNamed(const TunerOptionSets *sets, const char *name) {
  for (int32_t k = 0; k < sets->numOptions; ++k) {
    if (equalIgnoringCase(sets->optionName[k], name)) return true;
  }
  return false;
}

}  // namespace

void resetTunerOptionSets(TunerOptionSets *sets) {
  // The old arrays stay as they are, because numOptions alone bounds the valid entries. The
  // combination count of 1 is the empty product, which gives the first appended entry stride 1.
  sets->numOptions = 0;
  sets->maxValues = 0;
  sets->hasAlgorithmEntry = 0;
  sets->numCombinations = 1;
}

namespace {

int loadTunerFileAs(ZV_context *zc, const char *fn, const char *path) {
  const ApiCall call{zc, fn, CallKind::Query};
  TextFile file;
  if (int rc = openOptionsInput(call, path, "WARNING: Cannot call ZVL_load_tuner_file while solving.\n",
                                "WARNING: Zorvan could not open file '%s' for input.\n", &file)) {
    return rc;
  }
  const int rc = call.locked([&] {
    allocTunerOptionSets(zc);
    resetTunerOptionSets(zc->tunerOptionSets);
    int read = 0;
    {
      // The snapshot must end with this inner scope. The tuner_optionsfile store below comes after
      // it, so restoring the saved options cannot undo the new name.
      const OptionsSnapshot saved(zc);
      read = readOptionsStream(zc, file.get(), OPTIONS_TUNER, nullptr);
    }
    if (zc->options.tuner_optionsfile == nullptr) storeStringOption(zc, &zc->options.tuner_optionsfile, path);
    zc->tunerFileLoaded = 1;
    return read;
  });
  // Only the reader's generic failure -1 is translated; other results pass through unchanged.
  return rc == -1 ? -521 : rc;
}

}  // namespace

void allocTunerOptionSets(ZV_context *zc) {
  if (zc->tunerOptionSets != nullptr) return;
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(TunerOptionSets));
  zc->tunerOptionSets = static_cast<TunerOptionSets *>(block);
}

// hessopt is captured once here, so the lmsize check in record() does not depend on changes made
// to the option while the file is being read.
TunerLineRecorder::TunerLineRecorder(ZV_context *zc) : zc_(zc), hessoptAtStart_(zc->options.hessopt) {
  allocTunerOptionSets(zc);
  // Sets that hold nothing yet count one (empty) combination.
  if (zc->tunerOptionSets->numOptions == 0) resetTunerOptionSets(zc->tunerOptionSets);
}

// tokens[0] is the option name and the remaining tokens are its values. The checks run from string
// type through duplicate, tunability and missing values to the lmsize condition; each failing one
// logs a message and leaves the sets unchanged.
void TunerLineRecorder::record(int tokenCount, const char *const *tokens, int kind) {
  const char *name = tokens[0];
  if (kind == OPTION_KIND_STRING) {
    logMessage(zc_, "Character type option '%s' defined in Tuner options file will be ignored.\n", name);
    return;
  }
  int lo = -1;
  int hi = -1;
  const int tunable = tunerOptionRange(name, &lo, &hi);
  if (hasEntryNamed(zc_->tunerOptionSets, name)) {
    logMessage(zc_, "Tuning option '%s' has been set multiple times in the Tuner options file.\n", name);
    logMessage(zc_, "Only the first setting will be used.\n");
    return;
  }
  if (tunable == 0) {
    logMessage(zc_, "Zorvan Tuner ignoring option '%s', which is not a valid tuning option.\n", name);
    return;
  }
  const int valueTokens = tokenCount - 1;
  // A listed-only option has no built-in range, so lo and hi are both -1. Without this exit the
  // count below would be -1 - (-1) + 1 = 1, and the bogus value -1 would be tried.
  if (valueTokens == 0 && tunable == 1) {
    logMessage(zc_, "Zorvan Tuner ignoring option '%s', which has no tuning value settings.\n", name);
    return;
  }
  if (equalIgnoringCase(name, "lmsize") && hessoptAtStart_ != kHessoptLbfgs) {
    logMessage(zc_, "Zorvan Tuner ignoring option '%s', which is only valid for the LBFGS Hessian option.\n",
               name);
    return;
  }
  // Values on the line take precedence over the built-in range. A bare "presolve" has range 0 to
  // 1, so count is 2 and the values are 0 and 1.
  const int64_t count = valueTokens > 0 ? valueTokens : hi - lo + 1;
  double values[kTunerMaxValues];
  for (int64_t k = 0; k < count && k < kTunerMaxValues; ++k) {
    values[k] = valueTokens > 0 ? tunerValue(tokens[k + 1]) : static_cast<double>(lo + k);
  }
  // Both spellings feed the same pending list, which is stored under nlp_algorithm by finish(). A
  // line without values uses the range 1 to 4.
  if (equalIgnoringCase(name, "algorithm") || equalIgnoringCase(name, "nlp_algorithm")) {
    // The list holds five algorithms; further values are dropped.
    algorithmCount_ = count < kTunerMaxAlgorithms ? static_cast<int>(count) : kTunerMaxAlgorithms;
    for (int k = 0; k < algorithmCount_; ++k) algorithms_[k] = values[k];
    return;
  }
  TunerOptionSets *sets = zc_->tunerOptionSets;
  if (count > sets->maxValues) sets->maxValues = static_cast<int32_t>(count);
  append(name, kind, count, values);
}

// Call this once, after the last line. Being appended last, the algorithm entry takes the product
// of the earlier counts as its stride, so the algorithm changes most slowly across the
// combinations.
void TunerLineRecorder::finish() {
  if (algorithmCount_ == 0) return;
  append("nlp_algorithm", OPTION_KIND_INTEGER, algorithmCount_, algorithms_);
  zc_->tunerOptionSets->hasAlgorithmEntry = 1;
}

void TunerLineRecorder::append(const char *name, int64_t kind, int64_t count, const double *values) {
  appendTunerEntry(zc_->tunerOptionSets, name, kind, count, values);
}

int64_t timesCombinationCount(int64_t product, int64_t count) {
  // Dividing first detects overflow without causing it: for product 2^62 and count 2, INT64_MAX /
  // 2 is 2^62 - 1, so the marker is returned. A negative product stays marked, and the count != 0
  // test prevents a division by zero.
  if (product < 0 || count < 0 || (count != 0 && product > INT64_MAX / count)) return kTunerCountOverflow;
  return product * count;
}

void appendTunerEntry(TunerOptionSets *sets, const char *name, int64_t kind, int64_t count, const double *values) {
  // Once kTunerMaxOptions entries exist, further ones are dropped without a message.
  if (sets->numOptions >= kTunerMaxOptions) return;
  const int32_t k = sets->numOptions;
  sets->valueCount[k] = count;
  // The stride must be taken before the count is multiplied in. Counts 2 and 3 get strides 1 and 2
  // and give 6 combinations; combination 5 then selects value 5 % 2 = 1 of the first entry and (5
  // / 2) % 3 = 2 of the second.
  sets->stride[k] = sets->numCombinations;
  sets->valueKind[k] = kind;
  // Names longer than 49 characters are cut to leave room for the terminator.
  std::snprintf(sets->optionName[k], kTunerNameLength, "%s", name);
  for (int64_t v = 0; v < count && v < kTunerMaxValues; ++v) sets->values[k][v].value = values[v];
  sets->numCombinations = timesCombinationCount(sets->numCombinations, count);
  sets->numOptions = k + 1;
}

int loadTunerFile(ZV_context *zc, const char *path) { return loadTunerFileAs(zc, "ZVL_load_tuner_file", path); }

extern "C" {

ZV_EXPORT_BOTH_FAMILIES(load_tuner_file, loadTunerFileAs, (ZV_context *zc, const char *path), path)

}  // extern "C"
