// The search gives the same nodes, incumbent and task trace whatever the
// timing, the OpenMP team and the thread count.
#include <gtest/gtest.h>

#include <string>

#include "bnblib/harness/toy_machine.h"
#include "search_models.h"

namespace {

using searchtest::load;
using searchtest::set_option;

struct SearchRun {
  searchtest::SearchResult result;
  std::string trace;
};

SearchRun run(const searchtest::LinearModel &model, bool gub, int threads, int team) {
  const bnbtest::OpenMpTeam omp(team);
  zvtest::ContextFixture zc;
  load(zc.get(), model);
  set_option(zc.get(), "mip_branchrule", 1);
  set_option(zc.get(), "mip_restart", 0);
  set_option(zc.get(), "presolve", 0);
  set_option(zc.get(), "mip_gub_branch", gub ? 1 : 0);
  set_option(zc.get(), "mip_numthreads", threads);
  SearchRun r;
  r.result = searchtest::solve_traced(zc.get(), r.trace);
  EXPECT_EQ(r.result.rc, 0) << r.result.output;
  return r;
}

void expect_same(const SearchRun &a, const SearchRun &b) {
  EXPECT_EQ(a.result.nodes, b.result.nodes);
  EXPECT_EQ(a.result.objective, b.result.objective);
  EXPECT_EQ(a.result.x, b.result.x);
  EXPECT_EQ(a.trace, b.trace);
}

TEST(SearchDeterminism, SameSearchForEachThreadCountAndTeam) {
  struct Model {
    const char *name;
    searchtest::LinearModel model;
    bool gub;
  };
  for (const Model &m : {Model{"knapsack", searchtest::knapsack(), false}, Model{"gub", searchtest::gub_model(), true}}) {
    SCOPED_TRACE(m.name);
    const SearchRun one = run(m.model, m.gub, 1, 1);
    expect_same(one, run(m.model, m.gub, 1, 1));
    const SearchRun four = run(m.model, m.gub, 4, 4);
    expect_same(four, run(m.model, m.gub, 4, 2));
    expect_same(one, four);
    expect_same(one, run(m.model, m.gub, 2, 2));
    EXPECT_FALSE(one.trace.empty());
  }
}

}  // namespace
