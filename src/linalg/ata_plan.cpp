// Kept A^T diag(d) A patterns: a plan holds a copy of A's pattern (to
// recognise it), the transpose of A with the position of every entry, and the
// rows of the product; the values pass then accumulates each product row in a
// dense work row and gathers it at the kept columns.
#include "linalg/ata_plan.h"

#include <omp.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

struct AtaPlan {
  int32_t nrows = 0;
  int32_t ncols = 0;
  int64_t nnz = 0;
  bool ascending = true;
  std::vector<int64_t> rowStart;  // A's row pointers, nrows + 1
  std::vector<int32_t> cols;      // A's columns
  // The transpose: rows of A holding an entry of column j, ascending, and
  // that entry's position in A.
  std::vector<int32_t> tStart, tRows, tPos;
  // The product: row j holds columns cCols[cStart[j] .. cStart[j + 1]).
  std::vector<int64_t> cStart;
  std::vector<int32_t> cCols;
  // One dense row per thread, all zero between calls.
  std::vector<double> work;
};

struct AtaPlanCache {
  std::vector<std::unique_ptr<AtaPlan>> plans;  // most recently used first
};

namespace {

constexpr size_t kMaxAtaPlans = 4;
// Products below this many entries of A run on one thread.
constexpr int64_t kThreadedMinEntries = 50000;
// Bytes of dense work rows allowed over all threads.
constexpr int64_t kWorkBytesLimit = int64_t{1} << 28;

bool samePattern(const AtaPlan &p, int32_t nrows, int32_t ncols, int64_t nnz,
                 const int64_t *rowStart, const int64_t *cols) {
  if (p.nrows != nrows || p.ncols != ncols || p.nnz != nnz) return false;
  if (std::memcmp(p.rowStart.data(), rowStart, sizeof(int64_t) * (size_t(nrows) + 1)) != 0)
    return false;
  for (int64_t q = 0; q < nnz; ++q)
    if (p.cols[q] != cols[q]) return false;
  return true;
}

int planThreads(const AtaPlan &p) {
  if (p.nnz < kThreadedMinEntries) return 1;
  const int64_t byMemory =
      std::max<int64_t>(1, kWorkBytesLimit / (int64_t(sizeof(double)) * (p.ncols + 1)));
  return static_cast<int>(std::min<int64_t>(omp_get_max_threads(), byMemory));
}

bool rowsAscending(const AtaPlan &p) {
  for (int32_t i = 0; i < p.nrows; ++i)
    for (int64_t q = p.rowStart[i] + 1; q < p.rowStart[i + 1]; ++q)
      if (p.cols[q] < p.cols[q - 1]) return false;
  return true;
}

void buildTranspose(AtaPlan &p) {
  p.tStart.assign(size_t(p.ncols) + 1, 0);
  p.tRows.resize(size_t(p.nnz));
  p.tPos.resize(size_t(p.nnz));
  for (int64_t q = 0; q < p.nnz; ++q) ++p.tStart[p.cols[q] + 1];
  for (int32_t j = 0; j < p.ncols; ++j) p.tStart[j + 1] += p.tStart[j];
  std::vector<int32_t> next(p.tStart.begin(), p.tStart.end() - 1);
  for (int32_t i = 0; i < p.nrows; ++i) {
    for (int64_t q = p.rowStart[i]; q < p.rowStart[i + 1]; ++q) {
      const int32_t t = next[p.cols[q]]++;
      p.tRows[t] = i;
      p.tPos[t] = static_cast<int32_t>(q);
    }
  }
}

}  // namespace

AtaPlan *findAtaPlan(ZV_context *zc, int32_t nrows, int32_t ncols, int64_t nnz,
                     const int64_t *rowStart, const int64_t *cols) {
  if (zc->ataPlans == nullptr) return nullptr;
  auto &plans = zc->ataPlans->plans;
  for (size_t k = 0; k < plans.size(); ++k) {
    if (!samePattern(*plans[k], nrows, ncols, nnz, rowStart, cols)) continue;
    std::rotate(plans.begin(), plans.begin() + long(k), plans.begin() + long(k) + 1);
    return plans.front().get();
  }
  return nullptr;
}

void storeAtaPlan(ZV_context *zc, int32_t nrows, int32_t ncols, int64_t nnz,
                  const int64_t *rowStart, const int64_t *cols, int64_t base,
                  const int64_t *resultStart, const int64_t *resultCols) {
  constexpr int64_t kMaxPositions = std::numeric_limits<int32_t>::max();
  if (nnz <= 0 || nnz > kMaxPositions || rowStart[0] != 0 || rowStart[nrows] != nnz) return;
  try {
    if (zc->ataPlans == nullptr) zc->ataPlans = new AtaPlanCache;
    auto plan = std::make_unique<AtaPlan>();
    AtaPlan &p = *plan;
    p.nrows = nrows;
    p.ncols = ncols;
    p.nnz = nnz;
    p.rowStart.assign(rowStart, rowStart + nrows + 1);
    p.cols.assign(cols, cols + nnz);
    p.ascending = rowsAscending(p);
    buildTranspose(p);
    p.cStart.resize(size_t(ncols) + 1);
    for (int32_t j = 0; j <= ncols; ++j) p.cStart[j] = resultStart[j] - base;
    p.cCols.resize(size_t(p.cStart[ncols]));
    for (int64_t e = 0; e < p.cStart[ncols]; ++e)
      p.cCols[e] = static_cast<int32_t>(resultCols[e] - base);
    p.work.assign(size_t(planThreads(p)) * size_t(ncols), 0.0);
    auto &plans = zc->ataPlans->plans;
    if (plans.size() == kMaxAtaPlans) plans.pop_back();
    plans.insert(plans.begin(), std::move(plan));
  } catch (const std::bad_alloc &) {
    // Without a plan every product goes through the library.
  }
}

int64_t ataPlanEntries(const AtaPlan *plan) {
  return plan->cStart[plan->ncols];
}

void ataPlanPattern(const AtaPlan *plan, int32_t *outRows, int32_t *outCols) {
  for (int32_t j = 0; j < plan->ncols; ++j) {
    for (int64_t e = plan->cStart[j]; e < plan->cStart[j + 1]; ++e) {
      outRows[e] = j;
      outCols[e] = plan->cCols[e];
    }
  }
}

void ataPlanValues(AtaPlan *plan, const double *values, const double *d, double *outVals) {
  const AtaPlan &p = *plan;
  const int64_t rowsOfWork = int64_t(p.work.size()) / std::max<int64_t>(1, p.ncols);
  const int nthreads = static_cast<int>(std::min<int64_t>(planThreads(p), rowsOfWork));
  double *work = plan->work.data();
  // Row i contributes to product row j from its entry in column j on (with
  // ascending rows; from its start otherwise). The order of the sums is the
  // library product's, so both give the same values.
#pragma omp parallel for schedule(dynamic, 64) num_threads(nthreads)
  for (int32_t j = 0; j < p.ncols; ++j) {
    double *acc = work + size_t(omp_get_thread_num()) * size_t(p.ncols);
    for (int32_t t = p.tStart[j]; t < p.tStart[j + 1]; ++t) {
      const int32_t i = p.tRows[t];
      int64_t q = p.tPos[t];
      // The library reads d as the diagonal it sums from B (0 + d[i]).
      const double aij = (d != nullptr ? 0.0 + d[i] : 1.0) * values[q];
      if (p.ascending) {
        while (q > p.rowStart[i] && p.cols[q - 1] == j) --q;
      } else {
        q = p.rowStart[i];
      }
      for (const int64_t last = p.rowStart[i + 1]; q < last; ++q) {
        const int32_t k = p.cols[q];
        if (k >= j) acc[k] += aij * values[q];
      }
    }
    for (int64_t e = p.cStart[j]; e < p.cStart[j + 1]; ++e) {
      outVals[e] = acc[p.cCols[e]];
      acc[p.cCols[e]] = 0.0;
    }
  }
}

void releaseAtaPlans(ZV_context *zc) {
  delete zc->ataPlans;
  zc->ataPlans = nullptr;
}
