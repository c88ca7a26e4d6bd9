// Small Netlib LPs solved by the interior-point method from their MPS files,
// with presolve off and on: the optimum of the collection's table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "support/netlib_files.h"
#include "support/scratch_dir.h"
#include "support/test_support.h"
#include "zorvan.h"

namespace {

constexpr double kObjTol = 1e-5;
// These LPs solve in under 50 iterations; a stalling run stops early.
constexpr int kMaxit = 200;
const std::string kNetlibDir = std::string(ZV_TEST_DATA_DIR) + "/netlib";

struct NetlibCase {
  const char *name;
  double optimum;
};

class NetlibLpSolve : public ::testing::TestWithParam<NetlibCase> {};

TEST_P(NetlibLpSolve, ReachesTheOptimumWithPresolveOffAndOn) {
  const NetlibCase &c = GetParam();
  const zvtest::ScratchDir dir;
  const std::string path = dir.path() + "/" + c.name + ".mps";
  ASSERT_TRUE(zvtest::gunzipFile(kNetlibDir + "/" + c.name + ".mps.gz", path));
  for (int presolve : {0, 1}) {
    SCOPED_TRACE(presolve);
    zvtest::ContextFixture zc;
    ASSERT_EQ(ZV_load_mps_file(zc.get(), path.c_str()), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "outlev", 0), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "presolve", presolve), 0);
    ASSERT_EQ(ZV_set_int_param_by_name(zc.get(), "maxit", kMaxit), 0);
    ASSERT_EQ(ZV_solve(zc.get()), 0);
    double obj = 0.0;
    ASSERT_EQ(ZV_get_obj_value(zc.get(), &obj), 0);
    // The run stops at relative optimality error 1e-6 of the gradient scale;
    // on these LPs the objective is then within 1e-5 of the optimum.
    EXPECT_LE(std::fabs(obj - c.optimum), kObjTol * std::max(1.0, std::fabs(c.optimum))) << obj;
  }
}

// degen2 is rank deficient: with presolve its factorisation has fronts that
// pass nothing up to their parents. brandy and the presolved degen2 have rows
// that the fill-reducing ordering sets aside as dense and examines again.
INSTANTIATE_TEST_SUITE_P(Small, NetlibLpSolve,
                         ::testing::Values(NetlibCase{"afiro", -464.7531429},
                                           NetlibCase{"adlittle", 225494.9632},
                                           NetlibCase{"sc50a", -64.57507706},
                                           NetlibCase{"kb2", -1749.90013},
                                           NetlibCase{"agg", -35991767.29},
                                           NetlibCase{"bore3d", 1373.080394},
                                           NetlibCase{"scfxm1", 18416.75903},
                                           NetlibCase{"degen2", -1435.178},
                                           NetlibCase{"brandy", 1518.509896}),
                         [](const ::testing::TestParamInfo<NetlibCase> &info) { return std::string(info.param.name); });

}  // namespace
