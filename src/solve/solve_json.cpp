/*
 * Completes the JSON report that the context holds as an opaque root pointer. For a model without
 * integer variables it hangs two objects under that root, one from the result and timer fields and
 * one from the presolve counts, then writes the whole tree and frees it. The data is read straight
 * from the context, so the call has to come after the return code, objective and timers have their
 * final values.
 */
#include <cjson/cJSON.h>

#include <cstdio>

#include "linalg/timers.h"
#include "output/json_report.h"
#include "presolve/presolve_data.h"
#include "presolve/presolve_driver.h"
#include "solve/solve_entry.h"

namespace {

// The accepted codes are 0, -100 to -103 and -400 to -402. For example -401, a time limit at a
// feasible point, reports the objective, while -411, the same limit at an infeasible point, does
// not.
bool objectiveReported(int rc) { return rc == 0 || (rc <= -100 && rc >= -103) || (rc <= -400 && rc >= -402); }

void addOutput(ZV_context *zc, cJSON *root) {
  cJSON *out = cJSON_CreateObject();
  jsonAddSolution(zc, out);
  const int rc = zc->returnCode;
  char value[64];
  if (objectiveReported(rc)) {
    std::snprintf(value, sizeof value, "%e", zc->app_f);
  } else {
    // Without a usable objective the worst value for the goal is given, -inf when maximising. JSON
    // numbers cannot hold an infinity, so "Value" is a string in both branches.
    std::snprintf(value, sizeof value, "%s", zc->objGoal == 1 ? "-inf" : "+inf");
  }
  cJSON_AddStringToObject(out, "Value", value);
  cJSON_AddNumberToObject(out, "Time", zc->timers != nullptr ? timerElapsed(zc->timers, 0) : 0.0);
  cJSON_AddNumberToObject(out, "CpuTime", zc->timers != nullptr ? cpuTimerElapsed(zc->timers, 0) : 0.0);
  cJSON_AddNumberToObject(out, "PeakRSS_kb", static_cast<double>(peakMemoryKb()));
  cJSON_AddNumberToObject(out, "Status", rc);
  cJSON_AddNumberToObject(out, "NumberOfIterations", zc->nIters);
  // The root owns the object from here on, so it is not deleted separately.
  cJSON_AddItemToObject(root, "Output", out);
}

void addPresolve(ZV_context *zc, cJSON *root) {
  cJSON *pre = cJSON_CreateObject();
  cJSON_AddNumberToObject(pre, "NbVariables", zc->pre_n);
  cJSON_AddNumberToObject(pre, "NbConstraints", zc->pre_m);
  cJSON_AddNumberToObject(pre, "NbJacobianNZ", static_cast<double>(zc->pre_nnzJ));
  cJSON_AddNumberToObject(pre, "NbHessianNZ", static_cast<double>(zc->pre_nnzH));
  cJSON_AddNumberToObject(pre, "Time", zc->timers != nullptr ? zc->timers->wallTotal[TIMER_SLOT_PRESOLVE] : 0.0f);
  if (const PresolveData *pd = zc->presolveData) {
    const struct {
      const char *name;
      int32_t count;
    } counters[] = {
        {"NbPasses", pd->passIndex},
        {"NbFixed", recordCount(pd, RECORDS_FIXED_VAR)},
        {"NbSingCon", pd->singletonConsRemoved},
        {"NbForcing", recordCount(pd, RECORDS_FORCING)},
        {"NbSingDoubleton", recordCount(pd, RECORDS_DOUBLETON)},
        {"NbSingVar", recordCount(pd, RECORDS_SINGLETON_VAR)},
        {"NbVarBndStrengthening", recordCount(pd, RECORDS_VAR_BOUND)},
        {"NbVarCoeffStrengthening", pd->coefStrengthenings},
        {"NbRedundantCstr", recordCount(pd, RECORDS_REDUNDANT)},
        {"NbImpliedComp", recordCount(pd, RECORDS_IMPLIED_COMP)},
        {"NbSimpleSubstitution", recordCount(pd, RECORDS_SIMPLE_SUBST)},
    };
    for (const auto &c : counters) cJSON_AddNumberToObject(pre, c.name, c.count);
  }
  cJSON_AddItemToObject(root, "Presolve", pre);
}

}  // namespace

void writeJsonReport(ZV_context *zc) {
  auto *root = static_cast<cJSON *>(zc->jsonReport);
  if (root == nullptr) return;
  if (zc->integerModel == 0) {
    addOutput(zc, root);
    addPresolve(zc, root);
  }
  // Writing has to precede the release, which ends the life of the tree behind root.
  jsonReportWrite(zc);
  jsonReportRelease(zc);
}
