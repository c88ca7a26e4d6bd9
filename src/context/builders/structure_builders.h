// The shapes of the linear and quadratic structure builders and the unlocked
// linear cores that the quadratic builders hand their linear terms to.
//
// A family of calls has a list form (`_struct`: count and term arrays), a
// form for the terms of one constraint or residual (`_struct_one`: it repeats
// the one index and runs the list form) and a single-term form (`_term`: it
// reports under the list form's name).
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "context/builders/item_shapes.h"
#include "context/scratch_array.h"

struct StructureFamily {
  const char *structName;
  const char *oneName;  // nullptr: the family has no _struct_one form
  unsigned needs;
  SolveGuard solveGuard;
  bool nonlinearRows = false;  // refused inside a lazy-constraint or user-cut routine
};

// The guards of every form: no nonlinear rows from a row routine, then the
// builder's own.
inline int enterStructure(const StructureFamily &f, const ApiCall &call) {
  if (f.nonlinearRows) {
    if (int rc = call.notInRowRoutine()) return rc;
  }
  return enterBuilder(call, f.needs, f.solveGuard);
}

// An array argument and its name in the NULL message.
struct ArrayParam {
  const void *array;
  const char *name;
};

// The list form: guards, a count of 0 returns 0, a negative count and NULL
// arrays (in argument order) are refused, then work(call).
template <typename Work>
int structShape(const StructureFamily &f, ZV_context *zc, int64_t nnz, std::initializer_list<ArrayParam> arrays,
                Work work, Locking locking = Locking::Take) {
  const ApiCall call{zc, f.structName, CallKind::Build, locking};
  if (int rc = enterStructure(f, call)) return rc;
  if (nnz == 0) return 0;
  if (int rc = call.countNonNegative(nnz, Items::Nonzeros)) return rc;
  for (const ArrayParam &a : arrays) {
    if (int rc = call.notNull(a.array, a.name)) return rc;
  }
  return work(call);
}

// The single-term form: guards under the list form's name, then work(call).
template <typename Work>
int termShape(const StructureFamily &f, ZV_context *zc, Work work) {
  const ApiCall call{zc, f.structName};
  if (int rc = enterStructure(f, call)) return rc;
  return work(call);
}

// The _struct_one form: guards and the count under its own name, then
// structCall(indices) with `index` repeated nnz times; no lock of its own.
template <typename Struct>
int oneShape(const StructureFamily &f, ZV_context *zc, int64_t nnz, int index, Struct structCall) {
  const ApiCall call{zc, f.oneName};
  if (int rc = enterStructure(f, call)) return rc;
  if (nnz == 0) return 0;
  if (int rc = call.countNonNegative(nnz, Items::Nonzeros)) return rc;
  return call.guarded([&] {
    const Scratch<int32_t> indices(zc, nnz);
    std::fill(indices.get(), indices.get() + nnz, index);
    return structCall(indices.get());
  });
}

// Unlocked cores of the linear adders: the caller holds the context mutex
// and has made the whole-argument checks; errors are reported through call.
int addConLinearTerms(const ApiCall &call, int64_t nnz, const int *cons, const int *vars, const double *coefs);
int addObjLinearTerms(const ApiCall &call, int64_t nnz, const int *vars, const double *coefs);
