// The auxiliary model of the non-convex start point, built from a parent
// model on a clone and read back through the clone's own evaluations.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "auglag/ncvx_qcqp_init.h"
#include "support/test_support.h"

namespace altest {

constexpr double kNcvxInf = 1e30;

// A parent context with n variables in [lo, up] (its model built by the
// test), finalised as a solve would, in the given mode and BLAS back end.
class NcvxParent {
 public:
  NcvxParent(const std::vector<double> &lo, const std::vector<double> &up);
  ZV_context *get() const { return zc_.get(); }
  void prepare(int mode, int blasSelection);
  // Objective and constraint values of the parent's quadratic and linear
  // terms at x.
  double f(const std::vector<double> &x) const;
  std::vector<double> c(const std::vector<double> &x) const;

 private:
  zvtest::ContextFixture zc_;
};

// The clone with the auxiliary model of a prepared parent, finalised.
class NcvxClone {
 public:
  explicit NcvxClone(ZV_context *parent);
  ~NcvxClone();
  NcvxClone(const NcvxClone &) = delete;
  NcvxClone &operator=(const NcvxClone &) = delete;

  ZV_context *get() const { return zc_; }
  const NcvxBuildCounts &counts() const { return counts_; }
  int n() const;
  int m() const;
  double lo(int j) const;
  double up(int j) const;
  double conLo(int i) const;
  double conUp(int i) const;
  // Objective and constraint values of the clone's terms (L2 norms
  // included) at x (n() values).
  double f(const std::vector<double> &x) const;
  std::vector<double> c(const std::vector<double> &x) const;
  // The coefficients of variable j in the objective and in row i, for parts
  // that are linear in it.
  double objCoef(int j) const;
  double rowCoef(int i, int j) const;
  std::vector<double> point(const std::vector<double> &x) const;  // x padded with zeros

 private:
  ZV_context *zc_ = nullptr;
  NcvxBuildCounts counts_{};
};

// Points of the seeded generator in [-2, 2]^n.
std::vector<double> ncvxRandomPoint(int32_t *state, int n);

}  // namespace altest
