/*
 * Builds sparse symmetric test matrices as coordinate triples and computes reference answers for
 * them, partly by plain loops and partly by LAPACK on a dense copy. The generators append entries
 * with indices from 1, and an off-diagonal entry stands for both mirrored positions. toDense,
 * multiply and scaledResidual read entries by the same rule: repeats add up, indices outside 1..n
 * are skipped, and the diagonal is not mirrored. Inertia and inverse both start from toDense, so
 * they describe the same matrix that multiply applies.
 */
#include "support/ma57_fixtures.h"

#include <algorithm>
#include <cmath>
#include <random>

extern "C" void dsyev_(const char *jobz, const char *uplo, const int *n, double *a,
                       const int *lda, double *w, double *work, const int *lwork, int *info);

extern "C" void dgesv_(const int *n, const int *nrhs, double *a, const int *lda, int *ipiv,
                       double *b, const int *ldb, int *info);
extern "C" int openblas_get_num_threads(void);
extern "C" void openblas_set_num_threads(int);

namespace ldltfix {

SparseSym randomSymmetric(int64_t n, int perRow, uint64_t seed, bool indefinite,
                          bool dropSomeDiagonal) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int64_t> col(1, n);
  SparseSym a;
  a.n = n;
  std::vector<double> rowSum(n + 1, 0.0);
  for (int64_t i = 1; i <= n; ++i) {
    for (int k = 0; k < perRow; ++k) {
      int64_t j = col(gen);
      // A draw that hits the diagonal is dropped and not repeated, so a row can get fewer than
      // perRow entries.
      if (j == i) continue;
      double v = u(gen);
      a.add(i, j, v);
      // The entry counts in row i and in row j. Repeated positions add their magnitudes, which
      // bounds the summed entry, so 1 + rowSum dominates the row strictly.
      rowSum[i] += std::fabs(v);
      rowSum[j] += std::fabs(v);
    }
  }
  for (int64_t i = 1; i <= n; ++i) {
    // Leaves out every fifth diagonal: with n = 12, rows 5 and 10 have none.
    if (dropSomeDiagonal && i % 5 == 0) continue;
    double d = indefinite ? u(gen) * (1.0 + rowSum[i]) : 1.0 + rowSum[i];
    a.add(i, i, d);
  }
  return a;
}

SparseSym randomKkt(int64_t n, int64_t m, uint64_t seed) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::uniform_int_distribution<int64_t> col(1, n);
  // The offset seed gives H a different random stream from the constraint rows drawn here. Raising
  // a.n afterwards leaves the trailing m x m block without entries, that is, zero.
  SparseSym a = randomSymmetric(n, 2, seed + 17, false);
  a.n = n + m;
  for (int64_t r = 1; r <= m; ++r) {
    // A distinct unit column keeps the block of full row rank.
    a.add(n + r, ((r - 1) % n) + 1, 1.0 + std::fabs(u(gen)));
    for (int k = 0; k < 2; ++k) a.add(n + r, col(gen), u(gen));
  }
  return a;
}

SparseSym gridKkt(int64_t k, int dims) {
  int64_t cells = dims == 2 ? k * k : k * k * k;
  // Numbers cells from 1 with x running fastest: for k = 3, cell (2, 1, 0) is 1 + 2 + 3 * 1 = 6.
  auto id = [&](int64_t x, int64_t y, int64_t z) { return 1 + x + k * (y + k * z); };
  SparseSym a;
  int64_t rows = 0;
  std::vector<std::pair<int64_t, int64_t>> cons;
  for (int64_t z = 0; z < (dims == 2 ? 1 : k); ++z)
    for (int64_t y = 0; y < k; ++y)
      for (int64_t x = 0; x < k; ++x) {
        int64_t v = id(x, y, z);
        // Counts neighbours on both sides, although entries are added only towards larger
        // coordinates, because the mirrored entries belong to the row too. A corner of a flat grid
        // has deg 2 and diagonal 3, so its row sums to 1.
        double deg = 0;
        if (x + 1 < k) a.add(v, id(x + 1, y, z), -1.0), deg += 1;
        if (y + 1 < k) a.add(v, id(x, y + 1, z), -1.0), deg += 1;
        if (dims == 3 && z + 1 < k) a.add(v, id(x, y, z + 1), -1.0), deg += 1;
        if (x > 0) deg += 1;
        if (y > 0) deg += 1;
        if (dims == 3 && z > 0) deg += 1;
        a.add(v, v, deg + 1.0);
        // Taking only even x keeps the pairs disjoint, so the constraint rows are independent.
        // With k = 5 the pairs are 0-1 and 2-3, and x = 4 stays free.
        if (x + 1 < k && x % 2 == 0) cons.push_back({v, id(x + 1, y, z)});
      }
  // Constraint rows are numbered after all cells. A flat grid with k = 3 has 9 cells and 3 pairs,
  // so the order is 12.
  for (auto &c : cons) {
    ++rows;
    a.add(cells + rows, c.first, 1.0);
    a.add(cells + rows, c.second, -2.0);
  }
  a.n = cells + rows;
  return a;
}

SparseSym arrow(int64_t n) {
  SparseSym a;
  a.n = n;
  for (int64_t i = 2; i <= n; ++i) a.add(i, 1, 1.0);
  // The hub value n keeps the matrix positive definite: eliminating the others leaves n - (n - 1)
  // / 2, which is 3 for n = 5.
  for (int64_t i = 1; i <= n; ++i) a.add(i, i, i == 1 ? static_cast<double>(n) : 2.0);
  return a;
}

SparseSym diagonal(const std::vector<double> &d) {
  SparseSym a;
  a.n = static_cast<int64_t>(d.size());
  for (int64_t i = 1; i <= a.n; ++i) a.add(i, i, d[i - 1]);
  return a;
}

std::vector<double> toDense(const SparseSym &a) {
  std::vector<double> d(a.n * a.n, 0.0);
  for (int64_t k = 0; k < a.ne(); ++k) {
    int64_t i = a.irn[k], j = a.jcn[k];
    if (i < 1 || i > a.n || j < 1 || j > a.n) continue;
    d[(i - 1) * a.n + (j - 1)] += a.val[k];
    // Entries (2, 1, 3.0) and (1, 2, 4.0) give 7.0 in both mirrored places; the test keeps a
    // diagonal entry from being counted twice.
    if (i != j) d[(j - 1) * a.n + (i - 1)] += a.val[k];
  }
  return d;
}

std::vector<double> denseInverse(const SparseSym &a) {
  std::vector<double> m = toDense(a), inv(a.n * a.n, 0.0);
  for (int64_t i = 0; i < a.n; ++i) inv[i * a.n + i] = 1.0;
  int n = static_cast<int>(a.n), info = 0;
  std::vector<int> ipiv(a.n);
  // The thread count is a setting of the whole process, so it is saved here and put back before
  // the result is examined.
  const int threads = openblas_get_num_threads();
  openblas_set_num_threads(1);
  // Symmetric, so the row-major inverse is the column-major one.
  dgesv_(&n, &n, m.data(), &n, ipiv.data(), inv.data(), &n, &info);
  openblas_set_num_threads(threads);
  if (info != 0) inv.clear();
  return inv;
}

std::vector<double> eigenvalues(const SparseSym &a) {
  std::vector<double> d = toDense(a);
  int n = static_cast<int>(a.n), info = 0, lwork = -1;
  std::vector<double> w(a.n);
  double query = 0;
  // With lwork = -1 LAPACK only reports the best workspace size in query and leaves d alone, so
  // the second call still finds the matrix intact.
  dsyev_("N", "U", &n, d.data(), &n, w.data(), &query, &lwork, &info);
  lwork = static_cast<int>(query);
  std::vector<double> work(lwork);
  dsyev_("N", "U", &n, d.data(), &n, w.data(), work.data(), &lwork, &info);
  return w;
}

Inertia inertiaOf(const SparseSym &a, double relTol) {
  std::vector<double> w = eigenvalues(a);
  double big = 0;
  for (double x : w) big = std::max(big, std::fabs(x));
  Inertia r;
  for (double x : w) {
    // The threshold is relative: eigenvalues 4, -2 and 1e-11 with relTol 1e-10 give a limit of
    // 4e-10, so the last counts as zero. For a zero matrix big is 0 and the <= counts every
    // eigenvalue as zero.
    if (std::fabs(x) <= relTol * big) ++r.zero;
    else if (x < 0) ++r.negative;
    else ++r.positive;
  }
  return r;
}

std::vector<double> multiply(const SparseSym &a, const std::vector<double> &x) {
  std::vector<double> y(a.n, 0.0);
  for (int64_t k = 0; k < a.ne(); ++k) {
    int64_t i = a.irn[k], j = a.jcn[k];
    if (i < 1 || i > a.n || j < 1 || j > a.n) continue;
    y[i - 1] += a.val[k] * x[j - 1];
    if (i != j) y[j - 1] += a.val[k] * x[i - 1];
  }
  return y;
}

double scaledResidual(const SparseSym &a, const std::vector<double> &x,
                      const std::vector<double> &b) {
  std::vector<double> ax = multiply(a, x);
  std::vector<double> rowAbs(a.n, 0.0);
  for (int64_t k = 0; k < a.ne(); ++k) {
    int64_t i = a.irn[k], j = a.jcn[k];
    if (i < 1 || i > a.n || j < 1 || j > a.n) continue;
    // Magnitudes are summed entry by entry, so repeated entries of opposite sign do not cancel and
    // an is an upper bound on the infinity norm.
    rowAbs[i - 1] += std::fabs(a.val[k]);
    if (i != j) rowAbs[j - 1] += std::fabs(a.val[k]);
  }
  double r = 0, an = 0, xn = 0, bn = 0;
  for (int64_t i = 0; i < a.n; ++i) {
    r = std::max(r, std::fabs(ax[i] - b[i]));
    an = std::max(an, rowAbs[i]);
    xn = std::max(xn, std::fabs(x[i]));
    bn = std::max(bn, std::fabs(b[i]));
  }
  return r / (an * xn + bn);
}

}  // namespace ldltfix
