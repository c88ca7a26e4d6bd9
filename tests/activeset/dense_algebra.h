// Small dense reference algebra for the quasi-Newton tests: row-major
// square matrices, products and a pivoted Gaussian solve.
#pragma once

#include <cmath>
#include <utility>
#include <vector>

namespace qntest {

using Vec = std::vector<double>;

struct Mat {
  int n = 0;
  int cols = 0;
  Vec a;
  Mat(int rows, int c) : n(rows), cols(c), a(static_cast<size_t>(rows) * c, 0.0) {}
  double &operator()(int i, int j) { return a[static_cast<size_t>(i) * cols + j]; }
  double operator()(int i, int j) const { return a[static_cast<size_t>(i) * cols + j]; }
};

inline double dot(const Vec &x, const Vec &y) {
  double s = 0.0;
  for (size_t i = 0; i < x.size(); ++i) s += x[i] * y[i];
  return s;
}

inline Vec times(const Mat &m, const Vec &x) {
  Vec y(static_cast<size_t>(m.n), 0.0);
  for (int i = 0; i < m.n; ++i) {
    for (int j = 0; j < m.cols; ++j) y[i] += m(i, j) * x[j];
  }
  return y;
}

// Solves m x = b (m square, copied) by elimination with partial pivoting.
inline Vec solve(Mat m, Vec b) {
  const int n = m.n;
  for (int c = 0; c < n; ++c) {
    int p = c;
    for (int r = c + 1; r < n; ++r) {
      if (std::fabs(m(r, c)) > std::fabs(m(p, c))) p = r;
    }
    for (int j = 0; j < n; ++j) std::swap(m(c, j), m(p, j));
    std::swap(b[c], b[p]);
    for (int r = c + 1; r < n; ++r) {
      const double f = m(r, c) / m(c, c);
      for (int j = c; j < n; ++j) m(r, j) -= f * m(c, j);
      b[r] -= f * b[c];
    }
  }
  Vec x(static_cast<size_t>(n));
  for (int r = n - 1; r >= 0; --r) {
    double s = b[r];
    for (int j = r + 1; j < n; ++j) s -= m(r, j) * x[j];
    x[r] = s / m(r, r);
  }
  return x;
}

// The full symmetric matrix of a packed upper triangle stored row by row.
inline Mat unpack(int n, const double *packed) {
  Mat m(n, n);
  int k = 0;
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j, ++k) m(i, j) = m(j, i) = packed[k];
  }
  return m;
}

inline Vec pack(const Mat &m) {
  Vec p;
  for (int i = 0; i < m.n; ++i) {
    for (int j = i; j < m.n; ++j) p.push_back(m(i, j));
  }
  return p;
}

}  // namespace qntest
