// Analysis and numerical factorisation of one barrier system on its back end
// (host callback, MA27 or MA57), the storage growth MA27 and MA57 need, and
// the classification of the outcome into singular and pivot trouble.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "linsys/linsys_data.h"

// MA57 INFO(1) of a factorisation that stopped at the negative-pivot limit.
constexpr int64_t kMa57StoppedAtLimit = -20;

struct BackEndCall {
  LinsysId id;        // the record (AUG or KKT storage)
  int32_t linsysID;   // the host callback's number of the system
  const char *name;   // "AUG" or "KKT" in the debug lines
  bool *declined;     // the host declined the system in this call
};

// Runs the analysis; the host callback may decline, which moves the system
// to the internal back end (reset and re-formed) and analyses there. Grows
// MA27/MA57 factor storage to the forecasts. Returns the status (INFO(1) of
// MA27/MA57, else 0).
int64_t analyseSystem(ZV_context *zc, const BackEndCall &call);

// The numerical factorisation; *callbackNegEig receives the host's count.
// MA57 runs inside its storage loop.
void factoriseSystem(ZV_context *zc, const BackEndCall &call, int64_t *callbackNegEig);

struct FactorOutcome {
  bool singular;   // rank deficient
  bool trouble;    // a zero, tiny or wrong-sign pivot
  int64_t status;  // INFO(1) of MA27/MA57
};
FactorOutcome classifyOutcome(const ZV_context *zc, const LinsysData *sys);

// The pivot tolerance of the MA back ends (MA27, MA57: CNTL(1); MA97,
// MA86: their control u) raised to 1e-15 when not positive; false for the
// other back ends, which have none.
bool raisePivotTolerance(LinsysData *sys);
// That tolerance (0 for the other back ends).
double pivotTolerance(const LinsysData *sys);
// MA57 ICNTL(7) and the pivot tolerance for threshold pivoting; true when
// the pivoting control changed (a new analysis is then due).
bool enableMa57Pivoting(LinsysData *sys);
bool ma57PivotTrouble(const ZV_context *zc, const LinsysData *sys);

// Lines written only with debug 1: debugLine to the interior point's
// summary debug file ("zdbg_summIP.log", when it is open), debugLog to the
// log; both end the line.
void debugLine(ZV_context *zc, const char *format, ...) __attribute__((format(printf, 2, 3)));
void debugLog(ZV_context *zc, const char *format, ...) __attribute__((format(printf, 2, 3)));
bool linsysDebug(const ZV_context *zc);
// The debug line of an MA97 or MA86 solve that returned a negative info
// flag (the log is locked, so solving threads may call it).
void reportHslSolveFailure(ZV_context *zc, int flag);
