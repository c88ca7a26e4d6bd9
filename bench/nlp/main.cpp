// NLP benchmark: solves the small (Hock-Schittkowski) and the scalable sets
// with Zorvan and with the Ipopt baseline, one forked process per solve, and
// prints the side-by-side table and the per-set summary.
//
//   bench_nlp [--check] [--set small|scalable|all] [--only SUBSTRING]
//             [--max-n N] [--time-limit SECONDS] [--solver zorvan|ipopt|both]
//             [--zorvan-option NAME=VALUE]... [--ipopt-option NAME=VALUE]... [--show-log]
//             [--repeat K]
//
// The time limit (default 600 s) holds per solve, at most 60 s on the small set;
// a solve still running 10 s after it is killed.
//
// --repeat K solves every problem K times with each solver, each solve in a
// fresh process, and reports the fastest times (the other columns are
// those of the first solve; a solve that timed out or crashed is not repeated).
//
// --check verifies every problem definition (sizes, patterns, derivatives
// against central differences, Zorvan reading the model and evaluating its
// start point) instead of solving, and exits 1 on a defect.
//
// --zorvan-option sets one more Zorvan option (e.g. debug=1, outdir=DIR for
// the per-phase timing files), --ipopt-option one more Ipopt option (e.g.
// print_timing_statistics=yes with --show-log); --show-log sends the solvers'
// output to stderr.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "derivative_check.h"
#include "report.h"
#include "solve_result.h"

using namespace nlpbench;

namespace {

struct Options {
  bool check = false;
  std::string set = "all", only, solver = "both";
  long maxN = 0;
  double timeLimit = kTenMinutes;
  bool showLog = false;
  int repeat = 1;
  std::vector<std::pair<std::string, std::string>> zorvanOptions, ipoptOptions;
};

// A small problem that runs this long has hung; its solves stop earlier.
constexpr double kSmallProblemLimit = 60.0;

int usage() {
  std::fprintf(stderr,
               "usage: bench_nlp [--check] [--set small|scalable|all] [--only SUBSTRING] [--max-n N]\n"
               "                 [--time-limit SECONDS] [--solver zorvan|ipopt|both]\n"
               "                 [--zorvan-option NAME=VALUE]... [--ipopt-option NAME=VALUE]... [--show-log]\n"
               "                 [--repeat K]\n");
  return 2;
}

// NAME=VALUE into list; false without a name or '='.
bool addNamedValue(const std::string &nv, std::vector<std::pair<std::string, std::string>> &list) {
  const size_t eq = nv.find('=');
  if (eq == std::string::npos || eq == 0) return false;
  list.emplace_back(nv.substr(0, eq), nv.substr(eq + 1));
  return true;
}

bool parse(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--check")
      o.check = true;
    else if (a == "--set" && hasValue)
      o.set = argv[++i];
    else if (a == "--only" && hasValue)
      o.only = argv[++i];
    else if (a == "--solver" && hasValue)
      o.solver = argv[++i];
    else if (a == "--max-n" && hasValue)
      o.maxN = std::atol(argv[++i]);
    else if (a == "--time-limit" && hasValue)
      o.timeLimit = std::atof(argv[++i]);
    else if (a == "--repeat" && hasValue)
      o.repeat = std::atoi(argv[++i]);
    else if (a == "--show-log")
      o.showLog = true;
    else if (a == "--zorvan-option" && hasValue) {
      if (!addNamedValue(argv[++i], o.zorvanOptions)) return false;
    } else if (a == "--ipopt-option" && hasValue) {
      if (!addNamedValue(argv[++i], o.ipoptOptions)) return false;
    } else
      return false;
  }
  return (o.set == "all" || o.set == "small" || o.set == "scalable") &&
         (o.solver == "both" || o.solver == "zorvan" || o.solver == "ipopt") && o.timeLimit > 0.0 && o.repeat >= 1;
}

std::vector<ProblemPtr> selected(const Options &o) {
  std::vector<ProblemPtr> all, out;
  if (o.set != "scalable") all = hockSchittkowskiProblems();
  if (o.set != "small")
    for (auto &p : scalableProblems()) all.push_back(std::move(p));
  for (auto &p : all)
    if ((o.only.empty() || p->name.find(o.only) != std::string::npos) && (o.maxN == 0 || p->n <= o.maxN))
      out.push_back(std::move(p));
  return out;
}

// Zorvan takes the model through the adapter and evaluates its start point:
// the value it reports must be the problem's objective at the point it returns.
bool zorvanReadsModel(const Problem &p, double timeLimit) {
  SolveSettings settings;
  settings.timeLimit = timeLimit;
  settings.startPointOnly = true;
  const SolveResult r = runIsolated([&] { return solveWithZorvan(p, settings); }, timeLimit);
  return r.status == 0 && r.hasPoint &&
         std::fabs(r.reportedObjective - r.objective) <= kOptimumMatch * std::max(1.0, std::fabs(r.objective));
}

// The first solve, with the fastest wall and processor times of `repeat`
// solves that ended the same way (same status and iteration count).
SolveResult fastestOf(int repeat, const std::function<SolveResult()> &solve, double timeLimit, bool showLog) {
  SolveResult first = runIsolated(solve, timeLimit, showLog);
  for (int k = 1; k < repeat && !first.timedOut && !first.crashed; ++k) {
    const SolveResult again = runIsolated(solve, timeLimit, showLog);
    if (again.status == first.status && again.iterations == first.iterations) {
      first.seconds = std::min(first.seconds, again.seconds);
      first.cpuSeconds = std::min(first.cpuSeconds, again.cpuSeconds);
    }
  }
  return first;
}

int runCheck(const std::vector<ProblemPtr> &problems, double timeLimit) {
  int bad = 0;
  std::printf(
      "| problem | n | m | gradient | Jacobian | Hessian | Zorvan reads the model | verdict |\n"
      "|---|---:|---:|---:|---:|---:|---|---|\n");
  for (const auto &p : problems) {
    const DerivativeError e = checkDerivatives(*p);
    const bool read = zorvanReadsModel(*p, timeLimit);
    const bool ok = e.defect.empty() && e.gradient <= kDerivativeTolerance && e.jacobian <= kDerivativeTolerance &&
                    e.hessian <= kDerivativeTolerance && read;
    bad += !ok;
    std::printf("| %s | %d | %d | %.1e | %.1e | %.1e | %s | %s |\n", p->name.c_str(), p->n, p->m, e.gradient,
                e.jacobian, e.hessian, read ? "yes" : "NO",
                ok                 ? "ok"
                : e.defect.empty() ? "MISMATCH"
                                   : e.defect.c_str());
  }
  std::printf("\n%zu problems checked, %d with a defect (tolerance %g).\n", problems.size(), bad, kDerivativeTolerance);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  std::vector<ProblemPtr> problems = selected(o);
  if (o.check) return runCheck(problems, o.timeLimit);

  const auto start = std::chrono::steady_clock::now();
  std::vector<ProblemRow> rows;
  printHeader(stdout);
  for (const auto &p : problems) {
    ProblemRow row;
    row.name = p->name;
    row.set = p->set;
    row.family = p->family;
    row.n = p->n;
    row.m = p->m;
    row.knownOptimum = p->knownOptimum;
    row.hasKnownOptimum = p->hasKnownOptimum;
    const Problem &problem = *p;
    SolveSettings settings;
    settings.timeLimit = p->set == "small" ? std::min(o.timeLimit, kSmallProblemLimit) : o.timeLimit;
    settings.showLog = o.showLog;
    settings.zorvanOptions = o.zorvanOptions;
    settings.ipoptOptions = o.ipoptOptions;
    if (o.solver != "ipopt") {
      row.zorvan =
          fastestOf(o.repeat, [&] { return solveWithZorvan(problem, settings); }, settings.timeLimit, o.showLog);
      row.ranZorvan = true;
    }
    if (o.solver != "zorvan") {
      row.ipopt =
          fastestOf(o.repeat, [&] { return solveWithIpopt(problem, settings); }, settings.timeLimit, o.showLog);
      row.ranIpopt = true;
    }
    printRow(stdout, row);
    rows.push_back(row);
  }
  printSummary(stdout, rows, "small");
  printSummary(stdout, rows, "scalable");
  std::printf(
      "\nTotal wall time %.1f s; time limit per solve %.0f s (small set %.0f s); tolerance %g; "
      "seconds: fastest of %d solve%s.\n",
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), o.timeLimit,
      std::min(o.timeLimit, kSmallProblemLimit), SolveSettings().tolerance, o.repeat, o.repeat == 1 ? "" : "s");
  return 0;
}
