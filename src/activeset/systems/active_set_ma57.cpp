// MA57 factorisation of an active-set system with its own storage loop:
// forecasts from the analysis, growth after each storage stop (the factors
// moved by ma57ExpandFactors when the stop is resumable), and the pivot
// tolerance cut on repeated real-space stops. The negative-pivot limit is
// lifted right before every factorisation call, so the factors are complete
// whatever limit another caller of the context left.
#include <algorithm>
#include <climits>

#include "activeset/systems/active_set_backend.h"
#include "context/alloc.h"
#include "ldlt/ma57_expand.h"
#include "ldlt/ma57_factor.h"
#include "output/active_set_debug_files.h"
#include "zorvan_params.h"

namespace {

constexpr int64_t kMinFactorStorage = 100000;
constexpr int64_t kRealShortResumable = 10, kIntShortResumable = 11, kRealShort = -3, kIntShort = -4;
constexpr int32_t kMaxStorageRounds = 40;
constexpr double kFirstTolCut = 1e-10, kSecondTolCut = 1e-12;
constexpr int32_t kFirstCutEvent = 2, kSecondCutEvent = 5;

uint64_t len(int64_t v) { return static_cast<uint64_t>(std::max<int64_t>(v, 1)); }

// Grows the array a storage stop names; false for any other outcome.
bool growForStop(ZV_context *zc, ActiveSetState *as, ActiveSetSystem &s) {
  const int64_t outcome = s.ma57Info[0];
  const bool real = outcome == kRealShortResumable || outcome == kRealShort;
  const bool resumable = outcome == kRealShortResumable || outcome == kIntShortResumable;
  if (!real && outcome != kIntShortResumable && outcome != kIntShort) return false;
  int64_t &length = real ? s.lfact : s.lifact;
  const int64_t need = resumable ? length : std::max(length, real ? s.ma57Info[16] : s.ma57Info[17]);
  const int64_t divisor = zc->ldltGrowthDivisor > 0 ? zc->ldltGrowthDivisor : 4;
  int64_t grown = need + need / divisor + 1;
  if (real) {
    allocDoubles(zc, &s.fact, len(grown));
    as->asMa57Expansions += 1;
    if (as->asMa57Expansions == kFirstCutEvent) s.ma57Cntl[0] = std::min(s.ma57Cntl[0], kFirstTolCut);
    if (as->asMa57Expansions == kSecondCutEvent) s.ma57Cntl[0] = std::min(s.ma57Cntl[0], kSecondTolCut);
  } else {
    allocInt64s(zc, &s.ifact, len(grown));
  }
  if (resumable) {
    const int64_t n = s.order, which = real ? 0 : 1;
    int64_t info[2] = {};
    ma57ExpandFactors(&n, &which, s.keep, s.fact, &s.lfact, s.fact, real ? &grown : &s.lfact, s.ifact, &s.lifact,
                      s.ifact, real ? &s.lifact : &grown, info);
  }
  length = grown;
  return true;
}

}  // namespace

void factorActiveSetMa57(ZV_context *zc, ActiveSetState *as, ActiveSetSystem &s, const char *label) {
  const int64_t n = s.order, ne = s.nnz;
  const bool debug = zc->options.debug == ZV_DEBUG_PROBLEM;
  s.lkeep = std::max(s.lkeep, ma57MinKeep(n, ne));
  allocInt64s(zc, &s.keep, len(s.lkeep));
  allocInt64s(zc, &s.iwork, len(5 * n));
  MA57AD(&n, &ne, s.irn, s.jcn, &s.lkeep, s.keep, s.iwork, s.ma57Icntl, s.ma57Info, s.ma57Rinfo);
  if (s.ma57Info[0] != 0 && debug) {
    writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "MA57AD: %s INFO[0]=%lld\n", label, static_cast<long long>(s.ma57Info[0]));
  }
  const int64_t p = 3 * n + 1 + 2 * ne;
  const int64_t reals = std::max({p + p / 2, kMinFactorStorage, s.ma57Info[8] + s.ma57Info[8] / 4});
  const int64_t ints = std::max({p, kMinFactorStorage, s.ma57Info[9] + s.ma57Info[9] / 4});
  if (reals > s.lfact) {
    s.lfact = reals;
    allocDoubles(zc, &s.fact, len(reals));
  }
  if (ints > s.lifact) {
    s.lifact = ints;
    allocInt64s(zc, &s.ifact, len(ints));
  }
  for (int32_t round = 0; round < kMaxStorageRounds; ++round) {
    zc->negPivotLimit = static_cast<int32_t>(std::min<int64_t>(n + 1, INT32_MAX));
    MA57BD(&n, &ne, s.values, s.fact, &s.lfact, s.ifact, &s.lifact, &s.lkeep, s.keep, s.iwork, s.ma57Icntl,
           s.ma57Cntl, s.ma57Info, s.ma57Rinfo, zc);
    if (s.ma57Info[0] != 0 && debug) {
      writeActiveSetDebug(zc, AS_DEBUG_SUMMARY, "MA57BD: %s INFO[0]=%lld\n", label, static_cast<long long>(s.ma57Info[0]));
    }
    if (!growForStop(zc, as, s)) return;
  }
}
