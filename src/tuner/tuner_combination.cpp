// One combination of the option sets on a tuner clone: the clone's options
// are reset to the parent's, its limits bounded by the time the run has
// left, and each entry that applies to the combination's algorithm is set;
// the result tells whether the combination duplicates its predecessor.
#include <climits>
#include <cmath>
#include <cstring>

#include "options/param_table.h"
#include "solve/sub_solve_run.h"
#include "tuner/tuner_option_sets.h"
#include "zorvan.h"

namespace {

constexpr int64_t kKindInteger = 1;
constexpr int64_t kKindReal = 2;
constexpr int kAlgActCg = 3, kAlgActSqp = 4;
constexpr int kAlgBarDirect = 1, kAlgBarCg = 2;
constexpr double kHessoptProduct = 4, kHessoptProductFindiff = 5;
constexpr double kLinsolverInternal = 1;

bool startsWith(const char *name, const char *prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

bool appliedKind(int64_t kind) { return kind == kKindInteger || kind == kKindReal; }

}  // namespace

int tunerTruncatedValue(double x) {
  const double whole = std::trunc(x);
  if (std::isnan(whole)) return 0;
  return whole <= INT_MIN ? INT_MIN : whole >= INT_MAX ? INT_MAX : static_cast<int>(whole);
}

int64_t tunerValueIndex(const TunerOptionSets *sets, int32_t k, int64_t c) {
  return (c / sets->stride[k]) % sets->valueCount[k];
}

bool tunerSkipsEntry(const TunerOptionSets *sets, int32_t k, double x, int algorithm, bool withHessopt) {
  const char *name = sets->optionName[k];
  if ((algorithm == kAlgActCg || algorithm == kAlgActSqp) && startsWith(name, "bar_")) return true;
  if ((algorithm == kAlgBarDirect || algorithm == kAlgBarCg) && startsWith(name, "act_")) return true;
  if (withHessopt && equalIgnoringCase(name, "hessopt") && (x == kHessoptProduct || x == kHessoptProductFindiff) &&
      (algorithm == kAlgBarDirect || algorithm == kAlgActSqp)) {
    return true;
  }
  return equalIgnoringCase(name, "linsolver") && x == kLinsolverInternal;
}

int tunerApplyCombination(ZV_context *parent, ZV_context *clone, int64_t c, int *algorithm) {
  const SolverOptions &p = parent->options;
  prepareCloneOptions(parent, clone, tunerTimeLimitOf(parent) - tunerElapsed(parent), p.tuner_sub_maxtime);
  SolverOptions &o = clone->options;
  o.tuner = 0;
  o.tuner_outsub = 0;
  clone->inSolve = 0;
  const TunerOptionSets *sets = parent->tunerOptionSets;
  const int32_t last = sets->numOptions - 1;
  const bool fromEntry = sets->hasAlgorithmEntry != 0 && last >= 0;
  *algorithm =
      fromEntry ? tunerTruncatedValue(sets->values[last][tunerValueIndex(sets, last, c)].value) : o.nlp_algorithm;
  const int ruleAlgorithm = fromEntry ? *algorithm : kTunerNoAlgorithm;
  bool changed = false;
  for (int32_t k = 0; k < sets->numOptions; ++k) {
    const int64_t v = tunerValueIndex(sets, k, c);
    const double x = sets->values[k][v].value;
    if (!appliedKind(sets->valueKind[k]) || tunerSkipsEntry(sets, k, x, ruleAlgorithm, true)) continue;
    if (c > 0 && v != tunerValueIndex(sets, k, c - 1)) changed = true;
    // A value the clone refuses leaves its option as it was.
    if (sets->valueKind[k] == kKindInteger) {
      ZVL_set_int_param_by_name(clone, sets->optionName[k], tunerTruncatedValue(x));
    } else {
      ZVL_set_double_param_by_name(clone, sets->optionName[k], x);
    }
  }
  return c > 0 && !changed ? 1 : 0;
}
