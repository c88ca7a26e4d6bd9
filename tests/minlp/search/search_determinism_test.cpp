// For a thread count the search gives the same nodes, incumbent, progress
// table and task trace whatever the timing and the OpenMP team; one and four
// threads reach the same optimum.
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
  set_option(zc.get(), "mip_outlevel", 1);
  SearchRun r;
  r.result = searchtest::solve_traced(zc.get(), r.trace);
  EXPECT_EQ(r.result.rc, 0) << r.result.output;
  return r;
}

// The lines from "Tree search" to the EXIT line (at mip_outlevel 1, without
// the time column).
std::string progress_table(const std::string &output) {
  const size_t from = output.find("Tree search");
  const size_t to = output.find("EXIT:");
  return from == std::string::npos || to == std::string::npos ? std::string() : output.substr(from, to - from);
}

void expect_same(const SearchRun &a, const SearchRun &b) {
  EXPECT_EQ(a.result.rc, b.result.rc);
  EXPECT_EQ(a.result.nodes, b.result.nodes);
  EXPECT_EQ(a.result.objective, b.result.objective);
  EXPECT_EQ(a.result.x, b.result.x);
  EXPECT_EQ(progress_table(a.result.output), progress_table(b.result.output));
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
    EXPECT_EQ(one.result.objective, four.result.objective);
    EXPECT_FALSE(one.trace.empty());
    EXPECT_FALSE(progress_table(one.result.output).empty());
  }
}

}  // namespace
