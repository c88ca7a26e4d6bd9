#include "ldlt/ma57_expand.h"

#include <cstring>

#include "ldlt/one_based.h"

namespace {

// Moves old(t+1 .. oldLen) to grown(t+1+move .. newLen), move = newLen -
// oldLen, and shifts the three saved positions; false when nothing grows.
template <class T>
bool movePart(const T *old, int64_t oldLen, T *grown, int64_t newLen, int64_t &start,
              int64_t &top, int64_t &next, int64_t *info) {
  if (newLen <= oldLen) {
    info[0] = -7;
    info[1] = newLen;
    return false;
  }
  int64_t move = newLen - oldLen, t = top;
  // memmove copies as if through a buffer: right for overlapping ranges.
  std::memmove(grown + t + move, old + t, sizeof(T) * (oldLen - t));
  start += move;
  next += move;
  top = t + move;
  return true;
}

}  // namespace

int ma57ExpandFactors(const int64_t *N, const int64_t *WHICH, int64_t *KEEP, const double *FACT,
                      const int64_t *LFACT, double *NEWFACT, const int64_t *LNEWFACT,
                      const int64_t *IFACT, const int64_t *LIFACT, int64_t *NEWIFACT,
                      const int64_t *LNEWIFACT, int64_t *INFO) {
  auto hold = oneBased(KEEP + *N + 2);
  INFO[0] = INFO[1] = 0;
  int64_t which = *WHICH < 0 ? 0 : *WHICH;
  if (which > 0) {
    if (!movePart(IFACT, *LIFACT, NEWIFACT, *LNEWIFACT, hold(14), hold(15), hold(19), INFO))
      return 0;
    if (which == 1) return 0;
  }
  movePart(FACT, *LFACT, NEWFACT, *LNEWFACT, hold(13), hold(16), hold(20), INFO);
  return 0;
}
