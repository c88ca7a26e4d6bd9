#include "ldlt/ma27_frontal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "context/alloc.h"
#include "ldlt/ma27_controls.h"

namespace ma27 {
namespace {

// A packed upper triangle of order f stored row by row (row i holds columns
// i..f); indices are 1-based.
struct Front {
  double *a;
  int64_t f;
  int64_t rowStart(int64_t i) const { return (i - 1) * (2 * f - i + 2) / 2; }
  double &at(int64_t i, int64_t j) const { return a[rowStart(i) + (j - i)]; }
  double &sym(int64_t i, int64_t j) const { return i <= j ? at(i, j) : at(j, i); }
};

class Factorisation {
 public:
  Factorisation(int64_t n, int64_t ns, FactorArrays &arrays, const int64_t *position,
                int64_t *iw1, int64_t *icntl, const double *cntl, int64_t *info,
                ZV_context *zc, int32_t systemId)
      : n_(n), arr_(arrays), pos_{position}, iw1_{iw1}, icntl_(icntl), info_(info), zc_(zc),
        id_(systemId) {
    a_ = arr_.a;
    iw_ = arr_.iw;
    la_ = *arr_.la;
    liw_ = *arr_.liw;
    u_ = std::min(std::max(cntl[0], -0.5), 0.5);
    tol_ = cntl[2];
    inA_ = la_ - ns;
    inI_ = liw_ - ns;
    sb_ = sbEnd_ = inA_;
    isb_ = isbEnd_ = inI_;
    for (int64_t v = 1; v <= n_; ++v) iw1_[v] = 0;
  }

  // Returns false when the factorisation stopped (an error is in INFO).
  bool step(int64_t eliminations, int64_t assemblies, bool last);
  void finish(int64_t *maxfrt);

 private:
  // Room and growth.
  void compressInts();
  void compressReals();
  bool grow(bool ints, int64_t required);
  bool canGrow(bool ints) const;
  template <typename T>
  void growArray(T *&array, int64_t &length, int64_t &callerLength, int64_t oldLen,
                 int64_t newLen, int64_t &top, int64_t &end, int64_t &input);
  void allocTyped(int64_t *&p, int64_t len) { allocSizes(zc_, &p, static_cast<uint64_t>(len)); }
  void allocTyped(double *&p, int64_t len) { allocDoubles(zc_, &p, static_cast<uint64_t>(len)); }

  int64_t collect(int64_t eliminations, int64_t assemblies, int64_t mark, int64_t *out);
  void assemble(int64_t eliminations, int64_t assemblies, const Front &fr);
  int64_t pivotDefinite(const Front &fr, int64_t m, int64_t *list);
  int64_t pivotIndefinite(const Front &fr, int64_t m, int64_t *list);
  void exchange(const Front &fr, int64_t *list, int64_t p, int64_t q);
  void applyPivots(const Front &fr, int64_t i, int64_t from, int64_t to, const int64_t *list);
  void toMultipliers(const Front &fr, int64_t from, int64_t to, int64_t colTo,
                     const int64_t *list, bool trailing);
  void catchUp(const Front &fr, int64_t upTo, const int64_t *list);
  void flush(const Front &fr, const int64_t *list);
  void accept(const Front &fr, int64_t *list, bool pair);
  void applyDeferred(const Front &fr, int64_t p, const int64_t *list);

  int64_t n_;
  FactorArrays &arr_;
  Vec1<const int64_t> pos_;
  Vec1<int64_t> iw1_;
  int64_t *icntl_;
  int64_t *info_;
  ZV_context *zc_;
  int32_t id_;
  double *a_;
  int64_t *iw_;
  int64_t la_, liw_;
  double u_, tol_;
  // Positions (0-based): next free factor position, first unconsumed input
  // entry, real and integer stacks [sb, sbEnd) and [isb, isbEnd).
  int64_t rp_ = 0, ip_ = 1;
  int64_t inA_, inI_, sb_, sbEnd_, isb_, isbEnd_;
  int64_t rowsBefore_ = 0;
  int64_t m_ = 0;  // fully summed rows of the current front
  // Pivoting state of the current front (see accept).
  int64_t p_ = 0, first_ = 1, current_ = 0;
  int64_t pivots_ = 0, blocks_ = 0, twos_ = 0, negatives_ = 0;
  int64_t realCompressions_ = 0, intCompressions_ = 0, maxFront_ = 0;
  int firstSign_ = 0;
  int64_t signChanges_ = 0;
  bool stopped_ = false;
};

// Moves the stack [top, end) of arr up so that it ends at `input`, the first
// remaining input entry; counts a compression when anything moved.
template <typename T>
void compressStack(T *arr, int64_t &top, int64_t &end, int64_t input, int64_t &count) {
  if (top == end) {
    top = end = input;
    return;
  }
  const int64_t shift = input - end;
  if (shift == 0) return;
  std::memmove(arr + top + shift, arr + top, sizeof(T) * (end - top));
  top += shift;
  end = input;
  ++count;
}

void Factorisation::compressInts() { compressStack(iw_, isb_, isbEnd_, inI_, intCompressions_); }

void Factorisation::compressReals() { compressStack(a_, sb_, sbEnd_, inA_, realCompressions_); }

bool Factorisation::canGrow(bool ints) const {
  if (zc_ == nullptr || id_ < 1 || id_ > 4) return false;
  return ints ? iw_ == zc_->ma27IW[id_ - 1] : a_ == zc_->ma27A[id_ - 1];
}

// Enlarges one context array to newLen keeping its contents, moves the stack
// and the remaining input (from `top` to the old end) to the new end, clears
// the places they left and records the new length. On allocation failure the
// array is gone: its length becomes 0 before the failure goes on.
template <typename T>
void Factorisation::growArray(T *&array, int64_t &length, int64_t &callerLength, int64_t oldLen,
                              int64_t newLen, int64_t &top, int64_t &end, int64_t &input) {
  try {
    allocTyped(array, newLen);
  } catch (...) {
    length = callerLength = 0;
    icntl_[29] = 0;
    throw;
  }
  const int64_t shift = newLen - oldLen;
  std::memmove(array + top + shift, array + top, sizeof(T) * (oldLen - top));
  std::fill(array + top, array + top + shift, T{0});
  top += shift;
  end += shift;
  input += shift;
  length = callerLength = newLen;
}

// Enlarges IW (ints) or A to required + required / divisor, moving the stack
// and the remaining input to the new end. False when the arrays are not the
// context's arrays of a system 1-4: the shortage is then reported.
bool Factorisation::grow(bool ints, int64_t required) {
  const int64_t status = info_[0];
  const int64_t detail = info_[1];
  info_[0] = ints ? MA27_ERR_LIW : MA27_ERR_LA;
  info_[1] = required;
  if (!canGrow(ints)) return false;
  const int64_t oldLen = ints ? liw_ : la_;
  icntl_[28] = oldLen;
  icntl_[29] = ints ? 1 : 2;
  const int64_t divisor = zc_->ldltGrowthDivisor > 0 ? zc_->ldltGrowthDivisor : 4;
  const int64_t newLen = required + required / divisor;
  const int idx = id_ - 1;
  if (ints) {
    growArray(zc_->ma27IW[idx], zc_->ma27LIW[idx], *arr_.liw, oldLen, newLen, isb_, isbEnd_, inI_);
    iw_ = arr_.iw = zc_->ma27IW[idx];
    liw_ = newLen;
  } else {
    growArray(zc_->ma27A[idx], zc_->ma27LA[idx], *arr_.la, oldLen, newLen, sb_, sbEnd_, inA_);
    a_ = arr_.a = zc_->ma27A[idx];
    la_ = newLen;
  }
  // A warning already in force (ignored entries, sign changes) is kept with
  // its count; otherwise INFO(2) keeps the required length.
  info_[0] = MA27_OK;
  if (status > 0) {
    info_[0] = status;
    info_[1] = detail;
  }
  icntl_[29] = 0;
  return true;
}

// Walks the contribution blocks on top of the stack and the next input rows.
// Variables whose IW1 value equals `mark` get the next value (mark - 1) and,
// when `out` is given, are appended to it. Returns how many were found.
int64_t Factorisation::collect(int64_t eliminations, int64_t assemblies, int64_t mark,
                               int64_t *out) {
  int64_t found = 0;
  auto visit = [&](int64_t v) {
    if (v < 1 || v > n_ || iw1_[v] != mark) return;
    iw1_[v] = mark - 1;
    if (out != nullptr) out[found] = v;
    ++found;
  };
  int64_t q = isb_;
  for (int64_t b = 0; b < assemblies && q < isbEnd_; ++b) {
    const int64_t sz = iw_[q];
    for (int64_t t = 1; t <= sz; ++t) visit(iw_[q + t]);
    q += sz + 1;
  }
  int64_t r = inI_;
  for (int64_t k = 0; k < eliminations && r < liw_; ++k) {
    visit(-iw_[r++]);
    while (r < liw_ && iw_[r] > 0) visit(iw_[r++]);
  }
  return found;
}

void Factorisation::assemble(int64_t eliminations, int64_t assemblies, const Front &fr) {
  for (int64_t b = 0; b < assemblies && isb_ < isbEnd_; ++b) {
    const int64_t sz = iw_[isb_];
    const int64_t *vars = iw_ + isb_ + 1;
    int64_t q = sb_;
    // Read in increasing position and clear: a front entry that reaches into
    // this block always lies below the value being read.
    for (int64_t i = 0; i < sz; ++i) {
      const int64_t fi = iw1_[vars[i]];
      const int64_t rowBase = fr.rowStart(fi) - fi;  // fr.a[rowBase + fj] is (fi, fj)
      for (int64_t j = i; j < sz; ++j) {
        const int64_t fj = iw1_[vars[j]];
        const double value = a_[q];
        a_[q++] = 0.0;
        if (fj >= fi) {
          fr.a[rowBase + fj] += value;
        } else {
          fr.at(fj, fi) += value;
        }
      }
    }
    isb_ += sz + 1;
    sb_ = q;
  }
  for (int64_t k = 0; k < eliminations && inI_ < liw_; ++k) {
    const int64_t fv = iw1_[-iw_[inI_]];
    fr.at(fv, fv) += a_[inA_];
    ++inI_;
    ++inA_;
    while (inI_ < liw_ && iw_[inI_] > 0) {
      fr.sym(fv, iw1_[iw_[inI_]]) += a_[inA_];
      ++inI_;
      ++inA_;
    }
  }
  if (isb_ > isbEnd_) isb_ = isbEnd_;
  if (sb_ > sbEnd_) sb_ = sbEnd_;
}

void Factorisation::exchange(const Front &fr, int64_t *list, int64_t p, int64_t q) {
  if (p == q) return;
  if (p > q) std::swap(p, q);
  for (int64_t r = 1; r < p; ++r) std::swap(fr.at(r, p), fr.at(r, q));
  std::swap(fr.at(p, p), fr.at(q, q));
  for (int64_t r = p + 1; r < q; ++r) std::swap(fr.at(p, r), fr.at(r, q));
  for (int64_t r = q + 1; r <= fr.f; ++r) std::swap(fr.at(p, r), fr.at(q, r));
  std::swap(list[p - 1], list[q - 1]);
  iw1_[list[p - 1]] = p;
  iw1_[list[q - 1]] = q;
}

// Row i -= m0 * s0 (and m1 * s1) over len contiguous values.
inline void axpyRow(double *__restrict row, const double *__restrict s0, double m0, int64_t len) {
  for (int64_t j = 0; j < len; ++j) row[j] -= m0 * s0[j];
}
inline void axpyRow2(double *__restrict row, const double *__restrict s0, double m0,
                     const double *__restrict s1, double m1, int64_t len) {
  for (int64_t j = 0; j < len; ++j) row[j] -= m0 * s0[j] + m1 * s1[j];
}

// Updates are applied lazily. A pivot row keeps the values it had when it
// was accepted until every later row has been updated with it; rows first..p
// are the pivots accepted since the last flush, rows p+1..current are up to
// date with every pivot and the rows after them only with the pivots before
// `first`. A candidate row (and the rows its tests read) is brought up to date
// just before it is examined; the other fully summed rows once per group of
// pivots, the rows after the fully summed ones when the front's pivoting is
// over. Each row is thus swept once per group instead of once per pivot.
constexpr int64_t kPivotGroup = 32;

inline void axpyRow4(double *__restrict row, const double *const *s, const double *m,
                     int64_t len) {
  const double *__restrict s0 = s[0];
  const double *__restrict s1 = s[1];
  const double *__restrict s2 = s[2];
  const double *__restrict s3 = s[3];
  for (int64_t j = 0; j < len; ++j) {
    row[j] -= (m[0] * s0[j] + m[1] * s1[j]) + (m[2] * s2[j] + m[3] * s3[j]);
  }
}

// Row i -= the updates of pivot rows from..to (1x1 or 2x2 by the index list),
// four pivot rows per sweep of the row.
void Factorisation::applyPivots(const Front &fr, int64_t i, int64_t from, int64_t to,
                                const int64_t *list) {
  double *row = &fr.at(i, i);
  const int64_t len = fr.f - i + 1;
  const double *src[4];
  double mult[4];
  int terms = 0;
  auto add = [&](const double *s, double m) {
    if (m == 0.0) return;
    src[terms] = s;
    mult[terms++] = m;
    if (terms == 4) {
      axpyRow4(row, src, mult, len);
      terms = 0;
    }
  };
  for (int64_t r = from; r <= to;) {
    const double *row0 = &fr.at(r, i);
    if (list[r - 1] < 0) {
      const double *row1 = &fr.at(r + 1, i);
      add(row0, fr.at(r, r) * row0[0] + fr.at(r, r + 1) * row1[0]);
      add(row1, fr.at(r, r + 1) * row0[0] + fr.at(r + 1, r + 1) * row1[0]);
      r += 2;
    } else {
      add(row0, row0[0] * fr.at(r, r));
      r += 1;
    }
  }
  if (terms >= 2) {
    axpyRow2(row, src[0], mult[0], src[1], mult[1], len);
    if (terms == 3) axpyRow(row, src[2], mult[2], len);
  } else if (terms == 1) {
    axpyRow(row, src[0], mult[0], len);
  }
}

// Replaces the values of pivot rows from..to by the negated multipliers in
// the fully summed columns after each pivot, or (trailing) in the columns
// after the fully summed ones, up to colTo.
void Factorisation::toMultipliers(const Front &fr, int64_t from, int64_t to, int64_t colTo,
                                  const int64_t *list, bool trailing) {
  for (int64_t r = from; r <= to;) {
    const bool pair = list[r - 1] < 0;
    const int64_t c0 = trailing ? m_ + 1 : r + (pair ? 2 : 1);
    if (pair) {
      const double d11 = fr.at(r, r), d12 = fr.at(r, r + 1), d22 = fr.at(r + 1, r + 1);
      for (int64_t c = c0; c <= colTo; ++c) {
        const double x = fr.at(r, c), y = fr.at(r + 1, c);
        fr.at(r, c) = -(d11 * x + d12 * y);
        fr.at(r + 1, c) = -(d12 * x + d22 * y);
      }
      r += 2;
    } else {
      const double s = fr.at(r, r);
      for (int64_t c = c0; c <= colTo; ++c) fr.at(r, c) = -(fr.at(r, c) * s);
      r += 1;
    }
  }
}

void Factorisation::catchUp(const Front &fr, int64_t upTo, const int64_t *list) {
  for (int64_t i = current_ + 1; i <= upTo; ++i) applyPivots(fr, i, first_, p_, list);
  current_ = std::max(current_, upTo);
}

void Factorisation::flush(const Front &fr, const int64_t *list) {
  catchUp(fr, m_, list);
  toMultipliers(fr, first_, p_, m_, list, false);
  first_ = p_ + 1;
  current_ = p_;
}

// Accepts the 1x1 pivot at row p+1 (or the 2x2 pivot at rows p+1, p+2): the
// inverse goes to its diagonal place, the rows up to date get its update now.
void Factorisation::accept(const Front &fr, int64_t *list, bool pair) {
  const int64_t r = p_ + 1;
  if (pair) {
    const double a11 = fr.at(r, r);
    const double a12 = fr.at(r, r + 1);
    const double a22 = fr.at(r + 1, r + 1);
    const double det = a11 * a22 - a12 * a12;
    fr.at(r, r) = a22 / det;
    fr.at(r, r + 1) = -a12 / det;
    fr.at(r + 1, r + 1) = a11 / det;
    if (det < 0.0) {
      negatives_ += 1;
    } else if (a22 < 0.0) {
      negatives_ += 2;
    }
    list[r - 1] = -list[r - 1];
    ++twos_;
  } else {
    const double d = fr.at(r, r);
    fr.at(r, r) = 1.0 / d;
    if (d < 0.0) ++negatives_;
  }
  const int64_t width = pair ? 2 : 1;
  for (int64_t i = r + width; i <= current_; ++i) applyPivots(fr, i, r, r + width - 1, list);
  p_ += width;
  pivots_ += width;
  current_ = std::max(current_, p_);
  if (p_ - first_ + 1 >= kPivotGroup) flush(fr, list);
}

// Updates the rows after the fully summed ones with the p pivots of the front
// (in groups of pivot rows, so that a row being updated stays in cache), then
// turns the pivot rows' values in those columns into negated multipliers.
void Factorisation::applyDeferred(const Front &fr, int64_t p, const int64_t *list) {
  const int64_t f = fr.f;
  if (p == 0 || m_ >= f) return;
  for (int64_t g0 = 1; g0 <= p;) {
    int64_t g1 = std::min(p, g0 + kPivotGroup - 1);
    if (list[g1 - 1] < 0) ++g1;  // keep a 2x2 pair in one group
    for (int64_t i = m_ + 1; i <= f; ++i) applyPivots(fr, i, g0, g1, list);
    g0 = g1 + 1;
  }
  toMultipliers(fr, 1, p, f, list, true);
}

// Definite mode: the fully summed rows in order as 1x1 pivots.
int64_t Factorisation::pivotDefinite(const Front &fr, int64_t m, int64_t *list) {
  for (int64_t r = 1; r <= m; ++r) {
    catchUp(fr, r, list);
    const double d = fr.at(r, r);
    if (std::fabs(d) <= tol_ || d == 0.0) {
      info_[0] = MA27_ERR_ZERO_PIVOT;
      info_[1] = pivots_ + 1;
      stopped_ = true;
      return p_;
    }
    const int sign = d > 0.0 ? 1 : -1;
    if (firstSign_ == 0) firstSign_ = sign;
    if (sign != firstSign_) {
      info_[1] = info_[0] == MA27_WARN_SIGN_CHANGE ? info_[1] + 1 : 1;
      info_[0] = MA27_WARN_SIGN_CHANGE;
      ++signChanges_;
      if (icntl_[1] > 0 && signChanges_ <= 10) {
        std::printf(
            "*** WARNING MESSAGE FROM SUBROUTINE MA27BD  *** INFO(1) = %lld\nPIVOT %lld HAS "
            "DIFFERENT SIGN FROM THE PREVIOUS ONE)\n",
            2LL, static_cast<long long>(pivots_ + 1));
      }
      firstSign_ = sign;
      if (u_ < 0.0) {
        info_[0] = MA27_ERR_SIGN_CHANGE;
        info_[1] = pivots_ + 1;
        stopped_ = true;
        return p_;
      }
    }
    accept(fr, list, false);
  }
  flush(fr, list);
  return p_;
}

// Indefinite mode: threshold search for 1x1 and 2x2 pivots in passes over the
// fully summed rows; rows never accepted stay for the father step.
int64_t Factorisation::pivotIndefinite(const Front &fr, int64_t m, int64_t *list) {
  const int64_t f = fr.f;
  int64_t passes = 0;
  while (p_ < m) {
    ++passes;
    bool found = false;
    for (int64_t i = p_ + 1; i <= m && p_ < m;) {
      catchUp(fr, i, list);
      double lf = 0.0;
      int64_t jmax = 0;
      for (int64_t j = i + 1; j <= m; ++j) {
        const double v = std::fabs(fr.at(i, j));
        if (v > lf) {
          lf = v;
          jmax = j;
        }
      }
      double la = lf;
      for (int64_t j = m + 1; j <= f; ++j) la = std::max(la, std::fabs(fr.at(i, j)));
      for (int64_t k = p_ + 1; k < i; ++k) la = std::max(la, std::fabs(fr.at(k, i)));
      const double aii = fr.at(i, i);
      if (std::fabs(aii) > std::max(tol_, u_ * la)) {
        exchange(fr, list, p_ + 1, i);
        accept(fr, list, false);
        found = true;
        ++i;
        continue;
      }
      if (lf > tol_ && jmax != 0) {
        catchUp(fr, jmax, list);
        const double ajj = fr.at(jmax, jmax);
        const double aij = fr.at(i, jmax);
        const double det = aii * ajj - aij * aij;
        const double h = std::fabs(det) / (u_ * (lf + std::max(std::fabs(aii), std::fabs(ajj))));
        if (la < h) {
          double lp = 0.0;
          for (int64_t c = p_ + 1; c <= f; ++c) {
            if (c != i && c != jmax) lp = std::max(lp, std::fabs(fr.sym(jmax, c)));
          }
          if (lp < h) {
            exchange(fr, list, p_ + 1, i);
            exchange(fr, list, p_ + 2, jmax);
            accept(fr, list, true);
            found = true;
            i += 2;
            continue;
          }
        }
      }
      ++i;
    }
    if (!found || passes >= m) break;
  }
  flush(fr, list);
  return p_;
}

bool Factorisation::step(int64_t eliminations, int64_t assemblies, bool last) {
  // 1. Front variables (counted first, listed once the room is known).
  const int64_t f = collect(eliminations, assemblies, 0, nullptr);
  maxFront_ = std::max(maxFront_, f);
  // 2. Integer room for the block record.
  if (!(ip_ + f + 1 < isb_)) {
    compressInts();
    if (!(ip_ + f + 1 < isb_) && !grow(true, liw_ + ip_ + f + 2 - isb_)) return false;
  }
  int64_t *list = iw_ + ip_ + 2;
  collect(eliminations, assemblies, -1, list);
  std::sort(list, list + f, [this](int64_t x, int64_t y) { return pos_[x] < pos_[y]; });
  int64_t delayed = 0;
  int64_t m = 0;
  for (int64_t k = 1; k <= f; ++k) {
    iw1_[list[k - 1]] = k;
    if (pos_[list[k - 1]] <= rowsBefore_) ++delayed;
    if (pos_[list[k - 1]] <= rowsBefore_ + eliminations) ++m;
  }
  // 3. Real room: the rows of delayed variables below the stack, the rest of
  // the front may reach over the top block, which is assembled first.
  const int64_t d = delayed * (2 * f - delayed + 1) / 2;
  const int64_t size = f * (f + 1) / 2;
  const bool haveTop = assemblies > 0 && isb_ < isbEnd_;
  auto top = [&]() { return haveTop ? iw_[isb_] * (iw_[isb_] + 1) / 2 : int64_t{1}; };
  auto fits = [&]() { return sb_ >= rp_ + d && rp_ + size < top() + sb_; };
  if (!fits()) {
    compressReals();
    if (!fits() && !grow(false, la_ + std::max(rp_ + d, rp_ + size + 1 - top()) - sb_)) {
      return false;
    }
  }
  list = iw_ + ip_ + 2;
  // 4. Assembly.
  const Front fr{a_ + rp_, f};
  std::fill(a_ + rp_, a_ + std::min(rp_ + size, sb_), 0.0);
  assemble(eliminations, assemblies, fr);
  // 5. Pivoting.
  m_ = m;
  p_ = 0;
  first_ = 1;
  current_ = 0;
  const int64_t p = u_ > 0.0 ? pivotIndefinite(fr, m, list) : pivotDefinite(fr, m, list);
  for (int64_t k = 0; k < f; ++k) iw1_[std::abs(list[k])] = 0;
  if (stopped_) return false;
  applyDeferred(fr, p, list);
  rowsBefore_ += eliminations;
  // 6. Storing the pivot rows, which already lie at rp.
  int64_t tail = ip_ + 2;
  if (p >= 1) {
    ++blocks_;
    if (p == 1) {
      iw_[ip_] = -f;
      std::memmove(iw_ + ip_ + 1, iw_ + ip_ + 2, sizeof(int64_t) * f);
      ip_ += f + 1;
    } else {
      iw_[ip_] = f;
      iw_[ip_ + 1] = p;
      ip_ += f + 2;
    }
    rp_ += trapezoidSize(p, f);
    tail = ip_ - (f - p);
  }
  // 7. Contribution block of the variables left in the front.
  const int64_t s = f - p;
  if (last || s == 0) return true;
  if (isb_ - (s + 1) < ip_) {
    compressInts();
    if (isb_ - (s + 1) < ip_ && !grow(true, liw_ + ip_ + s + 1 - isb_)) return false;
  }
  std::memmove(iw_ + isb_ - s, iw_ + tail, sizeof(int64_t) * s);
  iw_[isb_ - s - 1] = s;
  isb_ -= s + 1;
  const int64_t reals = s * (s + 1) / 2;
  if (rp_ + reals != sb_) std::memmove(a_ + sb_ - reals, a_ + rp_, sizeof(double) * reals);
  sb_ -= reals;
  return true;
}

void Factorisation::finish(int64_t *maxfrt) {
  iw_[0] = twos_ > 0 ? -blocks_ : blocks_;
  *maxfrt = maxFront_;
  info_[8] = rp_;
  info_[9] = ip_;
  info_[11] = realCompressions_;
  info_[12] = intCompressions_;
  info_[13] = twos_;
  info_[14] = negatives_;
  if (info_[0] >= 0 && pivots_ < n_) {
    info_[0] = MA27_WARN_SINGULAR;
    info_[1] = pivots_;
  }
}

}  // namespace

void ma27Factor(int64_t n, int64_t ns, FactorArrays &arrays, const int64_t *position,
                const int64_t *assemblies, const int64_t *eliminations, int64_t nsteps,
                int64_t *maxfrt, int64_t *iw1, int64_t *icntl, const double *cntl,
                int64_t *info, ZV_context *zc, int32_t systemId) {
  icntl[29] = 0;
  Factorisation fact(n, ns, arrays, position, iw1, icntl, cntl, info, zc, systemId);
  for (int64_t s = 0; s < nsteps; ++s) {
    if (!fact.step(eliminations[s], assemblies[s], s + 1 == nsteps)) break;
  }
  fact.finish(maxfrt);
}

}  // namespace ma27
