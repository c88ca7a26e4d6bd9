// Branch and bound over a GUB row: with GUB branching the root splits the
// GUB's members into two sides; without it the search branches on
// variables; both find the optimum. An infeasible parity model searched
// without presolve ends -200.
#include <gtest/gtest.h>

#include <string>

#include "search_models.h"

namespace {

using searchtest::load;
using searchtest::set_option;

// NODE event lines of depth 1 in the trace.
std::vector<std::string> depth_one_nodes(const std::string &trace) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < trace.size()) {
    const size_t end = trace.find('\n', start);
    const std::string line = trace.substr(start, end - start);
    if (line.find("\"TYPE\": \"NODE\"") != std::string::npos && line.find("\"DEPTH\": 1,") != std::string::npos)
      lines.push_back(line);
    start = end == std::string::npos ? trace.size() : end + 1;
  }
  return lines;
}

TEST(GubSearch, GubAndVariableBranchingReachTheOptimum) {
  for (const int gub : {1, 0}) {
    SCOPED_TRACE(gub);
    zvtest::ContextFixture zc;
    load(zc.get(), searchtest::gub_model());
    set_option(zc.get(), "mip_restart", 0);
    set_option(zc.get(), "mip_branchrule", 1);
    set_option(zc.get(), "presolve", 0);
    set_option(zc.get(), "mip_gub_branch", gub);
    std::string trace;
    const searchtest::SearchResult r = searchtest::solve_traced(zc.get(), trace);
    ASSERT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, 7.0, 1e-6);
    ASSERT_EQ(r.x.size(), 6u);
    for (size_t j = 0; j < 6; ++j) EXPECT_NEAR(r.x[j], j == 3 ? 1.0 : 0.0, 1e-6) << j;
    const std::vector<std::string> children = depth_one_nodes(trace);
    // Either way the root has two children (GUB sides or variable bounds).
    ASSERT_EQ(children.size(), 2u) << trace;
    for (const std::string &line : children) {
      const bool gub_decision = line.find("\"BRANCHING_DECISION\": \"()\"") != std::string::npos;
      EXPECT_EQ(gub_decision, gub == 1) << line;
    }
  }
}

TEST(GubSearch, AnInfeasibleIntegerModelEndsWithoutAPoint) {
  zvtest::ContextFixture zc;
  searchtest::LinearModel parity;
  parity.objective = {1, 1};
  parity.rows.push_back({1.5, 1.5, {1, 1}});
  load(zc.get(), parity);
  set_option(zc.get(), "presolve", 0);  // presolve alone proves it (-205)
  const searchtest::SearchResult r = searchtest::solve(zc.get());
  EXPECT_EQ(r.rc, -200) << r.output;
}

}  // namespace
