// The best-result rule of the multi-algorithm mode: each finished slot is
// classified (optimal, feasible, infeasible) and replaces the kept result
// when it is the first, or better by class, feasibility error or objective.

#include "output/message.h"
#include "solve/multi_alg.h"

namespace {

constexpr int kDebugExecution = 2;

}  // namespace

void multiAlgInitRecord(const ZV_context *parent, MultiAlgRecord *rec) {
  *rec = MultiAlgRecord{};
  initKeptResult(parent, &rec->best);
}

bool multiAlgFeasible(int rc, double absFeasError, double feasTol) {
  return feasibleSubSolveCode(rc) || absFeasError <= feasTol;
}

// Works in three tiers set by what the record already holds. Until a feasible result is found, a
// feasible one or a smaller error wins; after that an optimal result wins whatever its objective,
// so when minimising an optimal 7 replaces a merely feasible 5. The comparisons are strict, so a
// tie keeps the earlier result.
bool multiAlgReplaces(const MultiAlgRecord &rec, int rc, bool feasible, double objective, double absFeasError,
                      bool maximise) {
  if (rec.finished == 0) return true;
  const bool better = maximise ? objective > rec.best.objective : objective < rec.best.objective;
  const bool optimal = rc == 0;
  if (rec.feasibleFound == 0) return feasible || absFeasError < rec.best.absFeasError;
  if (rec.optimalFound == 0) return optimal || (feasible && better);
  return optimal && better;
}

void multiAlgRecordResult(ZV_context *parent, const MultiAlgResult &r, MultiAlgRecord *rec) {
  const bool feasible = multiAlgFeasible(r.rc, r.absFeasError, r.feasTol);
  // Decided before the count and the two flags below change; if the count went up first, the
  // opening result would be compared with the empty record instead of being taken.
  const bool replace = multiAlgReplaces(*rec, r.rc, feasible, r.objective, r.absFeasError, parent->objGoal == 1);
  rec->finished += 1;
  if (replace) {
    keepResult(r, &rec->best);
    rec->bestReturnCode = r.rc;
  }
  if (parent->options.debug == kDebugExecution) {
    logMessage(parent, replace ? "--- Debug:   multiple algorithms making this the new best solution\n"
                               : "--- Debug:   multiple algorithms ignoring solution because it's no better\n");
  }
  if (feasible) {
    rec->feasibleFound = 1;
    __atomic_store_n(&parent->multiAlgFeasibleFound, 1, __ATOMIC_RELEASE);
  }
  if (r.rc == 0) rec->optimalFound = 1;
}
