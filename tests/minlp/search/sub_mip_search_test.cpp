// RENS, RINS and the fractional dive through ZV_solve: each runs its
// mixed-integer sub-search once from the root, publishes its solution in
// the task trace and leaves the search at its optimum; runs repeat exactly
// for a thread count.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "bnblib/harness/toy_machine.h"
#include "minlp/heuristics/sub_mip_models.h"
#include "search_models.h"

namespace {

using searchtest::set_option;

struct SubRun {
  searchtest::SearchResult result;
  std::string trace;
};

// The trace lines that name the heuristic.
std::vector<std::string> rows_named(const std::string &trace, const std::string &name) {
  std::istringstream in(trace);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);)
    if (line.find("\"NAME\": \"" + name + "\"") != std::string::npos) rows.push_back(line);
  return rows;
}

bool shows_value(const std::string &row, const char *value) {
  return row.find(std::string("\"SOLUTION_VALUE\": \"") + value + "\"") != std::string::npos;
}

enum class Case { Rens, Rins, Dive };

SubRun run(Case which, int threads) {
  const bnbtest::OpenMpTeam team(threads);
  zvtest::ContextFixture zc;
  if (which == Case::Dive) {
    heuristictest::load_p1(zc.get());
    set_option(zc.get(), "mip_heuristic_diving", 1);
  } else {
    heuristictest::load_m3(zc.get());
    set_option(zc.get(), "mip_heuristic_lns", which == Case::Rens ? 1 : 2);
  }
  if (which == Case::Rins) {
    const double start[] = {1, 1, 0, 0};  // feasible, 19
    EXPECT_EQ(ZV_set_mip_var_primal_init_values_all(zc.get(), start), 0);
  }
  set_option(zc.get(), "mip_numthreads", threads);
  SubRun r;
  r.result = searchtest::solve_traced(zc.get(), r.trace);
  return r;
}

TEST(SubMipSearch, RensFixesM3AtItsRootAndFindsTheOptimum) {
  const SubRun r = run(Case::Rens, 1);
  EXPECT_EQ(r.result.rc, 0) << r.result.output;
  EXPECT_NEAR(r.result.objective, 24.96, 1e-6);
  const std::vector<std::string> rows = rows_named(r.trace, "RENS");
  ASSERT_EQ(rows.size(), 1u) << r.trace;
  EXPECT_TRUE(shows_value(rows[0], "24.960000")) << rows[0];
}

TEST(SubMipSearch, RinsFromTheMipStartFindsTheOptimum) {
  const SubRun r = run(Case::Rins, 1);
  EXPECT_EQ(r.result.rc, 0) << r.result.output;
  EXPECT_NEAR(r.result.objective, 24.96, 1e-6);
  const std::vector<std::string> rows = rows_named(r.trace, "RINS");
  ASSERT_FALSE(rows.empty()) << r.trace;
  EXPECT_TRUE(shows_value(rows[0], "24.960000")) << rows[0];
}

TEST(SubMipSearch, TheFractionalDiveStopsAtItsRootsRoundedPoint) {
  for (const int threads : {1, 4}) {
    SCOPED_TRACE(threads);
    const SubRun r = run(Case::Dive, threads);
    EXPECT_EQ(r.result.rc, 0) << r.result.output;
    EXPECT_NEAR(r.result.objective, 21.0, 1e-9);
    const std::vector<std::string> rows = rows_named(r.trace, "FDIV");
    ASSERT_EQ(rows.size(), 1u) << r.trace;
    EXPECT_TRUE(shows_value(rows[0], "19.000000")) << rows[0];
  }
}

TEST(SubMipSearch, EachRunRepeatsExactlyForAThreadCount) {
  for (const Case which : {Case::Rens, Case::Rins, Case::Dive}) {
    for (const int threads : {1, 4}) {
      SCOPED_TRACE(static_cast<int>(which) * 10 + threads);
      const SubRun a = run(which, threads);
      const SubRun b = run(which, threads);
      EXPECT_EQ(a.result.nodes, b.result.nodes);
      EXPECT_EQ(a.result.x, b.result.x);
      EXPECT_EQ(a.trace, b.trace);
    }
  }
}

}  // namespace
