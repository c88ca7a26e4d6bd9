// Sparse symmetric test matrices in coordinate form (1-based, one triangle
// or both), a dense eigenvalue oracle and the scaled residual.
#pragma once

#include <cstdint>
#include <vector>

namespace ldltfix {

struct SparseSym {
  int64_t n = 0;
  std::vector<int32_t> irn, jcn;
  std::vector<double> val;
  void add(int64_t i, int64_t j, double v) {
    irn.push_back(static_cast<int32_t>(i));
    jcn.push_back(static_cast<int32_t>(j));
    val.push_back(v);
  }
  int64_t ne() const { return static_cast<int64_t>(irn.size()); }
};

// Random pattern with about perRow off-diagonal entries per row, values in
// [-1, 1], a diagonal on every row unless dropDiagonal; with indefinite the
// diagonal has both signs, otherwise it dominates (positive definite).
SparseSym randomSymmetric(int64_t n, int perRow, uint64_t seed, bool indefinite,
                          bool dropSomeDiagonal = false);
// [H A^T; A 0] with H a random sparse positive definite n x n block and A a
// random m x n block of full row rank.
SparseSym randomKkt(int64_t n, int64_t m, uint64_t seed);
// KKT matrix of a k x k (or k x k x k) grid: H the grid Laplacian plus the
// identity, one equality row per cell pair in the first grid direction.
SparseSym gridKkt(int64_t k, int dims);
// One hub variable (1) adjacent to all others, diagonal everywhere.
SparseSym arrow(int64_t n);
SparseSym diagonal(const std::vector<double> &d);

// Dense symmetric matrix (duplicates and both triangles summed, entries out
// of range ignored), row-major.
std::vector<double> toDense(const SparseSym &a);
// Inverse of the dense matrix (row-major; LAPACK on one thread), empty when
// it is singular.
std::vector<double> denseInverse(const SparseSym &a);
// Eigenvalues of the dense matrix (reference LAPACK).
std::vector<double> eigenvalues(const SparseSym &a);
struct Inertia {
  int64_t negative = 0, zero = 0, positive = 0;
};
Inertia inertiaOf(const SparseSym &a, double relTol = 1e-10);
// y = A x with the symmetric matrix of the entries.
std::vector<double> multiply(const SparseSym &a, const std::vector<double> &x);
// ||A x - b||_inf / (||A||_inf ||x||_inf + ||b||_inf).
double scaledResidual(const SparseSym &a, const std::vector<double> &x,
                      const std::vector<double> &b);

}  // namespace ldltfix
