// One barrier linear system: the KKT system ("WA") or the AUG system ("AA").
//
// The matrix is symmetric; its upper triangle is stored row by row with
// 1-based indices. zc->linsysData holds the two records, LINSYS_AUG first.
// With MA27 the four work arrays live in the context slots of systems 1
// (AUG) and 2 (KKT), where MA27BD may grow them; the record keeps only their
// lengths then.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "platform/hsl/ma86.h"
#include "platform/hsl/ma97.h"
#include "platform/hsl/mc68.h"

enum LinsysId : int32_t {
  LINSYS_AUG = 0,
  LINSYS_KKT = 1,
};

// Back end of a system besides the ZV_LINSOLVER_* values.
constexpr int32_t kLinsysCallback = -1;

struct LinsysData {
  int32_t form;     // 1 slacks eliminated, 2 also bound rows, 3 chosen inequality and bound rows
  int32_t backEnd;  // ZV_LINSOLVER_* 3..8, or kLinsysCallback
  int32_t dim;
  int64_t nnz;
  int32_t *colIndex;    // nnz; every back end but MKL PARDISO
  int32_t *rowIndex;    // nnz; MA27 and MA57
  int32_t *rowFill;     // dim
  int64_t *rowStart;    // dim + 1
  int64_t *colIndex64;  // nnz; MKL PARDISO
  int64_t *rowPerm;     // nnz; MKL PARDISO
  double *values;       // nnz
  double *elimScale;    // form 2: numBoundRows; form 3: numDual - numEqRows
  double *elimRhs;
  int32_t formSwitchRequest;

  // Back-end storage.
  int64_t icntl[30];
  double cntl[5];
  int64_t *keep;  // MA57 KEEP (MA27 IKEEP sits in the context slot)
  int64_t keepLen;
  int64_t *workInts;  // MA57 IWORK (MA27 IW1 in the context slot)
  int64_t workIntsLen;
  int64_t *factorInts;  // MA57 IFACT (MA27 IW in the context slot)
  int64_t factorIntsLen;
  double *factorReals;  // MA57 FACT (MA27 A in the context slot)
  int64_t factorRealsLen;
  int64_t nsteps;
  int64_t maxfrt;
  int32_t ma57Expansions;
  // MA57: the pivots of the last factorisation (INFO(25)); the columns of a
  // rank-deficient matrix beyond them are left unpivoted.
  int64_t ma57Pivots;
  void *hslKeep;
  void *ma97Fkeep;
  ma97_control_d ma97Control;
  ma97_info_d ma97Info;
  ma86_control_d ma86Control;
  ma86_info_d ma86Info;
  mc68_control_i mc68Control;
  int32_t mc68Ordering;
  int32_t *order;       // dim; MA86 and MA97
  int32_t *rowStart32;  // dim + 1; MA86 and MA97
  void *pardisoPt[64];
  int64_t pardisoIparm[64];
  int64_t pardisoPhase;
  int64_t pardisoInitialised;
  int64_t pardisoError;  // of the last analysis or factorisation
  // Whether MA86 or MA97 factor data is held, and whether it was released.
  int32_t hslFactorsHeld;
  int32_t hslFactorsReleased;
  // The host callback holds state for this system (task 0 done, task 4 not yet).
  int32_t hostSystemOpen;
};

inline LinsysData *linsysOf(const ZV_context *zc, LinsysId id) {
  return zc->linsysData != nullptr ? &zc->linsysData[id] : nullptr;
}
