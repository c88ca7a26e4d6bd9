// The sets through which rows reach the separators and cuts leave them: the
// separation row set (model rows and pool cuts, built per node call) and the
// cut sets of one separator call (each cut read as coefs . x <= rhs), with
// double or with int coefficients. Init clears every field, Alloc sizes the
// arrays from a context's allocators, Free releases whatever is present,
// the arrays a separator attached included.
#pragma once

#include <cstdint>

#include "context/context.h"

struct CUTSrowSet {
  int32_t numRows;
  int32_t *nnz;     // per row
  int32_t **cols;   // per row: its column indices (none for an empty row)
  double **coefs;   // per row: its coefficients
  double *lo;
  double *up;
  void *attached[2];  // per-row arrays a separator may attach (allocBytes)
};

struct CUTScutSet {
  int32_t numCuts;
  int64_t nnzCapacity;
  int32_t *nnz;     // per cut
  int64_t *start;   // per cut: its first entry in cols and coefs
  int32_t *cols;    // nnzCapacity entries
  double *coefs;
  double *attached;  // an array a separator may attach
  double *rhs;       // per cut
  char *flags;       // per cut
  int64_t workLen;
  double *work[2];   // workLen entries each
};

struct CUTSintCutSet {
  int32_t numCuts;
  int64_t nnzCapacity;
  int32_t *nnz;
  int64_t *start;
  int32_t *cols;
  int32_t *coefs;
  double *attached;
  int32_t *rhs;
  char *flags;
  int64_t workLen;
  int32_t *work[2];
};

void CUTSrowSetInit(CUTSrowSet *set);
// Room for numRows empty rows (the per-row arrays are made as rows are filled).
void CUTSrowSetAlloc(ZV_context *zc, CUTSrowSet *set, int32_t numRows);
void CUTSrowSetFree(CUTSrowSet *set);

void CUTScutSetInit(CUTScutSet *set);
void CUTScutSetAlloc(ZV_context *zc, CUTScutSet *set, int32_t numCuts, int64_t nnzCapacity, int64_t workLen);
void CUTScutSetFree(CUTScutSet *set);

void CUTSintCutSetInit(CUTSintCutSet *set);
void CUTSintCutSetAlloc(ZV_context *zc, CUTSintCutSet *set, int32_t numCuts, int64_t nnzCapacity, int64_t workLen);
void CUTSintCutSetFree(CUTSintCutSet *set);

// A set released at scope exit, whatever its arrays hold then (a failed
// Alloc leaves some made: they go too).
template <typename Set, void (*Init)(Set *), void (*Free)(Set *)>
struct CUTSsetOwner {
  CUTSsetOwner() { Init(&set); }
  ~CUTSsetOwner() { Free(&set); }
  CUTSsetOwner(const CUTSsetOwner &) = delete;
  CUTSsetOwner &operator=(const CUTSsetOwner &) = delete;
  Set set;
};
using CUTSrowSetOwner = CUTSsetOwner<CUTSrowSet, CUTSrowSetInit, CUTSrowSetFree>;
using CUTScutSetOwner = CUTSsetOwner<CUTScutSet, CUTScutSetInit, CUTScutSetFree>;
