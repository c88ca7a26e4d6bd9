// The start-point filter of the older multistart on hand-made stores: the
// adaptation period, the first radius and its halving and doubling, failed
// evaluations near known points, the unseen-solution rule and classifiers
// trained on two clusters of start points.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "multistart/older/ms_filter.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr int32_t kMinimise = 0;
constexpr int kDistanceRule = 1;
constexpr int kClassifierRule = 2;

// Keeps one context, a repository and a scratch directory for a test. build() can be called again
// within a test and then starts over with a new context and an empty repository. A filter made
// before that call refers to the old ones and must not be used afterwards.
class FilterTest : public ::testing::Test {
 protected:
  // n variables on [-5, 5], no constraints; the start point at the origin.
  void build(int n, int cluster) {
    // The repository goes before the context it was created with. The member order gives the same
    // sequence at the end of the test, since rep is declared after fx and is destroyed first.
    rep.reset();
    fx = std::make_unique<zvtest::ContextFixture>();
    ASSERT_EQ(ZV_add_vars(zc(), n, nullptr), 0);
    const std::vector<double> lo(n, -5.0), up(n, 5.0), zero(n, 0.0);
    ASSERT_EQ(ZV_set_var_lobnds_all(zc(), lo.data()), 0);
    ASSERT_EQ(ZV_set_var_upbnds_all(zc(), up.data()), 0);
    ASSERT_EQ(ZV_set_var_primal_init_values_all(zc(), zero.data()), 0);
    ASSERT_EQ(ZV_set_int_param(zc(), ZV_PARAM_MS_INITPT_CLUSTER, cluster), 0);
    ASSERT_EQ(ZV_set_char_param(zc(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
    // The capacity of 60 lies above the largest number of points a test stores here, 51, so no
    // point is dropped.
    rep = msRepositoryCreate(zc(), 60, 0, kMinimise, n, 0, 1e-6);
  }
  // A known solution at x with that objective.
  void known(std::vector<double> x, double objective) {
    const std::vector<double> lambda(x.size(), 0.0);
    // The point carries raw pointers into the two local vectors, which are valid just for this
    // call.
    msRepositoryStore(rep.get(), zc(), MsPoint{x.data(), lambda.data(), 0, 1, objective, 0.0, 0.0, 0.0, 0.0});
  }
  int rejects(MsFilter *flt, std::vector<double> x, double f) {
    return msFilterRejects(zc(), flt, x.data(), c, f, &seed);
  }

  ZV_context *zc() const { return fx->get(); }

  zvtest::ScratchDir dir;
  std::unique_ptr<zvtest::ContextFixture> fx;
  std::unique_ptr<MsRepository> rep;
  double c[1] = {0.0};
  int32_t seed = 7;
};

TEST_F(FilterTest, PeriodFollowsTheNumberOfSolves) {
  build(2, kDistanceRule);
  // 0 and 25 solves give the period 3 and 250 gives 10. The radius test below relies on 100 solves
  // giving 10 as well.
  for (const auto &[solves, period] : {std::pair{25, 3}, {250, 10}, {0, 3}}) {
    EXPECT_EQ(msFilterCreate(zc(), rep.get(), solves)->period, period) << solves;
  }
}

TEST_F(FilterTest, FirstRadiusHasItsFloorEvenAtTheStartPoint) {
  build(4, kDistanceRule);
  auto flt = msFilterCreate(zc(), rep.get(), 100);
  EXPECT_EQ(rejects(flt.get(), {0.0, 0.0, 0.0, 0.0}, 1.0), 0);  // no known point yet
  known({0.0, 0.0, 0.0, 0.0}, 1.0);
  // The call is made for its side effect: with a known point in the store it sets the first
  // radius. That point is the start point itself, at distance 0, so the floor decides: 0.1 *
  // sqrt(4) = 0.2.
  rejects(flt.get(), {3.0, 3.0, 3.0, 3.0}, 1.0);
  EXPECT_DOUBLE_EQ(flt->radius, 0.1 * std::sqrt(4.0));
}

// Nine calls fill a period and the tenth adapts the radius before it judges its own point. From
// 1.0, nine rejections give 0.5. No rejection gives 2.0 with up to 50 known points, while with 51
// the radius stays at 1.0.
TEST_F(FilterTest, RejectionsHalveTheRadiusAndNoneDoubleIt) {
  struct Case {
    bool near;      // candidates near the known point (worse objective)
    int stored;     // known points
    double factor;  // of the radius after one period
  } cases[] = {{true, 2, 0.5}, {false, 2, 2.0}, {false, 50, 2.0}, {false, 51, 1.0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.stored);
    build(2, kDistanceRule);
    // The points lie 0.01 apart, far more than the tolerance 1e-6, so none counts as a repeat and
    // the store really holds k.stored of them.
    for (int i = 0; i < k.stored; ++i) known({0.01 * i, 0.0}, 1.0 + i);
    auto flt = msFilterCreate(zc(), rep.get(), 100);
    ASSERT_EQ(flt->period, 10);
    // Set by hand so that the radius afterwards equals the factor of the table.
    flt->radius = 1.0;
    int rejected = 0;
    // (0.1, 0) is within 0.1 of the known points and its objective 100 is worse than theirs. (4,
    // 4) is more than 5 away even from the last point, (0.5, 0), and so outside the radius.
    const std::vector<double> candidate = k.near ? std::vector<double>{0.1, 0.0} : std::vector<double>{4.0, 4.0};
    for (int call = 0; call < 9; ++call) rejected += rejects(flt.get(), candidate, 100.0);
    EXPECT_EQ(rejected, k.near ? 9 : 0);
    rejects(flt.get(), {4.0, -4.0}, 100.0);  // the tenth call adapts first
    EXPECT_DOUBLE_EQ(flt->radius, k.factor);
  }
}

TEST_F(FilterTest, FailedEvaluationIsRejectedOnlyNearAKnownPoint) {
  build(2, kDistanceRule);
  known({1.0, 1.0}, 1.0);
  auto flt = msFilterCreate(zc(), rep.get(), 20);
  flt->radius = 0.5;
  // DBL_MAX without constraint values stands for the failed evaluation. The distance to (1, 1) is
  // 0.2 here, inside the radius 0.5, and 1.0 in the next line, outside it.
  EXPECT_EQ(msFilterRejects(zc(), flt.get(), std::vector<double>{1.2, 1.0}.data(), nullptr, DBL_MAX, &seed), 1);
  EXPECT_EQ(msFilterRejects(zc(), flt.get(), std::vector<double>{2.0, 1.0}.data(), nullptr, DBL_MAX, &seed), 0);
  // A better objective near the known point is used.
  EXPECT_EQ(rejects(flt.get(), {1.2, 1.0}, 0.5), 0);
  // The same place with 1.5, worse than the known objective 1.0, is rejected.
  EXPECT_EQ(rejects(flt.get(), {1.2, 1.0}, 1.5), 1);
}

// Three solutions in 20 solves come back six or seven times each, and the rule fires. Five in 20
// come back four times each, which is not enough, and ten in ten do not repeat at all.
TEST_F(FilterTest, UnseenSolutionRuleFiresWhenSolutionsRepeat) {
  struct Case {
    int solves;
    int distinct;  // solutions, taken in turn
    int fires;
  } cases[] = {{20, 3, 1}, {10, 10, 0}, {20, 5, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.distinct);
    build(2, kDistanceRule);
    auto flt = msFilterCreate(zc(), rep.get(), k.solves);
    for (int i = 0; i < k.solves; ++i) {
      const std::vector<double> x{0.1 * i, 0.0};
      // The slot links the two records: the start point is recorded first, and its solution is
      // filed under the slot returned.
      const int32_t slot = msRecordStartPoint(zc(), flt.get(), x.data(), c, 0.0);
      msRecordLocalSolution(zc(), flt.get(), slot, 1.0 + i % k.distinct, 0.0);
    }
    // The objective 1 + i % distinct is all that differs between the recorded solutions, so it
    // alone separates the clusters.
    EXPECT_EQ(flt->clusters, k.distinct);
    EXPECT_EQ(msUnseenSolutionRule(zc(), flt.get(), k.solves, 0.2), k.fires);
  }
}

TEST_F(FilterTest, ClassifiersRecogniseTwoSeparatedClusters) {
  build(2, kClassifierRule);
  auto flt = msFilterCreate(zc(), rep.get(), 20);
  for (int i = 0; i < 20; ++i) {
    // The start points alternate between the two sides, with small offsets of up to 0.2 and 0.08,
    // and the side decides the objective reached. This gives two classes of ten points that a
    // linear rule can separate.
    const double side = i % 2 == 0 ? -2.0 : 2.0;
    const std::vector<double> x{side + 0.05 * (i % 5), side - 0.04 * (i % 3)};
    const int32_t slot = msRecordStartPoint(zc(), flt.get(), x.data(), c, 1.0);
    msRecordLocalSolution(zc(), flt.get(), slot, side < 0 ? 1.0 : 2.0, 0.0);
  }
  msTrainClassifiers(zc(), flt.get());
  ASSERT_EQ(flt->classifiersTrained, 2);
  // The scales of the first classifier are used for both, so the test points are scaled alike.
  const std::vector<double> scales = flt->classifiers[0].scales;
  for (int k = 0; k < flt->classifiersTrained; ++k) {
    const MsClassifier &cl = flt->classifiers[k];
    // The first recorded point, i = 0, lies at -2, so label 1 belongs to the negative side.
    const double side = cl.label == 1 ? -2.0 : 2.0;
    const std::vector<double> x{side + 0.1, side + 0.1};
    const std::vector<double> z = msFeatures(*flt, x.data(), 0.0, 1.0, scales);
    double s = 0.0;
    for (size_t j = 0; j < z.size(); ++j) s += cl.weights[j] * z[j];
    // The logistic function of the weighted sum; exceeding 0.8 takes a sum above ln 4, about 1.39.
    EXPECT_GT(1.0 / (1.0 + std::exp(-s)), 0.8) << cl.label;
  }
}

}  // namespace
