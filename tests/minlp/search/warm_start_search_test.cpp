// Node sub-problems of a linear model presolve warm, from the presolve data
// copied with the model: seen through the C interface on a model with a
// ranged row, a host cut that the children inherit as an added row, and a
// child whose branching bound contradicts a bound the propagation deduces,
// which ends that node with -205 and not the search.
#include <gtest/gtest.h>

#include <string>

#include "search_models.h"
#include "support/model_builders.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"

namespace {

using searchtest::set_option;

// max x0 + x1 + 0.5 y, x0 + x1 + y <= 1, -0.5 <= x0 - x1 <= 0.5 (ranged),
// x0, x1, y binary. Every integer point has x0 = x1 = 0: the optimum is
// y = 1 (0.5); the relaxation reaches 1 with x0 + x1 = 1.
void build_model(ZV_context *zc) {
  zvtest::variables(zc, {0, 0, 0}, {1, 1, 1}, {});
  const double objective[] = {1.0, 1.0, 0.5};
  for (int j = 0; j < 3; ++j) {
    ASSERT_EQ(ZV_set_var_type(zc, j, ZVL_VARTYPE_BINARY), 0);
    ASSERT_EQ(ZV_add_obj_linear_term(zc, j, objective[j]), 0);
  }
  ASSERT_EQ(ZV_add_cons(zc, 2, nullptr), 0);
  zvtest::linearRow(zc, 0, {0, 1, 2}, {1.0, 1.0, 1.0});
  ASSERT_EQ(ZV_set_con_upbnd(zc, 0, 1.0), 0);
  zvtest::linearRow(zc, 1, {0, 1}, {1.0, -1.0});
  ASSERT_EQ(ZV_set_con_lobnd(zc, 1, -0.5), 0);
  ASSERT_EQ(ZV_set_con_upbnd(zc, 1, 0.5), 0);
  ASSERT_EQ(ZV_set_obj_goal(zc, searchtest::kMaximise), 0);
}

// The host's cut x0 - 0.5 x1 <= 0.5 (valid: x0 is 0 at every integer point),
// added where the node's point violates it. It leaves the relaxation at 1,
// and neither child of a branch on x0 or x1 at 0.5 with the bound 1 can
// meet it: its presolve deduces bounds that cross.
struct HostCuts {
  int added = 0;
};

int add_cut(ZV_context *sub, const double *x, const double *, void *user) {
  if (x[0] - 0.5 * x[1] <= 0.5 + 1e-9) return 0;
  int row = -1;
  if (ZV_add_con(sub, &row) != 0 || ZV_set_con_upbnd(sub, row, 0.5) != 0) return -1;
  if (ZV_add_con_linear_term(sub, row, 0, 1.0) != 0 || ZV_add_con_linear_term(sub, row, 1, -0.5) != 0) return -1;
  ++static_cast<HostCuts *>(user)->added;
  return 0;
}

bool has(const std::string &text, const char *piece) { return text.find(piece) != std::string::npos; }

TEST(WarmStartSearch, NodesPresolveFromTheCopiedDataAndAnInfeasibleChildEndsAlone) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    zvtest::ContextFixture zc;
    build_model(zc.get());
    searchtest::switch_search_helpers_off(zc.get());
    HostCuts host;
    ASSERT_EQ(ZV_set_mip_usercuts_callback(zc.get(), add_cut, &host), 0);
    set_option(zc.get(), "concurrent_evals", 0);
    set_option(zc.get(), "mip_numthreads", threads);
    set_option(zc.get(), "presolve_dbg", 2);
    const zvtest::ScratchDir dir;
    ASSERT_EQ(ZV_set_char_param_by_name(zc.get(), "outdir", (dir.path() + "/").c_str()), 0);
    set_option(zc.get(), "mip_outsub", 1);
    const searchtest::SearchResult r = searchtest::solve(zc.get());
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, 0.5, 1e-9);
    ASSERT_EQ(r.x.size(), 3u);
    EXPECT_NEAR(r.x[0], 0.0, 1e-9);
    EXPECT_NEAR(r.x[1], 0.0, 1e-9);
    EXPECT_NEAR(r.x[2], 1.0, 1e-9);
    EXPECT_GE(host.added, 1);

    int warm = 0, with_cut_row = 0, infeasible = 0;
    for (const std::string &log : zvtest::subProblemLogs(dir.path())) {
      if (!has(log, "Presolve warmstarting from")) continue;
      ++warm;
      // The inherited cut joins the two rows and the ranged row's twin.
      if (has(log, "  app_m=3, pre_m=4\n")) ++with_cut_row;
      if (has(log, "ERROR: Infeasible variable bound deduced from presolve.\n")) ++infeasible;
    }
    EXPECT_GE(warm, 2);
    EXPECT_GE(with_cut_row, 1);
    EXPECT_GE(infeasible, 1);
  }
}

}  // namespace
