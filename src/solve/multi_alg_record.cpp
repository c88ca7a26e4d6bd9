// The best-result rule of the multi-algorithm mode: each finished slot is
// classified (optimal, feasible, infeasible) and replaces the kept result
// when it is the first, or better by class, feasibility error or objective.
#include <algorithm>

#include "output/message.h"
#include "solve/multi_alg.h"

namespace {

// Codes that count as feasible whatever the measured error.
constexpr int kFeasibleLow = -199;
constexpr int kUnbounded = -300;
constexpr int kFeasibleLimitHigh = -400;
constexpr int kFeasibleLimitLow = -409;
constexpr int kDebugExecution = 2;

void copyInto(std::vector<double> &to, const double *from) {
  if (from != nullptr) std::copy(from, from + to.size(), to.begin());
}

}  // namespace

MultiAlgSizes multiAlgSizes(const ZV_context *zc) {
  const int32_t n = zc->app_n;
  return {n, int64_t{n} + zc->app_m, zc->leastSquares != 0 ? zc->rsd_n : zc->app_m};
}

void multiAlgInitRecord(const ZV_context *parent, MultiAlgRecord *rec) {
  const MultiAlgSizes s = multiAlgSizes(parent);
  *rec = MultiAlgRecord{};
  rec->bestObjective = parent->objGoal == 1 ? -parent->options.objrange : parent->options.objrange;
  rec->bestX.assign(static_cast<size_t>(s.n), 0.0);
  rec->bestLambda.assign(static_cast<size_t>(s.nLambda), 0.0);
  rec->bestC.assign(static_cast<size_t>(s.nC), 0.0);
  rec->bestGrad.assign(static_cast<size_t>(s.n), 0.0);
}

bool multiAlgFeasible(int rc, double absFeasError, double feasTol) {
  if (rc >= kFeasibleLow && rc <= 0) return true;
  if (rc == kUnbounded) return true;
  if (rc >= kFeasibleLimitLow && rc <= kFeasibleLimitHigh) return true;
  return absFeasError <= feasTol;
}

bool multiAlgReplaces(const MultiAlgRecord &rec, int rc, bool feasible, double objective, double absFeasError,
                      bool maximise) {
  if (rec.finished == 0) return true;
  const bool better = maximise ? objective > rec.bestObjective : objective < rec.bestObjective;
  const bool optimal = rc == 0;
  if (rec.feasibleFound == 0) return feasible || absFeasError < rec.bestAbsFeasError;
  if (rec.optimalFound == 0) return optimal || (feasible && better);
  return optimal && better;
}

void multiAlgRecordResult(ZV_context *parent, const MultiAlgResult &r, MultiAlgRecord *rec) {
  const bool feasible = multiAlgFeasible(r.rc, r.absFeasError, r.feasTol);
  const bool replace = multiAlgReplaces(*rec, r.rc, feasible, r.objective, r.absFeasError, parent->objGoal == 1);
  rec->finished += 1;
  if (replace) {
    rec->bestObjective = r.objective;
    copyInto(rec->bestX, r.x);
    copyInto(rec->bestLambda, r.lambda);
    copyInto(rec->bestC, r.c);
    copyInto(rec->bestGrad, r.grad);
    rec->bestAbsFeasError = r.absFeasError;
    rec->bestFeasErrorScale = r.feasErrorScale;
    rec->bestAbsOptError = r.absOptError;
    rec->bestOptErrorScale = r.relOptError > 0.0 ? r.absOptError / r.relOptError : 1.0;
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

void multiAlgAddCounts(MultiAlgRecord *rec, const ZV_context *clone) {
  rec->sumIters += clone->nIters;
  rec->sumMinorIters += clone->nMinorIters;
  rec->sumCgIters += clone->nCGIters;
  rec->sumFCEvals += clone->nFCEvals;
  rec->sumGAEvals += clone->nGAEvals;
  rec->sumHEvals += clone->nHEvals;
  rec->sumHVEvals += clone->nHVEvals;
  if (clone->timers != nullptr) rec->sumEvalTime += clone->timers->wallTotal[kMultiAlgEvalTimeSlot];
}
