// Pivot orderings of the MA27 analyse: the minimum-degree path (adjacency
// lists, then exact-degree minimum degree with elements and supervariables)
// and the given-order path (structure by pivot order, then symbolic
// elimination). Both end with the tree vectors:
//   link(i): 0 for a root, -j when i hangs under j (secondary variable of the
//            supervariable j, or element of i absorbed by j);
//   size(i): 0 for a secondary variable, else the number of variables of the
//            front of i.
#pragma once

#include <cstdint>

#include "ldlt/ma27_controls.h"

namespace ma27 {

// Variable lists kept in the usable part of IW: each list is a length word
// followed by its entries; ptr(v) is the 1-based position of v's length word
// when positive (0 or negative: no list).
struct ListStore {
  int64_t *iw;
  int64_t capacity;  // usable positions of iw
  int64_t next;      // first free position (0-based)
  Vec1<int64_t> ptr;
  int64_t n;
  int64_t compressions = 0;

  int64_t length(int64_t v) const { return iw[ptr[v] - 1]; }
  int64_t *entries(int64_t v) const { return iw + ptr[v]; }
  // Moves every live list to the front of the store.
  void compress();
  // Makes room for a list of `len` entries (compressing when needed) and
  // returns the 0-based position of its length word.
  int64_t reserve(int64_t len);
};

// Minimum-degree path, step 1: symmetric adjacency lists without diagonal or
// repeated entries. count, fill and flag are work vectors of n.
void ma27BuildAdjacency(int64_t n, int64_t nz, const int32_t *irn, const int32_t *icn,
                        ListStore &store, Vec1<int64_t> count, Vec1<int64_t> fill,
                        Vec1<int64_t> flag, const int64_t *icntl, int64_t *info);

// Work vectors of the minimum-degree ordering (n entries each; head is
// indexed by degree).
struct MinDegreeWork {
  Vec1<int64_t> flag, next, prev, head, degree;
};

// Minimum-degree path, step 2: the ordering itself. On exit store.ptr holds
// the link vector and size the size vector. INFO(11) counts compressions.
void ma27MinDegree(ListStore &store, Vec1<int64_t> size, const MinDegreeWork &work,
                   const int64_t *icntl, const double *cntl);

// How the dense-set threshold is taken from (N - eliminated) x ratio: its
// integer part after adding 0.49, or its nearest integer (ties to even) as
// a 32-bit integer.
enum class DenseRounding { AddHalfFloor, NearestInt32 };

// The same ordering with its tag counter starting at tagStart (at least 4)
// and the dense threshold rounded by `rounding`.
void minDegreeOrdering(ListStore &store, Vec1<int64_t> size, const MinDegreeWork &work, int64_t tagStart,
                       double denseRatio, DenseRounding rounding);

// Given-order path, step 1: lists of the entries by the earlier variable of
// each entry in the order pos (pos(v) = position of v).
void ma27StructFromOrder(int64_t n, int64_t nz, const int32_t *irn, const int32_t *icn,
                         ListStore &store, Vec1<int64_t> pos, Vec1<int64_t> count,
                         Vec1<int64_t> fill, Vec1<int64_t> flag, const int64_t *icntl,
                         int64_t *info);

// Given-order path, step 2: symbolic elimination in the order inv
// (inv(k) = variable at position k); writes link (in store.ptr) and size.
void ma27TreeFromOrder(ListStore &store, Vec1<int64_t> size, Vec1<int64_t> pos,
                       Vec1<int64_t> inv, Vec1<int64_t> flag, Vec1<int64_t> attached,
                       Vec1<int64_t> chain);

// Turns the keys of pos into a permutation (rank by key, ties by variable
// number, keys clamped into 1..n) and writes its inverse into inv. count is a
// work vector of n.
void ma27RankOrder(int64_t n, Vec1<int64_t> pos, Vec1<int64_t> inv, Vec1<int64_t> count);

}  // namespace ma27
