// Primal-dual LP periods against Clp's dual simplex on Netlib LPs: wall time
// to 1e-4 relative accuracy (objective against the known optimum, side
// violation and dual residual), PDLP iterations and matrix passes.
//
// Usage: bench_pdlp_netlib [name ...] (default: the set of bench/README.md).
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "auglag/pdlp_harness.h"  // tests/auglag
#include "lp/clp_handle.h"
#include "lp/clp_model.h"
#include "lp/clp_solve.h"
#include "zorvan.h"

namespace {

// Times both solvers on each named LP and prints one Markdown table row per LP, then the geometric
// mean of the time ratios. main reads an LP with its known optimum and drops its empty rows;
// clpDualObjective converts the triplets to columns for Clp, then a PdlpHarness advances period by
// period on the same reduced LP. The accuracy test uses the known optimum, while Clp's own
// objective serves just to report a run that did not end optimal.
constexpr double kAccuracy = 1e-4;
constexpr int kMaxPeriods = 200000;
constexpr double kMaxSeconds = 60.0;

const char *const kDefaultSet[] = {"afiro",  "sc105",  "adlittle", "sc205",  "share2b", "scagr25", "stocfor1",
                                   "25fv47", "sctap3", "ship08l",  "fit1d",  "boeing2"};

double seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Clp takes DBL_MAX as no bound, so values at or past kInf are widened to it and the others pass
// through.
double clpBound(double v) { return v >= pdlptest::kInf ? DBL_MAX : v <= -pdlptest::kInf ? -DBL_MAX : v; }

// Dual simplex from a fresh load; the objective, or NaN when not optimal.
double clpDualObjective(const pdlptest::TestLp &lp, double *time) {
  std::vector<int> starts(lp.n + 1, 0), rows(lp.values.size());
  std::vector<double> values(lp.values.size());
  // Counting sort of the triplets into compressed columns: counts go one slot up, so the running
  // sum turns them into column starts. Column indices {0, 2, 0} with n = 3 give {0, 2, 0, 1}, then
  // {0, 2, 2, 3}, which leaves column 1 empty.
  for (int32_t c : lp.colIndex) ++starts[c + 1];
  for (int32_t j = 0; j < lp.n; ++j) starts[j + 1] += starts[j];
  // Separate insertion cursors, because Clp still needs starts unchanged.
  std::vector<int> next(starts.begin(), starts.end() - 1);
  for (size_t e = 0; e < lp.values.size(); ++e) {
    const int p = next[lp.colIndex[e]]++;
    rows[p] = lp.rowIndex[e];
    values[p] = lp.values[e];
  }
  auto bounds = [](const std::vector<double> &v) {
    std::vector<double> out;
    for (double b : v) out.push_back(clpBound(b));
    return out;
  };
  const std::vector<double> xl = bounds(lp.xLower), xu = bounds(lp.xUpper), cl = bounds(lp.cLower),
                            cu = bounds(lp.cUpper);
  ClpHandle *h = clpcNewModel();
  clpcSetLogLevel(h, 0);
  // The clock takes in Clp's load and solve, but not the conversion above.
  const auto start = std::chrono::steady_clock::now();
  clpcLoadProblem(h, lp.n, lp.m, starts.data(), rows.data(), values.data(), xl.data(), xu.data(), lp.cost.data(),
                  cl.data(), cu.data());
  clpcInitialDualSolve(h);
  *time = seconds(start);
  // Clp is never given lp.constant, so it is added here.
  const double objective = clpcStatus(h) == 0 ? clpcObjectiveValue(h) + lp.constant : NAN;
  clpcDeleteModel(h);
  return objective;
}

// Drops the rows without entries (all hold at 0 on these LPs), as presolve
// does before the method sees an LP: one empty row would leave the whole
// LP unscaled.
pdlptest::TestLp withoutEmptyRows(const pdlptest::TestLp &lp) {
  std::vector<int32_t> count(lp.m, 0), newIndex(lp.m, -1);
  for (int32_t i : lp.rowIndex) ++count[i];
  pdlptest::TestLp out = lp;
  out.m = 0;
  out.cLower.clear();
  out.cUpper.clear();
  for (int32_t i = 0; i < lp.m; ++i) {
    if (count[i] == 0) continue;
    newIndex[i] = out.m++;
    out.cLower.push_back(lp.cLower[i]);
    out.cUpper.push_back(lp.cUpper[i]);
  }
  // No -1 can get through, since a row named by an entry has a nonzero count. With m = 3 and row
  // indices {0, 2, 2}, newIndex is {0, -1, 1} and the entries become {0, 1, 1}.
  for (int32_t &i : out.rowIndex) i = newIndex[i];
  return out;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> names;
  for (int a = 1; a < argc; ++a) names.emplace_back(argv[a]);
  if (names.empty()) names.assign(std::begin(kDefaultSet), std::end(kDefaultSet));
  std::printf("| LP | rows | columns | entries | Clp s | PDLP s | ratio | iterations | products | rel. obj. error |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  double logRatios = 0.0;
  int counted = 0;
  for (const std::string &name : names) {
    pdlptest::TestLp lp;
    double optimum = 0.0;
    if (!pdlptest::netlibLp(name, &lp) || !pdlptest::netlibOptimum(name, &optimum)) {
      std::printf("| %s | not read |\n", name.c_str());
      continue;
    }
    lp = withoutEmptyRows(lp);
    double clpTime = 0.0;
    const double clpObjective = clpDualObjective(lp, &clpTime);
    ZV_context *zc = nullptr;
    ZV_new(&zc);
    const auto start = std::chrono::steady_clock::now();
    bool reached = false;
    double error = 0.0;
    {
      // Built after the clock starts, so its setup counts as PDLP time; the enclosing block
      // destroys it before ZV_free releases its context.
      pdlptest::PdlpHarness h(zc, lp);
      for (int p = 0; p < kMaxPeriods && seconds(start) < kMaxSeconds; ++p) {
        const pdlptest::LpErrors e = h.errors();
        // Relative for large optima, absolute below 1: an optimum of -500 allows an error of 0.05,
        // one of 0.2 allows 1e-4.
        error = std::fabs(e.objective - optimum) / std::max(1.0, std::fabs(optimum));
        if (error <= kAccuracy && e.primal <= kAccuracy && e.dual <= kAccuracy) {
          reached = true;
          break;
        }
        h.errorSum = e.absolute;
        h.period();
      }
      const double pdlpTime = seconds(start);
      const double ratio = pdlpTime / std::max(clpTime, 1e-6);
      std::printf("| %s | %d | %d | %zu | %.4f | %.4f%s | %.1f | %d | %d | %.1e |\n", name.c_str(), lp.m, lp.n,
                  lp.values.size(), clpTime, pdlpTime, reached ? "" : " (not reached)", ratio, h.subIterTotal,
                  h.state().numMv, error);
      if (std::isnan(clpObjective)) std::printf("  (Clp did not end optimal on %s)\n", name.c_str());
      // Runs stopped by a cap count too, with the time they used. Summing logs gives the geometric
      // mean: ratios 2 and 8 average to 4.
      logRatios += std::log(ratio);
      ++counted;
    }
    ZV_free(&zc);
    std::fflush(stdout);
  }
  if (counted > 0) std::printf("\nGeometric mean of PDLP / Clp time: %.1f\n", std::exp(logRatios / counted));
  return 0;
}
