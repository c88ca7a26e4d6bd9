// The solve entry of the ZV_ interface: the checks of the model and its
// options, the assembly of the application problem, the hand-over to the
// continuous or the mixed-integer solve, and the JSON report.
#include <algorithm>
#include <cfloat>
#include <optional>

#include "context/alloc.h"
#include "context/api_call.h"
#include "context/l2norm_structure.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/older/bound_checks.h"
#include "context/quadratic_store.h"
#include "context/scratch_array.h"
#include "eval/callback_pattern_entries.h"
#include "eval/eval_callback.h"
#include "linalg/timers.h"
#include "options/debug_options.h"
#include "options/option_resolve.h"
#include "options/param_access.h"
#include "output/json_report.h"
#include "output/message.h"
#include "presolve/presolve_driver.h"
#include "solve/array_utils.h"
#include "solve/model_assembly.h"
#include "solve/solve_entry.h"
#include "solve/solve_road.h"
#include "zorvan.h"

namespace {

const char *const kName = "ZV_solve";

// A failure of the entry after the lock: code stored, solve finished.
int fail(ZV_context *zc, int code, bool sticky) {
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  if (sticky) zc->stickyError = 1;
  return code;
}

void startTimers(ZV_context *zc) {
  TimerBlock *tb = zc->timers;
  if (tb == nullptr) return;
  std::fill(tb->cpuTotal, tb->cpuTotal + TIMER_CPU_SLOTS, 0.0f);
  std::fill(tb->wallTotal, tb->wallTotal + TIMER_WALL_SLOTS, 0.0f);
  const SolverOptions &o = zc->options;
  auto start = [tb](int cpu, int wall) {
    if (cpu >= 0) cpuTimerStart(tb, cpu);
    timerStart(tb, wall);
  };
  start(0, 0);
  if (zc->integerModel != 0) start(2, 23);
  if (o.tuner == ZV_TUNER_ON) start(4, 37);
  if (o.nlp_algorithm == 5) start(3, 33);
  if (o.ms_enable == 1 && zc->isMultistartRun == 0 && zc->isOldMultistartRun == 0) start(1, 1);
  if (o.debug == 1) start(-1, 45);
}

void resolveHessianOption(ZV_context *zc) {
  if (zc->subproblemMode != 2) zc->resolvedHessopt = zc->options.hessopt;
  int &h = zc->resolvedHessopt;
  if (h < 0 || h > 7 || (h == 7 && zc->rsd_n <= 0)) {
    logMessage(zc, "WARNING:  Detected an illegal value for a user option.\n");
    logMessage(zc, "          Changing 'hessopt' from %d to auto.\n", h);
    h = ZV_HESSOPT_AUTO;
  }
  if (zc->rsd_n > 0 && (h == ZV_HESSOPT_AUTO || h == ZV_HESSOPT_EXACT)) h = 7;
}

void warnInfiniteBounds(ZV_context *zc, const char *noun, int count, const double *lo, const double *up) {
  const double range = zc->options.bndrange;
  int found = 0;
  for (int k = 0; k < count; ++k) {
    found += lo[k] > -DBL_MAX && lo[k] <= -range ? 1 : 0;
    found += up[k] >= range && up[k] < DBL_MAX ? 1 : 0;
  }
  if (found == 0) return;
  const bool one = found == 1;
  logMessage(zc, one ? "WARNING: %d finite %s bound is >= bndrange in magnitude.\n"
                     : "WARNING: %d finite %s bounds are >= bndrange in magnitude.\n",
             found, noun);
  logMessage(zc, one ? "         This bound will be treated as infinite in Zorvan.\n"
                     : "         These bounds will be treated as infinite in Zorvan.\n");
  logMessage(zc, one ? "         To impose as a finite bound, increase bndrange user option.\n"
                     : "         To impose as finite bounds, increase bndrange user option.\n");
}

// True when constraint i holds quadratic terms that are not pending deletion.
// Once a solve finalised the list, it holds the quadratic terms alone (the
// callback entries and their tags are gone).
bool hasQuadraticTerms(const ZV_context *zc, int32_t i) {
  const ModelInstance *m = zc->model;
  const QuadraticStore *q = m->quadratic;
  const bool finalized = m->hessState == LIST_FINALIZED;
  const int64_t count = finalized ? q->nTerms : m->nHessNnz;
  for (int64_t k = 0; k < count; ++k) {
    if (!finalized && m->naHessTypes[k] != TERM_QUADRATIC) continue;
    if (m->naHessObjConIndex[k] != i) continue;
    bool deleted = false;
    for (int64_t d = 0; q != nullptr && d < q->nDeletes && !deleted; ++d) {
      const int32_t lo = std::min(q->deleteVars1[d], q->deleteVars2[d]);
      const int32_t hi = std::max(q->deleteVars1[d], q->deleteVars2[d]);
      deleted = q->deleteCons[d] == i && lo == m->naHessRows[k] && hi == m->naHessCols[k];
    }
    if (!deleted) return true;
  }
  return false;
}

int checkL2NormStructures(ZV_context *zc) {
  const ModelInstance *m = zc->model;
  const double range = zc->options.bndrange;
  for (int k = 0; k < m->nL2Norms; ++k) {
    const int i = m->l2Norms[k]->con;
    if (i < 0) continue;
    if (zc->app_cType[i] == 0 || zc->app_cType[i] == 2 || hasQuadraticTerms(zc, i)) {
      if (zc->app_cNames != nullptr && zc->app_cNames[i] != nullptr) {
        logMessage(zc, "ERROR: Constraint %s has L2 norm structure, but also has\n", zc->app_cNames[i]);
      } else {
        logMessage(zc, "ERROR: Constraint c[%d] has L2 norm structure, but also has\n", i);
      }
      logMessage(zc, "       quadratic structure or is involved in a callback. Only additional\n");
      logMessage(zc, "       linear structure is allowed in constraints with L2 norm structure.\n");
      return -507;
    }
    if (zc->app_cLoBnds[i] > -range || zc->app_cUpBnds[i] >= range) {
      logMessage(zc, "ERROR: Currently L2 norm structure may only be added to one-sided\n");
      logMessage(zc, "       inequality constraints with a finite upper bound.\n");
      return -507;
    }
  }
  return 0;
}

int checkResidualModel(ZV_context *zc) {
  if (zc->rsd_n <= 0) {
    zc->leastSquares = 0;
    return 0;
  }
  zc->leastSquares = 1;
  if (zc->app_m > 0) {
    logMessage(zc, "ERROR: Both residuals and constraints have been added to the model.\n");
    logMessage(zc, "       The current version of Zorvan does not support this.\n");
    return -507;
  }
  // A general type may be the one an earlier solve of this least-squares
  // model wrote; only the model's own objective parts count then.
  const int32_t hostType = zc->objType == 0 ? storedObjectiveType(zc) : zc->objType;
  if (hostType != -1 && zc->isNodeSubproblem == 0 && zc->isIntvarReformulation == 0) {
    logMessage(zc, "ERROR: Both residuals and an objective function have been added to the model.\n");
    logMessage(zc, "       The current version of Zorvan does not support this.\n");
    return -529;
  }
  zc->objType = 0;
  return 0;
}

void exactHessianFallback(ZV_context *zc) {
  int &h = zc->resolvedHessopt;
  if (zc->leastSquares == 1 || (h != ZV_HESSOPT_AUTO && h != ZV_HESSOPT_EXACT)) return;
  const ModelInstance *m = zc->model;
  bool missing = false;
  for (int k = 0; k < m->nCallbacks; ++k) missing = missing || m->callbacks[k]->hessCallback == nullptr;
  if (!missing) {
    h = ZV_HESSOPT_EXACT;
    return;
  }
  const bool lbfgs = zc->app_n > 1000;
  if (h == ZV_HESSOPT_EXACT) {
    logMessage(zc, "WARNING: Hessian option is hessopt=ZV_HESSOPT_EXACT, but not all Hessian\n");
    logMessage(zc, lbfgs ? "         callbacks have been set.  Switching to hessopt=ZV_HESSOPT_LBFGS.\n"
                         : "         callbacks have been set.  Switching to hessopt=ZV_HESSOPT_BFGS.\n");
  }
  h = lbfgs ? ZV_HESSOPT_LBFGS : ZV_HESSOPT_BFGS;
}

// Steps under the lock before the undeclared callbacks are declared dense.
int prepareModel(ZV_context *zc) {
  const SolverOptions &o = zc->options;
  zc->inSolve = 0;
  zc->quietSolve = 0;
  zc->presolveStage = 0;
  zc->presolveDone = 0;
  zc->solveState = SOLVE_STATE_READY;
  // Nothing of the algorithm space is scaled or sign-flipped yet: the
  // presolve of this solve makes new factors and unscaled bounds.
  zc->transformState = 0;
  if (zc->subproblemMode != 2) zc->subproblemMode = 1;
  zc->bestFeasObj = zc->objGoal == 1 ? -DBL_MAX : DBL_MAX;
  if ((o.outlev_internal & 64) != 0) {
    freeNames(zc);
    zc->namesSet = 0;
  }
  // A warm-started presolve keeps the tight bounds it was copied with.
  if (!presolveWarmStarts(zc)) {
    const uint64_t n = static_cast<uint64_t>(zc->app_n);
    allocDoubles(zc, &zc->app_xLoTight, n);
    allocDoubles(zc, &zc->app_xUpTight, n);
    std::copy(zc->app_xLoBnds, zc->app_xLoBnds + n, zc->app_xLoTight);
    std::copy(zc->app_xUpBnds, zc->app_xUpBnds + n, zc->app_xUpTight);
  }
  zc->integerModel = 0;
  for (int j = 0; j < zc->app_n && zc->app_xType != nullptr; ++j) {
    if (zc->app_xType[j] == ZVL_VARTYPE_INTEGER || zc->app_xType[j] == ZVL_VARTYPE_BINARY) zc->integerModel = 1;
  }
  zc->integerSolve = zc->integerModel;
  const bool misqpLike = o.mip_method == 3 || (o.mip_method == 0 && o.mip_relaxable == 0);
  if (zc->integerModel != 0 && misqpLike && o.mip_multistart == 1 && zc->isMultistartRun == 0 &&
      zc->isOldMultistartRun == 0) {
    zc->options.ms_enable = 1;
  }
  resolveAutoTolerances(zc);
  startTimers(zc);
  resolveHessianOption(zc);
  return 0;
}

// Steps 13 to 16: 0 to go on, else the failure code (sticky).
int checkModel(ZV_context *zc) {
  if ((zc->modelChangeLevel == 0 || zc->modelChangeLevel == 1) && zc->savedBoundMultipliers != nullptr) {
    // The saved values cover the variables of the last solve; variables
    // added since start from zero.
    const int32_t kept = std::min(zc->app_n, zc->lastSolveN);
    double *bounds = zc->app_l + zc->app_m;
    std::copy(zc->savedBoundMultipliers, zc->savedBoundMultipliers + kept, bounds);
    std::fill(bounds + kept, bounds + zc->app_n, 0.0);
  }
  warnInfiniteBounds(zc, "variable", zc->app_n, zc->app_xLoBnds, zc->app_xUpBnds);
  warnInfiniteBounds(zc, "constraint", zc->app_m, zc->app_cLoBnds, zc->app_cUpBnds);
  if (int rc = checkL2NormStructures(zc)) return rc;
  if (int rc = checkResidualModel(zc)) return rc;
  exactHessianFallback(zc);
  return 0;
}

bool skipsAssembly(const ZV_context *zc) {
  return zc->isMultiAlgRun != 0 || zc->isOldMultistartRun != 0 ||
         (zc->subproblemMode == 2 && zc->modelChangeLevel <= 0);
}

// Callbacks that never declared their derivative pattern get a dense one
// (through the exported calls' work; the entry holds the mutex).
int declareDenseCallbacks(ZV_context *zc) {
  const ModelInstance *m = zc->model;
  for (int k = 0; k < m->nCallbacks; ++k) {
    EvalCallback *cb = m->callbacks[k];
    int rc = 0;
    if (zc->leastSquares == 1) {
      if (cb->bHaveSetRsdJac == 0) rc = setCallbackRsdJacobian(zc, cb, -2, nullptr, nullptr, nullptr, Locking::Held);
    } else if (cb->bHaveSetGrad == 0) {
      rc = setCallbackGradient(zc, cb, -1, nullptr, cb->nC > 0 ? -2 : 0, nullptr, nullptr, nullptr, Locking::Held);
    }
    if (rc != 0) return rc;
  }
  return 0;
}

bool hasDerivativeRoutine(const ZV_context *zc, const EvalCallback *cb) {
  if (zc->leastSquares == 1) return cb->rsdJacCallback != nullptr;
  return cb->gradCallback != nullptr || zc->options.eval_fcga == 1;
}

void markDifferencedVariables(ZV_context *zc, EvalCallback *cb) {
  allocInts(zc, &cb->varMask, static_cast<uint64_t>(zc->app_n) + 1);
  std::fill(cb->varMask, cb->varMask + zc->app_n, 0);
  for (int64_t e = 0; e < cb->nnzObj && cb->objIndexVars != nullptr; ++e) cb->varMask[cb->objIndexVars[e]] = 1;
  if (zc->leastSquares == 1) {
    for (int64_t e = 0; e < cb->nRJacNnz && cb->naRJacIndex != nullptr; ++e) {
      cb->varMask[zc->rsd_jacIndexVars[cb->naRJacIndex[e]]] = 1;
    }
  } else {
    for (int64_t e = 0; e < cb->nCJacNnz && cb->naCJacIndex != nullptr; ++e) {
      cb->varMask[zc->app_jacIndexVars[cb->naCJacIndex[e]]] = 1;
    }
  }
}

// How every callback gets its first derivatives; -521 for a callback that
// asks for its own derivatives without the routine.
int resolveGradientOptions(ZV_context *zc) {
  ModelInstance *m = zc->model;
  const int solverGradopt = zc->options.gradopt;
  m->fdGradientKinds = 0;
  m->anyExactGradient = m->nCallbacks == 0 ? 1 : 0;
  for (int k = 0; k < m->nCallbacks; ++k) {
    EvalCallback *cb = m->callbacks[k];
    if (cb->gradopt == CB_GRADOPT_UNSET) {
      if (solverGradopt == ZV_GRADOPT_FORWARD || solverGradopt == ZV_GRADOPT_CENTRAL) {
        cb->gradopt = solverGradopt;
      } else if (zc->leastSquares == 1) {
        cb->gradopt = cb->rsdJacCallback != nullptr ? CB_GRADOPT_EXACT : CB_GRADOPT_FORWARD;
      } else {
        const bool own = cb->gradCallback != nullptr || (cb->funcCallback != nullptr && zc->options.eval_fcga == 1);
        cb->gradopt = own ? CB_GRADOPT_EXACT : CB_GRADOPT_FORWARD;
      }
    } else if (callbackHasOwnGradient(cb) && !hasDerivativeRoutine(zc, cb)) {
      logMessage(zc, "ERROR: A callback was added with gradopt=%d, but user routine %s is undefined.\n", cb->gradopt,
                 zc->leastSquares == 1 ? "rsdJacCallback" : "gradCallback");
      return -521;
    }
    if (cb->gradopt == CB_GRADOPT_FORWARD) {
      m->fdGradientKinds |= 1;
    } else if (cb->gradopt == CB_GRADOPT_CENTRAL) {
      m->fdGradientKinds |= 2;
    } else {
      m->anyExactGradient = 1;
    }
  }
  zc->findiffKindsUsed = m->fdGradientKinds;
  for (int k = 0; k < m->nCallbacks && m->fdGradientKinds != 0; ++k) {
    EvalCallback *cb = m->callbacks[k];
    if (cb->gradopt == CB_GRADOPT_FORWARD || cb->gradopt == CB_GRADOPT_CENTRAL) markDifferencedVariables(zc, cb);
  }
  if (zc->options.eval_fcga == 1 && zc->leastSquares == 0) {
    allocDoubles(zc, &zc->fcgaObjGrad, static_cast<uint64_t>(zc->app_n) + 1);
    allocDoubles(zc, &zc->fcgaJac, static_cast<uint64_t>(zc->app_nnzJ) + 1);
  }
  return 0;
}

void resetIntArray(ZV_context *zc, int32_t **array, int32_t count) {
  allocInts(zc, array, static_cast<uint64_t>(count) + 1);
  std::fill(*array, *array + count, 0);
}

void copyBounds(ZV_context *zc, double **to, const double *from) {
  allocDoubles(zc, to, static_cast<uint64_t>(zc->app_n) + 1);
  std::copy(from, from + zc->app_n, *to);
}

// Step 17 after the callbacks are declared: assembly and the bound records.
int assembleApplicationProblem(ZV_context *zc) {
  if (int rc = assembleModel(zc)) return fail(zc, rc, false);
  if (int rc = resolveGradientOptions(zc)) return fail(zc, rc, true);
  validateAllParams(zc);
  if (zc->resolvedHessopt == ZV_HESSOPT_PRODUCT) {
    if (zc->app_xScaleFactors != nullptr) std::fill(zc->app_xScaleFactors, zc->app_xScaleFactors + zc->app_n, 1.0);
    if (zc->app_xScaleCenters != nullptr) std::fill(zc->app_xScaleCenters, zc->app_xScaleCenters + zc->app_n, 0.0);
  }
  if (int rc = checkInfeasibleBounds(zc, zc->integerModel)) return fail(zc, rc, rc <= -500);
  const int n = zc->app_n;
  const int m = zc->app_m;
  resetIntArray(zc, &zc->app_xBoundKind, n);
  resetIntArray(zc, &zc->app_cBoundKind, m);
  classifyBounds(zc, n, m, zc->app_xLoBnds, zc->app_xUpBnds, zc->app_cLoBnds, zc->app_cUpBnds, zc->app_cBoundKind,
                 zc->app_xBoundKind);
  countRangedConsJacobian(zc, m, zc->app_cBoundKind, zc->app_nnzJ, zc->app_jacIndexVars, zc->app_jacIndexCons,
                          &zc->nRangedCons, &zc->nnzJRanged);
  zc->nLinearCons = countLinearCons(zc, m, zc->app_cType);
  // A node subproblem given node bounds differentiates inside them, not
  // inside the node's tightened bounds.
  const bool nodeBounds = zc->isNodeSubproblem != 0 && zc->app_xNodeLoBnds != nullptr && zc->app_xNodeUpBnds != nullptr;
  copyBounds(zc, &zc->app_xLoOrig, nodeBounds ? zc->app_xNodeLoBnds : zc->app_xLoBnds);
  copyBounds(zc, &zc->app_xUpOrig, nodeBounds ? zc->app_xNodeUpBnds : zc->app_xUpBnds);
  resetIntArray(zc, &zc->app_cBasisStatus, m);
  resetIntArray(zc, &zc->app_xBasisStatus, n);
  if (zc->integerModel != 0) {
    zc->mipIncumbentFound = 0;
    zc->mipIncumbentObj = DBL_MAX;
    zc->mipIncumbentBound = DBL_MAX;
    allocDoubles(zc, &zc->app_xMipIncumbent, static_cast<uint64_t>(n) + 1);
  }
  return 0;
}

// After an update: the constant first derivatives of the linear terms.
void fillLinearDerivatives(ZV_context *zc) {
  const LinearStore *linear = zc->model->linear;
  if (zc->app_objGrad != nullptr) std::fill(zc->app_objGrad, zc->app_objGrad + zc->app_n, 0.0);
  if (zc->app_jac != nullptr) std::fill(zc->app_jac, zc->app_jac + zc->app_nnzJ, 0.0);
  if (zc->app_objGrad != nullptr) evalLinearGA(linear, zc->app_objGrad, zc->app_jac);
  if (zc->leastSquares == 1 && zc->rsd_jac != nullptr) {
    std::fill(zc->rsd_jac, zc->rsd_jac + zc->rsd_nnzJ, 0.0);
    evalLinearRsdJac(linear, zc->rsd_jac);
  }
}

// The start of a solve, put back when the solve runs out of memory so that
// the next solve starts where this one did: the primal and dual start values
// and whether the host gave a start point.
class SolveStart {
 public:
  explicit SolveStart(ZV_context *zc)
      : n_(zc->app_n),
        nl_(int64_t{zc->app_n} + zc->app_m),
        x_(zc, n_),
        l_(zc, nl_),
        primalInitMissing_(zc->primalInitMissing) {
    std::copy(zc->app_x, zc->app_x + n_, x_.get());
    std::copy(zc->app_l, zc->app_l + nl_, l_.get());
  }
  void restore(ZV_context *zc) const {
    std::copy(x_.get(), x_.get() + n_, zc->app_x);
    std::copy(l_.get(), l_.get() + nl_, zc->app_l);
    zc->primalInitMissing = primalInitMissing_;
  }

 private:
  int32_t n_;
  int64_t nl_;
  Scratch<double> x_;
  Scratch<double> l_;
  int32_t primalInitMissing_;
};

// The whole solve or update, with the mutex held from the first check of the
// model to the last word of the report.
int solveOrUpdateLocked(ZV_context *zc) {
  if (zc->stickyError == 1 || checkModelBuilt(zc, 1, 0, 0, 0, kName) != 0) return -515;
  if (zc->app_n < 1) {
    logMessage(zc, "ERROR: Specify at least 1 variable before calling ZV_solve.\n");
    return fail(zc, -515, true);
  }
  const ApiCall call{zc, kName, CallKind::Build, Locking::Held};
  const bool assemble = !skipsAssembly(zc);
  int rc = call.guarded([&] {
    prepareModel(zc);
    if (!assemble) return 0;
    if (int code = checkModel(zc)) return fail(zc, code, true);
    if (int code = declareDenseCallbacks(zc)) return fail(zc, code, false);
    return assembleApplicationProblem(zc);
  });
  if (rc != 0) return rc;
  if (zc->options.debug == 1 && zc->timers != nullptr) timerAccumulate(zc->timers, 45);  // set-up only
  zc->msSeed = std::max(zc->options.ms_seed, 0);
  rc = call.guarded([&] {
    if (zc->options.out_jsoninfo == 1) {
      jsonReportCreate(zc);
      jsonAddApplicationModel(zc);
    }
    loadDebugOptions(zc);
    commitModelChanges(zc);
    return 0;
  });
  if (rc != 0) return rc;
  int result = 0;
  std::optional<SolveStart> start;
  if (zc->updateOnly == 0) {
    rc = call.guarded([&] {
      start.emplace(zc);
      return 0;
    });
    if (rc != 0) return rc;
    if (zc->integerModel != 0) {
      const SolveCallArgs args{zc->app_x, zc->app_l, 0,       &zc->app_f, nullptr,
                               nullptr,   nullptr,   nullptr, nullptr,    nullptr};
      result = mipSolveEntry(zc, args);
      timerAccumulate(zc->timers, 23);
      cpuTimerAccumulate(zc->timers, 2);
    } else {
      const SolveCallArgs args{zc->app_x, zc->app_l, 0,       &zc->app_f, nullptr,
                               nullptr,   nullptr,   nullptr, nullptr,    nullptr};
      result = solveLoadedProblem(zc, args, true);
    }
  }
  const bool outOfMemory = result == -503;
  if (outOfMemory) {
    // The model is assembled, but the solve left nothing to keep.
    start->restore(zc);
  } else if (zc->updateOnly == 0) {
    zc->primalInitMissing = 0;
    zc->lastSolveN = zc->app_n;
    zc->lastSolveM = zc->app_m;
    zc->lastSolveNnzJ = zc->app_nnzJ;
  }
  zc->modelChangeLevel = -1;
  if (zc->updateOnly != 0) {
    fillLinearDerivatives(zc);
  } else {
    if (!outOfMemory) {
      call.guarded([&] {
        allocDoubles(zc, &zc->savedBoundMultipliers, static_cast<uint64_t>(zc->app_n) + 1);
        std::copy(zc->app_l + zc->app_m, zc->app_l + zc->app_m + zc->app_n, zc->savedBoundMultipliers);
        return 0;
      });
    }
    const bool relaxed = zc->integerModel != 0 && zc->options.mip_intvar_strategy == 1;
    if (zc->options.out_jsoninfo == 1 && !relaxed) writeJsonReport(zc);
  }
  releaseDebugOptions(zc);
  return result;
}

// Options a solve changes for itself (the cone set-up turns soc off, the
// complementarity heuristic turns strat_warm_start on): the host's values
// come back when the solve returns, so the next solve starts from them.
class HostOptionsKept {
 public:
  explicit HostOptionsKept(ZV_context *zc)
      : zc_(zc), soc_(zc->options.soc), stratWarmStart_(zc->options.strat_warm_start) {}
  ~HostOptionsKept() {
    zc_->options.soc = soc_;
    zc_->options.strat_warm_start = stratWarmStart_;
  }
  HostOptionsKept(const HostOptionsKept &) = delete;
  HostOptionsKept &operator=(const HostOptionsKept &) = delete;

 private:
  ZV_context *zc_;
  int32_t soc_, stratWarmStart_;
};

// A second solve on a context that another thread is solving (or building)
// is refused at once: the running solve owns the context until it returns.
int solveOrUpdate(ZV_context *zc, const char *fn, bool updateOnly) {
  if (checkContextPointer(zc, 0, fn) != 0) return -516;
  const ContextLock lock(zc, ContextLock::Busy::Refuse);
  if (!lock.held()) return refuseLock(lock, zc, fn);
  const HostOptionsKept hostOptions(zc);
  zc->updateOnly = updateOnly ? 1 : 0;
  const int rc = solveOrUpdateLocked(zc);
  zc->updateOnly = 0;
  return rc;
}

}  // namespace

extern "C" {

ZV_API int ZV_solve(ZV_context_ptr zc) { return solveOrUpdate(zc, kName, false); }

ZV_API int ZV_update(ZV_context_ptr zc) { return solveOrUpdate(zc, "ZV_update", true); }

}  // extern "C"
