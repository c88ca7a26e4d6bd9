// The population of random-start solutions: clusters of nearly equal
// objectives, failed solves, the clustering radius and the rule-based stop.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "context/context.h"
#include "multistart/multistart_population.h"
#include "support/test_support.h"

namespace {

using zorvan::multistart::MultiStartPopulation;

// A population over a context with n variables and m constraints.
class Population : public ::testing::Test {
 protected:
  // Sets the sizes on the context directly, with no variables added. The first radius and the rule
  // tolerance depend on them, so tests of those two call this before they ask for either.
  void size(int n, int m) {
    zc->app_n = n;
    zc->app_m = m;
  }
  // A radius of 0 stands for "not chosen yet": update_radius then derives the first one from a
  // recorded solve. k is the limit K that both the rejections and the records since the last
  // update are measured against.
  MultiStartPopulation make(double radius = 0.0, int k = 10) { return MultiStartPopulation(zc.get(), radius, k); }
  // n = 0 is enough for records whose points are not read.
  static void add(MultiStartPopulation &p, double f, int code = 0, int rejected = 0) {
    p.add_population_record(f, code, nullptr, nullptr, rejected);
  }

  zvtest::ContextFixture zc;
};

TEST_F(Population, NearlyEqualObjectivesShareACluster) {
  const struct {
    double a, b, savetol;
    bool shared;
  } cases[] = {
      {1.0, 1.0 + 0.9e-4, 0.0, true},    {1.0, 1.0 + 1.1e-4, 0.0, false}, {-1.0, -1.0 - 0.9e-4, 0.0, true},
      {100.0, 100.009, 0.0, true},       {100.0, 100.011, 0.0, false},    {1.0, 1.009, 1e-2, true},
      {0.0, 0.9e-4, 0.0, true},          {0.0, 1.1e-4, 0.0, false},
  };
  // With ms_savetol at 0 the tolerance is 1e-4 times the larger of 1 and the objective's size.
  // Around 100 the limit is therefore 0.01, so 100.009 joins and 100.011 does not, while around 0
  // it stays at 1e-4. A positive ms_savetol replaces the 1e-4: at 1e-2, a gap of 0.009 next to 1.0
  // is shared.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " and " << c.b << ", ms_savetol " << c.savetol);
    zc->options.ms_savetol = c.savetol;
    MultiStartPopulation p = make();
    add(p, c.a);
    add(p, c.b);
    EXPECT_EQ(p.record_count_, 2);
    EXPECT_EQ(p.cluster_ids_, (std::vector<int>{0, c.shared ? 0 : 1}));
    // Multiplicities are kept per record, not per cluster, so both members of a shared cluster
    // show 2.
    EXPECT_EQ(p.multiplicities_, c.shared ? (std::vector<int>{2, 2}) : (std::vector<int>{1, 1}));
    EXPECT_EQ(p.distinct_count_, c.shared ? 1 : 2);
    EXPECT_EQ(p.singleton_count_, c.shared ? 0 : 2);
  }
}

TEST_F(Population, AFailedSolveOnlyCounts) {
  MultiStartPopulation p = make();
  add(p, 1.0, 0, 3);
  add(p, 1.0, -400, 5);
  add(p, 2.0, -200, 7);
  EXPECT_EQ(p.failed_count_, 2);
  EXPECT_EQ(p.record_count_, 1);
  EXPECT_EQ(p.cluster_ids_.size(), 1u);
  EXPECT_EQ(p.final_objectives_, std::vector<double>{1.0});
  // Only the 3 rejections of the successful solve are summed; the 5 and 7 reported with the failed
  // ones are dropped, so failures do not influence the radius.
  EXPECT_EQ(p.rejections_, 3);
  EXPECT_EQ(p.records_since_update_, 1);
}

TEST_F(Population, RadiusFollowsTheRejections) {
  const struct {
    const char *name;
    int records, since_update, rejections;
    double expected;
  } cases[] = {
      {"more than half of K rejected", 20, 10, 6, 0.5},
      {"half of K rejected", 20, 10, 5, 0.9},
      {"one rejected", 20, 10, 1, 0.9},
      {"none rejected, few records", 50, 10, 0, 10.0},
      {"none rejected, many records", 51, 10, 0, 1.0},
      {"fewer than K records since the update", 20, 9, 6, 1.0},
  };
  // With K = 10, more than 5 rejections halve the radius and 1 to 5 shrink it to 0.9 of its value.
  // Without rejections it grows tenfold up to 50 records and stays as it is from 51 on. With fewer
  // than K records since the last update nothing changes, even at 6 rejections.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    MultiStartPopulation p = make(1.0, 10);
    // The counters are written by hand and no points are stored, so an update of a radius that is
    // already set has to work from the counters and the old radius alone.
    p.record_count_ = c.records;
    p.records_since_update_ = c.since_update;
    p.rejections_ = c.rejections;
    p.update_radius();
    EXPECT_DOUBLE_EQ(p.radius_, c.expected);
    const bool updated = c.since_update >= 10;
    // The counters restart at each due update, even one that leaves the radius unchanged, as in
    // the case with 51 records.
    EXPECT_EQ(p.rejections_, updated ? 0 : c.rejections);
    EXPECT_EQ(p.records_since_update_, updated ? 0 : c.since_update);
  }
}

TEST_F(Population, FirstRadiusFromSizeOrTravel) {
  size(4, 0);
  const std::vector<double> start(4, 0.0);
  const std::vector<double> near_final{0.1, 0.0, 0.0, 0.0};
  const std::vector<double> far_final{0.0, 3.0, 4.0, 0.0};
  MultiStartPopulation empty = make();
  empty.update_radius();
  EXPECT_EQ(empty.radius_, 0.0);  // nothing recorded yet
  MultiStartPopulation p = make();
  p.add_population_record(1.0, 0, start.data(), near_final.data(), 0);
  p.update_radius();
  EXPECT_DOUBLE_EQ(p.radius_, 0.2);  // 0.1 sqrt(4)
  MultiStartPopulation q = make();
  // The solve travelled from the origin to (0, 3, 4, 0), a distance of 5. That exceeds the
  // size-based 0.2, and the larger of the two becomes the radius. One record is enough here: the
  // first radius does not wait for K records.
  q.add_population_record(1.0, 0, start.data(), far_final.data(), 0);
  q.update_radius();
  EXPECT_DOUBLE_EQ(q.radius_, 5.0);
}

TEST_F(Population, RuleTolerance) {
  const struct {
    int n, m;
    double option, expected;
  } cases[] = {
      {1, 0, 0.0, 0.05}, {2, 0, 0.0, 0.2}, {1, 1, 0.0, 0.2}, {60, 40, 0.0, std::sqrt(0.02)}, {100000, 0, 0.0, 0.05},
      {1, 0, 0.3, 0.3},
  };
  // The automatic tolerance stays between 0.05 and 0.2 and does not simply fall with n + m: size 1
  // gives 0.05, size 2 gives 0.2, size 100 gives about 0.141 and size 100000 gives 0.05 again. A
  // positive option is taken as it is, even above 0.2.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "n + m = " << c.n + c.m << ", option " << c.option);
    size(c.n, c.m);
    zc->options.ms_terminaterule_tol = c.option;
    EXPECT_DOUBLE_EQ(make().rule_tolerance(), c.expected);
  }
}

TEST_F(Population, RuleFiresOnRepeatedSolutionsOnly) {
  size(2, 0);
  MultiStartPopulation repeated = make();
  MultiStartPopulation distinct = make();
  EXPECT_FALSE(repeated.rule_says_stop());
  EXPECT_EQ(repeated.unseen_estimate(), 1.0);
  EXPECT_EQ(repeated.singleton_fraction(), 1.0);
  for (int k = 0; k < 10; ++k) {
    add(repeated, -3.0);
    add(distinct, k);
  }
  // One distinct solution over ten records gives 1/10, below the tolerance of 0.2 for n + m = 2.
  // The other population has ten distinct solutions in ten records, hence 1.0.
  EXPECT_DOUBLE_EQ(repeated.unseen_estimate(), 0.1);
  EXPECT_EQ(repeated.singleton_fraction(), 0.0);
  EXPECT_TRUE(repeated.rule_says_stop());
  EXPECT_EQ(distinct.unseen_estimate(), 1.0);
  EXPECT_EQ(distinct.singleton_fraction(), 1.0);
  EXPECT_FALSE(distinct.rule_says_stop());

  // Failed solves count as unseen: eight failures next to two repeats.
  MultiStartPopulation failing = make();
  add(failing, 1.0);
  add(failing, 1.0);
  for (int k = 0; k < 8; ++k) add(failing, 1.0, -200);
  // One distinct solution plus eight failures over ten solves: (1 + 8) / 10 = 0.9, well above 0.2.
  EXPECT_DOUBLE_EQ(failing.unseen_estimate(), 0.9);
  EXPECT_FALSE(failing.rule_says_stop());

  // One record never stops the run, whatever the tolerance.
  zc->options.ms_terminaterule_tol = 10.0;
  // A single record has an unseen estimate of 1, which a tolerance of 10 would accept, so the
  // refusal must come from the record count.
  MultiStartPopulation single = make();
  add(single, 1.0);
  EXPECT_FALSE(single.rule_says_stop());
}

TEST(MaxRejections, FromTheOptionValue) {
  zvtest::ContextFixture zc;
  const struct {
    int ms_maxsolves, expected;
  } cases[] = {{0, 10}, {50, 10}, {150, 15}, {199, 19}, {1000, 20}, {-3, 10}};
  // A tenth of ms_maxsolves in integer division, kept between 10 and 20: 199 gives 19, 50 would
  // give 5 and is raised to 10, 1000 would give 100 and is cut to 20. Zero and negative values end
  // at 10 as well.
  for (const auto &c : cases) {
    zc->options.ms_maxsolves = c.ms_maxsolves;
    EXPECT_EQ(zorvan::multistart::max_rejections_of(zc.get()), c.expected) << c.ms_maxsolves;
  }
}

}  // namespace
