// Random sparse matrices and dense oracles for the sparse kernel tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace sparsetest {

// Coordinate matrix with its own index base.
struct Coo {
  int32_t nrows = 0;
  int32_t ncols = 0;
  int32_t base = 0;
  std::vector<int32_t> rows, cols;
  std::vector<double> vals;
  int64_t nnz() const { return static_cast<int64_t>(vals.size()); }
};

// Compressed rows; columns inside a row keep the input order.
struct Csr {
  int32_t base = 0;
  std::vector<int64_t> rowStart, cols64;
  std::vector<int32_t> cols;
  std::vector<double> vals;
};

// nnz entries at random positions, in random order, about one in ten a
// duplicate of an earlier position. upper: only entries with row <= column.
inline Coo randomCoo(std::mt19937 &gen, int32_t nrows, int32_t ncols, int64_t nnz,
                     bool upper = false) {
  Coo m;
  m.nrows = nrows;
  m.ncols = ncols;
  std::uniform_int_distribution<int32_t> row(0, nrows - 1), col(0, ncols - 1);
  std::uniform_real_distribution<double> val(-2.0, 2.0);
  std::uniform_int_distribution<int> tenth(0, 9);
  for (int64_t e = 0; e < nnz; ++e) {
    int32_t r = row(gen), c = col(gen);
    if (e > 0 && tenth(gen) == 0) {
      std::uniform_int_distribution<int64_t> earlier(0, e - 1);
      const int64_t k = earlier(gen);
      r = m.rows[k];
      c = m.cols[k];
    }
    if (upper && r > c) std::swap(r, c);
    m.rows.push_back(r);
    m.cols.push_back(c);
    m.vals.push_back(val(gen));
  }
  return m;
}

inline Coo withBase(Coo m, int32_t base) {
  for (auto &r : m.rows) r += base - m.base;
  for (auto &c : m.cols) c += base - m.base;
  m.base = base;
  return m;
}

// Row-major dense copy, duplicates summed; symmetric: mirror off-diagonal entries.
inline std::vector<double> dense(const Coo &m, bool symmetric = false) {
  std::vector<double> a(static_cast<size_t>(m.nrows) * m.ncols, 0.0);
  for (int64_t e = 0; e < m.nnz(); ++e) {
    const int32_t r = m.rows[e] - m.base, c = m.cols[e] - m.base;
    a[static_cast<size_t>(r) * m.ncols + c] += m.vals[e];
    if (symmetric && r != c) a[static_cast<size_t>(c) * m.ncols + r] += m.vals[e];
  }
  return a;
}

inline Csr toCsr(const Coo &m) {
  Csr c;
  c.base = m.base;
  c.rowStart.assign(m.nrows + 1, 0);
  for (int32_t r : m.rows) ++c.rowStart[r - m.base + 1];
  for (int32_t i = 0; i < m.nrows; ++i) c.rowStart[i + 1] += c.rowStart[i];
  std::vector<int64_t> next(c.rowStart.begin(), c.rowStart.end() - 1);
  c.cols.resize(m.nnz());
  c.cols64.resize(m.nnz());
  c.vals.resize(m.nnz());
  for (int64_t e = 0; e < m.nnz(); ++e) {
    const int64_t p = next[m.rows[e] - m.base]++;
    c.cols[p] = m.cols[e];
    c.cols64[p] = m.cols[e];
    c.vals[p] = m.vals[e];
  }
  for (auto &s : c.rowStart) s += m.base;
  return c;
}

// y = A x (or A^T x) for a row-major dense A.
inline std::vector<double> denseProduct(const std::vector<double> &a, int32_t nrows, int32_t ncols,
                                        const std::vector<double> &x, bool transposed) {
  std::vector<double> y(transposed ? ncols : nrows, 0.0);
  for (int32_t i = 0; i < nrows; ++i)
    for (int32_t j = 0; j < ncols; ++j) {
      const double v = a[static_cast<size_t>(i) * ncols + j];
      if (transposed) {
        y[j] += v * x[i];
      } else {
        y[i] += v * x[j];
      }
    }
  return y;
}

// A^T diag(d) A (d empty: the identity), ncols x ncols row-major.
inline std::vector<double> denseAtDA(const std::vector<double> &a, int32_t nrows, int32_t ncols,
                                     const std::vector<double> &d = {}) {
  std::vector<double> c(static_cast<size_t>(ncols) * ncols, 0.0);
  for (int32_t i = 0; i < nrows; ++i)
    for (int32_t j = 0; j < ncols; ++j)
      for (int32_t k = 0; k < ncols; ++k)
        c[static_cast<size_t>(j) * ncols + k] += a[static_cast<size_t>(i) * ncols + j] *
                                                 (d.empty() ? 1.0 : d[i]) *
                                                 a[static_cast<size_t>(i) * ncols + k];
  return c;
}

// Random values in [-1, 1].
inline std::vector<double> randomVector(std::mt19937 &gen, int64_t n) {
  std::uniform_real_distribution<double> val(-1.0, 1.0);
  std::vector<double> v(n);
  for (auto &x : v) x = val(gen);
  return v;
}

}  // namespace sparsetest
