// The three shapes of the setters and getters over variables and constraints:
// the list form (count, index list, values), the singular form (one index,
// one value; it reports under the list form's name) and the _all form (every
// item, values in index order; it runs the family's entry checks under its
// own name and then the list form over 0..N-1).
//
// A family gives its names, its entry checks and one per-item operation
// op(call, index, position, value) -> 0 or an error code, run under the
// context mutex after the index check. `prepare(call)` runs under the mutex
// before the first item.
#pragma once

#include <cstdint>

#include "context/alloc.h"
#include "context/api_call.h"

enum class SolveGuard { None, NotAfterSolve, SolvedBefore };

struct SetterFamily {
  const char *allName;
  const char *listName;
  Items items;
  SolveGuard solveGuard;
  const char *valueParam;  // name in the NULL message; nullptr: the family takes no values
};

inline const char *indexParam(Items items) {
  if (items == Items::Rsds) return "indexRsds";
  if (items == Items::CompCons) return "indexCompCons";
  return items == Items::Vars ? "indexVars" : "indexCons";
}
// Pairs need no model flag of their own: their setters test the pair count.
inline unsigned itemNeeds(Items items) {
  if (items == Items::Rsds) return NEED_RSDS;
  if (items == Items::CompCons) return NEED_NONE;
  return items == Items::Vars ? NEED_VARS : NEED_CONS;
}

struct NoPrepare {
  int operator()(const ApiCall &) const { return 0; }
};

// Context pointer, sticky error and the call-order guards.
inline int enterBuilder(const ApiCall &call, unsigned needs, SolveGuard solveGuard) {
  if (int rc = call.enter()) return rc;
  if (int rc = call.needModel(needs)) return rc;
  if (solveGuard == SolveGuard::NotAfterSolve) return call.notAfterSolve();
  if (solveGuard == SolveGuard::SolvedBefore) return call.solvedBefore();
  return 0;
}

inline int enterSetter(const ApiCall &call, const SetterFamily &f) {
  return enterBuilder(call, itemNeeds(f.items), f.solveGuard);
}

template <typename T, typename Op, typename Prepare = NoPrepare>
int setItems(const SetterFamily &f, ZV_context *zc, int count, const int *indices, const T *values,
             Op op, Prepare prepare = {}, Locking locking = Locking::Take) {
  const ApiCall call{zc, f.listName, CallKind::Build, locking};
  if (int rc = enterSetter(call, f)) return rc;
  if (count == 0) return 0;
  if (int rc = call.countNonNegative(count, f.items)) return rc;
  if (int rc = call.notNull(indices, indexParam(f.items))) return rc;
  if (f.valueParam != nullptr) {
    if (int rc = call.notNull(values, f.valueParam)) return rc;
  }
  return call.locked([&] {
    if (int rc = prepare(call)) return rc;
    for (int k = 0; k < count; ++k) {
      if (int rc = call.index(f.items, indices[k])) return rc;
      if (int rc = op(call, indices[k], k, values != nullptr ? values[k] : T{})) return rc;
    }
    return 0;
  });
}

template <typename T, typename Op, typename Prepare = NoPrepare>
int setItem(const SetterFamily &f, ZV_context *zc, int index, T value, Op op, Prepare prepare = {}) {
  const ApiCall call{zc, f.listName};
  if (int rc = enterSetter(call, f)) return rc;
  return call.locked([&] {
    if (int rc = prepare(call)) return rc;
    if (int rc = call.index(f.items, index)) return rc;
    return op(call, index, 0, value);
  });
}

// Runs list(count, indices) over every item after `enter` passed under the
// _all name.
template <typename Enter, typename List>
int forAllItems(ZV_context *zc, const char *allName, Items items, Enter enter, List list) {
  const ApiCall call{zc, allName};
  if (int rc = enter(call)) return rc;
  return call.guarded([&] {
    const AllItemsList all(zc, items);
    return list(all.count, all.indices);
  });
}

template <typename List>
int setAllItems(const SetterFamily &f, ZV_context *zc, List list) {
  return forAllItems(zc, f.allName, f.items, [&](const ApiCall &call) { return enterSetter(call, f); },
                     list);
}

// Getters take no lock and their argument errors are not sticky.
enum class GetterEntry {
  GuardThenSticky,  // pointer, call order, sticky error
  StickyThenGuard,  // pointer, sticky error, call order
  GuardOnly,        // pointer, call order
  StickyOnly,       // pointer, sticky error
};

struct GetterFamily {
  const char *allName;
  const char *listName;    // name of the call-order guard
  const char *reportName;  // name of the pointer check and of the argument messages
  Items items;
  GetterEntry entry;
  bool countLimited;       // a count above the item count is refused
  const char *valueParam;
};

inline int enterGetter(ZV_context *zc, const GetterFamily &f, const char *guardName, const char *reportName) {
  const ApiCall guard{zc, guardName, CallKind::Query};
  if (checkContextPointer(zc, 0, reportName) != 0) return -516;
  if (f.entry == GetterEntry::StickyThenGuard && zc->stickyError == 1) return -515;
  if (f.entry == GetterEntry::StickyOnly) return zc->stickyError == 1 ? -515 : 0;
  if (int rc = guard.needModel(itemNeeds(f.items))) return rc;
  if (f.entry == GetterEntry::GuardThenSticky && zc->stickyError == 1) return -515;
  return 0;
}

// read(index) -> T; `present()` false returns 0 without writing anything.
template <typename T, typename Read, typename Present>
int getItems(const GetterFamily &f, ZV_context *zc, int count, const int *indices, T *out, Read read,
             Present present) {
  if (int rc = enterGetter(zc, f, f.listName, f.reportName)) return rc;
  const ApiCall call{zc, f.reportName, CallKind::Query};
  if (count == 0) return 0;
  if (int rc = f.countLimited ? call.countWithin(count, f.items) : call.countNonNegative(count, f.items)) {
    return rc;
  }
  if (int rc = call.notNull(indices, indexParam(f.items))) return rc;
  if (int rc = call.notNull(out, f.valueParam)) return rc;
  if (!present()) return 0;
  for (int k = 0; k < count; ++k) {
    if (int rc = call.index(f.items, indices[k])) return rc;
    out[k] = read(indices[k]);
  }
  return 0;
}

template <typename T, typename Read, typename Present>
int getItem(const GetterFamily &f, ZV_context *zc, int index, T *out, Read read, Present present) {
  if (int rc = enterGetter(zc, f, f.listName, f.reportName)) return rc;
  const ApiCall call{zc, f.reportName, CallKind::Query};
  if (f.countLimited) {
    if (int rc = call.countWithin(1, f.items)) return rc;
  }
  if (int rc = call.notNull(out, f.valueParam)) return rc;
  if (!present()) return 0;
  if (int rc = call.index(f.items, index)) return rc;
  *out = read(index);
  return 0;
}

template <typename List>
int getAllItems(const GetterFamily &f, ZV_context *zc, List list) {
  return forAllItems(zc, f.allName, f.items,
                     [&](const ApiCall &call) { return enterGetter(zc, f, call.fn, call.fn); }, list);
}

struct AlwaysPresent {
  bool operator()() const { return true; }
};
