// The Netlib LPs solved through ZV_solve with lp_algorithm 2 (the active-set
// method on Clp's dual simplex) against Clp's own dual simplex on the same
// files in the same run: without its presolve (as our binding calls it) and
// with its defaults (initialSolve). Wall seconds, iterations, objectives.
//
// Usage: bench_active_set_netlib [name ...] (default: the small Netlib set).
#include <coin/ClpSimplex.hpp>
#include <coin/ClpSolve.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "activeset/active_set_state.h"
#include "context/context.h"
#include "support/netlib_files.h"
#include "zorvan.h"

namespace {

const std::string kNetlibDir = std::string(ZV_TEST_DATA_DIR) + "/netlib";
constexpr int kRepeats = 3;  // the best of three runs is reported

// The defaults describe a failed run, so a solver that returns early hands back ok false with zero
// figures. Only ours fills code; clp leaves it at zero.
struct Run {
  bool ok = false;
  double seconds = 0.0, objective = 0.0;
  long iterations = 0;
  int code = 0;
};

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// Ours: load, then the whole ZV_solve with default options but lp_algorithm 2.
Run ours(const std::string &path) {
  Run best;
  for (int k = 0; k < kRepeats; ++k) {
    ZV_context *zc = nullptr;
    // Returning here keeps whatever earlier repeats produced; on the first pass that is the failed
    // default.
    if (ZV_new(&zc) != 0) return best;
    ZV_set_int_param_by_name(zc, "outlev", 0);
    Run r;
    // A failed load leaves r at its defaults, code 0 included, so the table shows it as - (0).
    if (ZV_load_mps_file(zc, path.c_str()) == 0) {
      ZV_set_int_param_by_name(zc, "lp_algorithm", 2);
      // The clock starts after the load and the option, so only ZV_solve is timed, as clp times
      // only its solve.
      const double start = now();
      r.code = ZV_solve(zc);
      r.seconds = now() - start;
      ZV_get_obj_value(zc, &r.objective);
      int iters = 0;
      ZV_get_number_iters(zc, &iters);
      // The active-set state holds its own LP count, which is preferred when that state exists. It
      // belongs to the context, so it must be read before ZV_free.
      r.iterations = zc->activeSetState != nullptr ? static_cast<long>(zc->activeSetState->lp.lpIters) : iters;
      r.ok = r.code == 0;
    }
    ZV_free(&zc);
    // Until a run succeeds, the latest one replaces best, which keeps the newest failure code.
    // After that only a faster success does: a failure, then 0.4 s, then 0.3 s reports 0.3 s, and
    // a later failure changes nothing.
    if (!best.ok || (r.ok && r.seconds < best.seconds)) best = r;
  }
  return best;
}

Run clp(const std::string &path, bool withPresolve) {
  Run best;
  for (int k = 0; k < kRepeats; ++k) {
    // A fresh model for each repeat makes every solve start without the basis the previous one
    // ended on.
    ClpSimplex model;
    model.setLogLevel(0);
    model.messageHandler()->setLogLevel(0);
    if (model.readMps(path.c_str(), true, false) != 0) return best;
    Run r;
    const double start = now();
    if (withPresolve) {
      ClpSolve options;
      // Fixing the dual keeps initialSolve from choosing another algorithm, while the presolve
      // stays at its default.
      options.setSolveType(ClpSolve::useDual);
      model.initialSolve(options);
    } else {
      model.dual(0);
    }
    r.seconds = now() - start;
    // Status 0 is Clp's code for a solve that ended optimal.
    r.ok = model.status() == 0;
    r.objective = model.objectiveValue();
    r.iterations = model.numberIterations();
    if (!best.ok || (r.ok && r.seconds < best.seconds)) best = r;
  }
  return best;
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::string> names(argv + 1, argv + argc);
  if (names.empty()) names = {"afiro", "adlittle", "sc50a", "sc50b", "sc105", "sc205", "kb2", "share2b", "share1b",
                              "stocfor1", "blend", "israel", "scagr7", "boeing2", "lotfi", "brandy"};
  const std::string scratch = "/tmp/bench_active_set_netlib.mps";
  std::printf("| problem | ours s | ours LP iters | ours objective | Clp dual s (no presolve) | iters | "
              "Clp objective | Clp default s | iters | ratio (no presolve) |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  double logRatio = 0.0, logRatioDefault = 0.0;
  int compared = 0;
  for (const std::string &name : names) {
    // Each problem is unpacked over the same scratch file, so all three solvers must finish before
    // the next one. A name that cannot be unpacked gets no row.
    if (!zvtest::gunzipFile(kNetlibDir + "/" + name + ".mps.gz", scratch)) continue;
    const Run a = ours(scratch), b = clp(scratch, false), c = clp(scratch, true);
    std::printf("| %s | ", name.c_str());
    if (a.ok) {
      std::printf("%.5f | %ld | %.10g | ", a.seconds, a.iterations, a.objective);
    } else {
      std::printf("- (%d) | - | - | ", a.code);
    }
    std::printf("%.5f | %ld | %.10g | %.5f | %ld | ", b.seconds, b.iterations, b.objective, c.seconds, c.iterations);
    // Both means cover the same problems: one failed solver drops the LP from both sums, and the
    // positive times protect the divisions.
    if (a.ok && b.ok && c.ok && b.seconds > 0.0 && c.seconds > 0.0) {
      ++compared;
      // Logs are summed so that opposite ratios cancel: 2 and 0.5 add up to 0, and exp(0 / 2)
      // gives 1, where a plain average would give 1.25.
      logRatio += std::log(a.seconds / b.seconds);
      logRatioDefault += std::log(a.seconds / c.seconds);
      std::printf("%.2f |\n", a.seconds / b.seconds);
    } else {
      std::printf("- |\n");
    }
  }
  std::remove(scratch.c_str());
  if (compared > 0) {
    std::printf("\nGeometric-mean time ratio over %d LPs: %.2f against Clp without presolve, %.2f against its "
                "defaults\n",
                compared, std::exp(logRatio / compared), std::exp(logRatioDefault / compared));
  }
  return 0;
}
