/*
 * Turns a call made in the wrong order or with a bad argument into a negative code and, as a rule,
 * a message. The free guards test the order state of the context, record -515 and return 1; the
 * ApiCall members wrap them, translate that 1 into the code the exported call returns, and add
 * tests of counts, pointers and indices. Zero means go on, so checks can be chained, with enter()
 * first because later ones read through zc. What a failure leaves behind depends on the record:
 * recordError sets stickyError, which makes enter() refuse later calls, while recordQueryError
 * stores just the return code.
 */
#include "context/call_checks.h"

#include <cstdarg>

#include "context/alloc.h"
#include "context/api_call.h"
#include "context/model_instance.h"
#include "output/message.h"

void recordQueryError(ZV_context *zc, int code) { zc->returnCode = code; }

// The sticky mark outlives the failing call: enter() tests it and from then on answers -515
// without another message.
void recordError(ZV_context *zc, int code) {
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  zc->stickyError = 1;
}

int checkContextCreated(ZV_context *zc, const char *fn) {
  if (zc->newInterfaceReady == 1) return 0;
  recordError(zc, -515);
  logMessage(zc, "ERROR: ZV_new*() must be called before calling %s().\n", fn);
  return 1;
}

// Reports just the first missing part, in the order variables, constraints, objective, residuals.
// With needVars and needObj set and only the variables added, the message names ZV_add_obj*(). A
// context without a model counts as having nothing added, yet passes when no part is needed.
int checkModelBuilt(ZV_context *zc, int needVars, int needCons, int needObj, int needRsds,
                    const char *fn) {
  if (checkContextCreated(zc, fn) != 0) return 1;
  const ModelInstance *model = zc->model;
  struct Need {
    int needed;
    int32_t added;
    const char *adder;
  };
  const Need needs[] = {
      {needVars, model ? model->varsAdded : 0, "var"},
      {needCons, model ? model->consAdded : 0, "con"},
      {needObj, model ? model->objAdded : 0, "obj"},
      {needRsds, model ? model->rsdsAdded : 0, "rsd"},
  };
  for (const Need &need : needs) {
    if (need.needed == 0 || need.added == 1) continue;
    recordError(zc, -515);
    logMessage(zc, "ERROR: ZV_add_%s*() must be called before %s().\n", need.adder, fn);
    return 1;
  }
  return 0;
}

// Level 0 means never solved. Both -1 (assembled and unchanged) and the positive change levels
// pass, so a change may follow another change without a solve between them.
int checkSolvedBefore(ZV_context *zc, const char *fn) {
  if (zc->modelChangeLevel != 0) return 0;
  recordError(zc, -515);
  logMessage(zc, "ERROR: %s() can only be called to modify the existing problem\n", fn);
  logMessage(zc, "       after an initial solve has been performed.\n");
  return 1;
}

int checkNotAfterSolve(ZV_context *zc, const char *fn) {
  if (zc->modelChangeLevel == 0) return 0;
  recordError(zc, -515);
  logMessage(zc, "ERROR: %s() cannot be called to modify the existing problem\n", fn);
  logMessage(zc, "       after a solve.\n");
  return 1;
}

void markModelChanged(ZV_context *zc, ModelChange change) {
  // From -1, CHANGE_QUADRATIC gives 2, and a later CHANGE_LINEAR leaves it at 2, so the largest
  // change is remembered. Level 0 has to stay 0, because the two solve-order guards read it as
  // never solved.
  if (zc->modelChangeLevel != 0 && zc->modelChangeLevel < change) zc->modelChangeLevel = change;
}

// Logs without recording a code, so a skipped start value does not make the call fail.
void warnUndefinedPrimalStart(ZV_context *zc, int j) {
  logMessage(zc, "WARNING: Initial primal value x[%d] is undefined.\n", j);
  logMessage(zc, "         Skip initializing this variable.\n");
}

void warnUndefinedDualStart(ZV_context *zc, bool ofVariable, int i) {
  if (ofVariable) {
    logMessage(zc, "WARNING: Initial dual value corresponding to variable x[%d] is undefined.\n", i);
  } else {
    logMessage(zc, "WARNING: Initial dual value corresponding to constraint c[%d] is undefined.\n", i);
  }
  logMessage(zc, "         Skip initializing this dual variable.\n");
}

// ---- ApiCall ----

namespace {

struct ItemText {
  const char *plural;  // in "The number of %s passed to"
  const char *noun;    // in "%s index %d outside of range."
  // Code for an index out of range; the count checks return -526 whatever the kind of item.
  int rangeCode;
};

ItemText itemText(Items items) {
  switch (items) {
    case Items::Vars: return {"variables", "Variable", -528};
    case Items::Cons: return {"constraints", "Constraint", -510};
    case Items::Rsds: return {"residuals", "Residual", -532};
    case Items::CompCons: return {"complementarity constraints", "Complementarity constraint", -510};
    case Items::Nonzeros: break;
  }
  return {"nonzero elements", "Nonzero", -526};
}

}  // namespace

// Nonzeros have no count in the context and yield 0, which is why countWithin() must exempt them
// from its upper limit.
int itemCount(const ZV_context *zc, Items items) {
  switch (items) {
    case Items::Vars: return zc->app_n;
    case Items::Cons: return zc->app_m;
    case Items::Rsds: return zc->rsd_n;
    case Items::CompCons: return zc->app_ncc;
    case Items::Nonzeros: break;
  }
  return 0;
}

// Builds the list 0, 1, ..., count-1, for example 0, 1, 2 when app_n is 3. The count is taken once
// here, so the list does not follow a model that grows later.
AllItemsList::AllItemsList(ZV_context *zc, Items items) : count(itemCount(zc, items)) {
  allocInts(zc, &indices, static_cast<uint64_t>(count));
  for (int k = 0; k < count; ++k) indices[k] = k;
}

AllItemsList::~AllItemsList() { freeInts(&indices); }

// Hands the code back so that a check can record, log and return in one statement. The kind of the
// call decides whether the failure is sticky: Build blocks later calls, other kinds do not.
int ApiCall::error(int code, const char *format, ...) const {
  if (kind == CallKind::Build) {
    recordError(zc, code);
  } else {
    recordQueryError(zc, code);
  }
  va_list args;
  va_start(args, format);
  vlogMessage(zc, format, args);
  va_end(args);
  return code;
}

int ApiCall::enter(int quiet) const {
  // The pointer must be checked before stickyError is read through it.
  if (int rc = validContext(quiet)) return rc;
  if (zc->stickyError == 1) return -515;
  return 0;
}

int ApiCall::validContext(int quiet) const {
  // Nothing is recorded on failure, since there is no usable context to hold the code.
  return checkContextPointer(zc, quiet, fn) != 0 ? -516 : 0;
}

// Unpacks the bit mask into the separate flags of checkModelBuilt(). That guard records through
// recordError(), so a refusal is sticky whatever the kind of this call.
int ApiCall::needModel(unsigned needs) const {
  const bool refused = checkModelBuilt(zc, (needs & NEED_VARS) != 0, (needs & NEED_CONS) != 0,
                                       (needs & NEED_OBJ) != 0, (needs & NEED_RSDS) != 0, fn) != 0;
  return refused ? -515 : 0;
}

int ApiCall::solvedBefore() const { return checkSolvedBefore(zc, fn) != 0 ? -515 : 0; }
// The message goes to the context that owns the running routine, not to the one passed in. No code
// is stored in either, so the refusal is not sticky and is seen in the return value alone.
int ApiCall::notInRowRoutine() const {
  ZV_context *owner = rowRoutineOwner(zc);
  if (owner == nullptr) return 0;
  logMessage(owner,
             "ERROR: %s() cannot be called from a lazy-constraint or user-cut routine, which may\n"
             "       only add linear constraints to the sub-problem it is given.\n",
             fn);
  return -515;
}

int ApiCall::notAfterSolve() const { return checkNotAfterSolve(zc, fn) != 0 ? -515 : 0; }
int ApiCall::contextCreated() const { return checkContextCreated(zc, fn) != 0 ? -515 : 0; }

int ApiCall::countNonNegative(int64_t n, Items items) const {
  if (n >= 0) return 0;
  return error(-526, "ERROR: The number of %s passed to %s() must be non-negative.\n",
               itemText(items).plural, fn);
}

// The limit itself is allowed: with app_n at 5, a count of 5 passes and 6 returns -526. For
// nonzeros just the sign is tested.
int ApiCall::countWithin(int64_t n, Items items) const {
  if (int rc = countNonNegative(n, items)) return rc;
  const int count = itemCount(zc, items);
  if (items == Items::Nonzeros || n <= count) return 0;
  return error(-526, "ERROR: The number of %s passed to %s() must not exceed %d.\n",
               itemText(items).plural, fn, count);
}

int ApiCall::notNull(const void *array, const char *param) const {
  if (array != nullptr) return 0;
  return error(-517, "ERROR: Parameter %s passed to %s() is NULL.\n", param, fn);
}

int ApiCall::callbackNotNull(const void *cb) const {
  if (cb != nullptr) return 0;
  return error(-517, "ERROR: Callback structure cb passed to %s() is NULL.\n", fn);
}

// Takes 64 bits so that a wide index is compared before any narrowing. With app_m at 4, constraint
// indices 0 to 3 pass and 4 returns -510.
int ApiCall::index(Items items, int64_t i) const {
  const int count = itemCount(zc, items);
  if (i >= 0 && i < count) return 0;
  const ItemText text = itemText(items);
  const int code = error(text.rangeCode, "ERROR: %s index %lld outside of range.\n", text.noun,
                         static_cast<long long>(i));
  logMessage(zc, "       The index should be less than %d and non-negative.\n", count);
  return code;
}

// Like the other undefined* members, this tests nothing: the caller has already found the bad
// value, and the result is a failure code in either case.
int ApiCall::undefinedBound(Items items, const char *which, int i) const {
  const bool ofVariable = items == Items::Vars;
  return error(ofVariable ? -514 : -513, "ERROR: The %s bound specified for %s index %d is undefined.\n",
               which, ofVariable ? "variable" : "constraint", i);
}

int ApiCall::undefinedConCoef(int pos, int con, int var) const {
  // error() has to run first, since it records the code and logs the opening line that the next
  // message completes.
  const int code = error(-507, "ERROR: Coefficient %d corresponding to constraint %d and variable %d.\n",
                         pos, con, var);
  logMessage(zc, "       is undefined.\n");
  return code;
}

int ApiCall::undefinedObjCoef(int pos, int var) const {
  const int code = error(-529, "ERROR: Objective coefficient %d corresponding to variable %d.\n", pos, var);
  logMessage(zc, "       is undefined.\n");
  return code;
}

int ApiCall::undefinedRsdCoef(int pos, int rsd, int var) const {
  const int code = error(-531, "ERROR: Coefficient %d corresponding to residual %d and variable %d.\n",
                         pos, rsd, var);
  logMessage(zc, "       is undefined.\n");
  return code;
}

int ApiCall::undefinedConstant(Items items, int pos, int item) const {
  const bool ofResidual = items == Items::Rsds;
  return error(ofResidual ? -531 : -507, "ERROR: constants[%d] corresponding to %s %d is undefined.\n", pos,
               ofResidual ? "residual" : "constraint", item);
}

int ApiCall::undefinedObjConstant() const {
  return error(-529, "ERROR: Objective constant passed to %s() is undefined.\n", fn);
}

int ApiCall::badVarType(int value, int j) const {
  return error(-527, "ERROR: Bad value %d for variable type (x[%d]).\n", value, j);
}

bool refuseStaleModel(ZV_context *zc, const char *fn) {
  // False does not mean that the call may go on: the first two conditions are left to the caller.
  // A null model belongs to the older interface, and level -1 means assembled and unchanged. A
  // model at level 0 was never assembled and is refused.
  if (zc->stickyError == 1 || zc->problemLoaded == 0 || zc->model == nullptr || zc->modelChangeLevel == -1) {
    return false;
  }
  logMessage(zc, "ERROR: %s() cannot be called for a model built or changed through the ZV_\n", fn);
  logMessage(zc, "       interface since its last ZV_solve() or ZV_update().\n");
  zc->returnCode = -515;
  return true;
}
