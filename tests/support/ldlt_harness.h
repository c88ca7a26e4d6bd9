// Test harness for the sparse LDL^T solvers: seeded generators of sparse
// symmetric (indefinite) matrix families in coordinate form with 1-based
// indices, on top of the shared fixtures (dense eigenvalue oracle, residual).
// Free of any solver or test framework, so benchmarks can use it too.
#pragma once

#include <cstdint>
#include <vector>

#include "support/ma57_fixtures.h"

namespace ldlt_test {

// Coordinate matrices, the dense oracle and the residual are the shared
// sparse LDL^T fixtures'.
using CooMatrix = ldltfix::SparseSym;
using ldltfix::Inertia;
using ldltfix::multiply;
using ldltfix::scaledResidual;
using ldltfix::toDense;
// Random diagonal matrix whose entries have random signs.
CooMatrix diagonalMatrix(int64_t n, uint64_t seed);
// Random tridiagonal matrix (lower triangle given), indefinite.
CooMatrix tridiagonalMatrix(int64_t n, uint64_t seed);
// Arrow matrix: variable `hub` is adjacent to all others (lower triangle).
CooMatrix arrowMatrix(int64_t n, int64_t hub, uint64_t seed);
// Random pattern with about `perRow` off-diagonal entries per row, values in
// [-1, 1] and a diagonal of random sign (some diagonals left out on rows with
// two or more neighbours). Entries are given in either triangle.
CooMatrix randomSparseMatrix(int64_t n, int64_t perRow, uint64_t seed);
// KKT matrix [[H, J^T], [J, -delta I]] with H sparse positive definite of
// order nh and J (mj x nh, mj <= nh) of full row rank, symmetrically permuted
// at random. Its inertia is (nh positive, mj negative).
CooMatrix kktMatrix(int64_t nh, int64_t mj, int64_t perRow, double delta, uint64_t seed);
// The same KKT matrix with delta = 0 and the last `duplicates` rows of J
// copies of earlier rows: singular with rank nh + mj - duplicates.
CooMatrix kktWithDuplicatedRows(int64_t nh, int64_t mj, int64_t duplicates, int64_t perRow,
                                uint64_t seed);
// Drops every entry of row and column k.
CooMatrix withoutRowColumn(const CooMatrix &a, int64_t k);
// Symmetric permutation: variable i becomes perm[i - 1].
CooMatrix permuted(const CooMatrix &a, const std::vector<int64_t> &perm);

std::vector<double> randomVector(int64_t n, uint64_t seed);
std::vector<int64_t> randomPermutation(int64_t n, uint64_t seed);

// Upper triangle in compressed rows (equally: the lower triangle in
// compressed columns), repeated entries summed, counted from 1; 64-bit copies
// of the index arrays for the calls that take them.
struct UpperRows {
  int32_t n = 0;
  std::vector<int32_t> start, col;
  std::vector<int64_t> start64, col64;
  std::vector<double> val;
};
UpperRows upperRows(const CooMatrix &a);

// Inertia from the eigenvalues of the dense matrix, computed on one BLAS
// thread; an eigenvalue counts as zero when |lambda| <= relTol * max |lambda|.
Inertia denseInertia(const CooMatrix &a, double relTol = 1e-10);

}  // namespace ldlt_test
