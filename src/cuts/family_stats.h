// The per-family statistics of the cut separators in the mixed-integer
// context. Node tasks on several threads share the records, so every read and
// update goes through these calls, which hold one process-wide lock; the
// lock also covers the refresh of a context's debug checksum, which reads
// the records.
#pragma once

#include <cstdint>
#include <mutex>

#include "context/context.h"
#include "cuts/cut_family.h"

// Holds the statistics lock, for a caller that reads or changes several
// records as one step (the driver's node skipping). The calls below take the
// lock themselves: never call them while holding the guard.
class CUTSstatsGuard {
 public:
  CUTSstatsGuard();
  CUTSstatsGuard(const CUTSstatsGuard &) = delete;
  CUTSstatsGuard &operator=(const CUTSstatsGuard &) = delete;

 private:
  std::lock_guard<std::mutex> lock_;
};

// The record of a family code in ctx; null for a code without a record.
CUTSfamilyStats *CUTSfamilyStatsOf(ZV_context *ctx, int32_t family);

// Every count and the skip counter 0; skipPeriod mip_skipfactor, or 0 when
// it is -1 (the separators then compute their periods).
void CUTSresetFamilyStats(ZV_context *ctx, CUTSfamilyStats *record);

// cutsAdded += added.
void CUTSstatsAddCuts(CUTSfamilyStats *record, int32_t added);
// One tree call that added cuts: calls += 1, cutsAdded += added.
void CUTSstatsCountCall(CUTSfamilyStats *record, int32_t added);
void CUTSstatsSetRootCuts(CUTSfamilyStats *record, int32_t count);
void CUTSstatsSetSkipPeriod(CUTSfamilyStats *record, int32_t period);
// A consistent copy of the record.
CUTSfamilyStats CUTSstatsRead(const CUTSfamilyStats *record);

// The skip protocol of the tree separators: without force, while skipCounter
// is below skipPeriod the counter rises by one and the result is 1 (skip this
// node); otherwise, and always with force, the counter returns to 0 and the
// result is 0 (separate).
int CUTSstatsSkipNode(CUTSfamilyStats *record, int force);

// With the debug option at execution, stores a fresh debug checksum of ctx.
void CUTSrefreshChecksum(ZV_context *ctx);
