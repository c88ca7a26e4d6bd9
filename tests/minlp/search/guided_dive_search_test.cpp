// The guided dive through ZV_solve: scheduled at the root with the MIP
// start as its guide, its sub-search branches towards that point in every
// node and ends at another point than the fractional dive from the same
// root.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "search_models.h"

namespace {

using searchtest::set_option;

constexpr int kFractionalDiving = 1;
constexpr int kGuidedDiving = 8;

// max 13x1+5x2+9x3+15x4+15x5+x6 over binaries with two knapsack rows;
// optimum 33 at (1, 1, 0, 0, 1, 0).
const searchtest::LinearModel kTwoRowKnapsack{{13, 5, 9, 15, 15, 1},
                                              {{-searchtest::kInfinite, 17, {8, 5, 8, 7, 1, 5}},
                                               {-searchtest::kInfinite, 27, {4, 8, 15, 12, 13, 2}}}};

// The solution value of the one trace row of the named dive.
std::string dive_value(const std::string &trace, const std::string &name) {
  std::istringstream in(trace);
  std::vector<std::string> values;
  const std::string key = "\"SOLUTION_VALUE\": \"";
  for (std::string line; std::getline(in, line);) {
    if (line.find("\"NAME\": \"" + name + "\"") == std::string::npos) continue;
    const size_t at = line.find(key);
    values.push_back(at == std::string::npos ? "" : line.substr(at + key.size(), line.find('"', at + key.size()) -
                                                                                    at - key.size()));
  }
  EXPECT_EQ(values.size(), 1u) << trace;
  return values.empty() ? "" : values[0];
}

// From the start (1, 0, 0, 0, 1, 1), 29: the fractional dive stops at
// (0, 0, 0, 1, 1, 1), 31; the guided dive keeps x1 and x5 and reaches the
// optimum. Both searches end at 33. Each node of the guided dive's
// sub-search must see the guide point: without it the guided rule follows
// the node's relaxation and stops where the fractional dive does.
TEST(GuidedDiveSearch, AGuidedDiveEndsElsewhereThanTheFractionalDive) {
  struct Case {
    int bit;
    const char *name;
    const char *value;
    const char *report_row;
  } cases[] = {
      {kFractionalDiving, "FDIV", "31.000000", "Fractional diving heuristic         =  1 / 1 /"},
      {kGuidedDiving, "GDIV", "33.000000", "Guided diving heuristic             =  1 / 1 /"},
  };
  const double start[] = {1, 0, 0, 0, 1, 1};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    searchtest::load(zc.get(), kTwoRowKnapsack);
    set_option(zc.get(), "mip_heuristic_diving", c.bit);
    ASSERT_EQ(ZV_set_mip_var_primal_init_values_all(zc.get(), start), 0);
    std::string trace;
    const searchtest::SearchResult r = searchtest::solve_traced(zc.get(), trace);
    EXPECT_EQ(r.rc, 0) << r.output;
    EXPECT_NEAR(r.objective, 33.0, 1e-6);
    EXPECT_EQ(r.x, (std::vector<double>{1, 1, 0, 0, 1, 0}));
    EXPECT_EQ(dive_value(trace, c.name), c.value);
    EXPECT_NE(r.output.find(c.report_row), std::string::npos) << r.output;
  }
}

}  // namespace
