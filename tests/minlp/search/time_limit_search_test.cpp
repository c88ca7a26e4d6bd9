// The MIP time limit on p2756, whose root relaxation alone takes a good
// part of a second: wherever the limit falls (before the root, inside its
// solve, in the tree) the run ends soon after it with the limit's code, on
// one worker as on four.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "search_models.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kGenerousWallSeconds = 30.0;
constexpr int kTimeLimitFeasible = -401;
constexpr int kTimeLimitInfeasible = -411;

TEST(TimeLimitSearch, P2756EndsWithTheLimitsCodeOnOneAndFourThreads) {
  const zvtest::ScratchDir dir;
  const std::string mps = dir.path("p2756.mps");
  ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/miplib3/p2756.mps.gz", mps));
  for (const double limit : {0.05, 0.1, 0.2, 0.5}) {
    for (const int threads : {1, 4}) {
      SCOPED_TRACE("limit " + std::to_string(limit) + " threads " + std::to_string(threads));
      zvtest::ContextFixture zc;
      ASSERT_EQ(ZV_load_mps_file(zc.get(), mps.c_str()), 0);
      searchtest::set_option(zc.get(), "mip_numthreads", threads);
      ASSERT_EQ(ZV_set_double_param_by_name(zc.get(), "mip_maxtime_real", limit), 0);
      const auto start = std::chrono::steady_clock::now();
      const searchtest::SearchResult r = searchtest::solve(zc.get());
      const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
      EXPECT_TRUE(r.rc == kTimeLimitFeasible || r.rc == kTimeLimitInfeasible) << r.rc << "\n" << r.output;
      EXPECT_NE(r.output.find("EXIT: Time limit reached."), std::string::npos) << r.output;
      EXPECT_LT(wall.count(), kGenerousWallSeconds);
    }
  }
}

}  // namespace
