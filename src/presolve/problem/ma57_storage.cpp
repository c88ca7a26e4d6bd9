// Controls and factor storage of the presolve's MA57 factorisations.
#include "presolve/problem/ma57_storage.h"

#include <algorithm>

#include "ldlt/ma57_expand.h"

namespace {

// Floor for both factor arrays: with n = 1000 and ne = 5000 the formula gives only 13001 reals, so
// 100000 are taken.
constexpr int64_t kMinFactorStorage = 100000;
// MA57BD outcomes of short factor storage: resumable (ICNTL(8) = 1) or not.
constexpr int64_t kRealShortResumable = 10;
constexpr int64_t kIntShortResumable = 11;
constexpr int64_t kRealShort = -3;
constexpr int64_t kIntShort = -4;

int64_t plusQuarter(int64_t v) { return v + v / 4; }

int64_t firstReals(int64_t n, int64_t ne) { return std::max(3 * n + 2 * ne + 1, kMinFactorStorage); }
// Half as much again as the reals: n = 20000 and ne = 50000 give e = 160001 and 240001 integers.
int64_t firstInts(int64_t n, int64_t ne) {
  const int64_t e = 3 * n + 2 * ne + 1;
  return std::max(e + e / 2, kMinFactorStorage);
}

}  // namespace

// Lengths and arrays are sized by the same functions. MA57BD is told the lengths separately, so
// each resize must update both.
Ma57FactorStorage::Ma57FactorStorage(ZV_context *zc, int64_t n, int64_t ne)
    : fact(zc, firstReals(n, ne)), ifact(zc, firstInts(n, ne)), lfact(firstReals(n, ne)), lifact(firstInts(n, ne)) {}

Ma57Controls presolveMa57Controls(const ZV_context *zc) {
  Ma57Controls c;
  ma57Defaults(c.cntl, c.icntl);
  c.icntl[0] = c.icntl[1] = -1;  // no messages
  c.icntl[5] = 2;                // pivot ordering
  c.icntl[7] = 1;                // storage shortages are resumable
  c.icntl[14] = 0;               // no scaling
  c.icntl[15] = 0;
  c.cntl[0] = zc->options.linsolver_pivottol;
  return c;
}

void fitMa57Forecasts(ZV_context *zc, const int64_t *info, Ma57FactorStorage &s) {
  if (info[9] > s.lifact) {
    s.lifact = plusQuarter(info[9]);
    s.ifact.resize(zc, s.lifact);
  }
  if (info[8] > s.lfact) {
    s.lfact = plusQuarter(info[8]);
    s.fact.resize(zc, s.lfact);
  }
}

// False comes back after success as well as after other failures, so the caller's retry loop ends
// either way and must then read info[0].
bool growMa57Storage(ZV_context *zc, const int64_t *info, int64_t n, int64_t *keep, Ma57FactorStorage &s) {
  const int64_t outcome = info[0];
  const bool real = outcome == kRealShortResumable || outcome == kRealShort;
  const bool resumable = outcome == kRealShortResumable || outcome == kIntShortResumable;
  if (!real && outcome != kIntShortResumable && outcome != kIntShort) return false;
  int64_t &length = real ? s.lfact : s.lifact;
  // A resumable stop at length 100000 gives 125000; a fresh start with a reported need of 300000
  // gives 375000.
  const int64_t need = resumable ? length : std::max(length, real ? info[16] : info[17]);
  int64_t grown = plusQuarter(need);
  if (real) {
    s.fact.resize(zc, grown);
  } else {
    s.ifact.resize(zc, grown);
  }
  // Source and target are the same array here, so this relies on resize having kept the old
  // contents.
  if (resumable) {
    const int64_t which = real ? 0 : 1;
    int64_t expandInfo[2];
    ma57ExpandFactors(&n, &which, keep, s.fact.data(), &s.lfact, s.fact.data(), real ? &grown : &s.lfact,
                      s.ifact.data(), &s.lifact, s.ifact.data(), real ? &s.lifact : &grown, expandInfo);
  }
  // Set last, because length refers to s.lfact or s.lifact, which the expansion reads as the old
  // size beside the new one in grown.
  length = grown;
  return true;
}
