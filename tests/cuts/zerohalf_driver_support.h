// Runs of the zero-half drivers for the tests: a pure integer system as a
// model, the root driver with the rows it stored, the tree driver at a node
// with the cuts it put into the node's pool, hand-made row sets, and the
// driver's rows as integer cuts of the system they came from.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "context/context.h"
#include "cut_test_model.h"
#include "cuts/family_stats.h"
#include "knapsack_cover_support.h"
#include "support/test_support.h"
#include "zerohalf_test_support.h"

namespace zhtest {

// The system as a model over integer columns: L rows with their upper
// side, G rows with their lower side, E rows with both.
cuttest::CutModel modelOf(const System &system);

// A row a.x <= up with integral coefficients as a cut of the system.
Cut cutOf(const kctest::Row &row);

// The root driver on ctx (finalised, Jacobian values set, solve timer
// started) into store, or into a store of its own when store is null.
struct RootRun {
  int32_t examined = -1;
  int32_t derived = -1;
  std::vector<kctest::Row> stored;  // the whole store after the call
};
RootRun runRoot(ZV_context *ctx, MINLPlincons *store = nullptr);

// A model, a node of it at x and a pool for the node's cuts.
struct TreeNode {
  TreeNode(const cuttest::CutModel &model, std::vector<double> point);
  // The node's row set of the model rows at x.
  void buildModelRows(CUTSrowSet *set);
  // One tree driver call on set; the cuts it added.
  std::vector<kctest::Row> separate(CUTSrowSet *set, int force = 1);
  CUTSfamilyStats &stats() { return ctx->cutFamilyStats[CUTS_STATS_ZERO_HALF]; }
  zvtest::ContextFixture ctx;
  std::unique_ptr<cuttest::NodeContext> sub;
  std::unique_ptr<cuttest::PoolHolder> pool;
  std::vector<double> x;
};

// Fills set (from zc's allocators) with the rows lo <= a.x <= up.
void fillRowSet(ZV_context *zc, CUTSrowSet *set, const std::vector<kctest::Row> &rows);

}  // namespace zhtest
