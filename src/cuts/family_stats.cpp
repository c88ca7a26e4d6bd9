// Updates of the separators' family records under one process-wide lock:
// node tasks of several mixed-integer solves may run at once, each update is
// a few integer operations, so one lock costs nothing and keeps every
// compound step (test and raise of a skip counter) whole.
#include "cuts/family_stats.h"

#include "context/call_checks.h"

namespace {

constexpr int32_t kDebugExecution = 2;  // value of the debug option
constexpr int32_t kSkipFactorAuto = -1;  // mip_skipfactor: periods computed by the separators

std::mutex statsMutex;

}  // namespace

CUTSstatsGuard::CUTSstatsGuard() : lock_(statsMutex) {}

CUTSfamilyStats *CUTSfamilyStatsOf(ZV_context *ctx, int32_t family) {
  const int32_t record = CUTSfamilyRecord(family);
  return record < 0 ? nullptr : &ctx->cutFamilyStats[record];
}

void CUTSresetFamilyStats(ZV_context *ctx, CUTSfamilyStats *record) {
  const int32_t factor = ctx->options.mip_skipfactor;
  const CUTSstatsGuard guard;
  *record = CUTSfamilyStats{};
  record->skipPeriod = factor == kSkipFactorAuto ? 0 : factor;
}

void CUTSstatsAddCuts(CUTSfamilyStats *record, int32_t added) {
  const CUTSstatsGuard guard;
  record->cutsAdded += added;
}

void CUTSstatsCountCall(CUTSfamilyStats *record, int32_t added) {
  const CUTSstatsGuard guard;
  record->calls += 1;
  record->cutsAdded += added;
}

void CUTSstatsSetRootCuts(CUTSfamilyStats *record, int32_t count) {
  const CUTSstatsGuard guard;
  record->cutsAtRoot = count;
}

void CUTSstatsSetSkipPeriod(CUTSfamilyStats *record, int32_t period) {
  const CUTSstatsGuard guard;
  record->skipPeriod = period;
}

CUTSfamilyStats CUTSstatsRead(const CUTSfamilyStats *record) {
  const CUTSstatsGuard guard;
  return *record;
}

int CUTSstatsSkipNode(CUTSfamilyStats *record, int force) {
  const CUTSstatsGuard guard;
  if (force == 0 && record->skipCounter < record->skipPeriod) {
    record->skipCounter += 1;
    return 1;
  }
  record->skipCounter = 0;
  return 0;
}

void CUTSrefreshChecksum(ZV_context *ctx) {
  if (ctx->options.debug != kDebugExecution) return;
  const CUTSstatsGuard guard;
  ctx->checksumWord = contextChecksum(ctx);
}
