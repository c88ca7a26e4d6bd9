/*
 * Turns what the knapsack separators leave behind into plain values that tests can compare and
 * print. A test first builds a model at a point with prepareModel, which also starts the solve
 * timer, and then calls runRoot, which runs the separator on the context's Jacobian values. The
 * rows it stored, its debug lines and the context's messages come back together in one RootRun, so
 * nothing refers to the store once that is freed. Cuts in a pool are copied into the same Row form
 * by poolRows.
 */
#include "knapsack_cover_support.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <ostream>

#include "cuts/knapsack_cover.h"
#include "linalg/timers.h"
#include "support/test_support.h"

namespace kctest {

double Row::activity(const std::vector<double> &x) const {
  double a = 0.0;
  for (size_t k = 0; k < cols.size(); ++k) a += coefs[k] * x[cols[k]];
  return a;
}

bool Row::holds(const std::vector<double> &x, double tol) const {
  const double a = activity(x);
  return a <= up + tol && a >= lo - tol;
}

// Exact and sensitive to order: the same inequality with its columns permuted or its coefficients
// scaled counts as different.
bool operator==(const Row &a, const Row &b) {
  return a.cols == b.cols && a.coefs == b.coefs && a.lo == b.lo && a.up == b.up && a.family == b.family;
}

std::ostream &operator<<(std::ostream &os, const Row &r) {
  os << r.lo << " <=";
  for (size_t k = 0; k < r.cols.size(); ++k) os << " " << r.coefs[k] << " x" << r.cols[k];
  return os << " <= " << r.up << " (family " << r.family << ")";
}

std::vector<Row> storeRows(const MINLPlincons *store) {
  std::vector<Row> rows(static_cast<size_t>(store->numRows));
  for (int32_t i = 0; i < store->numRows; ++i) {
    rows[i].lo = store->rowLo[i];
    rows[i].up = store->rowUp[i];
  }
  // The store keeps its nonzeros as triplets, so each row collects its entries in storage order.
  for (int64_t p = 0; p < store->numNonzeros; ++p) {
    Row &r = rows[store->rowIndex[p]];
    r.cols.push_back(store->colIndex[p]);
    r.coefs.push_back(store->coef[p]);
  }
  // Families belong to blocks, and only a block's first row receives one; another row would keep
  // the 0 of its value initialisation.
  for (int32_t id = 0; id < store->numActive + store->numRemoved; ++id) {
    rows[store->blocks[id].firstRow].family = store->blocks[id].family;
  }
  return rows;
}

std::vector<Row> poolRows(const CUTSpool *pool) {
  std::vector<Row> rows;
  for (int32_t id = 0; id < poolGetNumCuts(pool); ++id) {
    const int64_t start = pool->rowStart[id];
    const int32_t nnz = poolGetCutNnz(pool, id);
    rows.push_back(Row{std::vector<int32_t>(pool->colIndex + start, pool->colIndex + start + nnz),
                       std::vector<double>(pool->coef + start, pool->coef + start + nnz), pool->lo[id], pool->up[id],
                       pool->family[id]});
  }
  return rows;
}

RootRun runRoot(ZV_context *ctx) {
  RootRun run;
  StoreHolder store(ctx);
  FILE *debug = std::tmpfile();
  EXPECT_NE(debug, nullptr);
  {
    zvtest::OutputCapture out(ctx);
    CUTSaddKnapsack(ctx, ctx->app_jac, 1, debug, store.get(), &run.candidates, &run.rows);
    run.log = out.text();
  }
  // Writing leaves the file position at the end, so reading needs the rewind.
  std::rewind(debug);
  for (int c = std::fgetc(debug); c != EOF; c = std::fgetc(debug)) run.debug.push_back(static_cast<char>(c));
  std::fclose(debug);
  run.stored = storeRows(store.get());
  return run;
}

cuttest::CutModel binaries(int n, std::vector<cuttest::ModelRow> rows) {
  return {std::vector<double>(n, 0.0), std::vector<double>(n, 1.0), std::vector<int>(n, ZVL_VARTYPE_BINARY),
          std::move(rows)};
}

void prepareModel(ZV_context *ctx, const cuttest::CutModel &model, const std::vector<double> &x) {
  cuttest::buildCutModel(ctx, model);
  cuttest::setPointValues(ctx, x);
  timerStart(ctx->timers, 23);
}

}  // namespace kctest
