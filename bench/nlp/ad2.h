// Dense second-order forward differentiation for the small problems: an Ad2
// carries a value, its gradient and its Hessian (packed upper triangle) in
// the first adActiveVars() variables, so one templated definition of a
// problem yields exact first and second derivatives.
#pragma once

#include <cmath>

namespace nlpbench {

constexpr int kAdMaxVars = 10;
constexpr int kAdHessSize = kAdMaxVars * (kAdMaxVars + 1) / 2;

int &adActiveVars();  // number of variables of the evaluation in progress (per thread)

inline int adHessIndex(int i, int j) { return j * (j + 1) / 2 + i; }  // i <= j

struct Ad2 {
  double v = 0.0;
  double g[kAdMaxVars] = {};
  double h[kAdHessSize] = {};
  Ad2() = default;
  Ad2(double value) : v(value) {}  // NOLINT: constants mix freely with variables
  static Ad2 variable(int index, double value) {
    Ad2 a(value);
    a.g[index] = 1.0;
    return a;
  }
};

// phi(a) with phi'(a.v) = d1 and phi''(a.v) = d2.
inline Ad2 adChain(const Ad2 &a, double value, double d1, double d2) {
  const int n = adActiveVars();
  Ad2 r(value);
  for (int j = 0; j < n; ++j) {
    r.g[j] = d1 * a.g[j];
    for (int i = 0; i <= j; ++i) {
      const int k = adHessIndex(i, j);
      r.h[k] = d1 * a.h[k] + d2 * a.g[i] * a.g[j];
    }
  }
  return r;
}

inline Ad2 operator+(const Ad2 &a, const Ad2 &b) {
  const int n = adActiveVars();
  Ad2 r(a.v + b.v);
  for (int j = 0; j < n; ++j) r.g[j] = a.g[j] + b.g[j];
  for (int k = 0; k < n * (n + 1) / 2; ++k) r.h[k] = a.h[k] + b.h[k];
  return r;
}
inline Ad2 operator-(const Ad2 &a) { return adChain(a, -a.v, -1.0, 0.0); }
inline Ad2 operator-(const Ad2 &a, const Ad2 &b) { return a + (-b); }
inline Ad2 operator*(const Ad2 &a, const Ad2 &b) {
  const int n = adActiveVars();
  Ad2 r(a.v * b.v);
  for (int j = 0; j < n; ++j) {
    r.g[j] = a.g[j] * b.v + b.g[j] * a.v;
    for (int i = 0; i <= j; ++i) {
      const int k = adHessIndex(i, j);
      r.h[k] = a.h[k] * b.v + b.h[k] * a.v + a.g[i] * b.g[j] + a.g[j] * b.g[i];
    }
  }
  return r;
}
inline Ad2 operator*(double s, const Ad2 &a) { return adChain(a, s * a.v, s, 0.0); }
inline Ad2 operator*(const Ad2 &a, double s) { return s * a; }
inline Ad2 operator+(double s, const Ad2 &a) { return adChain(a, s + a.v, 1.0, 0.0); }
inline Ad2 operator+(const Ad2 &a, double s) { return s + a; }
inline Ad2 operator-(double s, const Ad2 &a) { return adChain(a, s - a.v, -1.0, 0.0); }
inline Ad2 operator-(const Ad2 &a, double s) { return adChain(a, a.v - s, 1.0, 0.0); }
inline Ad2 inverse(const Ad2 &a) { return adChain(a, 1.0 / a.v, -1.0 / (a.v * a.v), 2.0 / (a.v * a.v * a.v)); }
inline Ad2 operator/(const Ad2 &a, const Ad2 &b) { return a * inverse(b); }
inline Ad2 operator/(double s, const Ad2 &a) { return s * inverse(a); }
inline Ad2 operator/(const Ad2 &a, double s) { return (1.0 / s) * a; }

inline Ad2 sin(const Ad2 &a) { return adChain(a, std::sin(a.v), std::cos(a.v), -std::sin(a.v)); }
inline Ad2 cos(const Ad2 &a) { return adChain(a, std::cos(a.v), -std::sin(a.v), -std::cos(a.v)); }
inline Ad2 exp(const Ad2 &a) {
  const double e = std::exp(a.v);
  return adChain(a, e, e, e);
}
inline Ad2 log(const Ad2 &a) { return adChain(a, std::log(a.v), 1.0 / a.v, -1.0 / (a.v * a.v)); }
inline Ad2 sqrt(const Ad2 &a) {
  const double s = std::sqrt(a.v);
  return adChain(a, s, 0.5 / s, -0.25 / (s * a.v));
}
// a^p for a real exponent p (a > 0 unless p is a whole number).
inline Ad2 pow(const Ad2 &a, double p) {
  return adChain(a, std::pow(a.v, p), p * std::pow(a.v, p - 1.0), p * (p - 1.0) * std::pow(a.v, p - 2.0));
}

template <class T>
T sq(const T &a) {
  return a * a;
}

}  // namespace nlpbench
