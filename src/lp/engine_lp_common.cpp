/*
 * Translates between the LP layer and the two engines in both directions. On the way in, it
 * derives tolerances, limits, row senses, column lengths and the algorithm from the options and
 * the LP arrays; on the way out, it maps each engine's status and basis codes to common ones.
 * Refused settings pass through engineLpCheck to engineLpNote and are at most printed, so the
 * solve continues. A failed engine call goes to engineLpCallFailed instead, which sets the status
 * and the lpReload flag in the active-set state.
 */
#include "lp/engine_lp_common.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "activeset/active_set_state.h"
#include "linalg/timers.h"
#include "lp/lp_subproblem.h"
#include "platform/lpengine/cplex_library.h"
#include "platform/lpengine/xpress_library.h"
#include "presolve/presolve_data.h"
#include "zorvan_params.h"

namespace {

constexpr double kNodeFeasTol = 1e-10;
constexpr double kCplexMinFeasTol = 1e-9;
constexpr double kCplexMaxFeasTol = 1e-4;
constexpr double kLongestTimeLimit = 2147483647.0;
constexpr int kDualAlgorithm = 2;

}  // namespace

// Mixed-integer subcontexts never get a looser tolerance than 1e-10; a tighter option value is
// kept.
double engineLpFeasTol(const ZV_context *zc) {
  const double tol = zc->options.act_lpfeastol;
  return mixedIntegerSubcontext(zc) ? std::min(tol, kNodeFeasTol) : tol;
}

// The clamp comes last and overrides the subcontext cap: an option of 1e-6 there becomes 1e-10 and
// then 1e-9, while 1e-3 outside one becomes 1e-4.
double cplexLpFeasTol(const ZV_context *zc) {
  return std::min(kCplexMaxFeasTol, std::max(kCplexMinFeasTol, engineLpFeasTol(zc)));
}

int64_t xpressLpTimeLimit(const ZV_context *zc) {
  const double limit = std::min(zc->options.maxtime, zc->options.maxtime_real);
  const double elapsed = zc->timers != nullptr ? timerElapsed(zc->timers, 0) : 0.0;
  const double rounded = std::floor(std::min(kLongestTimeLimit, limit - elapsed + 0.5));
  return -static_cast<int64_t>(std::max(1.0, rounded));
}

// mEq is held between 0 and nrows: 5 rows with mEq 2 give EEGGG, and with mEq 7 give EEEEE.
void lpRowSenses(int32_t nrows, int32_t mEq, std::vector<char> &senses) {
  senses.assign(static_cast<size_t>(std::max(nrows, 0)), 'G');
  std::fill(senses.begin(), senses.begin() + std::min(std::max(mEq, 0), nrows), 'E');
}

// Reads ncols + 1 starts: {0, 2, 5} gives lengths {2, 3}. Each length must fit in 32 bits, though
// the starts need not.
std::vector<int32_t> lpColumnLengths(int32_t ncols, const int64_t *starts) {
  std::vector<int32_t> lengths(static_cast<size_t>(std::max(ncols, 0)));
  for (int32_t j = 0; j < ncols; ++j) lengths[j] = static_cast<int32_t>(starts[j + 1] - starts[j]);
  return lengths;
}

void lpIndexRange(int32_t count, std::vector<int32_t> &indices) {
  indices.resize(static_cast<size_t>(std::max(count, 0)));
  for (int32_t k = 0; k < count; ++k) indices[k] = k;
}

// An explicit option wins. By default, a cost change leaves the old basis primal feasible, which
// suits the primal method; changed bounds or right-hand sides leave it dual feasible instead.
int32_t engineLpAlgorithm(const ZV_context *zc, int32_t loadMode) {
  switch (zc->options.act_lpalg) {
    case ZV_ACT_LPALG_PRIMAL: return ENGINE_LP_PRIMAL;
    case ZV_ACT_LPALG_DUAL: return ENGINE_LP_DUAL;
    case ZV_ACT_LPALG_BARRIER: return ENGINE_LP_BARRIER;
    default: return loadMode == LP_LOAD_COST ? ENGINE_LP_PRIMAL : ENGINE_LP_DUAL;
  }
}

// Codes without a case of their own split at 12: 12 and above are failures, while lower ones such
// as 4 or 5 become LP_STATUS_UNBOUNDED, which differs from the LP_STATUS_UNBOUNDED_PROBLEM of code
// 2. The flag is only set here, never cleared.
int32_t lpStatusFromCplex(int status, bool isLp, int32_t *unboundedFound) {
  switch (status) {
    case 1: return LP_STATUS_OPTIMAL;
    case 3: return LP_STATUS_INFEASIBLE;
    case 2:
      if (isLp) *unboundedFound = 1;
      return LP_STATUS_UNBOUNDED_PROBLEM;
    case 10:
    case 11: return LP_STATUS_LIMIT;
    default: return status >= 12 ? LP_STATUS_FAILED : LP_STATUS_UNBOUNDED;
  }
}

// The numbering differs from CPLEX's: 2 is infeasible here and 5 unbounded. All codes without a
// case are failures.
int32_t lpStatusFromXpress(int status, bool isLp, int32_t *unboundedFound) {
  switch (status) {
    case 1: return LP_STATUS_OPTIMAL;
    case 2: return LP_STATUS_INFEASIBLE;
    case 5:
      if (isLp) *unboundedFound = 1;
      return LP_STATUS_UNBOUNDED_PROBLEM;
    case 4: return LP_STATUS_LIMIT;
    default: return LP_STATUS_FAILED;
  }
}

// Unknown codes come back unchanged.
int32_t lpColumnStatusFromEngine(int code) {
  switch (code) {
    case 0: return LP_BASIS_AT_LOWER;
    case 1: return LP_BASIS_BASIC;
    case 2: return LP_BASIS_AT_UPPER;
    case 3: return LP_BASIS_SUPERBASIC;
    default: return code;
  }
}

// Unlike for columns, code 2 is not translated and passes through.
int32_t lpRowStatusFromCplex(int code) {
  if (code == 0) return LP_BASIS_AT_LOWER;
  return code == 1 ? LP_BASIS_BASIC : code;
}

// Rows have no upper or superbasic status here: 2 joins 0 at the lower bound and 3 joins 1 as
// basic.
int32_t lpRowStatusFromXpress(int code) {
  if (code == 1 || code == 3) return LP_BASIS_BASIC;
  return code == 0 || code == 2 ? LP_BASIS_AT_LOWER : code;
}

void engineLpNote(const ZV_context *zc, const char *format, ...) {
  if (zc->options.debug != ZV_DEBUG_PROBLEM || zc->options.outlev <= 0) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
}

// rc is the only argument handed on, so format may hold just one conversion, for an int.
void engineLpCheck(const ZV_context *zc, int rc, const char *format) {
  if (rc != 0) engineLpNote(zc, format, rc);
}

// Each setting is checked on its own, so one that is refused does not keep the others from being
// set.
void setCplexLimits(const ZV_context *zc, CplexLibrary *lib, void *env, int64_t iterations, double feasTol,
                    double optTol) {
  engineLpCheck(zc, lib->setIntParam(env, CPLEX_PARAM_ITLIMIT, iterations),
                "Failure to set simplex iteration limit: %d.\n");
  engineLpCheck(zc, lib->setDblParam(env, CPLEX_PARAM_FEASTOL, feasTol), "Failure to set feasibility tolerance: %d.\n");
  engineLpCheck(zc, lib->setDblParam(env, CPLEX_PARAM_OPTTOL, optTol), "Failure to set optimality tolerance:  %d.\n");
}

void setXpressLimits(const ZV_context *zc, XpressLibrary *lib, void *prob, int64_t iterations, double feasTol,
                     double optTol) {
  engineLpCheck(zc, lib->setIntControl64(prob, XPRS_CONTROL_ITERLIMIT, iterations),
                "Failure to set simplex iteration limit: %d.\n");
  engineLpCheck(zc, lib->setDblControl(prob, XPRS_CONTROL_FEASTOL, feasTol),
                "Failure to set feasibility tolerance: %d.\n");
  engineLpCheck(zc, lib->setDblControl(prob, XPRS_CONTROL_OPTTOL, optTol),
                "Failure to set optimality tolerance:  %d.\n");
}

// The checking mode takes no problem and so applies to the library, while the other two controls
// belong to prob.
void setXpressQuiet(const ZV_context *zc, XpressLibrary *lib, void *prob) {
  engineLpCheck(zc, lib->setCheckedMode(0), "Failure to turn off data checking, error %d.\n");
  engineLpCheck(zc, lib->setIntControl64(prob, XPRS_CONTROL_OUTPUTLOG, 0),
                "Failure to turn on screen indicator, error %d.\n");
  engineLpCheck(zc, lib->setIntControl64(prob, XPRS_CONTROL_DEFAULTALG, kDualAlgorithm),
                "Failure to set LP algorithm %d.\n");
}

// The other outputs are not reset, so the caller must look at the status before using them. Needs
// an active-set state.
void engineLpCallFailed(ZV_context *zc, const LpEngineArgs &a) {
  *a.status = LP_STATUS_FAILED;
  zc->activeSetState->lpReload = 1;
}
