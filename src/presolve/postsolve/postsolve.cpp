/*
 * Walks the stack of presolve operations from the newest to the oldest and hands each record to
 * the postsolve routine of its reduction. presolvePostProcess runs the loop, and postsolveOp
 * selects the record array and the routine from the operation's type. The multipliers in zc->app_l
 * and the residual r are shared by the steps, so the order of the walk matters. The dual residual
 * is computed before the loop and, when messages are on, once more after it.
 */
#include "presolve/postsolve/postsolve.h"

#include "context/scratch_array.h"
#include "output/message.h"
#include "presolve/postsolve/fixed_side_records.h"
#include "presolve/techniques/doubleton_cons.h"
#include "presolve/techniques/fixed_vars.h"
#include "presolve/techniques/forcing_cons.h"
#include "presolve/techniques/implied_comp.h"
#include "presolve/techniques/parallel_rows.h"
#include "presolve/techniques/singleton_cons.h"
#include "presolve/techniques/singleton_vars.h"
#include "presolve/postsolve/subst_records.h"
#include "presolve/postsolve/var_bound_records.h"
#include "solve/feasibility.h"
#include "solve/optimality.h"

namespace {

// Has to hold before recordAt is called with the same kind and index. An operation whose record
// array is absent or whose index is outside 0 .. count-1 is skipped without a message.
bool validIndex(const PresolveData *pd, PresolveRecordKind kind, int32_t index) {
  return pd->records[kind].items != nullptr && index >= 0 && index < pd->records[kind].count;
}

// The postsolve routine of one reduction, by its kind, with the dual
// residual r of the application problem. Kinds without a routine are
// passed over.
void postsolveOp(ZV_context *zc, PresolveData *pd, const PresolveOp &op, double *r, double *lambda) {
  const int32_t k = op.typeIndex;
  switch (op.type) {
    case PRESOLVE_OP_FIXED_VAR:
      if (validIndex(pd, RECORDS_FIXED_VAR, k)) {
        postsolveFixedVar(zc, pd, recordAt<FixedVarRecord>(pd, RECORDS_FIXED_VAR, k), r, lambda);
      }
      break;
    case PRESOLVE_OP_SINGLETON_CON:
      if (validIndex(pd, RECORDS_SINGLETON_CON, k)) {
        postsolveSingletonCon(zc, recordAt<SingletonConRecord>(pd, RECORDS_SINGLETON_CON, k), lambda);
      }
      break;
    case PRESOLVE_OP_FORCING_CON:
      if (validIndex(pd, RECORDS_FORCING, k)) {
        postsolveForcingCon(zc, pd, recordAt<ForcingRecord>(pd, RECORDS_FORCING, k), r, lambda);
      }
      break;
    case PRESOLVE_OP_SINGLETON_VAR:
      if (validIndex(pd, RECORDS_SINGLETON_VAR, k)) {
        postsolveSingletonVar(zc, pd, recordAt<SingletonVarRecord>(pd, RECORDS_SINGLETON_VAR, k), r, lambda);
      }
      break;
    // Shares the record array of the singleton variables, so typeIndex counts in that array for
    // both operation types and only the routine differs.
    case PRESOLVE_OP_COMP_SINGLETON:
      if (validIndex(pd, RECORDS_SINGLETON_VAR, k)) {
        postsolveCompSingleton(zc, recordAt<SingletonVarRecord>(pd, RECORDS_SINGLETON_VAR, k), r, lambda);
      }
      break;
    case PRESOLVE_OP_VAR_BOUND:
      if (validIndex(pd, RECORDS_VAR_BOUND, k)) {
        postsolveVarBound(zc, pd, &recordAt<VarBoundRecord>(pd, RECORDS_VAR_BOUND, k), lambda);
      }
      break;
    case PRESOLVE_OP_SIMPLE_SUBST:
      if (validIndex(pd, RECORDS_SIMPLE_SUBST, k)) {
        postsolveSimpleSubst(zc, pd, recordAt<SimpleSubstRecord>(pd, RECORDS_SIMPLE_SUBST, k), r, lambda);
      }
      break;
    case PRESOLVE_OP_SUBST:
      if (validIndex(pd, RECORDS_SUBST, k)) postsolveSubst(zc, pd, recordAt<SubstRecord>(pd, RECORDS_SUBST, k), r, lambda);
      break;
    case PRESOLVE_OP_IMPLIED_COMP:
      if (validIndex(pd, RECORDS_IMPLIED_COMP, k)) {
        postsolveImpliedComp(zc, pd, recordAt<ImpliedCompRecord>(pd, RECORDS_IMPLIED_COMP, k), r, lambda);
      }
      break;
    case PRESOLVE_OP_IMPLIED_EQUALITY:
      if (validIndex(pd, RECORDS_IMPLIED_EQUALITY, k)) {
        postsolveImpliedEquality(zc, recordAt<ImpliedEquality>(pd, RECORDS_IMPLIED_EQUALITY, k), zc->app_x, lambda);
      }
      break;
    // Takes no r: the routine moves the excess between multipliers so that the dual residual keeps
    // its value.
    case PRESOLVE_OP_FIXED_SIDE:
      if (validIndex(pd, RECORDS_FIXED_SIDE, k)) {
        postsolveFixedSide(zc, recordAt<FixedSideRecord>(pd, RECORDS_FIXED_SIDE, k), lambda);
      }
      break;
    default: break;
  }
}

// The largest entry of the dual residual grad f + J' lambda + z, left in r.
double dualResidual(ZV_context *zc, double *r) {
  // Without a gradient or multipliers the 0 means that no residual was computed, and r is not
  // written.
  if (zc->app_objGrad == nullptr || zc->app_l == nullptr) return 0.0;
  // Without a Jacobian the entry count passed is 0, so the constraint term has no entries to add.
  const bool jacobian = zc->app_jac != nullptr && zc->app_nnzJ > 0;
  return lagrangianGradientNorm(zc->app_n, zc->app_m, jacobian ? zc->app_nnzJ : 0, zc->app_jacIndexCons,
                                zc->app_jacIndexVars, zc->app_jac, zc->app_objGrad, zc->app_l, r);
}

// Complementarity error and sign errors need the bound kinds of the solve.
bool boundKindsKnown(const ZV_context *zc) {
  // A problem without rows needs only the variable kinds, so missing row kinds matter only when
  // app_m is above 0.
  return zc->app_xBoundKind != nullptr && (zc->app_m == 0 || zc->app_cBoundKind != nullptr);
}

}  // namespace

void presolvePostProcess(ZV_context *zc, PresolveData *pd) {
  // A null pd gets past this test and leaves only after the first residual has been computed and,
  // if asked for, logged.
  if (pd != nullptr && pd->recordOps == 0) return;
  const int32_t level = zc->options.presolve_dbg;
  Scratch<double> r(zc, zc->app_n);
  if (level > 0) logMessage(zc, "Enter Presolve Post-Process phase...\n");
  // Needed even when nothing is logged, because the call fills r, which the postsolve routines
  // receive.
  const double before = dualResidual(zc, r.get());
  if (level > 0) logMessage(zc, "->BEFORE: dualFeas=%e\n", before);
  if (pd == nullptr || pd->opStack == nullptr) return;
  // Later reductions were made on a problem already changed by earlier ones, so they are undone
  // first: top = 2 visits entries 2, 1, 0. An empty stack has top below 0 and the loop does not
  // run.
  for (int32_t k = pd->opStack->top; k >= 0; --k) {
    const PresolveOp op = pd->opStack->entries[k];
    if (level >= 2) logMessage(zc, "  PSV ID=%d: type=%d; type_index=%d\n", op.id, op.type, op.typeIndex);
    postsolveOp(zc, pd, op, r.get(), zc->app_l);
  }
  // Only reporting follows, so the second residual is not computed when messages are off or no
  // operation was undone.
  if (pd->opStack->top < 0 || level <= 0) return;
  // Computed afresh from the final multipliers rather than read from r as the routines left it, so
  // the logged value reflects the actual result.
  const double after = dualResidual(zc, r.get());
  const bool kinds = boundKindsKnown(zc);
  // When the bound kinds are unknown, the zeros printed for the last two figures mean not
  // evaluated, not free of error.
  logMessage(zc, "->AFTER POST-SOLVE UPDATES: dualFeas=%e compErr=%e dualSignErr=%d\n", after,
             kinds ? complementarityError(zc) : 0.0, kinds ? countDualSignErrors(zc) : 0);
}
