// Helpers of the BLAS layer tests: contexts on each back end, random data,
// strided vectors and naive reference loops.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "linalg/blas.h"
#include "support/test_support.h"

namespace blastest {

// A context whose layer runs the built-in code or the platform back end.
class BackendContext {
 public:
  explicit BackendContext(int selection) {
    fixture_->blasSelection = selection;
    fixture_->blasSetUp = 1;
  }
  ZV_context *get() const { return fixture_.get(); }

 private:
  zvtest::ContextFixture fixture_;
};

inline std::vector<double> randomVector(std::mt19937_64 &rng, size_t len) {
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> v(len);
  for (double &e : v) e = u(rng);
  return v;
}

// Storage length of a vector of len elements with increment inc.
inline size_t stridedLength(int len, int inc) {
  return len <= 0 ? 1 : 1 + size_t(len - 1) * size_t(std::abs(inc));
}

// Index of logical element i of a vector of len elements with increment inc.
inline size_t at(int i, int len, int inc) {
  return inc >= 0 ? size_t(i) * inc : size_t(len - 1 - i) * size_t(-inc);
}

inline void expectNear(const std::vector<double> &got, const std::vector<double> &want,
                       double tol, const char *what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], tol * (1.0 + std::fabs(want[i]))) << what << " at " << i;
  }
}

// A call with one bad argument, made on a four-element output.
struct BadCall {
  const char *name;
  int argument;
  void (*call)(ZV_context *, double *out);
};

// Each call prints the built-in code's warning naming the argument and
// leaves its output as it was.
template <typename Calls>
void expectBadCallsWarn(ZV_context *zc, const Calls &calls) {
  zvtest::OutputCapture out(zc);
  for (const BadCall &c : calls) {
    out.clear();
    double v[4] = {7, 8, 9, 10};
    c.call(zc, v);
    EXPECT_EQ(out.text(), "WARNING:  Bad parameter for " + std::string(c.name) + ": " +
                              std::to_string(c.argument) + "\n");
    EXPECT_EQ(std::vector<double>(v, v + 4), (std::vector<double>{7, 8, 9, 10})) << c.name;
  }
}

}  // namespace blastest
