// The solve of a reformulated clone and the copy of its results into the
// host's context (the host's first n variables, its m constraints and the
// mixed-integer results), and the reformulation road that creates, solves
// and releases it. The road's result is the clone's solve result, or the
// code that stopped the reformulation.
#include <algorithm>
#include <exception>
#include <new>

#include "context/alloc.h"
#include "context/context.h"
#include "context/fatal_error.h"
#include "minlp/driver/intvar_strategy.h"
#include "output/message.h"
#include "solve/solve_road.h"

namespace {

constexpr int kInternalError = -600;
constexpr int kOutOfMemory = -503;

// Must run while the clone still exists, because the incumbent is copied out of the clone's own
// array.
void copyCounters(const ZV_context *clone, ZV_context *zc) {
  zc->nFCEvals = clone->nFCEvals;
  zc->nGAEvals = clone->nGAEvals;
  zc->nHEvals = clone->nHEvals;
  zc->nHVEvals = clone->nHVEvals;
  zc->mipNumNodes = clone->mipNumNodes;
  zc->mipNumSolves = clone->mipNumSolves;
  zc->mipAbsGap = clone->mipAbsGap;
  zc->mipRelGap = clone->mipRelGap;
  zc->mipIncumbentObj = clone->mipIncumbentObj;
  zc->mipRelaxBound = clone->mipRelaxBound;
  // The flag alone is not enough: the array must exist too. Otherwise the host's flag is set to 0
  // below, so a flag left from an earlier solve does not survive.
  const bool incumbent = clone->mipIncumbentFound != 0 && clone->app_xMipIncumbent != nullptr;
  if (incumbent) {
    allocDoubles(zc, &zc->app_xMipIncumbent, static_cast<uint64_t>(zc->app_n) + 1);
    // The partners added to the clone come after the host's variables, so its first app_n entries
    // are the host's own point.
    std::copy(clone->app_xMipIncumbent, clone->app_xMipIncumbent + zc->app_n, zc->app_xMipIncumbent);
  }
  zc->mipIncumbentFound = incumbent ? 1 : 0;
  zc->nIters = clone->nIters;
  zc->nCGIters = clone->nCGIters;
  zc->absFeasError = clone->absFeasError;
  zc->absOptError = clone->absOptError;
  // A nonzero feasScaleSet makes the host keep its own feasibility scale.
  if (zc->feasScaleSet == 0) zc->feasErrorScale = clone->feasErrorScale;
  zc->optErrorScale = clone->optErrorScale;
}

}  // namespace

void releaseIntvarObject(ZV_context *zc) {
  MINLPintvarData *data = zc->mipIntvarData;
  // Cleared before anything is freed, so the context never points at a released object and a
  // second call finds null and returns.
  zc->mipIntvarData = nullptr;
  if (data == nullptr) return;
  MINLPintvarRelease(data);
  MINLPintvarFree(data);
}

namespace {

// A nonzero code or an exception leaves the object with the context, and runIntvarStrategy
// releases it there.
int build_and_solve(ZV_context *zc, const SolveCallArgs &a) {
  MINLPintvarData *data = MINLPintvarCreate(zc);
  const int rc = MINLPapplyIntvarStrategy(zc, data);
  return rc != 0 ? rc : MINLPintvarSolve(data, a.x, a.lambda, a.obj, a.userParams);
}

}  // namespace

int MINLPintvarSolve(MINLPintvarData *data, double *x, double *lambda, double *obj, void *userParams) {
  MINLPintvarRecord &r = *data->record;
  ZV_context *zc = data->host;
  ZV_context *clone = data->clone;
  r.userParams = userParams;
  // The clone's user pointer is the record; the caller's own pointer travels inside it as
  // r.userParams.
  clone->userParams = &r;
  const int result = ZV_solve(clone);
  int status = 0;
  double f = 0.0;
  ZVL_get_solution(clone, &status, &f, data->x, data->lambda);
  zc->returnCode = status;
  zc->app_f = f;
  std::copy(data->x, data->x + r.n, zc->app_x);
  std::copy(data->lambda, data->lambda + r.m, zc->app_l);
  // The multipliers list rows first, then variables. With n = 3, m = 2 and one pair, the clone has
  // 3 rows and 4 variables: entries 0-1 go to the host's rows, 3-5 to its positions 2-4, and
  // entries 2 and 6, of the partner's row and the partner, are dropped.
  std::copy(data->lambda + r.cloneM, data->lambda + r.cloneM + r.n, zc->app_l + r.m);
  // data->c is allocated only when the clone has rows.
  if (r.cloneM > 0) {
    ZVL_get_constraint_values(clone, data->c);
    std::copy(data->c, data->c + r.m, zc->app_c);
  }
  copyCounters(clone, zc);
  copyResult(zc->app_x, r.n, x);
  copyResult(zc->app_l, int64_t{r.n} + r.m, lambda);
  if (obj != nullptr) *obj = zc->app_f;
  return result;
}

void MINLPintvarRelease(MINLPintvarData *data) {
  // These arrays are allocated on the clone after it exists, so without a clone there are none to
  // free, and with one they go before it.
  if (data->clone != nullptr) {
    for (double **p : {&data->x, &data->lambda, &data->c, &data->objGrad, &data->jac, &data->hess, &data->hessVec}) {
      freeDoubles(p);
    }
    ZV_free(&data->clone);
  }
  // The record outlives the clone because it is the user pointer of the clone's output routine,
  // which reads r->host from it.
  void *record = data->record;
  data->record = nullptr;
  freeBytes(&record);
  freeDoubles(&data->hostX);
  freeDoubles(&data->hostLambda);
  freeInts(&data->action);
}

void MINLPintvarFree(MINLPintvarData *data) {
  void *block = data;
  freeBytes(&block);
}

int MINLPintvarPuts(const char *text, void *record) {
  const auto *r = static_cast<const MINLPintvarRecord *>(record);
  // The text is passed as an argument, not as the format, so a percent sign in it is printed as it
  // stands.
  if (r != nullptr && r->host != nullptr && text != nullptr) logMessage(r->host, "%s", text);
  return 0;
}

int runIntvarStrategy(ZV_context *zc, const SolveCallArgs &args) {
  // This value remains the result for exceptions that carry no code of their own.
  int code = kInternalError;
  try {
    code = build_and_solve(zc, args);
  } catch (const ZvFatalError &error) {
    code = error.code;
  } catch (const std::bad_alloc &) {
    code = kOutOfMemory;
  } catch (const std::exception &error) {
    logMessage(zc, "ERROR: %s\n", error.what());
  } catch (...) {
    logMessage(zc, "ERROR: The integer-variable reformulation stopped on an internal error.\n");
  }
  // Reached after normal returns and caught exceptions alike, so a half-built clone is released as
  // well.
  releaseIntvarObject(zc);
  // Replaces the status that MINLPintvarSolve stored, so the host's return code equals the
  // returned one.
  zc->returnCode = code;
  return code;
}
