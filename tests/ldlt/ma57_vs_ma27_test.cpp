// MA57 and MA27 on the same matrices: the same inertia and rank, and the
// same solution of nonsingular systems.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "support/ldlt_harness.h"
#include "ma27_test_util.h"
#include "support/ma57_support.h"
#include "support/test_support.h"

using ldlt_test::CooMatrix;

namespace {

struct Family {
  std::string name;
  std::function<CooMatrix()> make;
  bool singular;
};

class Ma57AgreesWithMa27 : public testing::TestWithParam<Family> {};

TEST_P(Ma57AgreesWithMa27, InertiaRankAndSolution) {
  const CooMatrix a = GetParam().make();
  const bool singular = GetParam().singular;
  const std::vector<double> b = ldlt_test::multiply(a, ldlt_test::randomVector(a.n, 41));
  // Dependent rows leave rounding-level pivots: both codes take them as zero.
  const double zeroPivot = singular ? 1e-12 : 0.0;

  zvtest::ContextFixture zc;
  ma27_test::Ma27Run ma27(zc.get());
  if (singular) ma27.cntl[2] = zeroPivot;
  ma27.analyse(a);
  ma27.factorise(a);
  ASSERT_EQ(ma27.info[0], singular ? 3 : 0);
  const int64_t rank27 = ma27.info[0] == 3 ? ma27.info[1] : a.n;
  const std::vector<double> x27 = ma27.solve(b);

  ma57test::Context ctx;
  for (int64_t scaling : {0, 1}) {
    Ma57Controls ctl = ma57test::controls(2);
    ctl.icntl[14] = scaling;
    if (singular) ctl.cntl[1] = zeroPivot;
    CooMatrix pattern = a;
    ma57test::Analysis an = ma57test::analyse(pattern, ctl);
    ASSERT_GE(an.info(1), 0);
    ma57test::Factors f = ma57test::factorise(a, an, ctx.zc, 4 * an.info(11), 4 * an.info(12));
    ASSERT_EQ(f.info(1), singular ? 4 : 0) << "scaling " << scaling;
    EXPECT_EQ(f.info(24), ma27.info[14]) << "scaling " << scaling;
    EXPECT_EQ(f.info(25), rank27) << "scaling " << scaling;
    if (singular) continue;
    std::vector<double> x57 = b;
    ASSERT_EQ(ma57test::solve(an, f, x57, 1, 1, ctx.zc), 0);
    double diff = 0.0, size = 0.0;
    for (int64_t i = 0; i < a.n; ++i) {
      diff = std::max(diff, std::fabs(x57[i] - x27[i]));
      size = std::max(size, std::fabs(x27[i]));
    }
    EXPECT_LE(diff, 1e-9 * size) << "scaling " << scaling;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Families, Ma57AgreesWithMa27,
    testing::Values(
        Family{"Tridiagonal", [] { return ldlt_test::tridiagonalMatrix(300, 2); }, false},
        Family{"Arrow", [] { return ldlt_test::arrowMatrix(80, 40, 3); }, false},
        Family{"RandomSmall", [] { return ldlt_test::randomSparseMatrix(80, 4, 5); }, false},
        Family{"RandomDense", [] { return ldlt_test::randomSparseMatrix(150, 40, 6); }, false},
        Family{"RandomLarge", [] { return ldlt_test::randomSparseMatrix(1500, 5, 7); }, false},
        Family{"KktRegularised", [] { return ldlt_test::kktMatrix(300, 120, 4, 1e-8, 8); }, false},
        Family{"KktUnregularised", [] { return ldlt_test::kktMatrix(200, 200, 3, 0.0, 9); }, false},
        Family{"KktLarge", [] { return ldlt_test::kktMatrix(1500, 600, 5, 1e-6, 10); }, false},
        Family{"KktDependentRows",
               [] { return ldlt_test::kktWithDuplicatedRows(60, 20, 3, 3, 14); }, true},
        Family{"RandomZeroRow",
               [] {
                 return ldlt_test::withoutRowColumn(ldlt_test::randomSparseMatrix(60, 4, 12), 17);
               },
               true}),
    [](const testing::TestParamInfo<Family> &p) { return p.param.name; });

}  // namespace
