// The pass loop of the presolve and its final operations. Each pass runs
// the techniques the resolved options switch on; the loop stops after a
// pass that adds no operation (unless it asked for room, which one more
// pass puts to use) or after presolve_passes passes.

#include "context/scratch_array.h"
#include "output/message.h"
#include "presolve/presolve_driver.h"
#include "presolve/presolve_techniques.h"

namespace {

// Control runs from an initial removal of fixed variables through repeated passes to a closing
// round, all working on one PresolveData that holds the propagation queue, the records and the
// pass index. Progress is measured by comparing cumulative totals before and after a pass. A code
// that ends the presolve travels up unchanged through each level, so later techniques do not run
// after it. Warm starts skip the reductions and keep mainly the bound work.
constexpr int32_t kTightenOnce = 1, kTightenMultipass = 4;
// Tested as a bit, so a dualfix of 5 or 6 also enables it, whereas the tighten values above are
// compared for equality.
constexpr int32_t kDualFixLinear = 4;

// The settings one presolve runs with.
struct PassPlan {
  bool warm;
  int32_t level, tighten, substitution, dualfix;
};

PassPlan planOf(const ZV_context *zc) {
  return PassPlan{zc->presolveWarmStart != 0, zc->resolvedPresolveLevel, zc->resolvedPresolveopTighten,
                  zc->resolvedPresolveopSubstitution, zc->resolvedPresolveopDualfix};
}

// Gate for the techniques that remove rows or variables, which a warm start must not do.
bool fullLevel(const PassPlan &plan) { return !plan.warm && plan.level >= 2; }

// Fixed variables, singleton constraints removed, forcing rows, singleton
// variables, bound strengthenings, simple and general substitutions, dual
// fixed inequalities.
int32_t passTotal(const PresolveData *pd) {
  // Cumulative since the presolve data was created, not per pass. Doubletons, coefficient
  // strengthenings and implied complementarities are left out, so a pass that adds only those
  // counts as having done nothing.
  return recordCount(pd, RECORDS_FIXED_VAR) + pd->singletonConsRemoved + recordCount(pd, RECORDS_FORCING) +
         recordCount(pd, RECORDS_SINGLETON_VAR) + recordCount(pd, RECORDS_VAR_BOUND) +
         recordCount(pd, RECORDS_SIMPLE_SUBST) + recordCount(pd, RECORDS_SUBST) + pd->dualFixedIneqs;
}

int propagationSweep(ZV_context *zc, PresolveData *pd) {
  initPropagationQueue(zc, pd);
  int64_t popped = 0;
  // Bounds the work when rows keep requeueing each other: with 100 rows at most 200 are popped,
  // and the rest stay unprocessed in this sweep.
  const int64_t limit = 2 * static_cast<int64_t>(zc->app_m);
  while (pd->queueTop > 0 && popped < limit) {
    const int32_t row = pd->queueRows[--pd->queueTop];
    // Cleared before propagateRow runs, so a mark set for this same row during its propagation is
    // kept.
    pd->queueFlags[row] = 0;
    ++popped;
    if (const int rc = propagateRow(zc, pd, row, 0)) return rc;
  }
  if (zc->options.presolve_dbg >= 2) logMessage(zc, "  Propagated iterations: %d\n", static_cast<int>(popped));
  return 0;
}

int rowTechniques(ZV_context *zc, PresolveData *pd, const PassPlan &plan, const int32_t *cones) {
  if (!fullLevel(plan)) return 0;
  int rc = presolveSingletonCons(zc, pd, cones);
  // A mixed-integer subcontext stops after the singleton constraints; positive results are not
  // errors and become 0.
  if (rc < 0 || mixedIntegerSubcontext(zc)) return rc < 0 ? rc : 0;
  if ((rc = presolveForcingCons(zc, pd, cones)) < 0) return rc;
  if ((plan.dualfix & kDualFixLinear) != 0 && (rc = dualFixVariables(zc, pd)) < 0) return rc;
  return 0;
}

int singletonVariables(ZV_context *zc, PresolveData *pd, const PassPlan &plan, const int32_t *cones, int32_t *work) {
  if (plan.warm) return 0;
  const SolverOptions &o = zc->options;
  const int32_t p = pd->passIndex;
  int rc = 0;
  if (plan.level >= 2 && o.presolveop_singvar == 1 && zc->integerModel == 0 && !mixedIntegerSubcontext(zc)) {
    // Passes are numbered from 1 here, while passIndex starts at 0.
    rc = presolveSingletonVars(zc, pd, p + 1, cones, work);
  } else if (p == 0 && zc->app_ncc > 0 && o.presolveop_singvar == 1 && zc->nLinearCons > 0 &&
             zc->integerModel == 0) {
    // Reached only in the first pass, for example at level 1 with complementarity pairs and at
    // least one linear constraint.
    rc = detectMpecSingletonVars(zc, pd, 1, cones, work);
  }
  return rc < 0 ? rc : 0;
}

int eliminations(ZV_context *zc, PresolveData *pd, const PassPlan &plan, const int32_t *cones) {
  if (!fullLevel(plan)) return 0;
  if (const int rc = presolveFixedVars(zc, pd, pd->passIndex, cones)) return rc;
  if (mixedIntegerSubcontext(zc)) return 0;
  if (zc->options.presolveop_coeff_tightening == 1) {
    if (const int rc = presolveStrengthenVarCoeff(zc, pd)) return rc;
  }
  // The levels are cumulative: a substitution setting of 2 runs the simple form first and then the
  // general one.
  if (plan.substitution >= 1) {
    if (const int rc = presolveSimpleSubstitution(zc, pd, cones)) return rc;
  }
  if (plan.substitution >= 2) {
    if (const int rc = presolveSubstitution(zc, pd, cones)) return rc;
  }
  return 0;
}

// One pass; *passOps receives the operations it added.
int runPass(ZV_context *zc, PresolveData *pd, const PassPlan &plan, const int32_t *cones, int32_t *work,
            int32_t prevTotal, int32_t *passOps) {
  const int32_t p = pd->passIndex, passes = zc->options.presolve_passes;
  if (zc->options.presolve_dbg >= 1) {
    logMessage(zc, "Presolve pass %d/%d starting (n=%d, m=%d)\n", p, passes, zc->pre_n, zc->pre_m);
  }
  pd->noImpliedFree = pd->tooLargeFillin = pd->redundantBounds = pd->tightenedBounds = 0;
  if (plan.tighten == kTightenMultipass) {
    if (const int rc = propagationSweep(zc, pd)) return rc;
  }
  if (const int rc = rowTechniques(zc, pd, plan, cones)) return rc;
  // Takes the bounds gained by the sweep and the row techniques into the tight bounds before the
  // variable steps run.
  mergeTightBounds(zc);
  if (const int rc = singletonVariables(zc, pd, plan, cones, work)) return rc;
  if (const int rc = eliminations(zc, pd, plan, cones)) return rc;
  const int32_t total = passTotal(pd);
  *passOps = total - prevTotal;
  if (zc->options.presolve_dbg >= 1) {
    logMessage(zc, "Presolve pass %d/%d: Total Ops = %d / Pass Ops = %d\n", p, passes, total, *passOps);
  }
  printPassSummary(zc);
  return 0;
}

int passLoop(ZV_context *zc, PresolveData *pd, const PassPlan &plan, const int32_t *cones) {
  Scratch<int32_t> work(zc, zc->app_n);
  if (!plan.warm && zc->options.presolveop_bigm == 1) presolveStructuredBigMCoefficients(zc, pd);
  // Operations made before the loop belong to the baseline: with 7 variables already fixed, a
  // first pass that adds nothing ends at 7 and yields 0.
  int32_t prevTotal = passTotal(pd);
  pd->passIndex = 0;
  while (pd->passIndex < zc->options.presolve_passes) {
    int32_t passOps = 0;
    if (const int rc = runPass(zc, pd, plan, cones, work.get(), prevTotal, &passOps)) return rc;
    // Called before the stop test, since a rebuild grants another pass even after one without
    // operations, still within presolve_passes. A negative presolve option otherwise ends the loop
    // after one pass.
    const bool rebuilt = applyRoomRequests(zc, pd) == 0;
    if (!rebuilt && (passOps == 0 || zc->options.presolve <= 0)) break;
    ++pd->passIndex;
    prevTotal += passOps;
  }
  return 0;
}

int finalOperations(ZV_context *zc, PresolveData *pd, const PassPlan &plan, const int32_t *cones) {
  const SolverOptions &o = zc->options;
  if (o.presolve_dbg >= 1) logMessage(zc, "Presolve final operations:\n");
  // Needed again because the last pass changed bounds after its own merge, or no pass ran at all.
  mergeTightBounds(zc);
  if (fullLevel(plan) && o.presolveop_redundant > 0) {
    if (const int rc = presolveParallelRows(zc, pd); rc < 0) return rc;
    if (o.presolveop_redundant >= 2) presolveDependentRows(zc, pd, nullptr, 0);
  }
  const int32_t drop = o.presolveop_varbnd_drop_redundant;
  // A drop setting of 1 forces this step whatever tighten is; 2 and 3 only select its flags when
  // tighten is 1. It also runs in a warm start.
  if (plan.tighten == kTightenOnce || drop == 1) {
    if (const int rc = presolveStrengthenVarBound(zc, pd, drop == 1 || drop == 2, drop == 3); rc < 0) return rc;
  }
  if (!fullLevel(plan)) return 0;
  if (zc->integerModel == 0 && !mixedIntegerSubcontext(zc)) presolveImpliedComplementarity(zc, pd);
  return presolveFixedVars(zc, pd, 1, cones);
}

}  // namespace

int runPresolvePasses(ZV_context *zc, PresolveData *pd, const int32_t *cones) {
  const PassPlan plan = planOf(zc);
  if (!plan.warm) {
    if (const int rc = presolveFixedVars(zc, pd, -1, cones)) return rc;
  }
  if (zc->app_m == 0) {
    if (const int rc = checkUnbounded(zc, pd); rc < 0) return rc;
  }
  // The count only decides whether the passes run.
  const int singletons = presolveCountSingletonVars(zc, pd);
  // Without linear constraints and singleton variables the passes are skipped, but the final
  // operations still run.
  if (zc->nLinearCons > 0 || singletons > 0) {
    if (const int rc = passLoop(zc, pd, plan, cones)) return rc;
  }
  return finalOperations(zc, pd, plan, cones);
}
