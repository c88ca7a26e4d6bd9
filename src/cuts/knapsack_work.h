// The work area of the tree knapsack separator: the scratch arrays of one
// row's knapsack, cover and lifting, for up to n variables. The classic
// branch and bound keeps one in the mixed-integer context while tree
// knapsack separation is on; a separation that finds it missing, too small
// or in use by another separation works in an area of its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "context/context.h"
#include "cuts/knapsack_exact.h"

struct CUTSknapsackWork {
  int32_t n;                       // entries of every array
  std::atomic<bool> busy{false};   // a separation works in the area
  int32_t *rowCols;                // the node row
  double *rowCoefs;
  int32_t *itemVars;               // its knapsack
  double *itemWeights;
  int32_t *itemFlags;
  int32_t *buildStatus;            // the knapsack builder's work
  double *buildWeights;
  int32_t *buildFlags;
  int32_t *members;                // the cover inequality being lifted
  double *coefs;
  int32_t *candidates;             // the lifting steps' work
  double *alphas;
  int32_t *marks;
  KnapsackItem *items;             // the exact solver's items
};

// Makes the area of ctx for its app_n variables (a previous one is freed).
void CUTSallocTreeKnapsackWork(ZV_context *ctx);
// Frees the area of ctx; nothing when there is none.
void CUTSfreeTreeKnapsackWork(ZV_context *ctx);

// The area one separation works in: ctx's own when it exists, has room for
// n variables and no other separation holds it; else a new one made from
// sub and freed with the lease.
class KnapsackWorkLease {
 public:
  KnapsackWorkLease(ZV_context *ctx, ZV_context *sub, int32_t n);
  ~KnapsackWorkLease();
  KnapsackWorkLease(const KnapsackWorkLease &) = delete;
  KnapsackWorkLease &operator=(const KnapsackWorkLease &) = delete;
  CUTSknapsackWork &get() const { return *work_; }
  bool ownArea() const { return owned_; }

 private:
  CUTSknapsackWork *work_ = nullptr;
  bool owned_ = false;
};
