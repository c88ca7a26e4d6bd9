// The checks every exported call makes before it works on a context.
#pragma once

#include <cstdint>

#include "context/context.h"

// 0 when zc is usable; 1 for NULL ("Fatal: ..." on stderr unless quiet) or a
// bad magic number (always on stderr). At option debug 2 it traces the call
// and, during a solve, warns when the context checksum changed. The caller
// returns -516 on 1.
int checkContextPointer(ZV_context *zc, int quiet, const char *fn);

// The debug checksum of a context, in [-255, 255].
int contextChecksum(const ZV_context *zc);

// At option debug 2, outside a parallel region, stores the checksum in
// checksumWord while a host routine runs, so that an exported call the
// routine makes sees whether it wrote into the context; cleared again (0:
// none) when the routine returns.
class CallbackChecksum {
 public:
  explicit CallbackChecksum(ZV_context *zc);
  ~CallbackChecksum();
  CallbackChecksum(const CallbackChecksum &) = delete;
  CallbackChecksum &operator=(const CallbackChecksum &) = delete;

 private:
  ZV_context *zc_ = nullptr;
};

// Call-order guards: 0 when the call may go on, 1 after a full error record
// with code -515 (the caller returns -515).
int checkModelBuilt(ZV_context *zc, int needVars, int needCons, int needObj, int needRsds,
                    const char *fn);
int checkSolvedBefore(ZV_context *zc, const char *fn);
int checkNotAfterSolve(ZV_context *zc, const char *fn);
int checkContextCreated(ZV_context *zc, const char *fn);

// Error records: code in returnCode; the full record also sets solveState 5
// and stickyError.
void recordError(ZV_context *zc, int code);
void recordQueryError(ZV_context *zc, int code);

// The older entries that evaluate (ZVL_solve, ZVL_mip_solve and the
// derivative check with older routines) work on the application problem as
// ZV_solve or ZV_update last assembled it. A model of the ZV_ interface never
// assembled, or changed since (modelChangeLevel not -1), has no such problem:
// true after the error message, with returnCode -515 (not sticky, so
// ZV_solve still runs). The sticky error and the unloaded problem are left
// to the entries' own silent refusals.
bool refuseStaleModel(ZV_context *zc, const char *fn);

// How far the model changed since the last solve (values of modelChangeLevel).
enum ModelChange : int32_t { CHANGE_LINEAR = 1, CHANGE_QUADRATIC = 2, CHANGE_CALLBACKS = 3 };

// Raises modelChangeLevel to `change` after a successful change; a level of 0
// (never solved) or a higher level stays.
void markModelChanged(ZV_context *zc, ModelChange change);

// Warnings of start values that are skipped because they are not finite.
void warnUndefinedPrimalStart(ZV_context *zc, int j);
void warnUndefinedDualStart(ZV_context *zc, bool ofVariable, int i);
