// Best weakening: a dynamic programme with two states, the least total
// slack that leaves the right-hand side even (E) or odd (O), over a list of
// columns with odd coefficients. Outcomes: both states reached (2), only
// the odd one (1), only the even one (0), none or a column without a usable
// bound (-1); the records of the reached states are rebuilt backwards.
#include "cuts/zerohalf_weakening.h"

namespace {

constexpr double kUnreached = 1e9;                    // value of the state not started in
constexpr double kReachedWithoutCutOff = 999999999.9999;  // a state below this was reached

// Per column and state: the side used and whether the parity flipped.
constexpr uint8_t kEvenUpper = 1, kEvenFlip = 2, kOddUpper = 4, kOddFlip = 8;

uint8_t choice(int16_t side, bool flip, uint8_t upperBit, uint8_t flipBit) {
  return static_cast<uint8_t>((side == kZhUpperSide ? upperBit : 0) | (flip ? flipBit : 0));
}

// The programme over columns[0..n) without positions skipA and skipB; the
// choices of every processed position into choices when it is not null.
int runProgramme(int32_t n, const int32_t columns[], int32_t skipA, int32_t skipB, int rhsOdd, double startSlack,
                 int cutOff, const ZEROHALFparitySystem &s, double *evenValue, double *oddValue, uint8_t choices[]) {
  double e = rhsOdd != 0 ? kUnreached : startSlack;
  double o = rhsOdd != 0 ? startSlack : kUnreached;
  int code = 0;
  for (int32_t k = 0; k < n; ++k) {
    if (k == skipA || k == skipB) continue;
    const int32_t j = columns[k];
    const int16_t cls = s.weakeningClass[j];
    uint8_t c = 0;
    if (cls == ZH_CLASS_NONE) {
      code = -1;
      break;
    }
    if (cls == ZH_CLASS_EVEN) {
      e += s.evenLoss[j];
      o += s.evenLoss[j];
      c = choice(s.evenSide[j], false, kEvenUpper, kEvenFlip) | choice(s.evenSide[j], false, kOddUpper, kOddFlip);
    } else if (cls == ZH_CLASS_ODD) {
      const double ne = o + s.oddLoss[j];
      o = e + s.oddLoss[j];
      e = ne;
      c = choice(s.oddSide[j], true, kEvenUpper, kEvenFlip) | choice(s.oddSide[j], true, kOddUpper, kOddFlip);
    } else {
      const double le = s.evenLoss[j];
      const double lo = s.oddLoss[j];
      const bool evenKeeps = o + lo >= e + le;  // ties keep the even-valued bound
      const bool oddKeeps = e + lo >= o + le;
      const double ne = evenKeeps ? e + le : o + lo;
      const double no = oddKeeps ? o + le : e + lo;
      c = choice(evenKeeps ? s.evenSide[j] : s.oddSide[j], !evenKeeps, kEvenUpper, kEvenFlip) |
          choice(oddKeeps ? s.evenSide[j] : s.oddSide[j], !oddKeeps, kOddUpper, kOddFlip);
      e = ne;
      o = no;
    }
    if (choices != nullptr) choices[k] = c;
    if (cutOff != 0 && e > kZhMaxSlack && o > kZhMaxSlack) {
      code = -1;
      break;
    }
  }
  *evenValue = e;
  *oddValue = o;
  return code;
}

// The record of the state finalOdd, walking the choices back from the end.
void buildRecord(ZV_context *ctx, int32_t n, const int32_t columns[], const uint8_t choices[], int finalOdd,
                 ZEROHALFweakening *record) {
  record->count = n;
  record->columns.reserve(ctx, n);
  record->sides.reserve(ctx, n);
  int odd = finalOdd;
  for (int32_t k = n - 1; k >= 0; --k) {
    const uint8_t c = choices[k];
    record->columns[k] = columns[k];
    record->sides[k] = (c & (odd != 0 ? kOddUpper : kEvenUpper)) != 0 ? kZhUpperSide : kZhLowerSide;
    if ((c & (odd != 0 ? kOddFlip : kEvenFlip)) != 0) odd ^= 1;
  }
}

int codeOf(bool even, bool odd) {
  if (even && odd) return ZH_WEAKEN_BOTH;
  if (odd) return ZH_WEAKEN_ODD;
  if (even) return ZH_WEAKEN_EVEN;
  return ZH_WEAKEN_NONE;
}

}  // namespace

int ZEROHALFweakeningValues(int32_t n, const int32_t columns[], int32_t skipA, int32_t skipB, int rhsOdd,
                            double startSlack, int oddOnly, int cutOff, const ZEROHALFparitySystem &system,
                            double *evenValue, double *oddValue) {
  if (runProgramme(n, columns, skipA, skipB, rhsOdd, startSlack, cutOff, system, evenValue, oddValue, nullptr) < 0)
    return ZH_WEAKEN_NONE;
  const double limit = cutOff != 0 ? kZhMaxSlack : kReachedWithoutCutOff;
  return codeOf(oddOnly == 0 && *evenValue <= limit, *oddValue <= limit);
}

int ZEROHALFbestWeakening(ZV_context *ctx, int32_t n, const int32_t columns[], int rhsOdd, double startSlack,
                          int oddOnly, int cutOff, const ZEROHALFparitySystem &system, double *evenValue,
                          double *oddValue, ZEROHALFweakening *evenRecord, ZEROHALFweakening *oddRecord) {
  ZEROHALFweakening *scratch = oddRecord != nullptr ? oddRecord : evenRecord;
  if (scratch != nullptr) scratch->choices.reserve(ctx, n);
  const uint8_t *choices = scratch != nullptr ? scratch->choices.data() : nullptr;
  if (runProgramme(n, columns, -1, -1, rhsOdd, startSlack, cutOff, system, evenValue, oddValue,
                   scratch != nullptr ? scratch->choices.data() : nullptr) < 0)
    return ZH_WEAKEN_NONE;
  const double limit = cutOff != 0 ? kZhMaxSlack : kReachedWithoutCutOff;
  const bool even = oddOnly == 0 && *evenValue <= limit;
  const bool odd = *oddValue <= limit;
  if (even && evenRecord != nullptr) buildRecord(ctx, n, columns, choices, 0, evenRecord);
  if (odd && oddRecord != nullptr) buildRecord(ctx, n, columns, choices, 1, oddRecord);
  return codeOf(even, odd);
}
