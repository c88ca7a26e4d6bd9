/*
 * Carries small integer systems through the zero-half drivers and back into a form that tests can
 * compare. A system becomes a model through modelOf, runs through runRoot or a TreeNode, and its
 * resulting rows return as integer cuts through cutOf. For the tree driver a row set has to be
 * filled first, by buildModelRows or by fillRowSet, and then passed to separate. Expectations
 * inside these helpers are recorded against the test that calls them.
 */
#include "zerohalf_driver_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "context/alloc.h"
#include "cuts/row_set.h"
#include "cuts/zerohalf_drivers.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace zhtest {

namespace {

constexpr int32_t kHashSize = 10;

}  // namespace

cuttest::CutModel modelOf(const System &system) {
  cuttest::CutModel model;
  model.xLo.assign(system.lower.begin(), system.lower.end());
  model.xUp.assign(system.upper.begin(), system.upper.end());
  model.types.assign(system.lower.size(), ZVL_VARTYPE_INTEGER);
  for (const Row &row : system.rows) {
    const double rhs = row.rhs;
    // Any sense but L and G gets both sides, so an E row with right-hand side 0 becomes 0 <= a.x
    // <= 0.
    const double lo = row.sense == 'L' ? -cuttest::kInf : rhs;
    const double up = row.sense == 'G' ? cuttest::kInf : rhs;
    model.rows.push_back({std::vector<int>(row.cols.begin(), row.cols.end()),
                          std::vector<double>(row.coefs.begin(), row.coefs.end()), lo, up});
  }
  return model;
}

Cut cutOf(const kctest::Row &row) {
  Cut cut;
  cut.cols = row.cols;
  for (const double a : row.coefs) {
    // The cast below truncates, so a fractional coefficient is reported here first; the conversion
    // still goes on.
    EXPECT_EQ(a, std::round(a));
    cut.coefs.push_back(static_cast<int32_t>(a));
  }
  EXPECT_EQ(row.up, std::floor(row.up));
  EXPECT_LE(row.lo, -1e20);
  cut.rhs = static_cast<int32_t>(row.up);
  // A stored row does not carry its violation, so this zero must not be compared with a computed
  // one.
  cut.violation = 0.0;
  return cut;
}

RootRun runRoot(ZV_context *ctx, MINLPlincons *store) {
  // Declared outside the branch so that a store made here outlives the driver call and the reading
  // of its rows.
  std::unique_ptr<kctest::StoreHolder> own;
  if (store == nullptr) {
    own = std::make_unique<kctest::StoreHolder>(ctx);
    store = own->get();
  }
  RootRun run;
  CUTSaddZeroHalfRoot(ctx, ctx->app_jac, 0, nullptr, store, &run.examined, &run.derived);
  run.stored = kctest::storeRows(store);
  return run;
}

// The model must be in ctx before the node context is made from it. From here on only x holds the
// point, as the argument has been moved from.
TreeNode::TreeNode(const cuttest::CutModel &model, std::vector<double> point) : x(std::move(point)) {
  kctest::prepareModel(ctx.get(), model, x);
  sub = std::make_unique<cuttest::NodeContext>(ctx.get());
  pool = std::make_unique<cuttest::PoolHolder>(ctx.get(), kHashSize);
}

void TreeNode::buildModelRows(CUTSrowSet *set) {
  // A failed assertion leaves only this helper, not the calling test.
  ASSERT_EQ(CUTSbuildRowSet(ctx.get(), sub->get(), set, nullptr, x.data(), CUTS_ROWS_MODEL), 0);
}

std::vector<kctest::Row> TreeNode::separate(CUTSrowSet *set, int force) {
  const int32_t before = poolGetNumCuts(pool->get());
  EXPECT_EQ(CUTSaddZeroHalfTree(ctx.get(), sub->get(), x.data(), nullptr, nullptr, pool->get(), 0, set, force), 0);
  std::vector<kctest::Row> rows = kctest::poolRows(pool->get());
  // Drops the cuts that were in the pool before the call, which relies on new ones being listed
  // after them.
  rows.erase(rows.begin(), rows.begin() + before);
  return rows;
}

void fillRowSet(ZV_context *zc, CUTSrowSet *set, const std::vector<kctest::Row> &rows) {
  CUTSrowSetAlloc(zc, set, static_cast<int32_t>(rows.size()));
  for (size_t r = 0; r < rows.size(); ++r) {
    const int32_t nnz = static_cast<int32_t>(rows[r].cols.size());
    set->nnz[r] = nnz;
    set->lo[r] = rows[r].lo;
    set->up[r] = rows[r].up;
    if (nnz == 0) continue;
    allocInts(zc, &set->cols[r], static_cast<uint64_t>(nnz));
    allocDoubles(zc, &set->coefs[r], static_cast<uint64_t>(nnz));
    std::copy(rows[r].cols.begin(), rows[r].cols.end(), set->cols[r]);
    std::copy(rows[r].coefs.begin(), rows[r].coefs.end(), set->coefs[r]);
  }
}

}  // namespace zhtest
