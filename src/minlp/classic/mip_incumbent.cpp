// The incumbent of the classic methods: a point is taken when there is none
// yet or when it improves the incumbent by at least the improvement
// tolerance; each taken point (and each bound record) may add a JSON record.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include <cjson/cJSON.h>

#include "context/alloc.h"
#include "linalg/timers.h"
#include "minlp/classic/solver_services.h"

namespace {

constexpr int kSolveTimerSlot = 0;
constexpr int32_t kObjMinimize = 0, kObjMaximize = 1;

// A "Solution%d" or "Bound%d" member with the value and the solve's time.
void addJsonRecord(ZV_context *ctx, const char *kind, int32_t count, double value) {
  auto *report = static_cast<cJSON *>(ctx->jsonReport);
  if (report == nullptr) return;
  cJSON *record = cJSON_CreateObject();
  if (record == nullptr) return;
  cJSON_AddNumberToObject(record, "Value", value);
  cJSON_AddNumberToObject(record, "Time", ctx->timers != nullptr ? timerElapsed(ctx->timers, kSolveTimerSlot) : 0.0);
  cJSON_AddItemToObject(report, (std::string(kind) + std::to_string(count)).c_str(), record);
}

void copyInto(ZV_context *ctx, double **to, const double *from, int32_t count) {
  if (from == nullptr || count <= 0) return;
  if (*to == nullptr) allocDoubles(ctx, to, static_cast<uint64_t>(count));
  std::copy(from, from + count, *to);
}

// The final error fields hold the absolute errors and the scales that turn
// them into the relative ones.
void storeFinalErrors(ZV_context *ctx, double absFeas, double relFeas, double absOpt, double relOpt) {
  auto scale = [](double absolute, double relative) {
    if (relative == 0.0) return DBL_MAX;
    const double s = absolute / relative;
    return std::isfinite(s) && s > 0.0 ? s : 1.0;
  };
  ctx->absFeasError = absFeas;
  ctx->feasErrorScale = scale(absFeas, relFeas);
  ctx->absOptError = absOpt;
  ctx->optErrorScale = scale(absOpt, relOpt);
}

}  // namespace

int32_t MINLPisImproving(const MINLPsolver *solver, double value) {
  if (solver->nHaveIncumbent == 0) return 1;
  const ZV_context *ctx = solver->pCtx;
  const double best = solver->dIncumbentObj;
  // An automatic tolerance (negative) counts as 0: a worse point must never
  // replace the incumbent.
  const double tolAbs = std::max(0.0, ctx->mipImproveTolAbs), tolRel = std::max(0.0, ctx->mipImproveTolRel);
  const double tol = std::max(tolAbs, tolRel * std::max({1.0, std::fabs(value), std::fabs(best)}));
  if (ctx->objGoal == kObjMinimize) return value <= best - tol ? 1 : 0;
  if (ctx->objGoal == kObjMaximize) return value >= best + tol ? 1 : 0;
  return 0;
}

void MINLPsetIncumbent(MINLPsolver *solver, const double x[], const double lambda[], const double c[], double obj,
                       double absFeas, double relFeas, double absOpt, double relOpt) {
  if (MINLPisImproving(solver, obj) == 0) return;
  ZV_context *ctx = solver->pCtx;
  const int32_t n = ctx->app_n, m = ctx->app_m;
  solver->nHaveIncumbent = 1;
  solver->dIncumbentObj = obj;
  copyInto(ctx, &solver->pIncumbentX, x, n);
  copyInto(ctx, &solver->pIncumbentLambda, lambda, m + n);
  copyInto(ctx, &solver->pIncumbentC, c, m);
  storeFinalErrors(ctx, absFeas, relFeas, absOpt, relOpt);
  if (solver->nDebug == 1 && solver->fDebug != nullptr) {
    std::fputs("Making this integer feasible point the new incumbent.\n", solver->fDebug);
  }
  if (ctx->options.out_jsoninfo == 1) {
    solver->nNumSolutionRecords += 1;
    addJsonRecord(ctx, "Solution", solver->nNumSolutionRecords, MINLPgetIncumbentObj(solver));
  }
}

void MINLPrecordBound(MINLPsolver *solver) {
  ZV_context *ctx = solver->pCtx;
  if (ctx->options.out_jsoninfo != 1 || ctx->convexFlag != 1) return;
  solver->nNumBoundRecords += 1;
  addJsonRecord(ctx, "Bound", solver->nNumBoundRecords, MINLPgetRootBound(solver));
}

int32_t MINLPgetIncumbent(const MINLPsolver *solver, double *obj, double x[], double lambda[], double c[]) {
  if (solver->nHaveIncumbent == 0) return 0;
  const ZV_context *ctx = solver->pCtx;
  const int32_t n = ctx->app_n, m = ctx->app_m;
  if (obj != nullptr) *obj = solver->dIncumbentObj;
  const std::pair<double *, const double *> arrays[] = {
      {x, solver->pIncumbentX}, {lambda, solver->pIncumbentLambda}, {c, solver->pIncumbentC}};
  const int32_t counts[] = {n, m + n, m};
  for (int k = 0; k < 3; ++k) {
    if (arrays[k].first != nullptr && arrays[k].second != nullptr && counts[k] > 0) {
      std::copy(arrays[k].second, arrays[k].second + counts[k], arrays[k].first);
    }
  }
  return 1;
}

double MINLPgetIncumbentObj(const MINLPsolver *solver) {
  if (solver->nHaveIncumbent != 0) return solver->dIncumbentObj;
  return solver->pCtx->objGoal == kObjMaximize ? -DBL_MAX : DBL_MAX;
}
