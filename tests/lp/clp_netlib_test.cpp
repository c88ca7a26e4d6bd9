// The Netlib LPs our MPS reader reads, solved through the Clp binding, reach
// their known optima; the final basis set on a fresh load lets the dual
// simplex finish in a small fraction of the cold iterations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "column_lp.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

const std::string kNetlibDir = std::string(ZV_TEST_DATA_DIR) + "/netlib";
constexpr double kRelativeTol = 1e-6;
// A warm start counts only for LPs whose cold solve takes more iterations.
constexpr int kWarmStartMinIterations = 100;
constexpr int kWarmStartDivisor = 10;

// Cycle, badly scaled, ends 3e-6 away from its optimum at Clp's default
// primal tolerance when solved without presolve.
constexpr double kPrimalTolerance = 1e-9;

// Without presolve the dual simplex takes 40 s on maros-r7 and four minutes
// on pilot87 (dense factorisations); the sanitizer build runs Clp some ten
// times slower, so there the LPs above 5000 matrix entries are left to the
// optimised build as well.
const std::set<std::string> kTooSlow = {"maros-r7", "pilot87"};
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kMaxEntries = 5000;
#else
constexpr size_t kMaxEntries = SIZE_MAX;
#endif

TEST(ClpNetlib, ProblemsReachTheirOptimaAndWarmStartFromTheirBasis) {
  const std::map<std::string, double> optima = zvtest::netlibOptima(kNetlibDir);
  const zvtest::ScratchDir dir;
  int solved = 0;
  for (const std::string &problem : zvtest::netlibProblems(kNetlibDir)) {
    const std::string path = dir.path() + "/" + problem + ".mps";
    ASSERT_TRUE(zvtest::gunzipFile(kNetlibDir + "/" + problem + ".mps.gz", path)) << problem;
    if (kTooSlow.count(problem) == 1) continue;
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    if (ZV_load_mps_file(zc.get(), path.c_str()) != 0) continue;  // layouts the reader refuses
    const ColumnLp lp = columnLpOf(zc.get());
    if (lp.values.size() > kMaxEntries) continue;
    ASSERT_EQ(optima.count(problem), 1u) << problem;
    const double optimum = optima.at(problem);

    Handle cold = loadedHandle(lp);
    clpcSetPrimalTolerance(cold.get(), kPrimalTolerance);
    EXPECT_EQ(clpcInitialDualSolve(cold.get()), 0) << problem;
    ASSERT_EQ(clpcStatus(cold.get()), 0) << problem;
    const double objective = clpcObjectiveValue(cold.get()) + lp.constant;
    EXPECT_LE(std::fabs(objective - optimum), kRelativeTol * std::max(1.0, std::fabs(optimum)))
        << problem << " " << objective;
    ++solved;

    Handle warm = loadedHandle(lp);
    clpcSetPrimalTolerance(warm.get(), kPrimalTolerance);
    for (int j = 0; j < lp.n; ++j) clpcSetColumnStatus(warm.get(), j, clpcGetColumnStatus(cold.get(), j));
    for (int i = 0; i < lp.m; ++i) clpcSetRowStatus(warm.get(), i, clpcGetRowStatus(cold.get(), i));
    EXPECT_EQ(clpcDual(warm.get(), 0), 0) << problem;
    EXPECT_EQ(clpcStatus(warm.get()), 0) << problem;
    EXPECT_LE(std::fabs(clpcObjectiveValue(warm.get()) + lp.constant - optimum),
              kRelativeTol * std::max(1.0, std::fabs(optimum)))
        << problem;
    const int coldIterations = clpcNumberIterations(cold.get());
    if (coldIterations > kWarmStartMinIterations) {
      EXPECT_LE(clpcNumberIterations(warm.get()) * kWarmStartDivisor, coldIterations)
          << problem << " " << clpcNumberIterations(warm.get()) << " of " << coldIterations;
    }
    std::remove(path.c_str());
  }
  EXPECT_GT(solved, 0);
}

}  // namespace
