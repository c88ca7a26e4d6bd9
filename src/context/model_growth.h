// All-or-nothing growth of the model for the builders and whole-model
// loaders.
//
// A builder first makes room for everything it will store, through one
// ModelGrowth: grow() resizes a block keeping its contents, and when memory
// runs out it leaves that block as it was and throws -503 (the allocators'
// out-of-memory path, with its message and HINT lines). Only after commit()
// does the builder write entries into the room it made and raise the
// counts, which allocates nothing. A ModelGrowth that is not committed
// (a growth failed) brings every block it grew back to its old length,
// restores the lengths it was asked to remember and repoints the stores'
// views of finalised lists, so the model is exactly as before the call and
// the context stays usable. Entries written into the new room before the
// commit (default values of new items) are beyond every count, so they
// change nothing either.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "context/context.h"

struct ModelInstance;

class ModelGrowth {
 public:
  explicit ModelGrowth(ZV_context *zc) : zc_(zc) {}
  ~ModelGrowth();
  ModelGrowth(const ModelGrowth &) = delete;
  ModelGrowth &operator=(const ModelGrowth &) = delete;

  // Room for newLength elements in *p, its first oldLength elements kept
  // (a NULL block is created zero-filled); nothing when the block exists
  // and newLength <= oldLength.
  template <typename T>
  void grow(T **p, int64_t oldLength, int64_t newLength) {
    if (*p != nullptr && newLength <= oldLength) return;
    const bool wasNull = *p == nullptr;
    void *block = growBlock(*p, sizeof(T), newLength);
    *p = static_cast<T *>(block);
    const uint64_t oldBytes = static_cast<uint64_t>(oldLength < 0 ? 0 : oldLength) * sizeof(T);
    undo_.emplace_back([p, wasNull, oldBytes] { *p = static_cast<T *>(shrinkBack(*p, wasNull, oldBytes)); });
  }
  // grow(), then entries [oldLength, newLength) := fill.
  template <typename T, typename F>
  void extend(T **p, int64_t oldLength, int64_t newLength, F fill) {
    grow(p, oldLength, newLength);
    for (int64_t k = oldLength; k < newLength; ++k) (*p)[k] = static_cast<T>(fill);
  }
  // extend() for the arrays that exist only once their setter ran.
  template <typename T, typename F>
  void extendIfPresent(T **p, int64_t oldLength, int64_t newLength, F fill) {
    if (*p != nullptr) extend(p, oldLength, newLength, fill);
  }
  // A recorded length that the growth changes: restored when not committed.
  void remember(int64_t *length);

  // The growth is kept (the views of finalised lists follow arrays that
  // moved); from here on the caller only writes.
  void commit();

 private:
  // The grown block (the old one when the growth fails: -503 is thrown).
  void *growBlock(void *block, uint64_t width, int64_t newLength);
  // The block brought back to oldBytes (freed when it was created).
  static void *shrinkBack(void *block, bool wasNull, uint64_t oldBytes);
  void rollBack();

  ZV_context *zc_;
  bool committed_ = false;
  std::vector<std::function<void()>> undo_;  // newest last
};

// The stores' views of every finalised list pointed at the list arrays
// again (after those arrays moved).
void repointListViews(ModelInstance *model);

// Room in the open Jacobian, Hessian and residual lists for `count`
// entries (the recorded allocated lengths grow with it).
void growJacobianRoom(ModelGrowth &g, ModelInstance *model, int64_t count);
void growHessianRoom(ModelGrowth &g, ModelInstance *model, int64_t count);
void growResidualRoom(ModelGrowth &g, ModelInstance *model, int64_t count);

// The counts and flags that the adding builders raise. A whole-model
// loader builds into a model without items through several builders; when
// one of them runs out of memory (and so changed nothing), the loader takes
// back what the earlier ones added, so the load is all or nothing too.
class ModelCounts {
 public:
  explicit ModelCounts(const ZV_context *zc);
  void restore(ZV_context *zc) const;

 private:
  int32_t appN_, appM_, rsdN_, objGoal_, objType_;
  int32_t varsAdded_, consAdded_, objAdded_, rsdsAdded_, nVars_, nCons_, nRsds_;
  int32_t conLinearAdded_, objLinearAdded_, conQuadraticAdded_, objQuadraticAdded_;
  int64_t nCJacNnz_, nHessNnz_, nRJacNnz_;
  int64_t linObjTerms_, linConTerms_, linRsdTerms_, quadTerms_, quadObjTerms_, quadConTerms_;
};
