/*
 * Generates symmetric test matrices in 1-based coordinate form, with each off-diagonal pair stored
 * in one triangle, and offers a dense inertia to compare a factorization with. Every generator
 * draws from one engine started from its seed, so adding or reordering draws changes the matrices
 * that existing seeds give. The saddle-point matrices pass through fullRankRows, assembleKkt and
 * permuted in turn, which fixes their inertia by construction.
 */
#include "support/ldlt_harness.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <stdexcept>
#include <utility>

extern "C" int openblas_get_num_threads(void);
extern "C" void openblas_set_num_threads(int);

namespace ldlt_test {
namespace {

double uniform(std::mt19937_64 &rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}

// The magnitude stays at 0.5 or more, so a diagonal is never close to zero, and the random sign
// makes the matrices indefinite in general.
double signedValue(std::mt19937_64 &rng) {
  const double v = uniform(rng, 0.5, 2.0);
  return rng() % 2 == 0 ? v : -v;
}

// Distinct random off-diagonal pairs (i > j) with about perRow per row.
std::vector<std::pair<int64_t, int64_t>> randomPairs(int64_t n, int64_t perRow,
                                                     std::mt19937_64 &rng) {
  std::set<std::pair<int64_t, int64_t>> pairs;
  // A pair touches two rows, hence the half: n = 100 and perRow = 6 ask for 300 pairs.
  const int64_t target = n * perRow / 2;
  // The draw limit ends the loop when too few distinct pairs exist: n = 3 and perRow = 4 ask for 6
  // pairs, only 3 are possible, and it stops after 24 draws.
  for (int64_t t = 0; t < 4 * target && static_cast<int64_t>(pairs.size()) < target; ++t) {
    const int64_t i = 1 + static_cast<int64_t>(rng() % n);
    const int64_t j = 1 + static_cast<int64_t>(rng() % n);
    if (i != j) pairs.insert({std::max(i, j), std::min(i, j)});
  }
  return {pairs.begin(), pairs.end()};
}

// J (mj x nh) with J(i, i) = 2 + u and random entries beyond column mj: its
// leading block is diagonal, so it has full row rank.
std::vector<std::vector<std::pair<int64_t, double>>> fullRankRows(int64_t nh, int64_t mj,
                                                                  int64_t perRow,
                                                                  std::mt19937_64 &rng) {
  if (mj > nh) throw std::invalid_argument("J needs at most as many rows as H has columns");
  std::vector<std::vector<std::pair<int64_t, double>>> rows(mj);
  for (int64_t i = 0; i < mj; ++i) {
    rows[i].push_back({i + 1, 2.0 + uniform(rng, 0.0, 1.0)});
    // A square J has no columns beyond mj, and the modulo below would divide by zero.
    if (nh == mj) continue;
    for (int64_t t = 0; t < perRow; ++t) {
      // A column can be drawn twice for one row; such entries stand for their sum, as upperRows
      // treats them.
      rows[i].push_back({mj + 1 + static_cast<int64_t>(rng() % (nh - mj)), uniform(rng, -1.0, 1.0)});
    }
  }
  return rows;
}

// Builds [H J'; J -delta I] and shuffles it. H is positive definite, so with J of full row rank
// and delta >= 0 there are nh positive and mj negative eigenvalues.
CooMatrix assembleKkt(int64_t nh, int64_t mj, int64_t perRow, double delta,
                      const std::vector<std::vector<std::pair<int64_t, double>>> &jrows,
                      std::mt19937_64 &rng) {
  CooMatrix a;
  a.n = nh + mj;
  std::vector<double> rowSum(nh + 1, 0.0);
  for (const auto &[i, j] : randomPairs(nh, perRow, rng)) {
    const double v = uniform(rng, -1.0, 1.0);
    a.add(i, j, v);
    // The entry also stands for its mirror image, so its size counts in both rows. The diagonal
    // added below exceeds this sum by at least 0.5, which makes H strictly diagonally dominant.
    rowSum[i] += std::fabs(v);
    rowSum[j] += std::fabs(v);
  }
  for (int64_t i = 1; i <= nh; ++i) a.add(i, i, rowSum[i] + uniform(rng, 0.5, 1.5));
  for (int64_t r = 0; r < mj; ++r) {
    for (const auto &[c, v] : jrows[r]) a.add(nh + 1 + r, c, v);
    // With delta zero the diagonal entries of this block are absent, not stored as zeros.
    if (delta != 0.0) a.add(nh + 1 + r, nh + 1 + r, -delta);
  }
  // Renumbering rows and columns alike keeps the inertia but mixes the two blocks.
  return permuted(a, randomPermutation(a.n, rng()));
}

}  // namespace

CooMatrix diagonalMatrix(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  CooMatrix a;
  a.n = n;
  for (int64_t i = 1; i <= n; ++i) a.add(i, i, signedValue(rng));
  return a;
}

CooMatrix tridiagonalMatrix(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  CooMatrix a;
  a.n = n;
  for (int64_t i = 1; i <= n; ++i) {
    a.add(i, i, signedValue(rng));
    if (i > 1) a.add(i, i - 1, uniform(rng, -1.0, 1.0));
  }
  return a;
}

// The hub is a 1-based index, coupled to every other row; max and min keep each coupling in the
// lower triangle.
CooMatrix arrowMatrix(int64_t n, int64_t hub, uint64_t seed) {
  std::mt19937_64 rng(seed);
  CooMatrix a;
  a.n = n;
  for (int64_t i = 1; i <= n; ++i) {
    a.add(i, i, signedValue(rng));
    if (i != hub) a.add(std::max(i, hub), std::min(i, hub), uniform(rng, -1.0, 1.0));
  }
  return a;
}

CooMatrix randomSparseMatrix(int64_t n, int64_t perRow, uint64_t seed) {
  std::mt19937_64 rng(seed);
  CooMatrix a;
  a.n = n;
  std::vector<int64_t> degree(n + 1, 0);
  for (const auto &[i, j] : randomPairs(n, perRow, rng)) {
    ++degree[i];
    ++degree[j];
    // Entries land in either triangle at random, so a reader of the matrix has to accept both.
    if (rng() % 2 == 0) {
      a.add(i, j, uniform(rng, -1.0, 1.0));
    } else {
      a.add(j, i, uniform(rng, -1.0, 1.0));
    }
  }
  // About a fifth of the diagonals are left out, never on an isolated row.
  for (int64_t i = 1; i <= n; ++i) {
    // A row with fewer than two couplings keeps its diagonal. The draw comes first in the
    // condition, so it is made for every row whatever its degree.
    if (rng() % 5 != 0 || degree[i] < 2) a.add(i, i, signedValue(rng));
  }
  return a;
}

CooMatrix kktMatrix(int64_t nh, int64_t mj, int64_t perRow, double delta, uint64_t seed) {
  std::mt19937_64 rng(seed);
  const auto jrows = fullRankRows(nh, mj, perRow, rng);
  return assembleKkt(nh, mj, perRow, delta, jrows, rng);
}

// Each repeated row adds one zero eigenvalue: the inertia is nh positive, mj - duplicates negative
// and duplicates zero. It needs duplicates < mj. With mj = 5 and duplicates = 3, two independent
// rows are drawn and the copies are rows 0, 1 and 0.
CooMatrix kktWithDuplicatedRows(int64_t nh, int64_t mj, int64_t duplicates, int64_t perRow,
                                uint64_t seed) {
  std::mt19937_64 rng(seed);
  auto jrows = fullRankRows(nh, mj - duplicates, perRow, rng);
  for (int64_t d = 0; d < duplicates; ++d) jrows.push_back(jrows[d % (mj - duplicates)]);
  return assembleKkt(nh, mj, perRow, 0.0, jrows, rng);
}

// The order n stays the same, so the 1-based index k becomes an empty row and column and the
// others keep their numbers.
CooMatrix withoutRowColumn(const CooMatrix &a, int64_t k) {
  CooMatrix b;
  b.n = a.n;
  for (int64_t e = 0; e < a.ne(); ++e) {
    if (a.irn[e] != k && a.jcn[e] != k) b.add(a.irn[e], a.jcn[e], a.val[e]);
  }
  return b;
}

// perm[old - 1] is the new 1-based index. With perm = {3, 1, 2} the entry (2,1) moves to (1,3), so
// entries may change triangle.
CooMatrix permuted(const CooMatrix &a, const std::vector<int64_t> &perm) {
  CooMatrix b = a;
  for (int64_t e = 0; e < a.ne(); ++e) {
    b.irn[e] = static_cast<int32_t>(perm[a.irn[e] - 1]);
    b.jcn[e] = static_cast<int32_t>(perm[a.jcn[e] - 1]);
  }
  return b;
}

std::vector<double> randomVector(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<double> x(n);
  for (double &v : x) v = uniform(rng, -1.0, 1.0);
  return x;
}

std::vector<int64_t> randomPermutation(int64_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<int64_t> p(n);
  std::iota(p.begin(), p.end(), int64_t{1});
  std::shuffle(p.begin(), p.end(), rng);
  return p;
}

// The map folds both triangles onto the upper one, sums duplicates and sorts by row, then column,
// which is the order the arrays need.
UpperRows upperRows(const CooMatrix &a) {
  std::map<std::pair<int32_t, int32_t>, double> entries;
  for (int64_t k = 0; k < a.ne(); ++k)
    entries[{std::min(a.irn[k], a.jcn[k]), std::max(a.irn[k], a.jcn[k])}] += a.val[k];
  UpperRows u;
  u.n = static_cast<int32_t>(a.n);
  u.start.assign(u.n + 1, 0);
  for (const auto &[ij, v] : entries) ++u.start[ij.first];
  // Turns the counts into 1-based row starts. Entries (1,1), (1,2), (2,2) give counts 2 and 1,
  // hence starts 1, 3, 4: row i begins at start[i - 1] and ends before start[i].
  u.start[0] = 1;
  for (int32_t i = 1; i <= u.n; ++i) u.start[i] += u.start[i - 1];
  for (const auto &[ij, v] : entries) {
    u.col.push_back(ij.second);
    u.val.push_back(v);
  }
  u.start64.assign(u.start.begin(), u.start.end());
  u.col64.assign(u.col.begin(), u.col.end());
  return u;
}

Inertia denseInertia(const CooMatrix &a, double relTol) {
  // One thread: the oracle's matrices are small and test programs run side
  // by side, where spinning BLAS threads only slow everything down.
  const int threads = openblas_get_num_threads();
  openblas_set_num_threads(1);
  const Inertia in = ldltfix::inertiaOf(a, relTol);
  // The thread count belongs to the whole process, so the former value is put back for the code
  // under test.
  openblas_set_num_threads(threads);
  return in;
}

}  // namespace ldlt_test
