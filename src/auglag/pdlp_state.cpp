/*
 * Builds the two matrices of the LP from triplets and manages the vectors of the run's record. The
 * matrix by rows is made first and the one by columns is its transpose, so both hold the same
 * entries. pdlpAllocState fixes the lengths, the slack layout and unit scale factors, on which
 * later scaling builds; pdlpFreeState releases the same set of vectors.
 */
#include "auglag/pdlp_state.h"

#include <initializer_list>

#include "context/alloc.h"
#include "context/scratch_array.h"
#include "presolve/problem/classify.h"

namespace {

constexpr double kExactRoom = 1.0;  // lines without spare slots
constexpr int32_t kNoSpare = 0;

// Positions 0..count-1 reordered stably by key (0 <= key < nKeys).
void stableOrderBy(ZV_context *zc, int64_t count, const int32_t *key, int32_t nKeys, const int64_t *in,
                   int64_t *out) {
  // Counting sort that needs start to begin at zero. Counts go one slot higher, so after the
  // running sum start[k] is the first output position of key k. Keys 1, 0, 1 give start 0, 1, 3
  // and the order 1, 0, 2. in and out must be different arrays.
  Scratch<int64_t> start(zc, static_cast<int64_t>(nKeys) + 1);
  for (int64_t t = 0; t < count; ++t) ++start[key[in[t]] + 1];
  for (int32_t k = 0; k < nKeys; ++k) start[k + 1] += start[k];
  for (int64_t t = 0; t < count; ++t) out[start[key[in[t]]]++] = in[t];
}

}  // namespace

void pdlpBuildMatrices(ZV_context *zc, int32_t m, int32_t n, int64_t nnz, const double *values,
                       const int32_t *rowIndex, const int32_t *colIndex, CompressedMatrix **rows,
                       CompressedMatrix **cols) {
  Scratch<int64_t> kept(zc, nnz), byCol(zc, nnz);
  int64_t count = 0;
  for (int64_t e = 0; e < nnz; ++e) {
    // Triplets outside the m by n matrix are dropped here, which also keeps the keys within the
    // range that stableOrderBy needs.
    if (rowIndex[e] >= 0 && rowIndex[e] < m && colIndex[e] >= 0 && colIndex[e] < n) kept[count++] = e;
  }
  // Columns ascending inside each row: order by column, then stably by row.
  stableOrderBy(zc, count, colIndex, n, kept.get(), byCol.get());
  // Stability preserves the column order inside each row and puts triplets of the same row and
  // column next to each other.
  stableOrderBy(zc, count, rowIndex, m, byCol.get(), kept.get());
  Scratch<double> v(zc, count);
  Scratch<int32_t> r(zc, count), c(zc, count);
  for (int64_t t = 0; t < count; ++t) {
    v[t] = values[kept[t]];
    r[t] = rowIndex[kept[t]];
    c[t] = colIndex[kept[t]];
  }
  *rows = newCompressedMatrix(zc, m, n, count, v.get(), c.get(), kExactRoom, r.get(), kNoSpare, nullptr);
  *cols = transposeCompressedMatrix(zc, *rows);
}

void pdlpFreeMatrices(CompressedMatrix **rows, CompressedMatrix **cols) {
  freeCompressedMatrix(*rows);
  freeCompressedMatrix(*cols);
  *rows = *cols = nullptr;
}

int32_t pdlpPointLength(const PdlpLp &lp) {
  int32_t len = lp.n;
  // Free rows count too, so this can exceed n + nSlack: with n = 3 and one free, one upper-only,
  // one ranged and one equality row it is 6, while nSlack is 2.
  for (int32_t i = 0; i < lp.m; ++i) len += lp.conType[i] != BOUND_EQUAL ? 1 : 0;
  return len;
}

void pdlpAllocState(ZV_context *zc, PdlpState *st, const PdlpLp &lp) {
  st->n = lp.n;
  st->m = lp.m;
  st->pointLen = pdlpPointLength(lp);
  st->multLen = lp.m + lp.n;
  const uint64_t n = static_cast<uint64_t>(lp.n), m = static_cast<uint64_t>(lp.m);
  // The extra element keeps each request above zero when the LP has no rows or no columns.
  allocDoubles(zc, &st->rowScale, m + 1);
  allocDoubles(zc, &st->colScale, n + 1);
  allocDoubles(zc, &st->rowScaleInv, m + 1);
  allocDoubles(zc, &st->colScaleInv, n + 1);
  allocDoubles(zc, &st->rhs, m + 1);
  allocDoubles(zc, &st->primalGrad, static_cast<uint64_t>(st->pointLen) + 1);
  allocDoubles(zc, &st->dualResid, m + 1);
  allocDoubles(zc, &st->axCache, m + 1);
  // One-sided rows take the first slack entries, ranged rows the next ones.
  st->nSlack = 0;
  for (int32_t i = 0; i < lp.m; ++i) {
    const int32_t kind = lp.conType[i];
    st->nSlack += kind == BOUND_LOWER || kind == BOUND_UPPER || kind == BOUND_RANGE ? 1 : 0;
  }
  const uint64_t ns = static_cast<uint64_t>(st->nSlack) + 1;
  allocInts(zc, &st->slackRow, ns);
  allocDoubles(zc, &st->slackSign, ns);
  allocDoubles(zc, &st->slackRowScale, ns);
  allocDoubles(zc, &st->slackRowScaleInv, ns);
  int32_t k = 0;
  // Two passes give the order of the primal vector: rows ranged, upper-only, lower-only yield
  // slackRow 1, 2, 0 and slackSign 1, -1, -1.
  for (int pass = 0; pass < 2; ++pass) {
    for (int32_t i = 0; i < lp.m; ++i) {
      const int32_t kind = lp.conType[i];
      const bool oneSided = kind == BOUND_LOWER || kind == BOUND_UPPER;
      if (pass == 0 ? !oneSided : kind != BOUND_RANGE) continue;
      st->slackRow[k] = i;
      // Agrees with pdlpSetRhs: an upper-only row becomes a x + s = u, while lower-only and ranged
      // rows become a x - s = l.
      st->slackSign[k] = kind == BOUND_UPPER ? 1.0 : -1.0;
      ++k;
    }
  }
  for (uint64_t i = 0; i < m; ++i) st->rowScale[i] = st->rowScaleInv[i] = 1.0;
  for (uint64_t j = 0; j < n; ++j) st->colScale[j] = st->colScaleInv[j] = 1.0;
  for (int32_t s = 0; s < st->nSlack; ++s) st->slackRowScale[s] = st->slackRowScaleInv[s] = 1.0;
}

// A vector added to pdlpAllocState must be added here as well, or it leaks.
void pdlpFreeState(PdlpState *st) {
  for (double **p : {&st->rowScale, &st->colScale, &st->rowScaleInv, &st->colScaleInv, &st->slackRowScale,
                     &st->slackRowScaleInv, &st->rhs, &st->primalGrad, &st->dualResid, &st->axCache,
                     &st->slackSign}) {
    freeDoubles(p);
  }
  freeInts(&st->slackRow);
}
