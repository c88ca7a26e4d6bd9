// The protocol every exported call follows.
//
//   ZV_API int ZV_set_var_lobnds(ZV_context *zc, int nV, const int *indexVars,
//                                const double *xLoBnds) {
//     const ApiCall call{zc, "ZV_set_var_lobnds"};
//     if (int rc = call.enter()) return rc;                 // -516, sticky -515
//     if (int rc = call.needModel(NEED_VARS)) return rc;    // call order, -515
//     if (nV == 0) return 0;
//     if (int rc = call.countWithin(nV, Items::Vars)) return rc;
//     if (int rc = call.notNull(indexVars, "indexVars")) return rc;
//     if (int rc = call.notNull(xLoBnds, "xLoBnds")) return rc;
//     return call.locked([&] { return setVarLoBndsCore(call, nV, indexVars, xLoBnds); });
//   }
//
// `locked` takes the context mutex, runs the unlocked core and turns any
// exception into a stored code (out of memory: -503, solve state 5); the mutex
// is released on every path. The `_all` forms use overAllItems. A query call uses ApiCall{zc, name, CallKind::Query}
// (its argument errors are not sticky) and `guarded` instead of `locked`.
// Errors found inside a core (bad index, undefined value) are reported through
// the same ApiCall, which knows the exported name and the call kind.
#pragma once

#include <cstdint>
#include <utility>

#include "context/api_guard.h"
#include "context/call_checks.h"
#include "context/context.h"

enum class CallKind { Build, Query };

// Whether a call takes the context mutex itself or runs for an internal
// caller that holds it already (a whole-model loader running the builders).
enum class Locking { Take, Held };

// The item families of the builders, setters and getters.
enum class Items { Vars, Cons, Rsds, CompCons, Nonzeros };

// Flags of needModel().
enum ModelNeeds : unsigned { NEED_NONE = 0, NEED_VARS = 1, NEED_CONS = 2, NEED_OBJ = 4, NEED_RSDS = 8 };

// The current number of items of a family (app_n, app_m, rsd_n, app_ncc; 0 for nonzeros).
int itemCount(const ZV_context *zc, Items items);

// The index list 0, 1, ..., N-1 over a family's current items, released on scope exit.
struct AllItemsList {
  AllItemsList(ZV_context *zc, Items items);
  ~AllItemsList();
  AllItemsList(const AllItemsList &) = delete;
  AllItemsList &operator=(const AllItemsList &) = delete;
  int count;
  int32_t *indices = nullptr;
};

struct ApiCall {
  ZV_context *zc;
  const char *fn;  // exported name used in every message
  CallKind kind = CallKind::Build;
  Locking locking = Locking::Take;

  // Context pointer (-516, message on stderr) and sticky error (-515, silent).
  int enter(int quiet = 0) const;
  // Context pointer only, for calls that do not test the sticky error.
  int validContext(int quiet = 0) const;

  // Call-order guards; each returns 0 or -515 after a full error record.
  int needModel(unsigned needs) const;
  int solvedBefore() const;
  // -515 with a message to the routine's owner when the call changes the
  // shape of a sub-context beyond linear rows from inside a lazy-constraint
  // or user-cut routine (RowRoutineScope); nothing is stored.
  int notInRowRoutine() const;
  int notAfterSolve() const;
  int contextCreated() const;

  // Whole-argument checks; each returns 0 or the error code.
  int countNonNegative(int64_t n, Items items) const;  // -526
  int countWithin(int64_t n, Items items) const;       // -526: negative or above the item count
  int notNull(const void *array, const char *param) const;  // -517
  int callbackNotNull(const void *cb) const;                 // -517

  // Per-item checks and errors; each returns 0 or the error code.
  int index(Items items, int64_t i) const;  // -528 / -510 / -532
  int undefinedBound(Items items, const char *which, int i) const;  // -514 / -513
  int undefinedConCoef(int pos, int con, int var) const;            // -507
  int undefinedObjCoef(int pos, int var) const;                     // -529
  int undefinedRsdCoef(int pos, int rsd, int var) const;            // -531
  int undefinedConstant(Items items, int pos, int item) const;      // -507 / -531
  int undefinedObjConstant() const;                                 // -529
  int badVarType(int value, int j) const;                           // -527

  // An error record of this call's kind with a printf-style message
  // ("%s" conventionally first, filled by the caller); returns code.
  int error(int code, const char *format, ...) const __attribute__((format(printf, 3, 4)));

  // Steps 6 to 9: lock, run core() -> int, convert exceptions, unlock
  // (with Locking::Held the caller's lock covers the work).
  template <typename Core>
  int locked(Core &&core) const {
    if (locking == Locking::Held) return guarded(std::forward<Core>(core));
    const ContextLock lock(zc);
    if (!lock.held()) return refuseReentrantCall(zc, fn);
    return guarded(std::forward<Core>(core));
  }

  // locked() for a core that grows the model's stores. Such a core makes
  // all its room through a ModelGrowth before it changes anything
  // (context/model_growth.h): running out of memory returns -503 with the
  // model as it was, and the context stays usable.
  template <typename Core>
  int lockedGrowth(Core &&core) const {
    return locked(std::forward<Core>(core));
  }

  // The `_all` shape: context pointer, the family's guard, then
  // plural(count, indices) over every current item (its own protocol).
  template <typename Plural>
  int overAllItems(Items items, unsigned needs, Plural &&plural) const {
    if (checkContextPointer(zc, 0, fn) != 0) return -516;
    if (int rc = needModel(needs)) return rc;
    return guarded([&] {
      const AllItemsList all(zc, items);
      return std::forward<Plural>(plural)(all.count, all.indices);
    });
  }

  // core() -> int with exceptions converted to a stored code, without locking.
  template <typename Core>
  int guarded(Core &&core) const {
    try {
      return std::forward<Core>(core)();
    } catch (...) {
      return recordFailure(zc, fn);
    }
  }
};
