// GUB branching on hand-made GUB sets over a solved point: which GUBs
// qualify, which one is chosen, how its free members split into two sides.
#include <gtest/gtest.h>

#include <vector>

#include "context/context.h"
#include "minlp/branching/branching_decision_gub.h"
#include "minlp/branching/gub_branching.h"
#include "minlp/nodes/context_rows.h"
#include "support/test_support.h"

namespace {

using zorvan::MINLPgub;

// GUBs over binaries given as (kind, members); the set orders them by
// decreasing size as detection does.
MINLPgub make_set(const std::vector<std::pair<int, std::vector<int>>> &gubs) {
  MINLPgub g;
  g.nNumGubs = static_cast<int>(gubs.size());
  g.pStart.push_back(0);
  for (size_t k = 0; k < gubs.size(); ++k) {
    g.pKind.push_back(gubs[k].first);
    g.pCon.push_back(static_cast<int>(k));
    g.pSize.push_back(static_cast<int>(gubs[k].second.size()));
    g.pVars.insert(g.pVars.end(), gubs[k].second.begin(), gubs[k].second.end());
    g.pStart.push_back(static_cast<int>(g.pVars.size()));
    g.pOrder.push_back(static_cast<int>(k));
  }
  return g;
}

// n binaries at x; fixed lists the variables whose tight bounds are equal.
void build(ZV_context *zc, const std::vector<double> &x, const std::vector<int> &fixed = {}) {
  const int n = static_cast<int>(x.size());
  minlptest::add_variables(zc, n);
  for (int j = 0; j < n; ++j) ASSERT_EQ(ZV_set_var_type(zc, j, ZVL_VARTYPE_BINARY), 0);
  ASSERT_EQ(ZV_update(zc), 0);
  ASSERT_NE(zc->app_xLoTight, nullptr);
  for (int j = 0; j < n; ++j) {
    zc->app_x[j] = x[static_cast<size_t>(j)];
    zc->app_xLoTight[j] = 0.0;
    zc->app_xUpTight[j] = 1.0;
  }
  for (const int j : fixed) zc->app_xUpTight[j] = 0.0;
}

std::vector<std::vector<std::int64_t>> sides(const zorvan::BranchingDecisions &list) {
  std::vector<std::vector<std::int64_t>> out;
  for (const auto &d : list) {
    const auto &gub = dynamic_cast<const zorvan::BranchingDecisionGub &>(*d);
    EXPECT_EQ(gub.priority_, 0.0);
    out.push_back(gub.variables_);
  }
  return out;
}

constexpr int kEq = zorvan::kGubEquality;
constexpr int kIneq = zorvan::kGubInequality;

TEST(GubBranching, OnlyEqualityGubsWithTwoFractionalAndFourFreeMembersQualify) {
  struct Case {
    const char *name;
    std::vector<double> x;
    std::vector<int> fixed;
    int kind;
    bool qualifies;
  };
  const std::vector<Case> cases = {
      {"four free, two fractional", {0.5, 0.5, 0, 0}, {}, kEq, true},
      {"three free members", {0.5, 0.5, 0, 0}, {3}, kEq, false},
      {"four free, one fractional", {0.5, 0, 0, 0, 0.5}, {4}, kEq, false},
      {"an inequality GUB", {0.5, 0.5, 0, 0}, {}, kIneq, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    zvtest::ContextFixture zc;
    build(zc.get(), c.x, c.fixed);
    std::vector<int> members(c.x.size());
    for (size_t j = 0; j < members.size(); ++j) members[j] = static_cast<int>(j);
    const MINLPgub set = make_set({{c.kind, members}});
    EXPECT_EQ(zorvan::gub_branching(zc.get(), &set).size(), c.qualifies ? 2u : 0u);
  }
  zvtest::ContextFixture zc;
  build(zc.get(), {0.5, 0.5, 0, 0});
  EXPECT_TRUE(zorvan::gub_branching(zc.get(), nullptr).empty());
}

TEST(GubBranching, FreeMembersSplitWithTheFirstTwoFractionalOnesApart) {
  // a (fractional), b, c (fractional), d, e, and a fixed member f.
  zvtest::ContextFixture zc;
  build(zc.get(), {0.4, 0, 0.6, 0, 0, 0}, {5});
  const MINLPgub set = make_set({{kEq, {0, 1, 2, 5, 3, 4}}});
  EXPECT_EQ(sides(zorvan::gub_branching(zc.get(), &set)),
            (std::vector<std::vector<std::int64_t>>{{0, 3, 4}, {1, 2}}));
}

TEST(GubBranching, PriorityThenFreeThenFractionalCountsChooseTheGub) {
  // GUB 0: x0..x3 (two fractional); GUB 1: x4..x8 (two fractional, five
  // free); GUB 2: x9..x13 (three fractional, five free).
  const std::vector<double> x = {0.5, 0.5, 0, 0, 0.5, 0.5, 0, 0, 0, 0.2, 0.3, 0.5, 0, 0};
  const MINLPgub set = make_set({{kEq, {0, 1, 2, 3}}, {kEq, {4, 5, 6, 7, 8}}, {kEq, {9, 10, 11, 12, 13}}});
  {
    zvtest::ContextFixture zc;
    build(zc.get(), x);
    EXPECT_EQ(sides(zorvan::gub_branching(zc.get(), &set))[0].front(), 9) << "most fractional among the largest";
  }
  zvtest::ContextFixture zc;
  build(zc.get(), x);
  std::vector<int> priorities(x.size(), 0);
  priorities[1] = 5;  // a fractional member of the smallest GUB
  ASSERT_EQ(ZV_set_mip_branching_priorities_all(zc.get(), priorities.data()), 0);
  EXPECT_EQ(sides(zorvan::gub_branching(zc.get(), &set))[0].front(), 0) << "highest priority";
}

}  // namespace
