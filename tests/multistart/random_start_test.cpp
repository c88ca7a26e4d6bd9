// Random start points and the clustering test that rejects candidates in
// known basins, on a one-variable model with two basins.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "context/context.h"
#include "minlp/driver/random_point.h"
#include "multistart/multistart_fixtures.h"
#include "multistart/start_point.h"
#include "support/test_support.h"

namespace {

using zorvan::multistart::InitialPointStrategy;
using zorvan::multistart::MultiStartPopulation;

// Shared by candidate and draw, so that the replayed sequence matches the one set_start_point
// consumes.
constexpr std::uint64_t kSeed = 12345;

class RandomStart : public ::testing::Test {
 protected:
  void SetUp() override {
    mstest::build_double_well(zc.get(), &log);
    zc->app_xLoTight[0] = -2.0;
    zc->app_xUpTight[0] = 2.0;
    make_machine();
  }
  // Builds a new machine with an empty population at time stamp 0. Call it again after changing an
  // option or the goal, so that the machine is constructed under the new setting. The root point
  // is set by hand because random draws fail without it.
  void make_machine() {
    machine = std::make_unique<mstest::StateMachine>(zc.get());
    machine->set_time_stamp(0);
    machine->initial_point_.reset(new double[1]{0.0});
  }
  MultiStartPopulation &population() { return machine->current().population_; }
  // The k-th candidate (from 1) a generator seeded with kSeed draws.
  double candidate(int k) {
    // Each call replays the sequence from the seed, so the result does not depend on earlier
    // calls.
    std::mt19937_64 replay(kSeed);
    double x = 0.0;
    for (int i = 0; i < k; ++i) x = zorvan::generate_random_point(zc.get(), machine->initial_point_.get(), replay)[0];
    return x;
  }
  // set_start_point with a fresh sub-context; the start it set in start.
  int draw(double *start) {
    mstest::SubContext sub = mstest::make_sub_context(zc.get());
    // Reseeded for each draw: after r rejections the accepted start must be candidate(1 + r),
    // which the tests rely on.
    std::mt19937_64 generator(kSeed);
    std::vector<double> row_point(1, 0.0);
    const int rejected = zorvan::multistart::set_start_point(*machine, machine->current(),
                                                             InitialPointStrategy::RANDOM_POINT, row_point,
                                                             generator, sub.get());
    EXPECT_EQ(row_point[0], sub->app_x[0]);
    *start = row_point[0];
    return rejected;
  }

  zvtest::ContextFixture zc;
  mstest::EvaluationLog log;
  std::unique_ptr<mstest::StateMachine> machine;
};

TEST_F(RandomStart, RejectionLimitGrowsWithTheSolves) {
  const struct {
    int ms_maxsolves, k;
  } cases[] = {{0, 10}, {150, 15}, {1000, 20}};
  for (const auto &c : cases) {
    zc->options.ms_maxsolves = c.ms_maxsolves;
    make_machine();
    EXPECT_EQ(population().max_rejections_, c.k) << c.ms_maxsolves;
    // The following time stamp's population has to carry the same limit.
    EXPECT_EQ(machine->next().population_.max_rejections_, c.k);
    EXPECT_EQ(population().radius_, 0.0);
  }
}

// A start point recorded with a huge radius puts every candidate in a
// known basin.
TEST_F(RandomStart, AtMostKPlusOneRejectionsThenAnUntestedCandidate) {
  const double recorded_start = 0.0;
  population().add_population_record(0.0, 0, &recorded_start, nullptr, 0);
  // Candidates and the recorded start lie within [-2, 2], so this radius covers them all.
  population().radius_ = 1e300;
  double start = 0.0;
  // With clustering off the first candidate is taken untested, despite the radius.
  zc->options.ms_initpt_cluster = 0;
  EXPECT_EQ(draw(&start), 0);
  EXPECT_EQ(start, candidate(1));
  zc->options.ms_initpt_cluster = 1;
  EXPECT_EQ(draw(&start), 11);  // K = 10
  // Candidates 1 to 11 are rejected, and the twelfth is accepted although it lies in the same
  // basin. This bound keeps the loop finite when the radius covers the whole box.
  EXPECT_EQ(start, candidate(12));
  EXPECT_EQ(log.calls, 0);  // the start points decided; nothing was evaluated
}

TEST_F(RandomStart, RadiusZeroRejectsOnlyEqualPointsOfBetterRecords) {
  zc->options.ms_initpt_cluster = 1;
  const double first = candidate(1);
  const double f = mstest::double_well(first);
  // Far above the spacing of doubles in [-2, 2], so this is a different point, yet so close that
  // only a radius of exactly 0 tells them apart.
  const double beside = first + 1e-12;
  const struct {
    const char *name;
    int goal;
    const double *start;
    const double *final;
    double objective;
    int rejected;
  } cases[] = {
      {"equal start point", 0, &first, nullptr, f + 5.0, 1},
      {"equal final point, better", 0, nullptr, &first, f - 0.5, 1},
      {"equal final point, same objective", 0, nullptr, &first, f, 0},
      {"equal final point, worse", 0, nullptr, &first, f + 0.5, 0},
      {"start point beside it", 0, &beside, nullptr, f - 0.5, 0},
      {"final point beside it", 0, nullptr, &beside, f - 0.5, 0},
      {"maximising, equal final point, larger", 1, nullptr, &first, f + 0.5, 1},
      {"maximising, equal final point, smaller", 1, nullptr, &first, f - 0.5, 0},
  };
  // An equal start point rejects whatever its objective, even at f + 5. An equal final point
  // rejects only if its objective is strictly better than the candidate's: lower when minimising,
  // higher when maximising.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    zc->objGoal = c.goal;
    make_machine();
    population().add_population_record(c.objective, 0, c.start, c.final, 0);
    double start = 0.0;
    EXPECT_EQ(draw(&start), c.rejected);
    EXPECT_EQ(start, candidate(1 + c.rejected));
  }
}

// The clustering test of several solve tasks at once: each evaluates the
// model on its own sub-context, never on the user's context, and gets the
// answer a single evaluation gives.
TEST_F(RandomStart, BasinTestEvaluatesOnTheCallersContext) {
  MultiStartPopulation &p = population();
  const double recorded_final = -1.0;
  p.add_population_record(0.0, 0, nullptr, &recorded_final, 0);
  // The record sits at -1 and no grid point is farther than 3 away, so the radius always holds and
  // the answer depends on the objective alone: a point is in the basin when its value is above the
  // recorded 0.
  p.radius_ = 10.0;
  const int user_evaluations = zc->nFCEvals;
  constexpr int kThreads = 4;
  constexpr int kPoints = 200;
  std::vector<mstest::SubContext> subs;
  for (int t = 0; t < kThreads; ++t) subs.push_back(mstest::make_sub_context(zc.get()));
  // Sized before the threads start, so each thread writes only its own row and nothing is
  // reallocated meanwhile.
  std::vector<std::vector<int>> answers(kThreads, std::vector<int>(kPoints));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is captured by value because the loop changes it while threads run; the rest is shared by
    // reference and outlives them, as they are joined below.
    threads.emplace_back([&, t] {
      for (int k = 0; k < kPoints; ++k) {
        const double x = -2.0 + 4.0 * k / (kPoints - 1);
        answers[t][k] = p.is_in_known_basin(&x, subs[t].get()) ? 1 : 0;
      }
    });
  }
  for (std::thread &thread : threads) thread.join();
  for (int k = 0; k < kPoints; ++k) {
    const double x = -2.0 + 4.0 * k / (kPoints - 1);
    const int expected = mstest::double_well(x) > 0.0 ? 1 : 0;
    for (int t = 0; t < kThreads; ++t) ASSERT_EQ(answers[t][k], expected) << "x = " << x << ", thread " << t;
  }
  // One evaluation per test, 4 * 200 = 800 in total, and none of them is counted on the user's
  // context.
  EXPECT_EQ(log.calls, kThreads * kPoints);
  EXPECT_EQ(log.forbidden_calls, 0);
  EXPECT_EQ(zc->nFCEvals, user_evaluations);
}

}  // namespace
