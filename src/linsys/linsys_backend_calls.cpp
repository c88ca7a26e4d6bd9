// Back-end calls of the barrier factorisations. Storage: after an analysis a
// forecast above the length grows it to forecast + forecast/divisor; MA57
// shortages met during a factorisation grow the arrays by 1/divisor and
// factorise again, cutting the pivot tolerance from the 2nd and 5th real
// shortage and switching to static pivoting at the 10th restartable or 11th
// other real shortage (the factorisation is then run again, never left
// incomplete).
#include "linsys/linsys_backend_calls.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "context/alloc.h"
#include "eval/linsolver_invoker.h"
#include "interior/state/barrier_state.h"
#include "ldlt/ma27_analyse.h"
#include "ldlt/ma27_factorise.h"
#include "ldlt/ma57_controls.h"
#include "ldlt/ma57_expand.h"
#include "ldlt/ma57_factor.h"
#include "ldlt/ma57_keep.h"
#include "linalg/vector_kernels.h"
#include "linsys/aug_assembly.h"
#include "linsys/kkt_assembly.h"
#include "linsys/linsys_alloc.h"
#include "linsys/linsys_failure.h"
#include "linsys/ma86_calls.h"
#include "linsys/ma97_calls.h"
#include "linsys/pardiso_calls.h"
#include "output/barrier_debug_files.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int32_t kDefaultGrowthDivisor = 4;
constexpr int64_t kHybridAugMa27Limit = 10000;
constexpr double kMinPivotTolerance = 1e-15;
constexpr double kFirstPivotCut = 1e-10;
constexpr double kSecondPivotCut = 1e-12;
constexpr int32_t kFirstCutEvent = 2;
constexpr int32_t kSecondCutEvent = 5;
constexpr int32_t kRestartableStaticEvent = 10;
constexpr int32_t kStaticEvent = 11;
constexpr double kStaticPivot = 0x1p-53;
// MA57 control and information positions (0-based) and INFO(1) values.
constexpr int kPivTol = 0, kStaticPivotCntl = 3;
constexpr int kPivoting = 6, kResume = 7;
constexpr int64_t kThresholdPivoting = 1;
constexpr int64_t kRealShort = -3, kIntShort = -4, kRealShortResume = 10, kIntShortResume = 11;
constexpr int kMa97Trouble = 6;
constexpr int64_t kMa57Singular = 4, kMa27Singular = 3, kZeroPivot = -5, kSignChange = -6;

bool isMa27(int32_t backEnd) { return backEnd == ZV_LINSOLVER_MA27; }
bool isMa57(int32_t backEnd) { return backEnd == ZV_LINSOLVER_MA57; }

int64_t divisorOf(const ZV_context *zc) {
  return zc->ldltGrowthDivisor > 0 ? zc->ldltGrowthDivisor : kDefaultGrowthDivisor;
}
// length + length/divisor, and at least one more, so that every shortage
// makes progress.
int64_t grown(const ZV_context *zc, int64_t length) {
  return length + std::max<int64_t>(length / divisorOf(zc), 1);
}

// The internal back end of a system the host declined.
int32_t internalBackEnd(const ZV_context *zc, LinsysId id) {
  const int32_t linsolver = zc->resolvedLinsolver;
  if (linsolver != ZV_LINSOLVER_HYBRID) return linsolver;
  if (id == LINSYS_KKT) return ZV_LINSOLVER_MA57;
  return int64_t{zc->pre_n} + zc->pre_m >= kHybridAugMa27Limit ? ZV_LINSOLVER_MA57 : ZV_LINSOLVER_MA27;
}

// Re-allocates the system on its (new) back end and fills the values again.
void resetAndReform(ZV_context *zc, LinsysId id) {
  LinsysData *sys = &zc->linsysData[id];
  if (id == LINSYS_AUG) {
    resetaug(zc, sys->form);
    formaug(zc);
  } else {
    barrierKKTreset(zc, sys->form);
    barrierKKTform(zc, 1);
  }
}

int callbackCall(ZV_context *zc, const BackEndCall &call, int32_t task, int32_t *negeig) {
  LinsysData *sys = &zc->linsysData[call.id];
  return invokeLinsolverCallback(zc, call.linsysID, task, sys->dim, zc->barrierState->numVars, sys->colIndex,
                                 sys->rowStart, sys->values, nullptr, negeig, nullptr);
}

// The host analyses the pattern; true when it declined the system, which
// then sits on the internal back end.
bool analyseOnHost(ZV_context *zc, const BackEndCall &call) {
  LinsysData *sys = &zc->linsysData[call.id];
  if (sys->backEnd != kLinsysCallback) {
    sys->backEnd = kLinsysCallback;
    resetAndReform(zc, call.id);
  }
  const int rc = callbackCall(zc, call, LINSOLVER_TASK_ANALYSE, nullptr);
  if (rc == kLinsolverCallbackDeclined) {
    sys->backEnd = internalBackEnd(zc, call.id);
    resetAndReform(zc, call.id);
    *call.declined = true;
    return true;
  }
  if (rc < 0) linsolverCallbackFatal(zc, call.linsysID, rc);
  return false;
}

// MA27 keeps its arrays in the context slot of the system; the record
// mirrors their lengths.
void syncMa27Lengths(ZV_context *zc, LinsysData *sys, int idx) {
  sys->factorIntsLen = zc->ma27LIW[idx];
  sys->factorRealsLen = zc->ma27LA[idx];
}

void growToForecast(ZV_context *zc, LinsysId id, int64_t realForecast, int64_t intForecast) {
  LinsysData *sys = &zc->linsysData[id];
  if (isMa27(sys->backEnd)) {
    if (realForecast > zc->ma27LA[id]) {
      zc->ma27LA[id] = grown(zc, realForecast);
      allocDoubles(zc, &zc->ma27A[id], static_cast<uint64_t>(zc->ma27LA[id]));
    }
    if (intForecast > zc->ma27LIW[id]) {
      zc->ma27LIW[id] = grown(zc, intForecast);
      allocInt64s(zc, &zc->ma27IW[id], static_cast<uint64_t>(zc->ma27LIW[id]));
    }
    syncMa27Lengths(zc, sys, id);
    return;
  }
  if (realForecast > sys->factorRealsLen) {
    sys->factorRealsLen = grown(zc, realForecast);
    allocDoubles(zc, &sys->factorReals, static_cast<uint64_t>(sys->factorRealsLen));
  }
  if (intForecast > sys->factorIntsLen) {
    sys->factorIntsLen = grown(zc, intForecast);
    allocInt64s(zc, &sys->factorInts, static_cast<uint64_t>(sys->factorIntsLen));
  }
}

int64_t analyseMa(ZV_context *zc, const BackEndCall &call) {
  BarrierState *bs = zc->barrierState;
  LinsysData *sys = &zc->linsysData[call.id];
  int64_t *info = bs->maInfo;
  const int64_t n = sys->dim, nz = sys->nnz;
  if (isMa27(sys->backEnd)) {
    const int idx = call.id;
    const int64_t iflag = 0;
    double ops = 0.0;
    MA27AD(&n, &nz, sys->rowIndex, sys->colIndex, zc->ma27IW[idx], &zc->ma27LIW[idx], zc->ma27IKEEP[idx],
           zc->ma27IW1[idx], &sys->nsteps, &iflag, sys->icntl, sys->cntl, info, &ops);
    if (info[0] >= 0) growToForecast(zc, call.id, info[4], info[5]);
    return info[0];
  }
  MA57AD(&n, &nz, sys->rowIndex, sys->colIndex, &sys->keepLen, sys->keep, sys->workInts, sys->icntl, info,
         bs->maRinfo);
  if (info[0] != 0) debugLine(zc, "MA57AD: %s INFO[0]=%lld%s", call.name, static_cast<long long>(info[0]),
                              call.id == LINSYS_AUG ? "d" : "");
  if (info[0] >= 0) growToForecast(zc, call.id, info[8], info[9]);
  return info[0];
}

void factoriseMa27(ZV_context *zc, const BackEndCall &call) {
  BarrierState *bs = zc->barrierState;
  LinsysData *sys = &zc->linsysData[call.id];
  const int idx = call.id;
  const int64_t n = sys->dim, nz = sys->nnz;
  blasDcopy_64(zc, nz, sys->values, 1, zc->ma27A[idx], 1);
  MA27BD(&n, &nz, sys->rowIndex, sys->colIndex, zc->ma27A[idx], &zc->ma27LA[idx], zc->ma27IW[idx], &zc->ma27LIW[idx],
         zc->ma27IKEEP[idx], &sys->nsteps, &sys->maxfrt, zc->ma27IW1[idx], sys->icntl, sys->cntl, bs->maInfo, zc,
         static_cast<int32_t>(idx + 1));
  syncMa27Lengths(zc, sys, idx);
  bs->peakMa27Storage = std::max(bs->peakMa27Storage, bs->maInfo[8] + 2 * bs->maInfo[9]);
}

// One real-space shortage: the count, the pivot-tolerance cuts, and whether
// this event switches to static pivoting instead of growing.
bool realShortage(LinsysData *sys, int32_t staticEvent) {
  const int32_t event = ++sys->ma57Expansions;
  if (event >= kFirstCutEvent) sys->cntl[kPivTol] = std::min(sys->cntl[kPivTol], kFirstPivotCut);
  if (event >= kSecondCutEvent) sys->cntl[kPivTol] = std::min(sys->cntl[kPivTol], kSecondPivotCut);
  if (event != staticEvent) return false;
  sys->cntl[kStaticPivotCntl] = kStaticPivot;
  return true;
}

// Drops an interrupted MA57 factorisation so that the next call starts
// afresh. While one is pending KEEP(1..N) holds the kernel's work data; the
// pivot order comes back from IWORK first, as the kernel restores it itself.
void abandonInterruptedFactorisation(LinsysData *sys) {
  const int64_t n = sys->dim;
  for (int64_t p = 1; p <= n; ++p) sys->keep[sys->workInts[p - 1] - 1] = p;
  sys->keep[Ma57KeepLayout{n, sys->nnz}.holdPos() - 1] = 0;
}

// Moves the interrupted factorisation into the grown array (mode 0 real,
// 1 integer).
void expandFactors(LinsysData *sys, int64_t mode, int64_t oldLen, int64_t newLen) {
  const int64_t n = sys->dim;
  int64_t info[MA57_NINFO] = {0};
  const bool real = mode == 0;
  const int64_t oldReal = real ? oldLen : sys->factorRealsLen, newReal = real ? newLen : sys->factorRealsLen;
  const int64_t oldInt = real ? sys->factorIntsLen : oldLen, newInt = real ? sys->factorIntsLen : newLen;
  ma57ExpandFactors(&n, &mode, sys->keep, sys->factorReals, &oldReal, sys->factorReals, &newReal, sys->factorInts,
                    &oldInt, sys->factorInts, &newInt, info);
}

// Grows the real or integer factor array after a shortage: from its length
// when the factorisation can resume (the factors then move along), else
// from the larger of its length and the reported minimum.
void growShortArray(ZV_context *zc, LinsysData *sys, bool real, bool resume, int64_t minimum) {
  int64_t &length = real ? sys->factorRealsLen : sys->factorIntsLen;
  const int64_t oldLen = length;
  length = grown(zc, resume ? oldLen : std::max(minimum, oldLen));
  if (real) {
    allocDoubles(zc, &sys->factorReals, static_cast<uint64_t>(length));
  } else {
    allocInt64s(zc, &sys->factorInts, static_cast<uint64_t>(length));
  }
  if (resume) expandFactors(sys, real ? 0 : 1, oldLen, length);
}

void factoriseMa57(ZV_context *zc, const BackEndCall &call) {
  BarrierState *bs = zc->barrierState;
  LinsysData *sys = &zc->linsysData[call.id];
  const int64_t n = sys->dim, ne = sys->nnz;
  int64_t *info = bs->maInfo;
  for (;;) {
    MA57BD(&n, &ne, sys->values, sys->factorReals, &sys->factorRealsLen, sys->factorInts, &sys->factorIntsLen,
           &sys->keepLen, sys->keep, sys->workInts, sys->icntl, sys->cntl, info, bs->maRinfo, zc);
    const int64_t flag = info[0];
    if (flag == kRealShort || flag == kRealShortResume) {
      const bool resume = flag == kRealShortResume;
      if (realShortage(sys, resume ? kRestartableStaticEvent : kStaticEvent)) {
        // Static pivoting instead of more storage; the factorisation starts again.
        if (resume) {
          sys->icntl[kResume] = 0;
          abandonInterruptedFactorisation(sys);
        }
        continue;
      }
      growShortArray(zc, sys, true, resume, info[16]);
      continue;
    }
    if (flag == kIntShort || flag == kIntShortResume) {
      growShortArray(zc, sys, false, flag == kIntShortResume, info[17]);
      continue;
    }
    sys->ma57Pivots = info[24];
    return;
  }
}

}  // namespace

bool linsysDebug(const ZV_context *zc) { return zc->options.debug == 1; }

void debugLine(ZV_context *zc, const char *format, ...) {
  va_list args;
  va_start(args, format);
  vwriteBarrierSummaryDebug(zc, format, args);
  va_end(args);
  writeBarrierSummaryDebug(zc, "\n");
}

void debugLog(ZV_context *zc, const char *format, ...) {
  if (!linsysDebug(zc)) return;
  va_list args;
  va_start(args, format);
  vlogMessage(zc, format, args);
  va_end(args);
  logMessage(zc, "\n");
}

void reportHslSolveFailure(ZV_context *zc, int flag) {
  debugLog(zc, "Failure during solve with info.flag = %i", flag);
}

int64_t analyseSystem(ZV_context *zc, const BackEndCall &call) {
  LinsysData *sys = &zc->linsysData[call.id];
  if (zc->linsolverCallback != nullptr && !*call.declined) {
    if (!analyseOnHost(zc, call)) return 0;
  }
  if (isMa27(sys->backEnd) || isMa57(sys->backEnd)) return analyseMa(zc, call);
  if (sys->backEnd == ZV_LINSOLVER_MKLPARDISO) analysePardiso(zc, call.id);
  if (sys->backEnd == ZV_LINSOLVER_MA97) return analyseMa97(zc, sys);
  if (sys->backEnd == ZV_LINSOLVER_MA86) return analyseMa86(zc, sys);
  return 0;
}

void factoriseSystem(ZV_context *zc, const BackEndCall &call, int64_t *callbackNegEig) {
  LinsysData *sys = &zc->linsysData[call.id];
  if (sys->backEnd == kLinsysCallback) {
    int32_t negeig = 0;
    const int rc = callbackCall(zc, call, LINSOLVER_TASK_FACTOR, &negeig);
    if (rc < 0) linsolverCallbackFatal(zc, call.linsysID, rc);
    if (callbackNegEig != nullptr) *callbackNegEig = negeig;
  } else if (isMa27(sys->backEnd)) {
    factoriseMa27(zc, call);
  } else if (isMa57(sys->backEnd)) {
    factoriseMa57(zc, call);
  } else if (sys->backEnd == ZV_LINSOLVER_MKLPARDISO) {
    factorisePardiso(zc, call.id);
  } else if (sys->backEnd == ZV_LINSOLVER_MA97) {
    factoriseMa97(zc, sys);
  } else if (sys->backEnd == ZV_LINSOLVER_MA86) {
    factoriseMa86(zc, sys);
  }
}

FactorOutcome classifyOutcome(const ZV_context *zc, const LinsysData *sys) {
  const int64_t status = zc->barrierState->maInfo[0];
  if (isMa27(sys->backEnd)) return FactorOutcome{status == kMa27Singular, status == kZeroPivot, status};
  if (isMa57(sys->backEnd)) return FactorOutcome{status == kMa57Singular, status == kZeroPivot, status};
  if (sys->backEnd == ZV_LINSOLVER_MKLPARDISO) {
    const LinsysId id = sys == &zc->linsysData[LINSYS_AUG] ? LINSYS_AUG : LINSYS_KKT;
    return FactorOutcome{false, pardisoTrouble(zc, id), 0};
  }
  if (sys->backEnd == ZV_LINSOLVER_MA97) {
    const ma97_info_d &info = sys->ma97Info;
    const bool trouble = info.flag == kMa97Trouble || info.flag == MA97_WARNING_SINGULAR;
    return FactorOutcome{info.matrix_rank < sys->dim, trouble, info.flag};
  }
  if (sys->backEnd == ZV_LINSOLVER_MA86) {
    const ma86_info_d &info = sys->ma86Info;
    const bool trouble = info.flag == MA86_WARNING_SINGULAR || info.flag == MA86_WARNING_PERTURBED;
    return FactorOutcome{info.matrix_rank < sys->dim, trouble, info.flag};
  }
  return FactorOutcome{false, false, 0};
}

namespace {

// The pivot tolerance of an MA back end, NULL for the others.
double *pivotToleranceOf(LinsysData *sys) {
  if (sys->backEnd == ZV_LINSOLVER_MA97) return &sys->ma97Control.u;
  if (sys->backEnd == ZV_LINSOLVER_MA86) return &sys->ma86Control.u;
  if (isMa27(sys->backEnd) || isMa57(sys->backEnd)) return &sys->cntl[kPivTol];
  return nullptr;
}

}  // namespace

bool raisePivotTolerance(LinsysData *sys) {
  double *u = pivotToleranceOf(sys);
  if (u == nullptr) return false;
  if (!(*u > 0.0)) *u = kMinPivotTolerance;
  return true;
}

double pivotTolerance(const LinsysData *sys) {
  const double *u = pivotToleranceOf(const_cast<LinsysData *>(sys));
  return u != nullptr ? *u : 0.0;
}

bool enableMa57Pivoting(LinsysData *sys) {
  const bool changed = sys->icntl[kPivoting] != kThresholdPivoting;
  sys->icntl[kPivoting] = kThresholdPivoting;
  sys->cntl[kPivTol] = std::max(sys->cntl[kPivTol], kMinPivotTolerance);
  return changed;
}

bool ma57PivotTrouble(const ZV_context *zc, const LinsysData *sys) {
  const int64_t status = zc->barrierState->maInfo[0];
  return isMa57(sys->backEnd) && (status == kSignChange || status == kZeroPivot);
}
