// Compressed-row products on several threads. The rows are cut into pieces
// with about equal entries, kPiecesPerChunk per thread; a product that
// scatters (A^T x, symmetric products) gives every thread (chunk) the pieces
// t, t + chunks, t + 2 chunks, ... (so that a thread whose rows are slow to
// scatter is not the last to finish by much) and lets chunk 0 write into y
// and every other chunk into a zeroed partial vector of its own, then adds
// the partials to y in chunk order. The result depends only on the thread
// count, and one thread gives the serial loop's sums exactly.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>

namespace rowchunks {

// Products over fewer entries run on one thread.
constexpr int64_t kThreadedMinEntries = 100000;
constexpr int kMaxChunks = 64;
constexpr int kPiecesPerChunk = 8;
constexpr int kMaxPieces = kMaxChunks * kPiecesPerChunk;

// Pieces for a product on `chunks` threads (one piece on one thread).
inline int pieceCount(int chunks) {
  return chunks > 1 ? chunks * kPiecesPerChunk : 1;
}

// Chunks (threads) for a product over nnz entries; partial vectors of width
// doubles each hold at most nnz doubles in all (their traffic stays below
// that of the matrix's values and columns).
inline int chunkCount(int64_t nnz, int64_t width) {
  if (nnz < kThreadedMinEntries) return 1;
  int t = std::min(omp_get_max_threads(), kMaxChunks);
  if (width > 0)
    while (t > 1 && int64_t(t - 1) * width > nnz) --t;
  return std::max(t, 1);
}

// bounds[0 .. pieces]: first row of every piece (0-based rows, rowStart of
// any index base), cut at about equal entry counts.
inline void splitRows(int pieces, int64_t nrows, const int64_t *rowStart, int64_t *bounds) {
  const int64_t first = rowStart[0], total = rowStart[nrows] - first;
  bounds[0] = 0;
  for (int t = 1; t < pieces; ++t) {
    const int64_t target = first + total * t / pieces;
    const int64_t *at = std::lower_bound(rowStart + bounds[t - 1], rowStart + nrows, target);
    bounds[t] = at - rowStart;
  }
  bounds[pieces] = nrows;
}

// Rows run(r0, r1, out) piece by piece; out is y for chunk 0 and a partial
// of ny doubles otherwise (partials: (chunks - 1) * ny doubles, zero on
// entry). The partials are then added to y, chunk by chunk for every entry.
template <typename Rows>
void scatterInChunks(int chunks, const int64_t *bounds, int64_t ny, double *y, double *partials,
                     Rows run) {
  const int pieces = pieceCount(chunks);
  if (chunks == 1) {
    run(bounds[0], bounds[1], y);
    return;
  }
#pragma omp parallel num_threads(chunks)
  {
#pragma omp for schedule(static, 1)
    for (int t = 0; t < chunks; ++t) {
      double *out = t == 0 ? y : partials + int64_t(t - 1) * ny;
      for (int b = t; b < pieces; b += chunks) run(bounds[b], bounds[b + 1], out);
    }
#pragma omp for schedule(static)
    for (int64_t c = 0; c < ny; ++c) {
      double s = y[c];
      for (int t = 1; t < chunks; ++t) s += partials[int64_t(t - 1) * ny + c];
      y[c] = s;
    }
  }
}

// Rows run(r0, r1) piece by piece, each writing only its own rows of y (in
// any order among the threads: the rows do not share results).
template <typename Rows>
void rowsInChunks(int chunks, const int64_t *bounds, Rows run) {
  const int pieces = pieceCount(chunks);
  if (chunks == 1) {
    run(bounds[0], bounds[1]);
    return;
  }
#pragma omp parallel for schedule(dynamic, 1) num_threads(chunks)
  for (int b = 0; b < pieces; ++b) run(bounds[b], bounds[b + 1]);
}

}  // namespace rowchunks
