// Variable classes and row layout shared by the clique and mixed-integer
// rounding separators.
#include "cuts/cut_layout.h"

#include <algorithm>

#include "zorvan.h"

namespace {

constexpr int32_t kClassBinary = 1;

bool isInteger(int32_t type) { return type == ZVL_VARTYPE_INTEGER || type == ZVL_VARTYPE_BINARY; }

}  // namespace

void CUTSvariableClasses(int32_t n, const int32_t types[], const double lo[], const double up[],
                         bool promoteUnitIntegers, int32_t classes[]) {
  for (int32_t j = 0; j < n; ++j) {
    const int32_t type = types != nullptr ? types[j] : ZVL_VARTYPE_CONTINUOUS;
    // The bounds are read only for integer and binary types. With promotion an integer in [0, 1]
    // gets class 1 and one in [0, 5] keeps class 0; a variable fixed at 0 or 1 is promoted too.
    const bool unitInteger = isInteger(type) && lo[j] >= 0.0 && up[j] <= 1.0;
    classes[j] = promoteUnitIntegers && unitInteger ? kClassBinary : type - 1;
  }
}

void CUTSlayoutBounds(CUTScutSet *set, int32_t n, const double lo[], const double up[]) {
  std::copy(lo, lo + n, set->work[0]);
  std::copy(up, up + n, set->work[1]);
}

// Writes only the row's description. The caller fills cols and coefs from start on, as the root
// clique separator does before calling this.
void CUTSlayoutRow(CUTScutSet *set, int32_t k, int64_t start, int32_t nnz, double up) {
  set->flags[k] = kCutsLayoutFlag;
  set->rhs[k] = up;
  set->start[k] = start;
  set->nnz[k] = nnz;
}
