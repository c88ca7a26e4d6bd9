// First branch-and-bound solves through the C interface: a fractional
// knapsack root, an infeasible parity model and lazy constraints.
#include <gtest/gtest.h>

#include "search_models.h"

namespace {

using searchtest::load;
using searchtest::set_option;
using searchtest::solve;

// A size mismatch ends this helper before any indexing, but the calling test goes on.
void expect_point(const std::vector<double> &x, const std::vector<double> &expected) {
  ASSERT_EQ(x.size(), expected.size());
  for (size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], expected[j], 1e-6) << j;
}

TEST(KnapsackSearch, MostFractionalBranchingFindsTheOptimumWithAndWithoutRestart) {
  for (const int restart : {1, 0}) {
    SCOPED_TRACE(restart);
    zvtest::ContextFixture zc;
    load(zc.get(), searchtest::knapsack());
    set_option(zc.get(), "mip_branchrule", 1);
    set_option(zc.get(), "mip_restart", restart);
    const searchtest::SearchResult r = solve(zc.get());
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, 21.0, 1e-6);
    expect_point(r.x, {0, 1, 1, 1});
    // A root that has to branch gives at least itself and two children.
    EXPECT_GE(r.nodes, 3);
  }
}

}  // namespace

namespace {

// The capacity row when a point violates it; at the second call at the same
// point, once, the redundant row x1 <= 1.
struct LazyRows {
  // Empty until the first call, so that call matches no earlier point and cannot add the redundant
  // row.
  std::vector<double> last;
  bool bound_added = false;
  int calls = 0;
};

int add_lazy_rows(ZV_context *sub, const double *x, const double *, void *user) {
  auto &state = *static_cast<LazyRows *>(user);
  state.calls += 1;
  const std::vector<double> point(x, x + 4);
  int r = -1;
  // (0, 1, 1, 1) weighs 7 + 4 + 3 = 14 and passes; (1, 1, 1, 1) weighs 19 and gets the row. The
  // tolerance keeps rounding noise from adding it again.
  if (5 * x[0] + 7 * x[1] + 4 * x[2] + 3 * x[3] > 14.0 + 1e-6) {
    ZV_add_con(sub, &r);
    ZV_set_con_upbnd(sub, r, 14.0);
    const int vars[] = {0, 1, 2, 3};
    const double weights[] = {5, 7, 4, 3};
    ZV_add_con_linear_struct_one(sub, 4, r, vars, weights);
  } else if (point == state.last && !state.bound_added) {
    ZV_add_con(sub, &r);
    ZV_set_con_upbnd(sub, r, 1.0);
    ZV_add_con_linear_term(sub, r, 0, 1.0);
    state.bound_added = true;
  }
  // Stored on every path, so the comparison is with the immediately preceding call.
  state.last = point;
  return 0;
}

TEST(KnapsackSearch, LazyRowsAddedAtASolvedNodeStartItsNextPass) {
  zvtest::ContextFixture zc;
  load(zc.get(), searchtest::knapsack(false));
  set_option(zc.get(), "mip_branchrule", 1);
  LazyRows state;
  ASSERT_EQ(ZV_set_mip_lazyconstraints_callback(zc.get(), add_lazy_rows, &state), 0);
  const searchtest::SearchResult r = solve(zc.get());
  ASSERT_EQ(r.rc, 0) << r.output;
  EXPECT_NEAR(r.objective, 21.0, 1e-6);
  expect_point(r.x, {0, 1, 1, 1});
  // True only if two successive calls saw the same point within the capacity; the optimum alone
  // would not show that.
  EXPECT_TRUE(state.bound_added);
}

}  // namespace
