// The platform CBLAS and service routines of the Debian build.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cblas.h>

#include <cmath>
#include <cstdint>

#include "platform/mkl/mkl_cblas.h"
#include "platform/mkl/mkl_service.h"

namespace {

// A sparse address range of `count` doubles of which only the touched pages
// take memory.
class SparseArray {
 public:
  // MAP_NORESERVE lets a range far larger than memory be mapped: for a stride of 2^31 the test
  // asks for 2^32 + 1 doubles, just over 32 GiB, and touches three of them.
  explicit SparseArray(uint64_t count) : bytes_(count * sizeof(double)) {
    void *p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // mmap reports failure with MAP_FAILED, which is not null. It is turned into null so that
    // callers and the destructor have one value to test.
    data_ = p == MAP_FAILED ? nullptr : static_cast<double *>(p);
  }
  ~SparseArray() {
    if (data_ != nullptr) munmap(data_, bytes_);
  }
  double *data() const { return data_; }

 private:
  uint64_t bytes_;
  double *data_;
};

// Level-1 calls whose strides make n * |inc| exceed 32 bits are split into
// pieces; every element must still meet its partner.
TEST(MklCblas, Level1WithStridesBeyond32Bits) {
  for (int64_t inc : {int64_t(1) << 30, -(int64_t(1) << 30), int64_t(1) << 31}) {
    // Three elements lie at 0, |inc| and 2|inc|, which needs 2|inc| + 1 places.
    const int64_t n = 3, span = 2 * std::llabs(inc) + 1;
    SparseArray big{uint64_t(span)};
    ASSERT_NE(big.data(), nullptr);
    double *x = big.data();
    // With a negative stride BLAS starts at the far end, so element 0 is at 2|inc| and element 2
    // at 0.
    auto xi = [&](int i) -> double & { return x[inc > 0 ? i * inc : (n - 1 - i) * -inc]; };
    xi(0) = 1.0, xi(1) = 2.0, xi(2) = 2.0;
    double y[3] = {1.0, 10.0, 100.0};
    // 1 * 1 + 2 * 10 + 2 * 100 = 221; a wrongly paired element changes the sum.
    EXPECT_EQ(mkl::cblas_ddot(n, x, inc, y, 1), 221.0);
    // The one-vector routines take positive strides only.
    EXPECT_EQ(mkl::cblas_dnrm2(n, x, std::llabs(inc)), 3.0);
    EXPECT_EQ(mkl::cblas_dasum(n, x, std::llabs(inc)), 5.0);
    // y becomes 1 + 2 * 1 = 3, 10 + 2 * 2 = 14 and 100 + 2 * 2 = 104.
    mkl::cblas_daxpy(n, 2.0, x, inc, y, 1);
    EXPECT_EQ(y[0], 3.0);
    EXPECT_EQ(y[1], 14.0);
    EXPECT_EQ(y[2], 104.0);
    mkl::cblas_dswap(n, x, inc, y, 1);
    EXPECT_EQ(xi(0), 3.0);
    EXPECT_EQ(xi(2), 104.0);
    EXPECT_EQ(y[1], 2.0);
    // After the swap y holds the old x, so copying it back restores 1, 2, 2.
    mkl::cblas_dcopy(n, y, 1, x, inc);
    EXPECT_EQ(xi(0), 1.0);
    EXPECT_EQ(xi(1), 2.0);
    EXPECT_EQ(xi(2), 2.0);
  }
}

TEST(MklCblas, Level3IntegersBeyond32BitsAreRefused) {
  // The counter is a running total, so only its growth is checked.
  const int64_t refused = mkl::mklRefusedCalls();
  double a = 1.0, c = 5.0;
  mkl::cblas_dgemm(mkl::CblasColMajor, mkl::CblasNoTrans, mkl::CblasNoTrans, 1, 1,
                   int64_t(1) << 32, 1.0, &a, 1, &a, 1, 0.0, &c, 1);
  // The inner size 2^32 cut to 32 bits would be 0, and with beta = 0 such a call would set c to 0.
  // The 5 shows that c was not touched.
  EXPECT_EQ(c, 5.0);
  EXPECT_EQ(mkl::mklRefusedCalls(), refused + 1);
  mkl::cblas_dgemm(mkl::CblasColMajor, mkl::CblasNoTrans, mkl::CblasNoTrans, 1, 1, 1, 2.0, &a, 1,
                   &a, 1, 0.0, &c, 1);
  EXPECT_EQ(c, 2.0);
}

TEST(MklService, ThreadsReproducibilityAndBuffers) {
  // These settings belong to the process, so the count is restored at the end.
  const int saved = openblas_get_num_threads();
  EXPECT_EQ(MKL_Domain_Set_Num_Threads(2, MKL_DOMAIN_BLAS), 1);
  EXPECT_EQ(openblas_get_num_threads(), 2);
  EXPECT_EQ(MKL_Domain_Get_Max_Threads(MKL_DOMAIN_BLAS), 2);
  EXPECT_EQ(MKL_Domain_Set_Num_Threads(3, MKL_DOMAIN_PARDISO), 1);
  EXPECT_EQ(MKL_Domain_Get_Max_Threads(MKL_DOMAIN_PARDISO), 3);
  EXPECT_EQ(openblas_get_num_threads(), 2);  // other domains leave the CBLAS alone
  EXPECT_EQ(MKL_Domain_Set_Num_Threads(2, 9), 0);
  EXPECT_EQ(MKL_Domain_Set_Num_Threads(-1, MKL_DOMAIN_BLAS), 0);
  // The BLAS domain's own count outranks the global one; 0 follows it.
  MKL_Set_Num_Threads(1);
  EXPECT_EQ(MKL_Get_Max_Threads(), 1);
  EXPECT_EQ(openblas_get_num_threads(), 2);
  EXPECT_EQ(MKL_Domain_Set_Num_Threads(0, MKL_DOMAIN_BLAS), 1);
  EXPECT_EQ(openblas_get_num_threads(), 1);

  MKL_Set_Dynamic(0);
  EXPECT_EQ(mklServiceRecord().dynamic, 0);
  const int branch = MKL_CBWR_Get_Auto_Branch();
  EXPECT_GE(branch, MKL_CBWR_SSE2);
  EXPECT_LE(branch, MKL_CBWR_AVX512);
  EXPECT_EQ(MKL_CBWR_Set(MKL_CBWR_AVX2), MKL_CBWR_SUCCESS);
  EXPECT_EQ(MKL_CBWR_Set(77), MKL_CBWR_ERR_INVALID_INPUT);
  // The refused value 77 has not replaced the branch set before it.
  EXPECT_EQ(mklServiceRecord().cbwrBranch, MKL_CBWR_AVX2);

  // A copy, so the counters can be compared with their values before the calls.
  const MklServiceRecord before = mklServiceRecord();
  MKL_Free_Buffers();
  MKL_Finalize();
  EXPECT_EQ(mklServiceRecord().freeBuffersCalls, before.freeBuffersCalls + 1);
  EXPECT_EQ(mklServiceRecord().finalizeCalls, before.finalizeCalls + 1);
  openblas_set_num_threads(saved);
}

}  // namespace
