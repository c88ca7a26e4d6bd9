// Bounded limited-memory quasi-Newton driver: runs lbfgsbIterate by reverse
// communication on the presolved problem until it converges (0), stalls
// (-103), fails its line search (-102), meets the iteration (-400) or time
// (-401) limit, an evaluation stops it (its own code) or the input is
// refused (-600).
#include "auglag/lbfgsb_solve.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "auglag/auglag_function.h"
#include "auglag/lbfgsb_eval.h"
#include "auglag/lbfgsb_iterate.h"
#include "context/alloc.h"
#include "linalg/blas.h"
#include "linalg/timers.h"
#include "linalg/tolerance.h"
#include "output/iter_log.h"
#include "output/message.h"
#include "presolve/problem/scaling_bracket.h"

namespace {

constexpr double kTwoPow52 = 4503599627370496.0;
constexpr double kSubSolvePgtolCap = 1e-6;
constexpr double kSubSolveFactr = 100.0;
constexpr int kSubSolveMaxIter = 3000;
constexpr float kLogPeriod = 10.0f;
constexpr double kLogPeriodTol = 1e-15;
constexpr int kTimerSlotSolve = 0;
constexpr int kCodeConverged = 0;
constexpr int kCodeLineSearchFailed = -102;
constexpr int kCodeNoReduction = -103;
constexpr int kCodeIterLimit = -400;
constexpr int kCodeTimeLimit = -401;
constexpr int kCodeEvalError = -502;
constexpr int kCodeRefused = -600;

// Storage of one run, freed on every way out (an allocation failure throws).
struct RunStorage {
  double *x = nullptr;
  double *work = nullptr;
  int32_t *kinds = nullptr;
  int32_t *iwork = nullptr;
  RunStorage(ZV_context *zc, int n, int m) {
    allocDoubles(zc, &x, static_cast<uint64_t>(n) + 1);
    allocInts(zc, &kinds, static_cast<uint64_t>(n) + 1);
    allocInts(zc, &iwork, 3 * static_cast<uint64_t>(n) + 1);
    allocDoubles(zc, &work, static_cast<uint64_t>(lbfgsbWorkLength(n, m)));
  }
  ~RunStorage() {
    freeDoubles(&x);
    freeDoubles(&work);
    freeInts(&kinds);
    freeInts(&iwork);
  }
  RunStorage(const RunStorage &) = delete;
  RunStorage &operator=(const RunStorage &) = delete;
};

bool logsThisIteration(int outlev, int iteration) {
  if (outlev > 2) return true;
  if (outlev != 2) return false;
  const float rest = std::fmod(static_cast<float>(iteration), kLogPeriod);
  return relativeEqual(rest, 0.0, kLogPeriodTol) != 0;
}

bool timeIsUp(const ZV_context *zc) {
  if (zc->timers == nullptr) return false;
  const double limit = std::min(zc->options.maxtime, zc->options.maxtime_real);
  return timerElapsed(zc->timers, kTimerSlotSolve) >= limit;
}

// Evaluates f and g at x for the iteration. 0 when the run goes on, or the
// code that ends it. A recoverable failure (an evaluation error or a
// non-finite derivative) at a line-search trial hands f = +inf to the
// iteration, which backtracks; at the start point it ends the run.
int evaluate(ZV_context *zc, double *x, double *f, bool trial) {
  const int before = zc->returnCode;
  int code = 0;
  const int rc = lbfgsbEvalF(zc, x, f, &code);
  int failure = 0;
  if (rc == 0) {
    if (lbfgsbEvalG(zc, x, zc->pre_objGrad) != 0) failure = zc->returnCode < 0 ? zc->returnCode : kCodeEvalError;
  } else if (rc == -402 || rc == -412) {
    return rc;
  } else {
    failure = code < 0 ? code : kCodeEvalError;
  }
  if (failure == 0) return 0;
  if (failure != kCodeEvalError || !trial) return failure;
  zc->returnCode = before;
  *f = std::numeric_limits<double>::infinity();
  return 0;
}

// Books an accepted iterate; the code of a limit it reaches, else 0.
int acceptIterate(ZV_context *zc, const LbfgsbState &st, int maxIter) {
  ++zc->nIters;
  zc->absFeasError = 0.0;
  boundMultiplierEstimate(zc, zc->pre_l, zc->pre_objGrad, zc->pre_x);
  zc->absOptError = st.pgNorm;
  const int outlev = zc->options.outlev;
  if (logsThisIteration(outlev, zc->nIters)) {
    const IterLogCounters counters{static_cast<uint32_t>(zc->nIters), static_cast<uint32_t>(zc->nFCEvals)};
    printIterLogLine(zc, outlev, counters, 0, ITER_LOG_ACCEPTED, zc->pre_f, zc->absFeasError, zc->absOptError,
                     st.dNorm);
  }
  if (zc->nIters >= maxIter) return kCodeIterLimit;
  if (timeIsUp(zc)) return kCodeTimeLimit;
  return 0;
}

}  // namespace

LbfgsbSettings lbfgsbSettings(const ZV_context *zc) {
  const SolverOptions &o = zc->options;
  LbfgsbSettings s{};
  s.memory = o.lmsize;
  if (zc->rootContext == zc) {
    s.pgtol = zc->resolvedOpttol;
    s.factr = o.ftol * kTwoPow52;
    s.maxIter = zc->resolvedMaxit;
  } else {
    s.pgtol = std::min(kSubSolvePgtolCap, zc->resolvedOpttol);
    s.factr = kSubSolveFactr;
    // The clone's own iteration limit holds (its parent sets it per step).
    s.maxIter = std::min(kSubSolveMaxIter, zc->resolvedMaxit);
  }
  return s;
}

void lbfgsbBoundKinds(const ZV_context *zc, int *kinds) {
  const double range = zc->options.bndrange;
  for (int32_t j = 0; j < zc->pre_n; ++j) {
    const bool lower = zc->pre_xLoBnds[j] > -range;
    const bool upper = zc->pre_xUpBnds[j] < range;
    kinds[j] = lower ? (upper ? LBFGSB_BOTH : LBFGSB_LOWER) : (upper ? LBFGSB_UPPER : LBFGSB_FREE);
  }
}

void lbfgsbSolveRun(ZV_context *zc, int) {
  const LbfgsbSettings set = lbfgsbSettings(zc);
  const int n = zc->pre_n;
  const int m = set.memory;
  const bool restarting = zc->restartCount > 0;
  RunStorage store(zc, n, m);
  blasDcopy(zc, n, zc->pre_x, 1, store.x, 1);
  lbfgsbBoundKinds(zc, store.kinds);
  const LbfgsbWork w = lbfgsbSplitWork(store.work, n, m);
  const LbfgsbIndexWork iw = lbfgsbSplitIndexWork(store.iwork, n);
  LbfgsbState st{};
  LbfgsbTask task = LbfgsbTask::START;
  LbfgsbTask lsState = LbfgsbTask::START;
  double f = zc->pre_f;
  const int outlev = zc->options.outlev;
  if (!restarting && outlev > 1) printIterLogHeader(zc, outlev, 0, zc->pre_f, zc->absFeasError);

  int stop = 0;  // the code of an evaluation or a limit that ended the run
  while (stop == 0) {
    lbfgsbIterate(zc, n, m, store.x, zc->pre_xLoBnds, zc->pre_xUpBnds, store.kinds, &f, zc->pre_objGrad,
                  set.factr, set.pgtol, w, iw, &task, &lsState, &st);
    if (task == LbfgsbTask::FG_LNSRCH || task == LbfgsbTask::FG_START) {
      stop = evaluate(zc, store.x, &f, task == LbfgsbTask::FG_LNSRCH);
    } else if (task == LbfgsbTask::NEW_X) {
      stop = acceptIterate(zc, st, set.maxIter);
    } else {
      break;
    }
  }

  int code = stop;
  if (stop == 0) {
    switch (task) {
      case LbfgsbTask::CONV_PGTOL:
        code = kCodeConverged;
        zc->terminationFlag = 1;
        break;
      case LbfgsbTask::CONV_REL_REDUCTION:
        code = kCodeNoReduction;
        break;
      case LbfgsbTask::ABNORMAL_LNSRCH:
        logMessage(zc, "LBFGSB: ABNORMAL_LNSRCH termination\n");
        code = kCodeLineSearchFailed;
        // The iteration went back to its last accepted iterate: hand that
        // point back with its objective (g is pre_objGrad, already restored).
        blasDcopy(zc, n, store.x, 1, zc->pre_x, 1);
        zc->pre_f = f;
        zc->app_f = unscaleObjective(zc, f);
        break;
      default:
        logMessage(zc, "LBFGSB: Error %d\n", static_cast<int>(LbfgsbTask::ERROR));
        code = kCodeRefused;
        break;
    }
  }
  boundMultiplierEstimate(zc, zc->pre_l, zc->pre_objGrad, zc->pre_x);
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
}
