// The option sets of a tuner run: the built-in entries (a table for
// continuous models, one for models with integer variables, each entry
// appended only when its condition holds), the cleared statistics and the
// combination-count check (-525 when the count overflows).
#include "tuner/tuner_option_sets.h"

#include <cinttypes>

#include "linalg/tolerance.h"
#include "output/message.h"
#include "solve/array_utils.h"

namespace {

constexpr int kKindInteger = 1;
constexpr int kKindReal = 2;
constexpr int kOverflowCode = -525;
constexpr double kZeroTestTol = 0x1p-52;
// Option values the conditions test.
constexpr int32_t kAuto = 0;
constexpr int32_t kAutoMinusOne = -1;
constexpr int32_t kDirectIntervalDefault = 10;
constexpr int32_t kLinsolverInternal = 1;
constexpr int32_t kHonorbndsInitpt = 2;
constexpr int32_t kGradoptForward = 2;
constexpr int32_t kGradoptCentral = 3;
constexpr int32_t kAlgBarDirect = 1, kAlgBarCg = 2, kAlgMulti = 5;
constexpr int32_t kMipMethodMisqp = 3;

// Lets the built-in tables pass their values as a braced list, with integer as the default kind.
// It borrows the sets and never frees them.
class EntryList {
 public:
  explicit EntryList(TunerOptionSets *sets) : sets_(sets) {}
  void add(const char *name, std::initializer_list<double> values, int kind = kKindInteger) {
    appendTunerEntry(sets_, name, kind, static_cast<int64_t>(values.size()), values.begin());
  }

 private:
  TunerOptionSets *sets_;
};

bool oneOf(int32_t v, std::initializer_list<int32_t> set) {
  for (int32_t s : set) {
    if (v == s) return true;
  }
  return false;
}

// Under gradopt 2 or 3, a step size within the tolerance of zero counts as not chosen by the host.
bool finiteDifferenceStepUnset(const SolverOptions &o) {
  return oneOf(o.gradopt, {kGradoptForward, kGradoptCentral}) &&
         relativeEqual(o.findiff_relstepsize, 0.0, kZeroTestTol) != 0;
}

// Most entries are added only while the option still has the value tested here, so a setting the
// host changed is not tuned over.
void addContinuousEntries(const ZV_context *zc, EntryList *e) {
  const SolverOptions &o = zc->options;
  const int32_t alg = o.nlp_algorithm;
  const bool barrierOrAuto = oneOf(alg, {kAuto, kAlgBarDirect, kAlgMulti});
  const bool barrier = oneOf(alg, {kAlgBarDirect, kAlgBarCg});
  if (zc->resolvedBarDirectinterval == kDirectIntervalDefault && barrierOrAuto) e->add("bar_directinterval", {0, 10});
  if (o.bar_murule == kAuto && barrierOrAuto) e->add("bar_murule", {1, 4, 5, 6});
  // Algorithm 2 is not in barrierOrAuto, so at most one of the two bar_murule entries is added.
  if (o.bar_murule == kAuto && alg == kAlgBarCg) e->add("bar_murule", {1, 2});
  if (o.bar_feasible == 0 && barrier) e->add("bar_feasible", {0, 1, 2});
  if (o.bar_penaltycons == kAutoMinusOne && barrier) e->add("bar_penaltycons", {0, 2});
  if (o.bar_switchrule == kAutoMinusOne && barrier) e->add("bar_switchrule", {0, 2});
  if (oneOf(o.linsolver, {kAuto, kLinsolverInternal})) e->add("linsolver", {2, 4, 5, 6});
  if (o.honorbnds == kHonorbndsInitpt && barrier) e->add("honorbnds", {0, 1, 2});
  if (finiteDifferenceStepUnset(o)) e->add("findiff_relstepsize", {0, 0.001}, kKindReal);
  // This entry has to stay last, because tunerApplyCombination reads the algorithm from the last
  // entry when hasAlgorithmEntry is set. Algorithm 0 or 5 opens all four choices, 3 yields the
  // single value 3, and a value outside 0 to 5 yields 1.
  if (oneOf(alg, {kAuto, kAlgMulti})) {
    e->add("nlp_algorithm", {1, 2, 3, 4});
  } else {
    e->add("nlp_algorithm", {static_cast<double>(oneOf(alg, {1, 2, 3, 4}) ? alg : 1)});
  }
}

// The MIP settings as the host gave them for this solve.
void addIntegerEntries(ZV_context *zc, EntryList *e) {
  const SolverOptions &o = zc->options;
  const bool linear = isLinearModel(zc) != 0;
  if (o.mip_clique == kAutoMinusOne) e->add("mip_clique", {0, 1});
  if (o.mip_heuristic_strategy == kAutoMinusOne) e->add("mip_heuristic_strategy", {1, 2});
  if (o.mip_mir == kAutoMinusOne) e->add("mip_mir", {0, 1});
  if (linear && o.mip_root_lpalg == kAutoMinusOne) e->add("mip_root_lpalg", {2, 3});
  if (!linear && o.mip_node_nlpalg == kAuto) e->add("mip_node_nlpalg", {1, 3});
  if (!linear && o.mip_root_nlpalg == kAuto) e->add("mip_root_nlpalg", {1, 3});
  if (o.mip_method == kMipMethodMisqp && finiteDifferenceStepUnset(o)) {
    e->add("findiff_relstepsize", {0, 0.001}, kKindReal);
  }
}

// Assigning a fresh TunerValueStats would also wipe the option value, so the value is saved and
// put back.
void clearStatistics(TunerOptionSets *sets) {
  for (int32_t k = 0; k < sets->numOptions; ++k) {
    for (int32_t v = 0; v < kTunerMaxValues; ++v) {
      const double value = sets->values[k][v].value;
      sets->values[k][v] = TunerValueStats{};
      sets->values[k][v].value = value;
    }
  }
}

}  // namespace

// The record is created before the count is checked, so on -1 *best still holds a record, with
// combinationCount at its initial 1.
int tunerBuildOptionSets(ZV_context *zc, std::unique_ptr<TunerBestSolve> *best) {
  *best = std::make_unique<TunerBestSolve>();
  tunerInitBestSolve(zc, best->get());
  allocTunerOptionSets(zc);
  TunerOptionSets *sets = zc->tunerOptionSets;
  // Sets loaded from a file keep their entries and their hasAlgorithmEntry flag; only their
  // statistics are cleared below.
  if (zc->tunerFileLoaded == 0) {
    resetTunerOptionSets(sets);
    EntryList entries(sets);
    if (zc->integerModel != 0) {
      addIntegerEntries(zc, &entries);
    } else {
      addContinuousEntries(zc, &entries);
      sets->hasAlgorithmEntry = 1;
    }
  }
  clearStatistics(sets);
  // An overflowed count shows up here as zero or negative.
  if (sets->numCombinations <= 0) {
    logMessage(zc, "\nERROR: The number of tuner option combinations exceeds LONG_MAX=%" PRId64 ".\n", INT64_MAX);
    logMessage(zc, "       Please decrease the number of options for tuning.\n\n");
    zc->returnCode = kOverflowCode;
    return -1;
  }
  (*best)->combinationCount = sets->numCombinations;
  return 0;
}
