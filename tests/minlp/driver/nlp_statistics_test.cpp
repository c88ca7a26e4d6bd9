// Sums of sub-solve counters and their write-back into a context.
#include "minlp/driver/nlp_statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>

#include <stdexcept>
#include <string>
#include <vector>

#include "context/context.h"
#include "minlp/driver/driver_fixtures.h"
#include "minlp/expect_error.h"
#include "support/model_builders.h"
#include "support/test_support.h"

namespace {

// Checks sums of sub-solve counters, their write-back into a context with 32-bit counters, and
// their reading from a context after a solve. The hand-made sets give each field its own value, so
// a field that is mixed up with another shows: base 0 gives the counts 1, 2, 3, 4, 6, 8, 10, 12
// and the times 2.5 to 5.5. Halves are exact in binary, so sums and float timers can be compared
// for equality. The later tests solve a model first, then build the statistics from what the solve
// left in the context.
zorvan::ZorvanNlpStatistics numbered(std::int64_t base) {
  zorvan::ZorvanNlpStatistics s;
  s.nlp_solves = base + 1;
  s.nlp_iterations = base + 2;
  s.lp_solves = base + 3;
  s.lp_iterations = base + 4;
  s.solve_time = 0.5 * static_cast<double>(base + 5);
  s.fc_evaluations = base + 6;
  s.fc_time = 0.5 * static_cast<double>(base + 7);
  s.ga_evaluations = base + 8;
  s.ga_time = 0.5 * static_cast<double>(base + 9);
  s.h_evaluations = base + 10;
  s.h_time = 0.5 * static_cast<double>(base + 11);
  s.hv_evaluations = base + 12;
  return s;
}

TEST(NlpStatistics, AddSumsEveryField) {
  using S = zorvan::ZorvanNlpStatistics;
  S total = numbered(0);
  total.add(numbered(100));
  // Pointers to members let one loop check the eight counters; nlp_solves, for one, must come to 1
  // + 101 = 102.
  for (std::int64_t S::*count : {&S::nlp_solves, &S::nlp_iterations, &S::lp_solves, &S::lp_iterations,
                                 &S::fc_evaluations, &S::ga_evaluations, &S::h_evaluations, &S::hv_evaluations})
    EXPECT_EQ(total.*count, numbered(0).*count + numbered(100).*count);
  for (double S::*time : {&S::solve_time, &S::fc_time, &S::ga_time, &S::h_time})
    EXPECT_EQ(total.*time, numbered(0).*time + numbered(100).*time);
}

TEST(NlpStatistics, WriteToContext) {
  zvtest::ContextFixture zc;
  numbered(0).write_to_context(zc.get());
  EXPECT_EQ(zc->mipNumSolves, 1);
  EXPECT_EQ(zc->nIters, 2);
  EXPECT_EQ(zc->nLPSolves, 3);
  EXPECT_EQ(zc->nLPIters, 4);
  EXPECT_EQ(zc->nFCEvals, 6);
  EXPECT_EQ(zc->nGAEvals, 8);
  EXPECT_EQ(zc->nHEvals, 10);
  EXPECT_EQ(zc->nHVEvals, 12);
  EXPECT_EQ(zc->nTotalEvals, 6 + 8 + 10 + 12);
  ASSERT_NE(zc->timers, nullptr);
  EXPECT_EQ(zc->timers->wallTotal[24], 2.5f);
  EXPECT_EQ(zc->timers->wallTotal[2], 3.5f);
  EXPECT_EQ(zc->timers->wallTotal[3], 4.5f);
  EXPECT_EQ(zc->timers->wallTotal[4], 5.5f);
  // Slot 5 holds the sum of the three evaluation times, 3.5 + 4.5 + 5.5 = 13.5, without the solve
  // time 2.5 of slot 24.
  EXPECT_EQ(zc->timers->wallTotal[5], 13.5f);
}

// Totals beyond the 32-bit counters stay at their largest value instead of
// wrapping to negative counts.
TEST(NlpStatistics, LargeTotalsSaturate) {
  zvtest::ContextFixture zc;
  zorvan::ZorvanNlpStatistics s;
  // This is 6442450944; cut to its low 32 bits it would become the most negative 32-bit value.
  s.lp_iterations = std::int64_t{3} << 31;
  // Each count fits by itself, but together they make 2147483648, one above the largest 32-bit
  // value, so the sum has to be formed in a wider type before it is limited.
  s.fc_evaluations = s.ga_evaluations = std::int64_t{1} << 30;
  s.write_to_context(zc.get());
  EXPECT_EQ(zc->nLPIters, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(zc->nFCEvals, 1 << 30);
  EXPECT_EQ(zc->nTotalEvals, std::numeric_limits<std::int32_t>::max());
}

TEST(NlpStatisticsOfASolve, AnNlpSolve) {
  zvtest::ContextFixture zc;
  zvtest::buildHs071(zc.get());
  ASSERT_EQ(drivertest::solve_quietly(zc.get()), 0);
  const zorvan::ZorvanNlpStatistics s(zc.get());
  EXPECT_EQ(s.nlp_solves, 1);
  EXPECT_EQ(s.nlp_iterations, zc->nIters);
  EXPECT_EQ(s.lp_solves, 0);
  EXPECT_EQ(s.fc_evaluations, zc->nFCEvals);
  // Without this the equality above would also hold if both counts were zero.
  EXPECT_GT(s.fc_evaluations, 0);
  EXPECT_EQ(s.ga_evaluations, zc->nGAEvals);
  EXPECT_EQ(s.h_evaluations, zc->nHEvals);
  EXPECT_EQ(s.hv_evaluations, zc->nHVEvals);
  double seconds = 0.0;
  ASSERT_EQ(ZV_get_solve_time_real(zc.get(), &seconds), 0);
  EXPECT_EQ(s.solve_time, seconds);
  EXPECT_EQ(s.fc_time, zc->timers->wallTotal[2]);
}

// An LP solved by the active-set method (simplex) counts as an LP solve
// with its simplex iterations; the same LP by the barrier counts as an NLP
// solve.
TEST(NlpStatisticsOfASolve, AnActiveSetLp) {
  for (const int lp_algorithm : {1, 2, 0}) {
    SCOPED_TRACE(lp_algorithm);
    zvtest::ContextFixture zc;
    zvtest::buildSmallLp(zc.get());
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "lp_algorithm", lp_algorithm), 0);
    ASSERT_EQ(drivertest::solve_quietly(zc.get()), 0);
    const zorvan::ZorvanNlpStatistics s(zc.get());
    const bool simplex = lp_algorithm != 0;
    EXPECT_EQ(s.lp_solves, simplex ? 1 : 0);
    EXPECT_EQ(s.nlp_solves, simplex ? 0 : 1);
    if (simplex) {
      EXPECT_EQ(zc->nLPSolves, 1);
      EXPECT_GT(zc->nLPIters, 0);
      EXPECT_EQ(s.lp_iterations, zc->nLPIters);
      EXPECT_EQ(s.nlp_iterations, 0);
    }
  }
}

TEST(NlpStatisticsOfASolve, AFailingGetterNamesItselfAndItsCode) {
  zvtest::ContextFixture zc;
  zvtest::buildSmallLp(zc.get());
  ASSERT_EQ(drivertest::solve_quietly(zc.get()), 0);
  zc->timers->wallTotal[24] = 1.0f;  // the solve seconds need no getter
  // Kept so that the context can be made valid again before the fixture goes out of scope.
  const std::uint32_t magic = zc->magic;
  zc->magic = 0;  // every getter refuses the context
  testing::internal::CaptureStderr();
  // The message names the first getter that the constructor calls, with its return code, so it
  // depends on the order of those calls.
  minlptest::expect_error<std::runtime_error>(
      [&] { zorvan::ZorvanNlpStatistics(zc.get()); },
      "Error in ZorvanNlpStatistics; function: 'ZV_get_number_FC_evals'; zorvan_return_code: '-516'.");
  zc->magic = magic;
  // This call also ends the capture started above; gtest allows one stderr capture at a time.
  EXPECT_NE(testing::internal::GetCapturedStderr().find("bad magic number"), std::string::npos);
}

}  // namespace
