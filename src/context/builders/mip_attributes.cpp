// What integer variables tell the mixed-integer solve: branching priorities,
// per-variable strategies and a MIP start point. The calls only store data.
#include <cmath>
#include <cstdlib>

#include "context/api_call.h"
#include "context/builders/item_attributes.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// The setters in this file share one shape: they address variables and carry no solve guard, so
// only the two public names and the name of the value argument differ between families.
SetterFamily mipFamily(const char *allName, const char *listName, const char *valueParam) {
  return {allName, listName, Items::Vars, SolveGuard::None, valueParam};
}

// Binary counts as integer here. The function reads app_xType directly, so j must already be a
// valid variable index.
bool isIntegerVar(const ZV_context *zc, int j) {
  return zc->app_xType[j] == ZVL_VARTYPE_INTEGER || zc->app_xType[j] == ZVL_VARTYPE_BINARY;
}

const SetterFamily kPriorities =
    mipFamily("ZV_set_mip_branching_priorities_all", "ZV_set_mip_branching_priorities", "xPriorities");

// Runs before priorityOp, which writes to the array without checking that it exists.
int preparePriorities(const ApiCall &call) {
  ensureItemArray(call.zc, &call.zc->app_xPriorities, Items::Vars, 0);
  return 0;
}

// Only positive priorities of integer variables are kept; anything else is 0.
int priorityOp(const ApiCall &call, int j, int, int priority) {
  // A priority of 5 on a binary variable is stored as 5. A priority of -3 on it, or 5 on a
  // continuous variable, is stored as 0. Neither case warns or fails, unlike the strategy setter
  // below.
  ZV_context *zc = call.zc;
  if (isIntegerVar(zc, j) && priority > 0) {
    zc->app_xPriorities[j] = priority;
    ++zc->mipPrioritiesSet;
  } else {
    // Writing 0 rather than skipping the entry lets a later call withdraw a priority that was set
    // earlier.
    zc->app_xPriorities[j] = 0;
  }
  return 0;
}

// Both the list setter and the all-variables setter end here, so they treat each value alike.
int setPriorities(ZV_context *zc, int nV, const int *indexVars, const int *values) {
  return setItems(kPriorities, zc, nV, indexVars, values, priorityOp, preparePriorities);
}

const SetterFamily kStrategies =
    mipFamily("ZV_set_mip_intvar_strategies_all", "ZV_set_mip_intvar_strategies", "xStrategies");

// The default is -1 rather than 0. Like the other prepare functions it must run before its item
// function, which indexes the array directly.
int prepareStrategies(const ApiCall &call) {
  ensureItemArray(call.zc, &call.zc->app_xIntvarStrategies, Items::Vars, -1);
  return 0;
}

// A continuous variable is skipped with a warning; any value is kept for an
// integer one (values other than relax and MPEC mean no special treatment).
int strategyOp(const ApiCall &call, int j, int, int strategy) {
  ZV_context *zc = call.zc;
  if (!isIntegerVar(zc, j)) {
    logMessage(zc, "WARNING: Variable index %d passed to %s() does not\n", j, call.fn);
    logMessage(zc, "         correspond to an integer variable, ignoring.\n");
    // Returning 0 makes this a warning only, and the entry for j keeps whatever it held before.
    return 0;
  }
  zc->app_xIntvarStrategies[j] = strategy;
  // The counters record that relax or MPEC treatment was asked for; other values are stored
  // without being counted.
  if (strategy == ZV_MIP_INTVAR_STRATEGY_RELAX) ++zc->mipRelaxCount;
  if (strategy == ZV_MIP_INTVAR_STRATEGY_MPEC) ++zc->mipMpecCount;
  return 0;
}

int setStrategies(ZV_context *zc, int nV, const int *indexVars, const int *values) {
  return setItems(kStrategies, zc, nV, indexVars, values, strategyOp, prepareStrategies);
}

// The MIP start is kept apart from the continuous start point.
const SetterFamily kMipStart =
    mipFamily("ZV_set_mip_var_primal_init_values_all", "ZV_set_mip_var_primal_init_values", "xInitVals");

// The array holds doubles, hence the 0.0 default, and mipStartOp relies on it being there.
int prepareMipStart(const ApiCall &call) {
  ensureItemArray(call.zc, &call.zc->app_xMipStart, Items::Vars, 0.0);
  return 0;
}

// A NaN or infinite value is reported but is not an error: the entry keeps its earlier value and
// the function returns 0. The variable type is not tested, so a continuous variable can be given a
// start value too.
int mipStartOp(const ApiCall &call, int j, int, double value) {
  if (!std::isfinite(value)) {
    warnUndefinedPrimalStart(call.zc, j);
    return 0;
  }
  call.zc->app_xMipStart[j] = value;
  return 0;
}

int setMipStart(ZV_context *zc, int nV, const int *indexVars, const double *values) {
  return setItems(kMipStart, zc, nV, indexVars, values, mipStartOp, prepareMipStart);
}

// The checks of an older mixed-integer setter before its lock: context,
// sticky error (no message), a loaded problem and no solve running.
int enterOlderMipSetter(ZV_context *zc, const char *fn) {
  // The pointer check has to come first, because each later check reads through zc. It alone
  // yields -516; the other refusals yield -515.
  if (checkContextPointer(zc, 0, fn) != 0) return -516;
  if (zc->stickyError == 1) return -515;
  if (zc->problemLoaded == 0) {
    logMessage(zc, "ERROR: Cannot call %s before ZVL_mip_init_problem.\n", fn);
    return -515;
  }
  if (zc->inSolve == 1) {
    logMessage(zc, "ERROR: Cannot call %s while solving.\n", fn);
    return -515;
  }
  return 0;
}

// Replaces the whole set of priorities, so the counter restarts at 0 before priorityOp counts the
// new ones. The caller's array must hold app_n entries.
int olderPriorities(const ApiCall &call, const int *priorities) {
  ZV_context *zc = call.zc;
  zc->mipPrioritiesSet = 0;
  // NULL means dropping all priorities. The pointer is cleared after the free so that nothing
  // later reads or frees the old block.
  if (priorities == nullptr) {
    std::free(zc->app_xPriorities);
    zc->app_xPriorities = nullptr;
    return 0;
  }
  preparePriorities(call);
  for (int j = 0; j < zc->app_n; ++j) priorityOp(call, j, j, priorities[j]);
  return 0;
}

// Sets one variable, with stricter checks than the newer setters: a bad index or an unknown
// strategy is refused with -515 and nothing is stored. These refusals only log a message and
// return the code.
int olderStrategy(const ApiCall &call, int index, int strategy) {
  ZV_context *zc = call.zc;
  if (index < 0) {
    logMessage(zc, "ERROR: A negative variable index was passed to %s.\n", call.fn);
    logMessage(zc, "       xIndex=%d.\n", index);
    return -515;
  }
  if (index >= zc->app_n) {
    logMessage(zc, "ERROR: Variable index passed to %s is out of bounds\n", call.fn);
    logMessage(zc, "       xIndex=%d (must be less than %d).\n", index, zc->app_n);
    return -515;
  }
  // The range test relies on the strategy constants being ordered from none up to MPEC. strategyOp
  // has no such test and would store any value.
  if (strategy < ZV_MIP_INTVAR_STRATEGY_NONE || strategy > ZV_MIP_INTVAR_STRATEGY_MPEC) {
    logMessage(zc, "ERROR: Invalid strategy value passed to %s.\n", call.fn);
    logMessage(zc, "       xStrategy=%d.\n", strategy);
    return -515;
  }
  // The array must exist before strategyOp writes to it. It is prepared even when the variable
  // turns out to be continuous and is then ignored.
  prepareStrategies(call);
  // The same test stands in strategyOp, but this one comes first, so the older function gives its
  // own wording and the caller sees one warning, not two.
  if (!isIntegerVar(zc, index)) {
    logMessage(zc, "WARNING: Index %d passed to %s does not\n", index, call.fn);
    logMessage(zc, "         correspond to an integer variable, ignoring.\n");
    return 0;
  }
  return strategyOp(call, index, index, strategy);
}

}  // namespace

extern "C" {

// setAllItems supplies the count and the index list, and the lambda passes them to the same path
// as the list setter.
ZV_API int ZV_set_mip_branching_priorities_all(ZV_context_ptr zc, const int *xPriorities) {
  return setAllItems(kPriorities, zc,
                     [&](int n, const int *idx) { return setPriorities(zc, n, idx, xPriorities); });
}
ZV_API int ZV_set_mip_branching_priorities(ZV_context_ptr zc, const int nV, const int *indexVars,
                                           const int *xPriorities) {
  return setPriorities(zc, nV, indexVars, xPriorities);
}
// A single value skips the list path but uses the same item and prepare functions, so the rules
// for one variable match those for many.
ZV_API int ZV_set_mip_branching_priority(ZV_context_ptr zc, const int indexVar, const int xPriority) {
  return setItem(kPriorities, zc, indexVar, xPriority, priorityOp, preparePriorities);
}

ZV_API int ZV_set_mip_intvar_strategies_all(ZV_context_ptr zc, const int *xStrategies) {
  return setAllItems(kStrategies, zc,
                     [&](int n, const int *idx) { return setStrategies(zc, n, idx, xStrategies); });
}
ZV_API int ZV_set_mip_intvar_strategies(ZV_context_ptr zc, const int nV, const int *indexVars,
                                        const int *xStrategies) {
  return setStrategies(zc, nV, indexVars, xStrategies);
}
ZV_API int ZV_set_mip_intvar_strategy(ZV_context_ptr zc, const int indexVar, const int xStrategy) {
  return setItem(kStrategies, zc, indexVar, xStrategy, strategyOp, prepareStrategies);
}

ZV_API int ZV_set_mip_var_primal_init_values_all(ZV_context_ptr zc, const double *xInitVals) {
  return setAllItems(kMipStart, zc, [&](int n, const int *idx) { return setMipStart(zc, n, idx, xInitVals); });
}
ZV_API int ZV_set_mip_var_primal_init_values(ZV_context_ptr zc, const int nV, const int *indexVars,
                                             const double *xInitVals) {
  return setMipStart(zc, nV, indexVars, xInitVals);
}
ZV_API int ZV_set_mip_var_primal_init_value(ZV_context_ptr zc, const int indexVar, const double xInitVal) {
  return setItem(kMipStart, zc, indexVar, xInitVal, mipStartOp, prepareMipStart);
}

// The entry checks run before the lock is taken. The name is held once so that their messages and
// those of the call agree.
ZV_API int ZVL_mip_set_branching_priorities(ZV_context_ptr zc, const int *xPriorities) {
  static const char *const fn = "ZVL_mip_set_branching_priorities";
  if (int rc = enterOlderMipSetter(zc, fn)) return rc;
  const ApiCall call{zc, fn};
  return call.locked([&] { return olderPriorities(call, xPriorities); });
}

// Index and strategy are checked under the lock, since the index limit app_n belongs to the
// context.
ZV_API int ZVL_mip_set_intvar_strategy(ZV_context_ptr zc, int xIndex, int xStrategy) {
  static const char *const fn = "ZVL_mip_set_intvar_strategy";
  if (int rc = enterOlderMipSetter(zc, fn)) return rc;
  const ApiCall call{zc, fn};
  return call.locked([&] { return olderStrategy(call, xIndex, xStrategy); });
}

}  // extern "C"
