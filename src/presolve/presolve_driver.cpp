#include "presolve/presolve_driver.h"

#include <algorithm>

#include "context/alloc.h"
#include "context/l2norm_structure.h"
#include "context/model_instance.h"
#include "context/scratch_array.h"
#include "linalg/timers.h"
#include "output/message.h"
#include "presolve/problem/classify.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/problem/presolve_linear_terms.h"
#include "presolve/presolve_release.h"
#include "presolve/problem/presolved_arrays.h"
#include "presolve/problem/presolved_setup.h"

namespace {

constexpr int32_t kDebugExecution = 2;

// Without reductions nothing an earlier presolve deduced may stay: its data
// (operation stack, records, error record), the presolved linear terms and
// the deduced bounds describe another presolved problem.
void dropEarlierPresolve(ZV_context *zc) {
  freePresolveData(zc, zc->presolveData);
  zc->presolveData = nullptr;
  freePresolveLinearTerms(&zc->presolveLinearTerms);
  for (double **p : {&zc->app_xLoPresolve, &zc->app_xUpPresolve, &zc->app_cLoPresolve, &zc->app_cUpPresolve}) {
    freeDoubles(p);
  }
}

int closePresolve(ZV_context *zc) {
  buildPresolvedHessianStructure(zc);
  if (zc->leastSquares != 0) buildPresolvedResidualJacobian(zc);
  releasePresolveWork(zc->presolveData);
  presolved::fresh(zc, &zc->pre_xBoundKind, zc->pre_n);
  presolved::fresh(zc, &zc->conType, zc->pre_m);
  classifyPresolvedProblem(zc);
  if (zc->options.scale != 0) presolved::fresh(zc, &zc->scaleFactors, static_cast<int64_t>(zc->pre_m) + 1);
  zc->presolveStale = 0;
  zc->presolveDone = 1;
  const float seconds = timerAccumulate(zc->timers, TIMER_SLOT_PRESOLVE);
  if (zc->options.presolve_dbg >= 1) logMessage(zc, "Presolve time: %f seconds\n", static_cast<double>(seconds));
  return 1;
}

// An error ends the presolve: the working part goes, the stack, records and
// error record stay for ZV_get_presolve_error.
int failPresolve(ZV_context *zc, int rc) {
  releasePresolveWork(zc->presolveData);
  timerAccumulate(zc->timers, TIMER_SLOT_PRESOLVE);
  return rc;
}

// The presolve data of this presolve: fresh, or in a warm start the copied
// one with the node's bounds taken in.
int preparePresolveData(ZV_context *zc) {
  if (zc->presolveWarmStart == 0 || zc->presolveData == nullptr) {
    freePresolveData(zc, zc->presolveData);
    zc->presolveData = nullptr;
    newPresolveData(zc);
    return 0;
  }
  if (zc->options.presolve_dbg >= 1) {
    logMessage(zc, "Presolve warmstarting from %d previous ops:\n", zc->presolveData->opsTotal);
    printPassSummary(zc);
  }
  return reapplyPresolveBounds(zc);
}

void markConeVariables(const ZV_context *zc, int32_t *marks) {
  const ModelInstance *model = zc->model;
  if (model == nullptr) return;
  for (int32_t t = 0; t < model->nL2Norms; ++t) {
    const L2NormStructure *s = model->l2Norms[t];
    for (int64_t k = 0; k < s->nnz; ++k) marks[s->varIndex[k]] = 1;
  }
}

// opsTotal: fixed variables, singleton constraints removed, forcing rows,
// doubletons, singleton variables, bound and coefficient strengthenings,
// implied complementarities, simple and general substitutions.
int32_t operationsTotal(const PresolveData *pd) {
  int32_t total = pd->singletonConsRemoved + pd->coefStrengthenings;
  for (PresolveRecordKind kind : {RECORDS_FIXED_VAR, RECORDS_FORCING, RECORDS_DOUBLETON, RECORDS_SINGLETON_VAR,
                                  RECORDS_VAR_BOUND, RECORDS_IMPLIED_COMP, RECORDS_SIMPLE_SUBST, RECORDS_SUBST}) {
    total += recordCount(pd, kind);
  }
  return total;
}

void reportEliminations(ZV_context *zc, const PresolveData *pd) {
  const int32_t vars = zc->app_n - zc->pre_n, cons = zc->app_m + zc->nRangedCons - zc->pre_m;
  if (vars == 1) {
    logMessage(zc, "Zorvan presolve eliminated 1 variable ");
  } else {
    logMessage(zc, "Zorvan presolve eliminated %d variables ", vars);
  }
  if (cons == 1) {
    logMessage(zc, "and 1 constraint.\n");
  } else {
    logMessage(zc, "and %d constraints.\n", cons);
  }
  const int32_t implied = recordCount(pd, RECORDS_IMPLIED_COMP);
  if (implied == 1) logMessage(zc, "Zorvan presolve detected %d implied complementarity constraint.\n", implied);
  if (implied > 1) logMessage(zc, "Zorvan presolve detected %d implied complementarity constraints.\n", implied);
  logMessage(zc, "\n");
  if (zc->options.presolve_dbg >= 2) {
    logMessage(zc, "  app_n=%d, pre_n=%d\n", zc->app_n, zc->pre_n);
    logMessage(zc, "  app_m=%d, pre_m=%d\n", zc->app_m, zc->pre_m);
    logMessage(zc, "  app_nnzJ=%d, pre_nnzJ=%d\n", static_cast<int>(zc->app_nnzJ), static_cast<int>(zc->pre_nnzJ));
    logMessage(zc, "  app_nnzH=%d, pre_nnzH=%d\n", static_cast<int>(zc->app_nnzH), static_cast<int>(zc->pre_nnzH));
  }
}

// The presolve proper, from the working bounds to the presolved structure.
int presolveProblem(ZV_context *zc) {
  initPresolveBounds(zc);
  if (const int rc = preparePresolveData(zc)) {
    timerAccumulate(zc->timers, TIMER_SLOT_PRESOLVE);
    return rc;
  }
  PresolveData *pd = zc->presolveData;
  if (zc->options.presolve_dbg >= 1) logMessage(zc, "Presolve starting operations:\n");
  Scratch<int32_t> coneVarMarks(zc, zc->app_n);
  markConeVariables(zc, coneVarMarks.get());
  if (const int rc = runPresolvePasses(zc, pd, coneVarMarks.get())) return failPresolve(zc, rc);
  if (zc->options.presolve_dbg >= 1) {
    logMessage(zc, "Presolve Summary:\n");
    printPresolveSummary(zc);
  }
  pd->opsTotal = operationsTotal(pd);
  setPresolvedStructure(zc, zc->app_cLoPresolve, zc->app_cUpPresolve);
  reportEliminations(zc, pd);
  return closePresolve(zc);
}

}  // namespace

void removeFreeConstraints(ZV_context *zc) {
  if (zc->app_cBoundKind == nullptr) return;
  int32_t removed = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0 || zc->app_cBoundKind[i] != 0) continue;
    if (zc->options.presolve_dbg >= 2) {
      const char *name = zc->app_cNames != nullptr ? zc->app_cNames[i] : nullptr;
      if (name != nullptr) {
        logMessage(zc, "  -> Removing free constraint %.15s\n", name);
      } else {
        logMessage(zc, "  -> Removing free constraint c%d\n", i);
      }
    }
    zc->app_cPresolveRemoved[i] = 1;
    --zc->pre_m;
    ++removed;
  }
  if (removed > 0 && zc->options.presolve_dbg >= 1) logMessage(zc, "Removed %d free constraints.\n", removed);
}

bool presolveWarmStarts(const ZV_context *zc) {
  return zc->presolveWarmStart != 0 && zc->presolveData != nullptr && zc->presolveData->rowMatrix != nullptr;
}

namespace {

// A row added since the copy (a cut, a lazy constraint) over a variable that
// the earlier presolve removed: the warm start, which removes nothing, could
// not account for that variable's part of the row.
bool addedRowUsesRemovedVariable(const ZV_context *zc) {
  const CompressedMatrix *m = zc->presolveData->rowMatrix;
  if (zc->app_xPresolveRemoved == nullptr) return false;
  for (int32_t i = std::max(zc->lastSolveM, 0); i < std::min(m->nMajor, zc->app_m); ++i) {
    for (int64_t p = m->lines[i].start; p < m->lines[i].end; ++p) {
      const int32_t j = m->minor[p];
      if (j < zc->app_n && zc->app_xPresolveRemoved[j] != 0) return true;
    }
  }
  return false;
}

}  // namespace

int presolveAnalyze(ZV_context *zc) {
  if (zc->options.debug == kDebugExecution && zc->options.presolve_dbg >= 2) {
    logMessage(zc, "--- Debug: entered presolveAnalyze\n");
  }
  const int32_t addedCons = std::max(0, zc->app_m - zc->lastSolveM);
  const int32_t addedVars = std::max(0, zc->app_n - zc->lastSolveN);
  if (zc->presolveDone == 1 && zc->presolveStale == 0) return 1;
  // Nothing to start from (no data was copied, or this context was solved
  // before), or an added row the copied data cannot take: the presolve runs
  // cold, now and in later solves.
  if (!presolveWarmStarts(zc) || addedRowUsesRemovedVariable(zc)) zc->presolveWarmStart = 0;
  timerStart(zc->timers, TIMER_SLOT_PRESOLVE);
  initPresolvedProblem(zc, addedCons, addedVars);
  removeFreeConstraints(zc);
  if (zc->options.presolve != 0) return presolveProblem(zc);
  dropEarlierPresolve(zc);
  setPresolvedStructure(zc, zc->app_cLoBnds, zc->app_cUpBnds);
  return closePresolve(zc);
}
