/*
 * Builds small LPs as triplets, drives the primal-dual method on them period by period and
 * measures the result from the LP's own data. The harness constructor turns a TestLp into
 * matrices, a view and a method state; period() then advances point and mult, and solve() repeats
 * it until lpErrors() is small enough. The view holds pointers into the harness's own copy of the
 * LP, so that copy must keep its storage while periods run. Netlib models enter the same path
 * after being copied out of a loaded context.
 */
#include "pdlp_harness.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "auglag/pdlp_iterate.h"
#include "auglag/pdlp_setup.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "linalg/timers.h"
#include "presolve/problem/classify.h"
#include "support/netlib_files.h"
#include "zorvan.h"

namespace pdlptest {

namespace {

const std::string kNetlibDir = std::string(ZV_TEST_DATA_DIR) + "/netlib";

// kInf itself counts as infinite, and so does NaN, for which the comparison is false.
bool finite(double v) { return std::fabs(v) < kInf; }

}  // namespace

int32_t TestLp::addVariable(double lower, double upper, double c) {
  xLower.push_back(lower);
  xUpper.push_back(upper);
  cost.push_back(c);
  return n++;
}

// The entries take the index m before it is incremented, and that index is returned. Repeated
// columns stay separate entries, which lpErrors() adds up.
int32_t TestLp::addRow(double lower, double upper, const std::vector<std::pair<int32_t, double>> &entries) {
  for (const auto &[col, value] : entries) {
    rowIndex.push_back(m);
    colIndex.push_back(col);
    values.push_back(value);
  }
  cLower.push_back(lower);
  cUpper.push_back(upper);
  return m++;
}

TestLp twoByTwoLp() {
  TestLp lp;
  lp.addVariable(0.0, kInf, -1.0);
  lp.addVariable(0.0, kInf, -1.0);
  lp.addRow(-kInf, 4.0, {{0, 1.0}, {1, 2.0}});
  lp.addRow(-kInf, 6.0, {{0, 3.0}, {1, 1.0}});
  return lp;
}

// On a failed load *out stays untouched. Everything is copied into vectors, so the context can be
// freed before returning.
bool netlibLp(const std::string &name, TestLp *out) {
  ZV_context *zc = zvtest::loadNetlibModel(kNetlibDir, name);
  if (zc == nullptr) return false;
  const LinearStore *lin = zc->model->linear;
  TestLp lp;
  for (int32_t j = 0; j < zc->app_n; ++j) lp.addVariable(zc->app_xLoBnds[j], zc->app_xUpBnds[j], 0.0);
  // Adds onto the zero costs set above, so several terms on one variable sum up.
  for (int64_t k = 0; k < lin->nObjTerms; ++k) lp.cost[lin->objVars[k]] += lin->objCoefs[k];
  lp.m = zc->app_m;
  lp.cLower.assign(zc->app_cLoBnds, zc->app_cLoBnds + lp.m);
  lp.cUpper.assign(zc->app_cUpBnds, zc->app_cUpBnds + lp.m);
  for (int64_t k = 0; lp.m > 0 && k < lin->nConTerms; ++k) {
    lp.rowIndex.push_back(lin->conRows[k]);
    lp.colIndex.push_back(lin->conCols[k]);
    lp.values.push_back(lin->conCoefs[k]);
  }
  lp.constant = zc->model->cste == nullptr ? 0.0 : *zc->model->cste;
  *out = lp;
  ZV_free(&zc);
  return true;
}

bool netlibOptimum(const std::string &name, double *value) {
  std::ifstream in(kNetlibDir + "/README.md");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string bar, problem, bar2;
    // Matches lines such as "| name | 1.5 |" with blanks around the bars; heading lines fail on
    // the number. Other rows also write *value, so it has meaning only when the result is true.
    if (fields >> bar >> problem >> bar2 >> *value && bar == "|" && problem == name) return true;
  }
  return false;
}

// The dual objective is the minimum of the Lagrangian over the bounds, with g = c + A'y. For
// twoByTwoLp() at x = (1.6, 1.2), y = (0.4, 0.2), g is (0, 0), the dual is -(0.4 * 4 + 0.2 * 6) =
// -2.8 and the primal is -2.8, so all errors vanish up to rounding.
LpErrors lpErrors(const TestLp &lp, const double *x, const double *y) {
  std::vector<double> ax(lp.m, 0.0), g(lp.cost);
  for (size_t e = 0; e < lp.values.size(); ++e) {
    ax[lp.rowIndex[e]] += lp.values[e] * x[lp.colIndex[e]];
    g[lp.colIndex[e]] += lp.values[e] * y[lp.rowIndex[e]];
  }
  double violation = 0.0, sides = 0.0, residual = 0.0, costs = 0.0;
  double primal = lp.constant, dual = lp.constant;
  for (int32_t i = 0; i < lp.m; ++i) {
    const double lo = lp.cLower[i], up = lp.cUpper[i];
    if (finite(lo)) violation = std::max({violation, lo - ax[i], 0.0}), sides = std::max(sides, std::fabs(lo));
    if (finite(up)) violation = std::max({violation, ax[i] - up, 0.0}), sides = std::max(sides, std::fabs(up));
    const double side = y[i] < 0.0 ? lo : up;
    // A multiplier on an infinite side would make the dual objective infinite; it counts as
    // residual instead and stays out of the sum.
    if (y[i] != 0.0 && !finite(side)) {
      residual = std::max(residual, std::fabs(y[i]));
    } else if (y[i] != 0.0) {
      dual -= y[i] * side;
    }
  }
  for (int32_t j = 0; j < lp.n; ++j) {
    primal += lp.cost[j] * x[j];
    costs = std::max(costs, std::fabs(lp.cost[j]));
    // The bound that minimizes g * x: with x in [0, kInf], g = 2 adds 0 to the dual, while g = -2
    // becomes a residual of 2.
    const double bound = g[j] > 0.0 ? lp.xLower[j] : lp.xUpper[j];
    if (g[j] != 0.0 && !finite(bound)) {
      residual = std::max(residual, std::fabs(g[j]));
    } else if (g[j] != 0.0) {
      dual += g[j] * bound;
    }
  }
  LpErrors e{};
  e.primal = violation / (1.0 + sides);
  e.dual = residual / (1.0 + costs);
  e.gap = std::fabs(primal - dual) / (1.0 + std::fabs(primal) + std::fabs(dual));
  e.objective = primal;
  e.absolute = violation + residual;
  return e;
}

PdlpHarness::PdlpHarness(ZV_context *zc, const TestLp &lp) : zc_(zc), lp_(lp) {
  for (int32_t i = 0; i < lp.m; ++i) {
    conType_.push_back(boundKindOf(lp.cLower[i], lp.cUpper[i], zc->options.bndrange));
  }
  pdlpBuildMatrices(zc, lp.m, lp.n, static_cast<int64_t>(lp.values.size()), lp.values.data(), lp.rowIndex.data(),
                    lp.colIndex.data(), &rows_, &cols_);
  // Points into lp_ and conType_, not the argument, which may be gone after construction. conType_
  // must be complete by now, as growing it could move its data.
  view_ = PdlpLp{lp.n,           lp.m,           rows_,           cols_,          lp_.xLower.data(),
                 lp_.xUpper.data(), lp_.cLower.data(), lp_.cUpper.data(), conType_.data(), lp_.cost.data()};
  pdlpAllocState(zc, &st_, view_);
  pdlpSetUp(zc, &st_, view_);
  point.assign(st_.pointLen, 0.0);
  step.assign(st_.pointLen, 0.0);
  mult.assign(st_.multLen, 0.0);
  multStep.assign(st_.multLen, 0.0);
  // The frame's start at x = 0: one-sided rows get the slack that makes their
  // equation hold where the side allows it.
  for (int32_t k = 0; k < st_.nSlack; ++k) {
    // Slack k sits behind the n variables and belongs to row slackRow[k]. An upper side 4 gives 4;
    // a lower side -3 gives 3, but a lower side 5 gives 0.
    const int32_t i = st_.slackRow[k];
    if (conType_[i] == BOUND_UPPER) point[lp.n + k] = std::max(0.0, lp.cUpper[i]);
    if (conType_[i] == BOUND_LOWER) point[lp.n + k] = std::max(0.0, -lp.cLower[i]);
  }
  timerStart(zc->timers, 0);
}

PdlpHarness::~PdlpHarness() {
  pdlpFreeState(&st_);
  pdlpFreeMatrices(&rows_, &cols_);
}

int PdlpHarness::period() {
  std::vector<double> newPoint(point.size()), newMult(mult.size());
  const PdlpPeriod io{point.data(), mult.data(), step.data(), multStep.data(), errorSum,
                      &subIterTotal, newPoint.data(), newMult.data(), iterationLimit};
  const int rc = lpPrimalDualIterate(zc_, &st_, view_, io);
  // Both displacements need the old point, so they come before it is overwritten. Their signs
  // differ: new minus old for the point, old minus new for the multipliers.
  for (size_t k = 0; k < point.size(); ++k) step[k] = newPoint[k] - point[k];
  for (size_t k = 0; k < mult.size(); ++k) multStep[k] = mult[k] - newMult[k];
  // Accepted whatever rc is, because a step failure also hands back a usable point.
  point = newPoint;
  mult = newMult;
  pdlpUpdatePrimalWeight(&st_, step.data(), multStep.data());
  for (int32_t i = 0; i < lp_.m; ++i) {
    if ((conType_[i] == BOUND_UPPER && mult[i] < 0.0) || (conType_[i] == BOUND_LOWER && mult[i] > 0.0)) {
      signsHeld = false;
    }
  }
  ++periods_;
  return rc;
}

// Errors are tested before each period, so a start within tol returns true without running one;
// the final test covers the point of the last period.
bool PdlpHarness::solve(double tol, int maxPeriods) {
  for (int p = 0; p < maxPeriods; ++p) {
    const LpErrors e = errors();
    if (e.primal <= tol && e.dual <= tol && e.gap <= tol) return true;
    errorSum = e.absolute;
    period();
  }
  const LpErrors e = errors();
  return e.primal <= tol && e.dual <= tol && e.gap <= tol;
}

}  // namespace pdlptest
