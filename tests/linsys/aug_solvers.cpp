/*
 * Small dense constraint matrices are turned into factorisations that tests can solve with, either
 * by an LDL^T of the augmented system [I A^T; A 0] or by a QR of A^T. The constraints are first
 * reduced to triplets, from which the constructor of the LDL^T class builds, analyses and
 * factorises the matrix; each solve then reuses those factors. MA27 keeps its factors in the
 * context and MA57 in the object's own vectors, so the context must outlive the object.
 */
#include "aug_solvers.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "context/alloc.h"
#include "ldlt/ma27_analyse.h"
#include "ldlt/ma27_controls.h"
#include "ldlt/ma27_factorise.h"
#include "ldlt/ma27_solve.h"
#include "ldlt/ma57_controls.h"
#include "ldlt/ma57_factor.h"
#include "ldlt/ma57_solve.h"

namespace linsys_test {

// Takes A row by row, m rows of n values, and keeps the non-zeros as zero-based triplets along
// with the Euclidean norm of each row: a row 3, 0, 4 gives two triplets and the norm 5. The
// argument is moved from, so the body reads the member instead.
DenseConstraints::DenseConstraints(int32_t n_, int32_t m_, std::vector<double> d)
    : n(n_), m(m_), dense(std::move(d)), rowNorm(m_, 0.0) {
  for (int32_t i = 0; i < m; ++i)
    for (int32_t j = 0; j < n; ++j) {
      const double v = dense[static_cast<size_t>(i) * n + j];
      if (v == 0.0) continue;
      rows.push_back(i);
      cols.push_back(j);
      values.push_back(v);
      rowNorm[i] += v * v;
    }
  for (double &r : rowNorm) r = std::sqrt(r);
}

namespace {
// One-based number passed to MA27BD; the context arrays use it less 1. Two MA27 objects alive on
// one context would overwrite each other's slot.
constexpr int32_t kMa27System = 1;
}

AugLdlt::AugLdlt(ZV_context *zc, LdltKind kind, const DenseConstraints &a)
    : zc_(zc), kind_(kind), nv_(a.n), nc_(a.m) {
  n_ = nv_ + nc_;
  // Indices are one-based and only the lower triangle is given: the unit diagonal first, then A in
  // the rows below it. The zero block has no entries.
  for (int32_t j = 0; j < a.n; ++j) {
    irn_.push_back(j + 1);
    jcn_.push_back(j + 1);
    val_.push_back(1.0);
  }
  for (size_t e = 0; e < a.values.size(); ++e) {
    irn_.push_back(a.n + a.rows[e] + 1);
    jcn_.push_back(a.cols[e] + 1);
    val_.push_back(a.values[e]);
  }
  ne_ = static_cast<int64_t>(val_.size());
  if (kind_ == LdltKind::Ma27) {
    ma27Defaults(icntl27_, cntl27_);
    icntl27_[0] = icntl27_[1] = 0;
    zc_->ldltGrowthDivisor = 4;
    // An iflag of 0 leaves the choice of pivot order to the analysis.
    int64_t liw = 2 * ne_ + 3 * n_ + 1, iflag = 0;
    double ops = 0.0;
    std::vector<int64_t> iw(liw);
    ikeep_.assign(3 * n_, 0);
    iw1_.assign(2 * n_, 0);
    MA27AD(&n_, &ne_, irn_.data(), jcn_.data(), iw.data(), &liw, ikeep_.data(), iw1_.data(),
           &nsteps_, &iflag, icntl27_, cntl27_, info27_, &ops);
    const int slot = kMa27System - 1;
    // The analysis forecasts sizes from the pattern alone. Pivoting on the values of an indefinite
    // matrix can need more, so the forecast is doubled.
    zc_->ma27LA[slot] = 2 * info27_[4];
    zc_->ma27LIW[slot] = 2 * info27_[5];
    allocSizes(zc_, &zc_->ma27IW[slot], static_cast<uint64_t>(zc_->ma27LIW[slot]));
    allocDoubles(zc_, &zc_->ma27A[slot], static_cast<uint64_t>(zc_->ma27LA[slot]));
    // MA27BD overwrites this array with the factors, so it receives a copy and is sized for the
    // factors, not just for the entries.
    std::copy(val_.begin(), val_.end(), zc_->ma27A[slot]);
    MA27BD(&n_, &ne_, irn_.data(), jcn_.data(), zc_->ma27A[slot], &zc_->ma27LA[slot],
           zc_->ma27IW[slot], &zc_->ma27LIW[slot], ikeep_.data(), &nsteps_, &maxfrt_,
           iw1_.data(), icntl27_, cntl27_, info27_, zc_, kMa27System);
  } else {
    cntl57_.assign(MA57_NCNTL, 0.0);
    icntl57_.assign(MA57_NICNTL, 0);
    info57_.assign(MA57_NINFO, 0);
    rinfo57_.assign(MA57_NRINFO, 0.0);
    ma57Defaults(cntl57_.data(), icntl57_.data());
    icntl57_[0] = icntl57_[1] = -1;
    int64_t lkeep = ma57MinKeep(n_, ne_);
    keep_.assign(lkeep, 0);
    iwork_.assign(5 * n_, 0);
    MA57AD(&n_, &ne_, irn_.data(), jcn_.data(), &lkeep, keep_.data(), iwork_.data(),
           icntl57_.data(), info57_.data(), rinfo57_.data());
    lfact_ = 2 * info57_[10];
    lifact_ = 2 * info57_[11];
    fact_.assign(lfact_, 0.0);
    // Has to be set before MA57BD, which is handed the context: with A of full row rank the matrix
    // has nc_ negative eigenvalues.
    zc_->negPivotLimit = INT32_MAX;  // the matrix is indefinite
    ifact_.assign(lifact_, 0);
    MA57BD(&n_, &ne_, val_.data(), fact_.data(), &lfact_, ifact_.data(), &lifact_, &lkeep,
           keep_.data(), iwork_.data(), icntl57_.data(), cntl57_.data(), info57_.data(),
           rinfo57_.data(), zc_);
  }
}

// Only the MA27 factors need releasing by hand, as they sit in the context; the lengths are reset
// with them so that the slot reads as empty.
AugLdlt::~AugLdlt() {
  if (kind_ != LdltKind::Ma27) return;
  const int slot = kMa27System - 1;
  freeSizes(&zc_->ma27IW[slot]);
  freeDoubles(&zc_->ma27A[slot]);
  zc_->ma27LIW[slot] = zc_->ma27LA[slot] = 0;
}

void AugLdlt::solveThunk(void *self, const double *e, const double *f, double *s, double *y) {
  // The untyped pointer must be the address of an AugLdlt, as nothing here can check it.
  static_cast<AugLdlt *>(self)->solve(e, f, s, y);
}

// Solves s + A^T y = e and A s = f. The right-hand sides are joined, overwritten in place by the
// solution and split again. For A = [1 1], e = 0 and f = 2, the result is s = (1, 1) and y = -1.
void AugLdlt::solve(const double *e, const double *f, double *s, double *y) {
  std::vector<double> rhs(e, e + nv_);
  rhs.insert(rhs.end(), f, f + nc_);
  if (kind_ == LdltKind::Ma27) {
    const int slot = kMa27System - 1;
    // At least one element, so that the solver gets a real address even when the front size is 0.
    std::vector<double> w(std::max<int64_t>(maxfrt_, 1));
    std::vector<int64_t> steps(std::max<int64_t>(nsteps_, 1));
    int64_t info[20] = {};
    MA27CD(&n_, zc_->ma27A[slot], &zc_->ma27LA[slot], zc_->ma27IW[slot], &zc_->ma27LIW[slot],
           w.data(), &maxfrt_, rhs.data(), steps.data(), &nsteps_, icntl27_, info);
  } else {
    int64_t job = 1, nrhs = 1, lrhs = n_, lwork = n_;
    std::vector<double> work(lwork);
    std::vector<int64_t> iw(n_ + 1);
    std::vector<int64_t> info(MA57_NINFO, 0);
    MA57CD(&job, &n_, fact_.data(), &lfact_, ifact_.data(), &lifact_, &nrhs, rhs.data(), &lrhs,
           work.data(), &lwork, iw.data(), icntl57_.data(), info.data(), zc_);
  }
  std::copy(rhs.begin(), rhs.begin() + nv_, s);
  std::copy(rhs.begin() + nv_, rhs.end(), y);
}

QrFactorsOfAT::QrFactorsOfAT(ZV_context *zc, const DenseConstraints &a) {
  // The permutation and scalar arrays are sized by the larger dimension, so they suffice whether A
  // has more rows or more columns.
  const int32_t n = a.n, m = a.m, d = std::max(n, m);
  jpvt_.assign(d, 0);
  invPerm_.assign(d, 0);
  tau_.assign(d, 0.0);
  work_.assign(66 * d + 64, 0.0);
  a_.assign(static_cast<size_t>(n) * m, 0.0);
  q_.assign(static_cast<size_t>(n) * n, 0.0);
  // Column i of A^T (leading dimension n) is row i of A.
  std::copy(a.dense.begin(), a.dense.end(), a_.begin());
  f_.lwork = static_cast<int32_t>(work_.size());
  f_.d = d;
  f_.rankTol = 1e-14;
  // The struct borrows the storage of the member vectors, so none of them may be resized from here
  // on.
  f_.jpvt = jpvt_.data();
  f_.invPerm = invPerm_.data();
  f_.work = work_.data();
  f_.tau = tau_.data();
  f_.A = a_.data();
  f_.Q = q_.data();
  status = qrFactorJacobian(zc, n, m, f_.A, f_.Q, n, f_.rankTol, f_.jpvt, f_.invPerm, f_.tau,
                            &f_.rank, f_.work, f_.lwork);
}

}  // namespace linsys_test
