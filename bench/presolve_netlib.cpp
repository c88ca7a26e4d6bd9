// Presolve of the Netlib LPs with ours (ZV_solve with nlp_algorithm -1,
// default presolve options, and again with the dependent-row detection) and
// with Clp's presolve on the same files: wall seconds and the rows, columns
// and nonzeros each removes.
//
// Usage: bench_presolve_netlib [name ...] (default: every LP both read).
#include <coin/ClpPresolve.hpp>
#include <coin/ClpSimplex.hpp>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "context/context.h"
#include "linalg/timer_block.h"
#include "presolve/presolve_driver.h"
#include "support/netlib_files.h"
#include "zorvan.h"

namespace {

// Unpacks each problem to one scratch file, presolves it twice with ours and once with Clp, and
// prints a table row per problem and the totals at the end. ours and clp each read the file afresh
// and return a Reduction, so no run sees a model already reduced by another. The scratch path is
// fixed and overwritten for each problem, so the runs must stay sequential and two copies of the
// program must not overlap.
const std::string kNetlibDir = std::string(ZV_TEST_DATA_DIR) + "/netlib";
constexpr double kClpFeasibilityTolerance = 1e-8;
constexpr int kClpPasses = 5;
// An index into timers->wallTotal, which has to change along with the numbering of the slots.
constexpr int kParallelRowsSlot = 60;  // wall timer of the parallel-row technique

// The removed counts mean something only when ok is true; clp fills in seconds even when it fails.
struct Reduction {
  bool ok = false;
  double seconds = 0.0, parallelSeconds = 0.0;
  long rows = 0, cols = 0, nnz = 0;  // removed
};

// Ours: the kept application rows and variables and the Jacobian entries of
// the presolved problem that are not twins of split range rows.
Reduction ours(const std::string &path, int redundant) {
  Reduction r;
  ZV_context *zc = nullptr;
  if (ZV_new(&zc) != 0) return r;
  ZV_set_int_param_by_name(zc, "outlev", 0);
  if (ZV_load_mps_file(zc, path.c_str()) == 0) {
    ZV_set_int_param_by_name(zc, "nlp_algorithm", -1);
    ZV_set_int_param_by_name(zc, "presolveop_redundant", redundant);
    const int rc = ZV_solve(zc);
    // Success is judged by presolveDone; rc is used just for the message below.
    if (zc->presolveDone == 1) {
      long keptRows = 0, keptCols = 0;
      // A zero flag marks a kept row or column, so removed is the total less the zeros: 27 rows
      // with 20 zero flags give 7 removed.
      for (int i = 0; i < zc->app_m; ++i) keptRows += zc->app_cPresolveRemoved[i] == 0 ? 1 : 0;
      for (int j = 0; j < zc->app_n; ++j) keptCols += zc->app_xPresolveRemoved[j] == 0 ? 1 : 0;
      r.ok = true;
      // Read from the context's own presolve timer, not from a clock around ZV_solve, so loading
      // the file is left out, as it is in clp.
      r.seconds = zc->timers->wallTotal[TIMER_SLOT_PRESOLVE];
      r.parallelSeconds = zc->timers->wallTotal[kParallelRowsSlot];
      r.rows = zc->app_m - keptRows;
      r.cols = zc->app_n - keptCols;
      r.nnz = static_cast<long>(zc->app_nnzJ - zc->pre_nnzJBase);
    } else {
      std::fprintf(stderr, "%s: ours ended with %d\n", path.c_str(), rc);
    }
  }
  ZV_free(&zc);
  return r;
}

Reduction clp(const std::string &path) {
  Reduction r;
  ClpSimplex model;
  model.setLogLevel(0);
  model.messageHandler()->setLogLevel(0);
  if (model.readMps(path.c_str(), true, false) != 0) return r;
  ClpPresolve presolve;
  const auto start = std::chrono::steady_clock::now();
  // The reduced model is a new object that the caller owns, hence the delete below; the clock
  // starts after readMps and covers this call alone.
  ClpSimplex *small = presolve.presolvedModel(model, kClpFeasibilityTolerance, false, kClpPasses);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (small == nullptr) return r;  // Clp proved the LP infeasible or unbounded
  r.ok = true;
  r.rows = model.numberRows() - small->numberRows();
  r.cols = model.numberColumns() - small->numberColumns();
  r.nnz = static_cast<long>(model.getNumElements()) - small->getNumElements();
  delete small;
  return r;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> names(argv + 1, argv + argc);
  if (names.empty()) names = zvtest::netlibProblems(kNetlibDir);
  const std::string scratch = "/tmp/bench_presolve_netlib.mps";
  std::printf("| problem | rows | cols | nnz | ours s (parallel rows s) | ours rows/cols/nnz | ours+dep s | "
              "ours+dep rows | Clp s | Clp rows/cols/nnz |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  double oursTime = 0.0, clpTime = 0.0, parallelTime = 0.0, depTime = 0.0;
  long oursTotal = 0, clpTotal = 0, oursNnz = 0, clpNnz = 0, compared = 0;
  for (const std::string &name : names) {
    // A problem that cannot be unpacked, or that Clp cannot read below, gets no table row and does
    // not enter the totals.
    if (!zvtest::gunzipFile(kNetlibDir + "/" + name + ".mps.gz", scratch)) continue;
    ClpSimplex sizes;
    sizes.setLogLevel(0);
    sizes.messageHandler()->setLogLevel(0);
    if (sizes.readMps(scratch.c_str(), true, false) != 0) continue;
    // a is the default presolve, b adds the dependent-row detection and fills the two ours+dep
    // columns.
    const Reduction a = ours(scratch, 1), b = ours(scratch, 2), c = clp(scratch);
    std::printf("| %s | %d | %d | %d | ", name.c_str(), sizes.numberRows(), sizes.numberColumns(),
                sizes.getNumElements());
    if (a.ok) {
      // A row count of -1 marks a failed b, as 0 would read as a run that removed nothing.
      std::printf("%.4f (%.4f) | %ld/%ld/%ld | %.4f | %ld | ", a.seconds, a.parallelSeconds, a.rows, a.cols, a.nnz,
                  b.seconds, b.ok ? b.rows : -1L);
    } else {
      // Four dashes fill the cells of both a and b, which keeps the Clp columns aligned.
      std::printf("- | - | - | - | ");
    }
    if (c.ok) {
      std::printf("%.4f | %ld/%ld/%ld |\n", c.seconds, c.rows, c.cols, c.nnz);
    } else {
      std::printf("%.4f | - |\n", c.seconds);
    }
    // Totals take only problems that both a and c presolved, so that ours and Clp are summed over
    // the same LPs.
    if (a.ok && c.ok) {
      ++compared;
      oursTime += a.seconds;
      parallelTime += a.parallelSeconds;
      depTime += b.seconds;
      clpTime += c.seconds;
      oursTotal += a.rows + a.cols;
      clpTotal += c.rows + c.cols;
      oursNnz += a.nnz;
      clpNnz += c.nnz;
    }
  }
  std::remove(scratch.c_str());
  // Both ratios are ours over Clp: 3 s against 2 s prints 1.50, so below 1 is faster for time,
  // while above 1 means more removed for rows and columns. A zero Clp total prints 0.00 instead of
  // dividing by zero.
  std::printf("\nCompared %ld LPs: ours %.3f s (parallel rows %.3f s; with dependent rows %.3f s), Clp %.3f s "
              "(ratio %.2f); rows+cols removed: ours %ld, Clp %ld (ratio %.2f); nonzeros removed: ours %ld, Clp %ld\n",
              compared, oursTime, parallelTime, depTime, clpTime, clpTime > 0 ? oursTime / clpTime : 0.0, oursTotal, clpTotal,
              clpTotal > 0 ? static_cast<double>(oursTotal) / clpTotal : 0.0, oursNnz, clpNnz);
  return 0;
}
