#include "ldlt/ma57_expand.h"

#include <cstring>

#include "ldlt/one_based.h"

int ma57ExpandFactors(const int64_t *N, const int64_t *WHICH, int64_t *KEEP, const double *FACT,
                      const int64_t *LFACT, double *NEWFACT, const int64_t *LNEWFACT,
                      const int64_t *IFACT, const int64_t *LIFACT, int64_t *NEWIFACT,
                      const int64_t *LNEWIFACT, int64_t *INFO) {
  auto hold = oneBased(KEEP + *N + 2);
  INFO[0] = INFO[1] = 0;
  int64_t which = *WHICH < 0 ? 0 : *WHICH;
  if (which > 0) {
    if (*LNEWIFACT <= *LIFACT) {
      INFO[0] = -7;
      INFO[1] = *LNEWIFACT;
      return 0;
    }
    int64_t move = *LNEWIFACT - *LIFACT, t = hold(15);
    // memmove copies as if through a buffer: right for overlapping ranges.
    std::memmove(NEWIFACT + t + move, IFACT + t, sizeof(int64_t) * (*LIFACT - t));
    hold(14) += move;
    hold(19) += move;
    hold(15) = t + move;
    if (which == 1) return 0;
  }
  if (*LNEWFACT <= *LFACT) {
    INFO[0] = -7;
    INFO[1] = *LNEWFACT;
    return 0;
  }
  int64_t move = *LNEWFACT - *LFACT, t = hold(16);
  std::memmove(NEWFACT + t + move, FACT + t, sizeof(double) * (*LFACT - t));
  hold(13) += move;
  hold(20) += move;
  hold(16) = t + move;
  return 0;
}
