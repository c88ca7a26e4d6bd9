// A small stand-in for the frame around primal-dual LP periods: it holds the
// point, the multipliers and their displacements, runs periods, accepts their
// restart points, updates the primal weight and measures the LP's errors.
#pragma once

#include <cstdint>

#include <string>
#include <vector>

#include "auglag/pdlp_state.h"
#include "context/context.h"

namespace pdlptest {

constexpr double kInf = 1e30;  // beyond bndrange: no bound

// min c x + constant  s.t.  cLower <= A x <= cUpper,  xLower <= x <= xUpper.
struct TestLp {
  int32_t n = 0;
  int32_t m = 0;
  std::vector<double> xLower, xUpper, cost, cLower, cUpper;
  std::vector<int32_t> rowIndex, colIndex;
  std::vector<double> values;
  double constant = 0.0;

  int32_t addVariable(double lower, double upper, double c);
  int32_t addRow(double lower, double upper, const std::vector<std::pair<int32_t, double>> &entries);
};

// min -x - y  s.t.  x + 2y <= 4,  3x + y <= 6,  x, y >= 0: -2.8 at (1.6, 1.2).
TestLp twoByTwoLp();
// The Netlib LP "<name>.mps.gz" of tests/data/netlib through our MPS reader.
bool netlibLp(const std::string &name, TestLp *lp);
// The optimum of the Netlib README table.
bool netlibOptimum(const std::string &name, double *value);

// Relative errors of a point of the LP (row multipliers y with the sign of
// the iteration: y >= 0 on an upper side, y <= 0 on a lower side).
struct LpErrors {
  double primal;  // largest side violation / (1 + largest finite side)
  double dual;    // largest reduced cost or multiplier pointing at an infinite bound / (1 + largest |c|)
  double gap;     // |primal - dual objective| / (1 + |primal| + |dual|)
  double objective;
  double absolute;  // largest absolute violation + largest absolute dual residual
};
LpErrors lpErrors(const TestLp &lp, const double *x, const double *y);

class PdlpHarness {
 public:
  // Builds the matrices and the record and runs the set-up.
  PdlpHarness(ZV_context *zc, const TestLp &lp);
  ~PdlpHarness();
  PdlpHarness(const PdlpHarness &) = delete;
  PdlpHarness &operator=(const PdlpHarness &) = delete;

  // One period from the current point; its result code.
  int period();
  // Periods until every relative error is at most tol; false when maxPeriods
  // pass first. Checks the multiplier signs of one-sided rows after each.
  bool solve(double tol, int maxPeriods);

  const TestLp &lp() const { return lp_; }
  const PdlpLp &view() const { return view_; }
  PdlpState &state() { return st_; }
  LpErrors errors() const { return lpErrors(lp_, point.data(), mult.data()); }
  int periods() const { return periods_; }

  std::vector<double> point, mult, step, multStep;
  int32_t subIterTotal = 0;
  int32_t iterationLimit = INT32_MAX;  // the solve's iteration limit handed to each period
  double errorSum = 0.0;
  bool signsHeld = true;  // no one-sided row multiplier of the wrong sign so far

 private:
  ZV_context *zc_;
  TestLp lp_;
  std::vector<int32_t> conType_;
  CompressedMatrix *rows_ = nullptr;
  CompressedMatrix *cols_ = nullptr;
  PdlpLp view_{};
  PdlpState st_{};
  int periods_ = 0;
};

}  // namespace pdlptest
