// Set-up and release of the separation row set and the cut sets.
#include "cuts/separation_sets.h"

#include <algorithm>
#include <cstring>

#include "context/alloc.h"

namespace {

// Zeroes the record bytewise, which leaves null pointers and zero sizes. It releases nothing, so
// arrays the set still holds must be freed first or their addresses are lost.
template <typename Set>
void clearRecord(Set *set) {
  std::memset(static_cast<void *>(set), 0, sizeof(Set));
}

// Negative sizes become 0 before the conversion to unsigned; -1 would otherwise turn into 2^64 - 1
// elements.
uint64_t count(int64_t n) { return static_cast<uint64_t>(std::max<int64_t>(n, 0)); }

// Overloads on the element type let one cut-set template serve both double and int32_t
// coefficients, right-hand sides and work arrays.
void allocArray(ZV_context *zc, double **p, int64_t n) { allocDoubles(zc, p, count(n)); }
void allocArray(ZV_context *zc, int32_t **p, int64_t n) { allocInts(zc, p, count(n)); }

// The arrays both kinds of cut set have, by cut and by entry.
template <typename Set>
void allocCutArrays(ZV_context *zc, Set *set, int32_t numCuts, int64_t nnzCapacity, int64_t workLen) {
  allocInts(zc, &set->nnz, count(numCuts));
  allocInt64s(zc, &set->start, count(numCuts));
  allocChars(zc, &set->flags, count(numCuts));
  allocArray(zc, &set->rhs, numCuts);
  allocInts(zc, &set->cols, count(nnzCapacity));
  allocArray(zc, &set->coefs, nnzCapacity);
  for (auto &w : set->work) allocArray(zc, &w, workLen);
  // Sizes are recorded once the arrays exist; freeCutArrays goes by the pointers alone, so it can
  // also release a partly built set.
  set->numCuts = numCuts;
  set->nnzCapacity = nnzCapacity;
  set->workLen = workLen;
}

void freeArray(double **p) { freeDoubles(p); }
void freeArray(int32_t **p) { freeInts(p); }

template <typename Set>
void freeCutArrays(Set *set) {
  freeInts(&set->nnz);
  freeInt64s(&set->start);
  freeChars(&set->flags);
  freeArray(&set->rhs);
  freeInts(&set->cols);
  freeArray(&set->coefs);
  for (auto &w : set->work) freeArray(&w);
  // Not made by allocCutArrays: a separator may have attached it, and it is released with the set.
  freeDoubles(&set->attached);
  clearRecord(set);
}

}  // namespace

void CUTSrowSetInit(CUTSrowSet *set) { clearRecord(set); }

void CUTSrowSetAlloc(ZV_context *zc, CUTSrowSet *set, int32_t numRows) {
  const uint64_t rows = count(numRows);
  allocInts(zc, &set->nnz, rows);
  allocDoubles(zc, &set->lo, rows);
  allocDoubles(zc, &set->up, rows);
  void *cols = set->cols;
  void *coefs = set->coefs;
  allocBytes(zc, &cols, sizeof(int32_t *) * rows);
  // Stored before the next request, so that CUTSrowSetFree still finds this table if allocating
  // the coefs table fails.
  set->cols = static_cast<int32_t **>(cols);
  allocBytes(zc, &coefs, sizeof(double *) * rows);
  set->coefs = static_cast<double **>(coefs);
  set->numRows = numRows;
}

void CUTSrowSetFree(CUTSrowSet *set) {
  // The per-row arrays go first, since the two tables released below hold their addresses. numRows
  // must still cover every filled row; lowering it beforehand would leak the rest.
  for (int32_t i = 0; i < set->numRows; ++i) {
    if (set->cols != nullptr) freeInts(&set->cols[i]);
    if (set->coefs != nullptr) freeDoubles(&set->coefs[i]);
  }
  void *cols = set->cols;
  void *coefs = set->coefs;
  freeBytes(&cols);
  freeBytes(&coefs);
  freeInts(&set->nnz);
  for (double **p : {&set->lo, &set->up}) freeDoubles(p);
  for (void *&a : set->attached) freeBytes(&a);
  clearRecord(set);
}

void CUTScutSetInit(CUTScutSet *set) { clearRecord(set); }

void CUTScutSetAlloc(ZV_context *zc, CUTScutSet *set, int32_t numCuts, int64_t nnzCapacity, int64_t workLen) {
  allocCutArrays(zc, set, numCuts, nnzCapacity, workLen);
}

void CUTScutSetFree(CUTScutSet *set) { freeCutArrays(set); }

void CUTSintCutSetInit(CUTSintCutSet *set) { clearRecord(set); }

void CUTSintCutSetAlloc(ZV_context *zc, CUTSintCutSet *set, int32_t numCuts, int64_t nnzCapacity, int64_t workLen) {
  allocCutArrays(zc, set, numCuts, nnzCapacity, workLen);
}

void CUTSintCutSetFree(CUTSintCutSet *set) { freeCutArrays(set); }
