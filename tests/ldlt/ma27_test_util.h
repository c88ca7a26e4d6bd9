// Runs the three MA27 phases on a harness matrix with the arrays of one
// linear system of a context.
#pragma once

#include <cstdint>
#include <vector>

#include "context/context.h"
#include "support/ldlt_harness.h"

namespace ma27_test {

class Ma27Run {
 public:
  // Quiet controls (ICNTL(1) = ICNTL(2) = 0), growth divisor 4.
  explicit Ma27Run(ZV_context *zc, int32_t systemId = 1);
  ~Ma27Run();
  Ma27Run(const Ma27Run &) = delete;
  Ma27Run &operator=(const Ma27Run &) = delete;

  // liw 0: the smallest length the analyse accepts.
  void analyse(const ldlt_test::CooMatrix &a, int64_t iflag = 0, int64_t liw = 0);
  // la/liw 0: the analyse forecasts INFO(5)/INFO(6). The values are copied
  // into the context's real array of the system first.
  void factorise(const ldlt_test::CooMatrix &a, int64_t la = 0, int64_t liw = 0);
  // Solves with private work arrays; safe to call from several threads.
  std::vector<double> solve(const std::vector<double> &b) const;

  int64_t icntl[30];
  double cntl[5];
  int64_t info[20] = {};
  std::vector<int64_t> ikeep;
  std::vector<int64_t> iw1;
  int64_t nsteps = 0;
  int64_t maxfrt = 0;
  double ops = 0.0;
  int64_t n = 0;

  double *a() const { return zc_->ma27A[id_ - 1]; }
  int64_t *iw() const { return zc_->ma27IW[id_ - 1]; }
  int64_t la() const { return zc_->ma27LA[id_ - 1]; }
  int64_t liw() const { return zc_->ma27LIW[id_ - 1]; }

 private:
  ZV_context *zc_;
  int32_t id_;
  int32_t slot_;
};

// Analyse + factorise + solve with b = A x0; returns the computed x.
std::vector<double> solveWithRandomRhs(Ma27Run &run, const ldlt_test::CooMatrix &a,
                                       std::vector<double> *b);

}  // namespace ma27_test
