// Runs of the knapsack cover separators for the tests: the root separator
// over a finalised model with its stored rows, debug lines and messages;
// the tree separator at a node with the cuts it put into the pool; and the
// 0-1 points of a model's binaries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "context/context.h"
#include "cut_test_model.h"
#include "cuts/linear_row_store.h"
#include "cuts/pool.h"
#include "zorvan.h"

namespace kctest {

// One row lo <= coefs . x <= up of the linear-row store or of a pool.
struct Row {
  std::vector<int32_t> cols;
  std::vector<double> coefs;
  double lo;
  double up;
  int32_t family;
  double activity(const std::vector<double> &x) const;
  bool holds(const std::vector<double> &x, double tol = 1e-9) const;
};

// Rows with an infinite lower side read -DBL_MAX; a test compares them by
// these fields.
bool operator==(const Row &a, const Row &b);
std::ostream &operator<<(std::ostream &os, const Row &r);

// A store owned by the test.
class StoreHolder {
 public:
  explicit StoreHolder(ZV_context *zc) : store_(LINCONScreate(zc->app_n, zc->app_m, zc)) {}
  ~StoreHolder() { LINCONSfree(store_); }
  StoreHolder(const StoreHolder &) = delete;
  StoreHolder &operator=(const StoreHolder &) = delete;
  MINLPlincons *get() const { return store_; }

 private:
  MINLPlincons *store_;
};

std::vector<Row> storeRows(const MINLPlincons *store);
std::vector<Row> poolRows(const CUTSpool *pool);

// The root separator on ctx (finalised, Jacobian values set, solve timer
// started) with debug output on.
struct RootRun {
  int32_t candidates = 0;
  int32_t rows = 0;  // the count it reports
  std::vector<Row> stored;
  std::string debug;  // the debug file's lines
  std::string log;    // the messages of ctx
};
RootRun runRoot(ZV_context *ctx);

// A model of n binaries in [0, 1] with the given rows.
cuttest::CutModel binaries(int n, std::vector<cuttest::ModelRow> rows);

// Builds a model into ctx as a solve at x leaves it, with the solve's timer started.
void prepareModel(ZV_context *ctx, const cuttest::CutModel &model, const std::vector<double> &x);

// Calls visit(point) for every 0-1 point of the binaries of types in the box
// [lo, up] (other entries at 0).
template <typename Visit>
void forEachBinaryPoint(const std::vector<int> &types, const double lo[], const double up[], Visit visit) {
  std::vector<int> binaries;
  for (size_t j = 0; j < types.size(); ++j) {
    if (types[j] == ZVL_VARTYPE_BINARY) binaries.push_back(static_cast<int>(j));
  }
  std::vector<double> point(types.size(), 0.0);
  for (uint32_t mask = 0; mask < (1u << binaries.size()); ++mask) {
    bool inBox = true;
    for (size_t t = 0; t < binaries.size(); ++t) {
      const int j = binaries[t];
      point[j] = (mask >> t & 1u) != 0 ? 1.0 : 0.0;
      inBox = inBox && point[j] >= lo[j] && point[j] <= up[j];
    }
    if (inBox) visit(point);
  }
}

}  // namespace kctest
