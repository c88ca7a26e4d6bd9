// The stop decision of a multi-algorithm run (ma_terminate, all slots done,
// the time limit) and the copy of the kept result into the parent: its code
// (-401 / -411 at the time limit unless the kept result is optimal), point,
// multipliers, values, errors and the counts summed over the slots.
#include "output/message.h"
#include "solve/multi_alg.h"

namespace {

constexpr const char *kTimeLimitReason = "Multiple algorithms stopping, reached time limit.\n";

void copyResult(ZV_context *parent, const MultiAlgRecord &rec) {
  parent->returnCode = rec.bestReturnCode;
  if (rec.finished == 0) {
    keepStartPoint(parent);
    return;
  }
  installKeptPoint(parent, rec.best);
  installTotals(parent, rec.totals);
}

}  // namespace

const char *multiAlgStopReason(const ZV_context *parent, const MultiAlgRecord &rec) {
  const int terminate = parent->options.ma_terminate;
  if (terminate == kMaTerminateAny && rec.finished > 0) {
    return "Multiple algorithms stopping after first completed solve.\n";
  }
  if (terminate == kMaTerminateOptimal && rec.optimalFound != 0) {
    return "Multiple algorithms stopping, found local optimal solution.\n";
  }
  if (terminate == kMaTerminateFeasible && rec.feasibleFound != 0) {
    return "Multiple algorithms stopping, found feasible solution estimate.\n";
  }
  if (rec.finished >= kMultiAlgSlots) return "Multiple algorithms stopping, all solves have completed.\n";
  if (multiAlgTimeReached(parent)) return kTimeLimitReason;
  return nullptr;
}

int multiAlgFinish(ZV_context *parent, MultiAlgRecord *rec) {
  const char *reason = multiAlgStopReason(parent, *rec);
  if (reason == nullptr) return 0;
  if (reason == kTimeLimitReason && rec->bestReturnCode != 0) rec->bestReturnCode = multiAlgTimeLimitCode(parent);
  if (parent->options.outlev > 1) logMessage(parent, "%s", reason);
  copyResult(parent, *rec);
  return 1;
}
