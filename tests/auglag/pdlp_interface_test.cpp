// Linear programs solved by the first-order primal-dual method through the C
// interface (lp_algorithm pdlp): known optima, ranged rows, Netlib LPs.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "pdlp_harness.h"
#include "support/model_builders.h"
#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kTol = 1e-6;

void choosePdlp(ZV_context *zc, int outlev) {
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "lp_algorithm", ZV_LP_ALG_PDLP), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc, "outlev", outlev), 0);
  ASSERT_EQ(ZV_set_double_param_by_name(zc, "feastol", kTol), 0);
  ASSERT_EQ(ZV_set_double_param_by_name(zc, "opttol", kTol), 0);
}

double objective(ZV_context *zc) {
  double f = 0.0;
  EXPECT_EQ(ZV_get_obj_value(zc, &f), 0);
  return f;
}

TEST(PdlpInterface, SmallLpReachesItsOptimumWithTheReport) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  choosePdlp(zc.get(), 2);
  const zvtest::KnownModel known = zvtest::buildSmallLp(zc.get());
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out.text();
  EXPECT_NEAR(objective(zc.get()), known.f, 1e-4);
  std::vector<double> x(2);
  ASSERT_EQ(ZV_get_var_primal_values(zc.get(), 2, std::vector<int>{0, 1}.data(), x.data()), 0);
  EXPECT_NEAR(x[0], known.x[0], 1e-4);
  EXPECT_NEAR(x[1], known.x[1], 1e-4);
  EXPECT_NE(out.text().find("Primal Dual LP (PDLP) algorithm."), std::string::npos) << out.text();
  EXPECT_NE(out.text().find("# of subproblem iterations"), std::string::npos) << out.text();
}

std::vector<std::string> fieldsOf(const std::string &line) {
  std::istringstream in(line);
  std::vector<std::string> fields;
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// The summary file shows the method's own counters: one pass over the
// matrix after the set-up (the step size), then the products of the periods.
TEST(PdlpInterface, SummaryFileShowsTheMethodsCounters) {
  const zvtest::ScratchDir dir;
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  choosePdlp(zc.get(), 2);
  ASSERT_EQ(ZV_set_char_param(zc.get(), ZV_PARAM_OUTDIR, dir.path().c_str()), 0);
  ASSERT_EQ(ZV_set_int_param(zc.get(), ZV_PARAM_DEBUG, ZV_DEBUG_PROBLEM), 0);
  zvtest::buildSmallLp(zc.get());
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out.text();
  std::ifstream summary(dir.path("zdbg_summAL.log"));
  std::vector<std::vector<std::string>> rows;
  for (std::string line; std::getline(summary, line);) {
    if (line.find("  --- ") != std::string::npos) rows.push_back(fieldsOf(line));
  }
  ASSERT_GE(rows.size(), 2u);
  const std::vector<std::string> &first = rows.front(), &last = rows.back();
  ASSERT_EQ(first.size(), 9u);
  EXPECT_EQ(first[6], "1");                    // numMv
  EXPECT_GT(std::stod(first[7]), 0.0);         // nu
  EXPECT_GT(std::stod(first[8]), 0.0);         // pweight
  ASSERT_EQ(last.size(), 14u);
  EXPECT_TRUE(last[6] == "0" || last[6] == "1");  // isAvrg
  EXPECT_GE(std::stoi(last[11]), 2 * std::stoi(last[8]));  // numMv: two products per accepted iteration
  std::ifstream profile(dir.path("zdbg_profileAL.log"));
  const std::string text((std::istreambuf_iterator<char>(profile)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Jv mult time"), std::string::npos) << text;
}

// Restarts of the solve set the method up again part-way through its
// iteration count: the products it keeps are rebuilt from the point.
TEST(PdlpInterface, RestartsKeepTheOptimum) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  choosePdlp(zc.get(), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "restarts", 3), 0);
  ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "restarts_maxit", 4), 0);
  const zvtest::KnownModel known = zvtest::buildSmallLp(zc.get());
  ASSERT_EQ(ZV_solve(zc.get()), 0) << out.text();
  EXPECT_NEAR(objective(zc.get()), known.f, 1e-4);
}

// min c x  s.t.  2 <= x0 + x1 <= 6,  0 <= x <= 5.
double rangedLp(double c0, double c1, std::vector<double> *x) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  choosePdlp(zc.get(), 0);
  EXPECT_EQ(ZV_add_vars(zc.get(), 2, nullptr), 0);
  EXPECT_EQ(ZV_set_var_lobnds_all(zc.get(), std::vector<double>{0.0, 0.0}.data()), 0);
  EXPECT_EQ(ZV_set_var_upbnds_all(zc.get(), std::vector<double>{5.0, 5.0}.data()), 0);
  EXPECT_EQ(ZV_add_cons(zc.get(), 1, nullptr), 0);
  EXPECT_EQ(ZV_set_con_lobnds_all(zc.get(), std::vector<double>{2.0}.data()), 0);
  EXPECT_EQ(ZV_set_con_upbnds_all(zc.get(), std::vector<double>{6.0}.data()), 0);
  const std::vector<int> vars{0, 1};
  EXPECT_EQ(ZV_add_obj_linear_struct(zc.get(), 2, vars.data(), std::vector<double>{c0, c1}.data()), 0);
  EXPECT_EQ(ZV_add_con_linear_struct_one(zc.get(), 2, 0, vars.data(), std::vector<double>{1.0, 1.0}.data()), 0);
  EXPECT_EQ(ZV_solve(zc.get()), 0) << out.text();
  x->assign(2, 0.0);
  EXPECT_EQ(ZV_get_var_primal_values(zc.get(), 2, vars.data(), x->data()), 0);
  return objective(zc.get());
}

TEST(PdlpInterface, RangedRowsGiveTheSimplexOptimum) {
  struct Case {
    const char *name;
    double c0, c1;
    double f;                 // the simplex optimum
    std::array<double, 2> x;  // its unique point
  };
  const Case cases[] = {
      {"optimum inside the range", -1.0, 1.0, -5.0, {5.0, 0.0}},
      {"upper side binds", -1.0, -2.0, -11.0, {1.0, 5.0}},
      {"lower side binds", 1.0, 2.0, 2.0, {2.0, 0.0}},
  };
  for (const Case &c : cases) {
    std::vector<double> x;
    EXPECT_NEAR(rangedLp(c.c0, c.c1, &x), c.f, 1e-4) << c.name;
    EXPECT_NEAR(x[0], c.x[0], 1e-4) << c.name;
    EXPECT_NEAR(x[1], c.x[1], 1e-4) << c.name;
  }
}

// Netlib LPs of a few dozen rows, read by the MPS reader, to 1e-4 relative.
constexpr int kNetlibMaxit = 100000;

TEST(PdlpInterface, NetlibLpsReachTheirOptima) {
  for (const std::string name : {"afiro", "sc50a", "sc105", "adlittle"}) {
    double optimum = 0.0;
    ASSERT_TRUE(pdlptest::netlibOptimum(name, &optimum)) << name;
    const zvtest::ScratchDir dir;
    const std::string path = dir.path(name + ".mps");
    ASSERT_TRUE(zvtest::gunzipFile(std::string(ZV_TEST_DATA_DIR) + "/netlib/" + name + ".mps.gz", path));
    zvtest::ContextFixture zc;
    zvtest::OutputCapture out(zc.get());
    choosePdlp(zc.get(), 0);
    // A first-order method's path depends on the rounding of the BLAS kernels
    // the processor selects; adlittle needs up to ~50000 iterations on some.
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "maxit", kNetlibMaxit), 0);
    ASSERT_EQ(ZV_load_mps_file(zc.get(), path.c_str()), 0);
    ZV_solve(zc.get());
    EXPECT_LE(std::fabs(objective(zc.get()) - optimum), 1e-4 * std::max(1.0, std::fabs(optimum))) << name;
  }
}

}  // namespace
