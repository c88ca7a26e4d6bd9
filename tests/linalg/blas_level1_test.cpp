// Level-1 functions: built-in code against the platform back end and naive
// loops, and the rules of the built-in code.
#include <limits>

#include "blas_test_support.h"

namespace {

using blastest::at;
using blastest::BackendContext;
using blastest::randomVector;
using blastest::stridedLength;

struct Strides {
  int n, incx, incy;
};
// GoogleTest finds this overload by argument type and uses it to print the parameter when a case
// fails.
void PrintTo(const Strides &s, std::ostream *os) {
  *os << "n=" << s.n << " incx=" << s.incx << " incy=" << s.incy;
}

// Sizes around the unroll factors (3 to 7) with unit, positive and negative
// strides.
const Strides kCases[] = {{1, 1, 1},   {2, 1, 1},   {5, 1, 1},  {6, 1, 1},   {7, 1, 1},
                          {13, 1, 1},  {29, 1, 1},  {9, 2, 1},  {8, 1, 3},   {11, -1, 1},
                          {10, 1, -2}, {7, -3, -1}, {12, 2, -3}};

// The seed is fixed and GoogleTest builds a new fixture for each test, so a failing case can be
// rerun alone with the same data.
class Level1Agreement : public ::testing::TestWithParam<Strides> {
 protected:
  BackendContext builtin_{0};
  BackendContext platform_{1};
  std::mt19937_64 rng_{20240917};
};

TEST_P(Level1Agreement, TwoVectorRoutinesMatchNaiveAndPlatform) {
  const Strides s = GetParam();
  const auto x = randomVector(rng_, stridedLength(s.n, s.incx));
  const auto y0 = randomVector(rng_, stridedLength(s.n, s.incy));
  const double alpha = -0.75;

  // Naive results.
  auto axpy = y0, copy = y0, swapX = x, swapY = y0;
  double dot = 0.0;
  for (int i = 0; i < s.n; ++i) {
    // For a negative stride the BLAS start at the far end: with n = 7 and stride -3, element 0 is
    // at offset 18 and element 6 at offset 0.
    const size_t ix = at(i, s.n, s.incx), iy = at(i, s.n, s.incy);
    // Expected vectors start as copies of the inputs, so cells between strides keep their old
    // values and a stray write into a gap fails the comparison.
    axpy[iy] += alpha * x[ix];
    copy[iy] = x[ix];
    dot += x[ix] * y0[iy];
    swapX[ix] = y0[iy];
    swapY[iy] = x[ix];
  }
  for (ZV_context *zc : {builtin_.get(), platform_.get()}) {
    auto y = y0;
    blasDaxpy(zc, s.n, x.data(), s.incx, y.data(), s.incy, alpha);
    // axpy and dot get a tolerance because back ends may fuse or reorder operations; copy and swap
    // do no arithmetic and must match exactly.
    blastest::expectNear(y, axpy, 1e-15, "daxpy");
    y = y0;
    blasDcopy(zc, s.n, x.data(), s.incx, y.data(), s.incy);
    EXPECT_EQ(y, copy) << "dcopy";
    EXPECT_NEAR(blasDdot(zc, s.n, x.data(), s.incx, y0.data(), s.incy), dot, 1e-14) << "ddot";
    auto xs = x;
    y = y0;
    blasDswap(zc, s.n, xs.data(), s.incx, y.data(), s.incy);
    EXPECT_EQ(xs, swapX) << "dswap x";
    EXPECT_EQ(y, swapY) << "dswap y";
  }
}

TEST_P(Level1Agreement, OneVectorRoutinesMatchNaiveAndPlatform) {
  const Strides s = GetParam();
  const int inc = std::abs(s.incx);  // these routines only take positive strides
  const auto x = randomVector(rng_, stridedLength(s.n, inc));
  double asum = 0.0, ssq = 0.0;
  auto scaled = x;
  for (int i = 0; i < s.n; ++i) {
    asum += std::fabs(x[size_t(i) * inc]);
    ssq += x[size_t(i) * inc] * x[size_t(i) * inc];
    scaled[size_t(i) * inc] *= 3.5;
  }
  for (ZV_context *zc : {builtin_.get(), platform_.get()}) {
    EXPECT_NEAR(blasDasum(zc, s.n, x.data(), inc), asum, 1e-14);
    EXPECT_NEAR(blasDnrm2(zc, s.n, x.data(), inc), std::sqrt(ssq), 1e-14);
    auto v = x;
    blasDscal(zc, s.n, v.data(), inc, 3.5);
    // One multiplication per element rounds the same way everywhere, so exact equality holds.
    EXPECT_EQ(v, scaled);
    v = x;
    blasDscal_64(zc, s.n, v.data(), inc, 3.5);
    EXPECT_EQ(v, scaled);
  }
}

INSTANTIATE_TEST_SUITE_P(Strides, Level1Agreement, ::testing::ValuesIn(kCases));

// Runs the built-in code only: results for NaN, zero strides and similar input are not compared
// with the platform library.
class Level1Rules : public ::testing::Test {
 protected:
  BackendContext builtin_{0};
  ZV_context *zc() { return builtin_.get(); }
};

TEST_F(Level1Rules, QuickReturnsLeaveDataAlone) {
  std::vector<double> x{1.0, -2.0, 3.0}, y{4.0, 5.0, 6.0};
  const auto x0 = x, y0 = y;
  // A count of zero or less must give 0 from the reductions and no write from the others; the
  // copies x0 and y0 reveal any write.
  for (int n : {0, -3}) {
    EXPECT_EQ(blasDasum(zc(), n, x.data(), 1), 0.0);
    EXPECT_EQ(blasDnrm2(zc(), n, x.data(), 1), 0.0);
    EXPECT_EQ(blasDdot(zc(), n, x.data(), 1, y.data(), 1), 0.0);
    blasDaxpy(zc(), n, x.data(), 1, y.data(), 1, 2.0);
    blasDcopy(zc(), n, x.data(), 1, y.data(), 1);
    blasDswap(zc(), n, x.data(), 1, y.data(), 1);
    blasDscal(zc(), n, x.data(), 1, 2.0);
  }
  // Non-positive strides return at once for the one-vector routines.
  for (int inc : {0, -1}) {
    EXPECT_EQ(blasDasum(zc(), 3, x.data(), inc), 0.0);
    EXPECT_EQ(blasDnrm2(zc(), 3, x.data(), inc), 0.0);
    blasDscal(zc(), 3, x.data(), inc, 2.0);
    blasDscal_64(zc(), 3, x.data(), inc, 2.0);
  }
  EXPECT_EQ(x, x0);
  EXPECT_EQ(y, y0);
}

TEST_F(Level1Rules, AxpyWithZeroAlphaIgnoresInfinities) {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> x{inf, -inf, 1.0}, y{1.0, 2.0, 3.0};
  // Computing 0 * inf would put NaN into y, so y stays intact only if a zero alpha skips the
  // update.
  blasDaxpy(zc(), 3, x.data(), 1, y.data(), 1, 0.0);
  EXPECT_EQ(y, (std::vector<double>{1.0, 2.0, 3.0}));
  // A NaN alpha is not zero: the update runs.
  blasDaxpy(zc(), 1, x.data() + 2, 1, y.data(), 1, std::nan(""));
  // The x element used is the finite 1.0, so the NaN can only come from alpha.
  EXPECT_TRUE(std::isnan(y[0]));
}

TEST_F(Level1Rules, CopyWithNegativeAndZeroStrides) {
  const std::vector<double> x{1.0, 2.0, 3.0, 4.0};
  std::vector<double> y(4, 0.0);
  // Stride -1 reads x from its last element back, which reverses it.
  blasDcopy(zc(), 4, x.data(), -1, y.data(), 1);
  EXPECT_EQ(y, (std::vector<double>{4.0, 3.0, 2.0, 1.0}));
  blasDcopy(zc(), 4, x.data(), 0, y.data(), 1);  // stride 0 repeats one element
  EXPECT_EQ(y, (std::vector<double>{1.0, 1.0, 1.0, 1.0}));
  std::vector<double> sum{0.0};
  blasDaxpy(zc(), 4, x.data(), 1, sum.data(), 0, 1.0);  // accumulates into one element
  // With stride 0 each step must see the sum left by the one before: 1 + 2 + 3 + 4 = 10. Loading y
  // once for several elements would lose terms.
  EXPECT_EQ(sum[0], 10.0);
}

// In the table, vectors of several elements give 1e100 if they hold a NaN or infinities of both
// signs, while a single infinity gives infinity. Squaring 3e300 would overflow and squaring 3e-300
// would underflow to 0, so those rows need a scaled sum.
TEST_F(Level1Rules, Nrm2NonFiniteAndScaling) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  struct Case {
    std::vector<double> x;
    double want;
  } cases[] = {
      {{1.0, nan, 2.0}, 1e100},
      {{nan, 1.0}, 1e100},
      {{inf, 1.0, -inf}, 1e100},
      {{1.0, inf, 2.0}, inf},
      {{-inf, 3.0}, inf},
      {{-3.0}, 3.0},
      {{0.0, 0.0, 0.0}, 0.0},
      {{3.0, 0.0, -4.0}, 5.0},
      {{3e300, 4e300}, 5e300},       // no overflow
      {{3e-300, -4e-300}, 5e-300},   // no underflow
  };
  for (const Case &c : cases) {
    const double got = blasDnrm2(zc(), int(c.x.size()), c.x.data(), 1);
    // Infinity needs an exact comparison, as inf - inf is NaN and would fail a tolerance check.
    // For finite values the tolerance is relative, so an expected 0 must be met exactly.
    if (std::isinf(c.want)) {
      EXPECT_EQ(got, c.want);
    } else {
      EXPECT_NEAR(got, c.want, 1e-15 * c.want) << c.x.size() << " elements";
    }
  }
  // A single NaN element is returned as its magnitude (n = 1).
  const double one = nan;
  EXPECT_TRUE(std::isnan(blasDnrm2(zc(), 1, &one, 1)));
}

// The result counts elements and not array offsets: stride 2 over 1, 3, 4 gives 2, though the
// value lies at offset 4. An empty vector or non-positive stride also gives 0, so callers cannot
// tell it from a maximum in first place.
TEST_F(Level1Rules, IdamaxIsZeroBasedAndKeepsTheFirstTie) {
  const double nan = std::nan("");
  struct Case {
    std::vector<double> x;
    int n, inc, want;
  } cases[] = {
      {{5.0}, 1, 1, 0},
      {{1.0, 9.0}, 0, 1, 0},
      {{1.0, 9.0}, -2, 1, 0},
      {{1.0, 9.0}, 2, 0, 0},
      {{1.0, 9.0}, 2, -1, 0},
      {{1.0, -7.0, 7.0, 2.0}, 4, 1, 1},  // equal magnitudes: first index
      {{1.0, 2.0, 3.0, -8.0, 4.0, 8.0}, 3, 2, 2},  // elements 1, 3, 4 by stride 2
      {{nan, 5.0, 6.0}, 3, 1, 0},
      {{1.0, nan, 6.0}, 3, 1, 2},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(blasIdamax(zc(), c.n, c.x.data(), c.inc), c.want) << "n " << c.n << " inc " << c.inc;
  }
}

// Callers without a context may pass null: the norm of (3, 4) is 5 and its dot product with itself
// 25.
TEST(Level1Context, NullContextRunsBuiltInCode) {
  const std::vector<double> x{3.0, 4.0};
  EXPECT_EQ(blasDnrm2(nullptr, 2, x.data(), 1), 5.0);
  EXPECT_EQ(blasDdot(nullptr, 2, x.data(), 1, x.data(), 1), 25.0);
}

}  // namespace
