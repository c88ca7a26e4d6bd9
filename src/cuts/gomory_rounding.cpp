// The Gomory mixed-integer rounding of one equation sum abar_j v_j = beta:
// every variable moved to a finite bound (shifted or complemented), the
// rounded coefficients of the cut g . v <= r in that space, and the cut
// shifted back. Outcome 0 with the cut, or 1 (a variable in the equation
// without a finite bound, or none integer).
#include <cmath>

#include "cuts/gomory_cuts.h"
#include "cuts/row_helpers.h"

namespace {

enum class Shift { None, Lower, Upper };

struct VariableShift {
  Shift kind;
  double bound;  // the bound the variable is measured from
};

bool finite(double bound, double range) { return std::fabs(bound) < range; }

// An integer variable moves to the integer next to its bound, so that it
// stays integral in the shifted space.
VariableShift shiftOf(double lo, double up, bool integer, double range) {
  if (finite(lo, range)) {
    if (lo == 0.0) return {Shift::None, 0.0};
    return {Shift::Lower, integer ? std::ceil(lo) : lo};
  }
  if (finite(up, range)) return {Shift::Upper, integer ? std::floor(up) : up};
  return {Shift::None, 0.0};
}

}  // namespace

int CUTSgomoryRound(int64_t count, const double abar[], const double lo[], const double up[], const int32_t isInt[],
                    double beta, double bndrange, double g[], double *rhs) {
  bool anyInteger = false;
  for (int64_t j = 0; j < count; ++j) {
    if (!(std::fabs(abar[j]) > kCutsZero)) continue;
    if (!finite(lo[j], bndrange) && !finite(up[j], bndrange)) return 1;
    if (isInt[j] != 0) anyInteger = true;
  }
  if (!anyInteger) return 1;
  // The equation in the shifted space: x - l, or u - x with abar negated.
  for (int64_t j = 0; j < count; ++j) {
    const VariableShift s = shiftOf(lo[j], up[j], isInt[j] != 0, bndrange);
    beta -= abar[j] * s.bound;
    g[j] = s.kind == Shift::Upper ? -abar[j] : abar[j];
  }
  const double f0 = beta - std::floor(beta);
  double r = -std::ceil(beta) * f0;
  for (int64_t j = 0; j < count; ++j) {
    const double a = g[j];
    const double gj = isInt[j] != 0 ? -(std::fmin(a - std::floor(a), f0) + std::floor(a) * f0) : -std::fmax(a, 0.0);
    const VariableShift s = shiftOf(lo[j], up[j], isInt[j] != 0, bndrange);
    if (s.kind == Shift::Upper) {
      g[j] = -gj;
      r -= gj * s.bound;
    } else {
      g[j] = gj;
      r += gj * s.bound;
    }
  }
  *rhs = r;
  return 0;
}
