// Projection back ends for the CG tests: the augmented matrix [I A^T; A 0]
// factored by our MA27 or MA57, or dense QR factors of A^T.
#pragma once

#include <cstdint>
#include <vector>

#include "context/context.h"
#include "linalg/qr_least_squares.h"
#include "linsys/projected_cg.h"

namespace linsys_test {

// A dense m x n constraint matrix (row-major) in 0-based coordinates.
struct DenseConstraints {
  int32_t n = 0, m = 0;
  std::vector<double> dense, values, rowNorm;
  std::vector<int32_t> rows, cols;
  DenseConstraints(int32_t n, int32_t m, std::vector<double> dense);
};

enum class LdltKind { Ma27, Ma57 };

// Factors [I A^T; A 0] once; solve() returns [s; y] for [e; f].
class AugLdlt {
 public:
  AugLdlt(ZV_context *zc, LdltKind kind, const DenseConstraints &a);
  ~AugLdlt();
  AugLdlt(const AugLdlt &) = delete;
  AugLdlt &operator=(const AugLdlt &) = delete;
  CgAugSolve callback() { return CgAugSolve{&AugLdlt::solveThunk, this}; }

 private:
  static void solveThunk(void *self, const double *e, const double *f, double *s, double *y);
  void solve(const double *e, const double *f, double *s, double *y);

  ZV_context *zc_;
  LdltKind kind_;
  int64_t n_ = 0, ne_ = 0, nv_ = 0, nc_ = 0;
  std::vector<int32_t> irn_, jcn_;
  std::vector<double> val_;
  // MA27
  int64_t icntl27_[30] = {}, info27_[20] = {};
  double cntl27_[5] = {};
  std::vector<int64_t> ikeep_, iw1_;
  int64_t nsteps_ = 0, maxfrt_ = 0;
  // MA57
  std::vector<double> cntl57_, fact_;
  std::vector<int64_t> icntl57_, keep_, iwork_, ifact_, info57_;
  std::vector<double> rinfo57_;
  int64_t lfact_ = 0, lifact_ = 0;
};

// Dense QR factors of A^T (n x m) as the projected CG reads them.
class QrFactorsOfAT {
 public:
  QrFactorsOfAT(ZV_context *zc, const DenseConstraints &a);
  const DenseQrFactors *get() const { return &f_; }
  int status = 0;

 private:
  std::vector<int32_t> jpvt_, invPerm_;
  std::vector<double> work_, tau_, a_, q_;
  DenseQrFactors f_{};
};

}  // namespace linsys_test
