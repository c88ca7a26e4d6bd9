/*
 * Builds LPs in compressed column form and loads them into Clp for the tests. The data is either
 * written by hand through addColumn or gathered from a context's linear store; loadedHandle then
 * passes the arrays to the binding and returns a handle that owns the model. addColumn keeps only
 * the column side in step, so m and the row bounds must be set separately before a load.
 */
#include "column_lp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "context/linear_store.h"
#include "context/model_finalize.h"
#include "context/model_instance.h"
#include "lp/clp_model.h"

namespace {

// Bounds the MPS reader gives for "no bound".
constexpr double kInfiniteBound = 1e30;

double clpBound(double value) {
  if (value >= kInfiniteBound) return DBL_MAX;
  if (value <= -kInfiniteBound) return -DBL_MAX;
  return value;
}

}  // namespace

void ColumnLp::addColumn(double lower, double upper, double cost, const std::vector<std::pair<int, double>> &entries) {
  for (const auto &[row, value] : entries) {
    rows.push_back(row);
    values.push_back(value);
  }
  // starts begins with 0 and gains the running entry count, so it has n + 1 items: 0, 2, 4 for two
  // columns of two entries.
  starts.push_back(static_cast<int>(rows.size()));
  colLower.push_back(lower);
  colUpper.push_back(upper);
  objective.push_back(cost);
  ++n;
}

int ColumnLp::load(ClpHandle *handle) const {
  return clpcLoadProblem(handle, n, m, starts.data(), rows.data(), values.data(), colLower.data(), colUpper.data(),
                         objective.data(), rowLower.data(), rowUpper.data());
}

void HandleDeleter::operator()(ClpHandle *handle) const { clpcDeleteModel(handle); }

Handle loadedHandle(const ColumnLp &lp) {
  Handle handle(clpcNewModel());
  EXPECT_NE(handle, nullptr);
  clpcSetLogLevel(handle.get(), 0);
  // A failed expectation is recorded but does not stop here, so the caller still gets the handle.
  EXPECT_EQ(lp.load(handle.get()), 0);
  return handle;
}

ColumnLp twoByTwoLp() {
  ColumnLp lp;
  lp.m = 2;
  lp.rowLower = {-DBL_MAX, -DBL_MAX};
  lp.rowUpper = {4.0, 6.0};
  lp.addColumn(0.0, DBL_MAX, -1.0, {{0, 1.0}, {1, 3.0}});
  lp.addColumn(0.0, DBL_MAX, -1.0, {{0, 2.0}, {1, 1.0}});
  return lp;
}

ColumnLp columnLpOf(ZV_context *zc) {
  finalizeModelStore(zc);
  const LinearStore *lin = zc->model->linear;
  std::vector<double> cost(zc->app_n, 0.0);
  for (int64_t k = 0; k < lin->nObjTerms; ++k) cost[lin->objVars[k]] += lin->objCoefs[k];
  std::vector<std::map<int, double>> columns(zc->app_n);
  for (int64_t k = 0; zc->app_m > 0 && k < lin->nConTerms; ++k) {
    // The map merges repeats and sorts by row: 1.5 and 0.5 for the same row become one entry of 2.
    columns[lin->conCols[k]][lin->conRows[k]] += lin->conCoefs[k];
  }
  ColumnLp lp;
  lp.m = zc->app_m;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    lp.rowLower.push_back(clpBound(zc->app_cLoBnds[i]));
    lp.rowUpper.push_back(clpBound(zc->app_cUpBnds[i]));
  }
  for (int32_t j = 0; j < zc->app_n; ++j) {
    lp.addColumn(clpBound(zc->app_xLoBnds[j]), clpBound(zc->app_xUpBnds[j]), cost[j],
                 std::vector<std::pair<int, double>>(columns[j].begin(), columns[j].end()));
  }
  lp.constant = zc->model->cste == nullptr ? 0.0 : *zc->model->cste;
  return lp;
}
