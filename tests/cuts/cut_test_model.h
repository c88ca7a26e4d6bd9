// Small linear models with integer variables for the tests of the cut code:
// built through the exported calls, finalised as a solve would, with the
// Jacobian and constraint values a solve at a point leaves; node contexts
// cloned from them; and owners of pools and row sets.
#pragma once

#include <cstdint>
#include <vector>

#include "context/context.h"
#include "cuts/pool.h"
#include "cuts/separation_sets.h"

namespace cuttest {

constexpr double kInf = 1e20;  // the default bound range

struct ModelRow {
  std::vector<int> vars;
  std::vector<double> coefs;
  double lo;
  double up;
  double constant = 0.0;
};

struct CutModel {
  std::vector<double> xLo, xUp;
  std::vector<int> types;  // ZVL_VARTYPE_*
  std::vector<ModelRow> rows;
};

// Builds the model into a fresh context and finalises it.
void buildCutModel(ZV_context *zc, const CutModel &model);
// A finalised context as a solve at x leaves it: the Jacobian values of the
// linear rows and the constraint values (constants included).
void setPointValues(ZV_context *zc, const std::vector<double> &x);

// A node relaxation of parent: a clone with its problem, integrality and
// Jacobian values.
class NodeContext {
 public:
  explicit NodeContext(ZV_context *parent);
  ~NodeContext();
  NodeContext(const NodeContext &) = delete;
  NodeContext &operator=(const NodeContext &) = delete;
  ZV_context *get() const { return zc_; }
  ZV_context *operator->() const { return zc_; }

 private:
  ZV_context *zc_ = nullptr;
};

// A pool made by poolCreate, released with it.
class PoolHolder {
 public:
  PoolHolder(ZV_context *zc, int32_t hashSize);
  ~PoolHolder();
  PoolHolder(const PoolHolder &) = delete;
  PoolHolder &operator=(const PoolHolder &) = delete;
  CUTSpool *get() const { return pool_; }
  CUTSpool *operator->() const { return pool_; }

 private:
  CUTSpool *pool_;
};

// Appends one cut with its row; the cut's id.
int32_t addRow(CUTSpool *pool, const std::vector<int32_t> &cols, const std::vector<double> &coefs, double lo,
               double up);

using RowSetHolder = CUTSrowSetOwner;

// Row r of a row set as vectors.
std::vector<int32_t> rowCols(const CUTSrowSet &set, int32_t r);
std::vector<double> rowCoefs(const CUTSrowSet &set, int32_t r);
// Row r's activity at the dense point x.
double rowActivity(const CUTSrowSet &set, int32_t r, const std::vector<double> &x);

}  // namespace cuttest
