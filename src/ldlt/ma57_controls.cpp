/*
 * Fills in the default MA57 controls and checks the problem sizes, leaving INFO untouched when
 * they pass.
 */
#include "ldlt/ma57_controls.h"

#include "ldlt/one_based.h"

int ma57Defaults(double *CNTL, int64_t *ICNTL) {
  auto cntl = oneBased(CNTL);
  auto icntl = oneBased(ICNTL);
  cntl(1) = 0.01;
  cntl(2) = 1e-20;
  cntl(3) = 0.5;
  cntl(4) = 0.0;
  cntl(5) = 0.0;
  const int64_t defaults[MA57_NICNTL] = {6, 6, 6, -1, 2, 5, 1, 0, 10, 0,
                                         16, 16, 10, 100, 1, 0, 0, 0, 0, 0};
  for (int i = 1; i <= MA57_NICNTL; ++i) icntl(i) = defaults[i - 1];
  return 0;
}

bool ma57CheckSizes(int64_t n, int64_t ne, int64_t lkeep, int64_t *INFO) {
  if (n < 1) {
    INFO[0] = -1;
    INFO[1] = n;
  } else if (ne < 0) {
    INFO[0] = -2;
    INFO[1] = ne;
  } else if (lkeep < ma57MinKeep(n, ne)) {
    // For n = 3 and ne = 5 the minimum is 15 + 5 + 5 + 42 = 67, so 66 is refused and returned in
    // INFO(2).
    INFO[0] = -15;
    INFO[1] = lkeep;
  } else {
    return true;
  }
  return false;
}
