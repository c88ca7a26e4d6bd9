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

enum class Case { Rens, Rins, Dive, DiveAfterInfeasibleStart };

SubRun run(Case which, int threads) {
  const bnbtest::OpenMpTeam team(threads);
  zvtest::ContextFixture zc;
  if (which == Case::Dive || which == Case::DiveAfterInfeasibleStart) {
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
  if (which == Case::DiveAfterInfeasibleStart) {
    const double start[] = {1, 1, 1, 0};  // 25, over the capacity
    EXPECT_EQ(ZV_set_mip_var_primal_init_values_all(zc.get(), start), 0);
  }
  set_option(zc.get(), "mip_numthreads", threads);
  SubRun r;
  r.result = searchtest::solve_traced(zc.get(), r.trace);
  return r;
}

// M3, RENS: all three binaries fixed, the sub-search's root is integral.
// M3, RINS from the MIP start (1, 1, 0), z = 0: x1 and x2 fixed, the
// sub-search's up child comes first and is integral. P1, fractional dive:
// it stops at its root's rounded point (1, 1, 0, 0), on four threads too,
// while the search goes on to 21; an infeasible MIP start heading the pool
// sets no cutoff, so the dive finds the same point.
TEST(SubMipSearch, EachHeuristicPublishesItsSubSearchsSolutionOnce) {
  struct Expected {
    Case which;
    int threads;
    const char *name;
    const char *value;
    double objective;
  } cases[] = {
      {Case::Rens, 1, "RENS", "24.960000", 24.96},
      {Case::Rins, 1, "RINS", "24.960000", 24.96},
      {Case::Dive, 1, "FDIV", "19.000000", 21.0},
      {Case::Dive, 4, "FDIV", "19.000000", 21.0},
      {Case::DiveAfterInfeasibleStart, 1, "FDIV", "19.000000", 21.0},
  };
  for (const Expected &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " on " + std::to_string(c.threads));
    const SubRun r = run(c.which, c.threads);
    EXPECT_EQ(r.result.rc, 0) << r.result.output;
    EXPECT_NEAR(r.result.objective, c.objective, 1e-6);
    const std::vector<std::string> rows = rows_named(r.trace, c.name);
    ASSERT_EQ(rows.size(), 1u) << r.trace;
    EXPECT_TRUE(shows_value(rows[0], c.value)) << rows[0];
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
