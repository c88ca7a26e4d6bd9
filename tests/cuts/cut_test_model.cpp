/*
 * Sets up contexts, pools and rows for the cut tests. A model is built through the exported calls
 * and finalised, after which setPointValues writes the Jacobian, the constraint values and the
 * point straight into the context. A NodeContext clones such a context and evaluates the clone at
 * the parent's current point, so the parent's point must be set first. The remaining helpers fill
 * a pool row by row and read row sets back as copies.
 */
#include "cut_test_model.h"

#include <gtest/gtest.h>

#include "context/alloc.h"
#include "context/clone.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "support/model_builders.h"
#include "zorvan.h"

namespace cuttest {

// A failed assertion returns from this function only: the caller goes on with a context that was
// not finalised.
void buildCutModel(ZV_context *zc, const CutModel &model) {
  zvtest::variables(zc, model.xLo, model.xUp, {});
  ASSERT_EQ(ZV_set_var_types_all(zc, model.types.data()), 0);
  const int m = static_cast<int>(model.rows.size());
  ASSERT_EQ(ZV_add_cons(zc, m, nullptr), 0);
  for (int i = 0; i < m; ++i) {
    const ModelRow &row = model.rows[i];
    ASSERT_EQ(ZV_set_con_lobnd(zc, i, row.lo), 0);
    ASSERT_EQ(ZV_set_con_upbnd(zc, i, row.up), 0);
    if (!row.vars.empty()) zvtest::linearRow(zc, i, row.vars, row.coefs);
    if (row.constant != 0.0) {
      ASSERT_EQ(ZV_add_con_constant(zc, i, row.constant), 0);
    }
  }
  zvtest::finalizeAsSolve(zc);
}

void setPointValues(ZV_context *zc, const std::vector<double> &x) {
  std::vector<double> objGrad(static_cast<size_t>(zc->app_n) + 1, 0.0);
  std::fill(zc->app_jac, zc->app_jac + zc->app_nnzJ, 0.0);
  evalLinearGA(zc->model->linear, objGrad.data(), zc->app_jac);
  // The rows are linear, so each value is the constant plus the row's Jacobian entries times x,
  // for which x needs app_n entries.
  for (int32_t i = 0; i < zc->app_m; ++i) {
    double c = zc->app_cConstants != nullptr ? zc->app_cConstants[i] : 0.0;
    for (int64_t p = zc->app_jacRowStarts[i]; p < zc->app_jacRowStarts[i + 1]; ++p) {
      c += zc->app_jac[p] * x[zc->app_jacIndexVars[p]];
    }
    zc->app_c[i] = c;
  }
  std::copy(x.begin(), x.end(), zc->app_x);
}

NodeContext::NodeContext(ZV_context *parent) {
  zc_ = cloneSolverInstance(parent, nullptr, nullptr, nullptr, CLONE_NODE_SUBPROBLEM);
  EXPECT_NE(zc_, nullptr);
  EXPECT_EQ(copyModelAndParams(parent, zc_, 1, 0, 0), 0);
  std::vector<double> x(parent->app_x, parent->app_x + parent->app_n);
  setPointValues(zc_, x);
}

NodeContext::~NodeContext() { ZV_free(&zc_); }

PoolHolder::PoolHolder(ZV_context *zc, int32_t hashSize) : pool_(poolCreate(zc, nullptr, CUTS_POOL_OWN, hashSize)) {}

// poolFree comes first because it works on the record, which freeBytes then releases.
PoolHolder::~PoolHolder() {
  poolFree(pool_);
  void *record = pool_;
  freeBytes(&record);
}

int32_t addRow(CUTSpool *pool, const std::vector<int32_t> &cols, const std::vector<double> &coefs, double lo,
               double up) {
  int32_t id = -1;
  // poolAddCut supplies the id under which the row is then stored.
  EXPECT_EQ(poolAddCut(pool, &id), 0);
  poolSetCutRow(pool, static_cast<int32_t>(cols.size()), id, cols.data(), coefs.data(), lo, up);
  return id;
}

std::vector<int32_t> rowCols(const CUTSrowSet &set, int32_t r) {
  return std::vector<int32_t>(set.cols[r], set.cols[r] + set.nnz[r]);
}

std::vector<double> rowCoefs(const CUTSrowSet &set, int32_t r) {
  return std::vector<double>(set.coefs[r], set.coefs[r] + set.nnz[r]);
}

double rowActivity(const CUTSrowSet &set, int32_t r, const std::vector<double> &x) {
  double activity = 0.0;
  for (int32_t k = 0; k < set.nnz[r]; ++k) activity += set.coefs[r][k] * x[set.cols[r][k]];
  return activity;
}

}  // namespace cuttest
