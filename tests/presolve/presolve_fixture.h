// Model set-ups shared by the presolve tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "context/context.h"
#include "eval/dispatchers.h"
#include "presolve/qp_models.h"
#include "presolve/presolve_data.h"
#include "support/test_support.h"

namespace presolvetest {

// Stands in for the solve's model preparation: finalises the model store
// and classifies the bounds of variables and constraints (bound kinds, the
// ranged-constraint counts, the linear-constraint count).
void prepareModel(ZV_context *zc);

// x0 + x1 free, 1 <= x0 + 2 x1 <= 3, x1 + x2 <= 4 over three variables.
void buildFreeAndRangedModel(ZV_context *zc);

// A node clone of a presolved parent, with the parent's presolve data and
// flagged for a warm start; the parent's solve had lastN variables and lastM
// constraints. Null (with a failed expectation) when it cannot be made.
ZV_context *warmNodeOf(ZV_context *parent, int32_t lastN, int32_t lastM);

// A linear row over a small dense model.
struct Row {
  std::vector<double> coefs;  // dense over the variables
  double lo, up;
};

struct Model {
  std::vector<double> lo, up;
  std::vector<Row> rows;
  std::vector<double> start{};  // host start values, NaN where none is given
  std::vector<int32_t> types{}; // empty: all continuous
  bool pair = false;            // x0 and x1 complementary
  std::vector<double> obj{};    // linear objective, empty for none
  int goal = 0;                 // 0 minimise, 1 maximise
};

// Builds the model through the exported calls, without names.
void buildModel(ZV_context *zc, const Model &model);

// Variables with their bounds and costs c, rows with their sides and terms,
// and the goal (0 minimise, 1 maximise), through the exported calls.
void buildFromTerms(ZV_context *zc, int goal, const std::vector<double> &c, const std::vector<double> &xLo,
                    const std::vector<double> &xUp, const std::vector<Term> &terms, const std::vector<double> &cLo,
                    const std::vector<double> &cUp);
// Stationarity c + A' lambda + z = 0 at x of the linear model, and every
// multiplier beyond tol on an active side of the sign the goal gives it
// (minimising: negative at a lower side, positive at an upper one).
void expectLinearOptimality(int goal, const std::vector<double> &c, const std::vector<double> &xLo,
                            const std::vector<double> &xUp, const std::vector<Term> &terms,
                            const std::vector<double> &cLo, const std::vector<double> &cUp,
                            const std::vector<double> &x, const std::vector<double> &lambda, double tol);

// The error record of ZV_get_presolve_error, which must report one.
struct PresolveErrorRecord {
  int component = 0, index = -1, error = 0;
  double violation = 0.0;
};
PresolveErrorRecord presolveError(ZV_context *zc);
// Expects the record to hold exactly these fields.
void expectPresolveError(ZV_context *zc, int component, int index, int error, double violation);

// The model prepared as a solve does and a fresh presolve started on it.
PresolveData *startPresolve(ZV_context *zc, int32_t initpt);

// Writes values into a context-owned array of n entries.
void setValues(double *dst, const std::vector<double> &values);

// A presolved point and its multipliers taken back to the application
// problem as after an algorithm run (unscaled, eliminated values
// replayed) and evaluated in both spaces.
EvalArraySet evaluatePresolvedPoint(ZV_context *zc, const std::vector<double> &x, const std::vector<double> &lambda);

template <typename T>
std::vector<T> asVector(const T *p, int64_t n) {
  return p == nullptr ? std::vector<T>{} : std::vector<T>(p, p + n);
}

// A context that prepares and presolves its model with presolve 0.
class PresolveModel : public ::testing::Test {
 protected:
  ZV_context *ctx() const { return zc.get(); }
  // prepareModel, then presolveAnalyze, which must return 1.
  void presolve();

  zvtest::ContextFixture zc;
};

}  // namespace presolvetest
