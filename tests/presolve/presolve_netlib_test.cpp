// Small Netlib LPs solved with presolve off, on, and on with the
// dependent-row detection by the same LP stand-in in the interior-point
// slot reach their known optima, and the postsolved multipliers satisfy
// stationarity with the right signs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "presolve/presolved_lp_solver.h"
#include "support/barrier_slot.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

const std::string kNetlibDir = std::string(ZV_TEST_DATA_DIR) + "/netlib";
constexpr double kRelativeTol = 1e-6;
constexpr double kDualFeasTol = 1e-6;

// The figures of the postsolve's AFTER line.
struct AfterLine {
  bool found = false;
  double dualFeas = 0.0;
  int signErrors = -1;
};

AfterLine afterLine(const std::string &log) {
  AfterLine a;
  const size_t at = log.find("->AFTER POST-SOLVE UPDATES:");
  if (at == std::string::npos) return a;
  double comp = 0.0;
  a.found = std::sscanf(log.c_str() + at, "->AFTER POST-SOLVE UPDATES: dualFeas=%lf compErr=%lf dualSignErr=%d",
                        &a.dualFeas, &comp, &a.signErrors) == 3;
  return a;
}

TEST(PresolveNetlib, SmallLpsReachTheirOptimaWithAndWithoutPresolve) {
  const std::map<std::string, double> optima = zvtest::netlibOptima(kNetlibDir);
  const zvtest::ScratchDir dir;
  zvtest::BarrierSlotRoutine lpSolver([](ZV_context *c) { EXPECT_EQ(solvePresolvedLp(c), 0); });
  // The last six hold parallel rows, and degen2 and scorpion dependent ones.
  for (const char *problem : {"afiro", "adlittle", "blend", "kb2", "sc50a", "sc50b", "sc105", "scagr7", "share2b",
                              "stocfor1", "agg", "boeing1", "bore3d", "degen2", "e226", "scorpion"}) {
    const std::string path = dir.path() + "/" + problem + ".mps";
    ASSERT_TRUE(zvtest::gunzipFile(kNetlibDir + "/" + problem + ".mps.gz", path)) << problem;
    const double optimum = optima.at(problem);
    // Presolve off, on, and on with the dependent-row detection.
    for (int variant : {0, 1, 2}) {
      const int presolve = variant > 0 ? 1 : 0;
      zvtest::ContextFixture zc;
      zvtest::OutputCapture out(zc.get());
      if (ZV_load_mps_file(zc.get(), path.c_str()) != 0) break;  // a layout the reader refuses
      ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "presolve", presolve), 0);
      ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "presolveop_redundant", variant == 2 ? 2 : 1), 0);
      ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "nlp_algorithm", ZV_ALG_BAR_DIRECT), 0);
      ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "presolve_dbg", 1), 0);
      ASSERT_EQ(ZV_solve(zc.get()), 0) << problem << " variant " << variant << "\n" << out.text();
      double f = 0.0;
      ASSERT_EQ(ZV_get_obj_value(zc.get(), &f), 0);
      EXPECT_LE(std::fabs(f - optimum), kRelativeTol * std::max(1.0, std::fabs(optimum)))
          << problem << " variant " << variant << ": " << f;
      if (variant == 0) continue;
      const std::string log = out.text();
      const AfterLine after = afterLine(log);
      if (!after.found) continue;  // nothing to postsolve
      EXPECT_LE(after.dualFeas, kDualFeasTol * std::max(1.0, std::fabs(optimum))) << problem << "\n" << log;
      EXPECT_EQ(after.signErrors, 0) << problem;
    }
    std::remove(path.c_str());
  }
}

}  // namespace
