// Compressed-row products on several threads. A x cuts the rows into pieces
// of about equal entries, several per thread, taken in any order (rows do not
// share results). A product that scatters (A^T x, symmetric products) cuts
// the rows into a number of pieces fixed by the matrix alone (its entries and
// the length of y), never by the threads: piece 0 writes into y, every other
// piece into a zeroed partial vector of its own, and the partials are added
// to y in piece order. The threads share out the pieces, so the result is the
// same bit for bit on any number of threads; below kThreadedMinEntries there
// is one piece, the serial loop.
#pragma once

#include <omp.h>

#include <algorithm>
#include <cstdint>

#include "linalg/scatter_scratch.h"

namespace rowchunks {

// Products over fewer entries run on one thread (one piece).
constexpr int64_t kThreadedMinEntries = 100000;
constexpr int kMaxChunks = 64;
constexpr int kPiecesPerChunk = 8;
constexpr int kMaxPieces = kMaxChunks * kPiecesPerChunk;
// Pieces of a scattering product: a power of two up to this many ...
constexpr int kMaxScatterPieces = 8;
// ... with at most one partial double per this many entries of the matrix
// (clearing and adding the partials costs below a third of reading it).
constexpr int64_t kEntriesPerPartialDouble = 2;

// Pieces for A x on `chunks` threads (one piece on one thread).
inline int pieceCount(int chunks) {
  return chunks > 1 ? chunks * kPiecesPerChunk : 1;
}

// Threads (chunks) for A x over nnz entries.
inline int chunkCount(int64_t nnz) {
  if (nnz < kThreadedMinEntries) return 1;
  return std::max(1, std::min(omp_get_max_threads(), kMaxChunks));
}

// Pieces of a product over nnz entries that scatters into ny results; it
// depends on nnz and ny only.
inline int scatterPieceCount(int64_t nnz, int64_t ny) {
  if (nnz < kThreadedMinEntries) return 1;
  int pieces = 1;
  while (pieces < kMaxScatterPieces &&
         int64_t(2 * pieces - 1) * ny * kEntriesPerPartialDouble <= nnz)
    pieces *= 2;
  return pieces;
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

// Rows run(r0, r1, out) piece by piece; out is y for piece 0 and a partial
// of ny doubles otherwise (partials: (pieces - 1) * ny doubles, cleared here
// by the thread that takes the piece). The partials are then added to y in
// piece order for every entry.
template <typename Rows>
void scatterInPieces(int pieces, const int64_t *bounds, int64_t ny, double *y, double *partials,
                     Rows run) {
  if (pieces == 1) {
    run(bounds[0], bounds[1], y);
    return;
  }
  const int threads = std::max(1, std::min(omp_get_max_threads(), pieces));
#pragma omp parallel num_threads(threads)
  {
    // Any thread may take any piece: each writes only its own output.
#pragma omp for schedule(dynamic, 1)
    for (int b = 0; b < pieces; ++b) {
      double *out = b == 0 ? y : partials + int64_t(b - 1) * ny;
      if (b > 0) std::fill(out, out + ny, 0.0);
      run(bounds[b], bounds[b + 1], out);
    }
#pragma omp for schedule(static)
    for (int64_t c = 0; c < ny; ++c) {
      double s = y[c];
      for (int b = 1; b < pieces; ++b) s += partials[int64_t(b - 1) * ny + c];
      y[c] = s;
    }
  }
}

// A scattering product of nrows rows in `pieces` pieces (rowStart as for
// splitRows; not read for one piece), its partials in the calling thread's
// kept scratch. False, with nothing run, when the partials cannot be had.
template <typename Rows>
bool scatterWithKeptScratch(int pieces, int64_t nrows, const int64_t *rowStart, int64_t ny,
                            double *y, Rows run) {
  if (pieces == 1) {
    run(0, nrows, y);
    return true;
  }
  double *partials = acquireScratch(int64_t(pieces - 1) * ny);
  if (partials == nullptr) return false;
  int64_t bounds[kMaxScatterPieces + 1];
  splitRows(pieces, nrows, rowStart, bounds);
  scatterInPieces(pieces, bounds, ny, y, partials, run);
  releaseScratch();
  return true;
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
