// NLP benchmark: solves the small (Hock-Schittkowski) and the scalable sets
// with Zorvan and with the Ipopt baseline, one forked process per solve, and
// prints the side-by-side table and the per-set summary.
//
//   bench_nlp [--check] [--set small|scalable|all] [--only SUBSTRING]
//             [--max-n N] [--time-limit SECONDS] [--solver zorvan|ipopt|both]
//
// --check verifies every problem definition (sizes, patterns, derivatives
// against central differences) instead of solving, and exits 1 on a defect.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
  double timeLimit = 120.0;
};

int usage() {
  std::fprintf(stderr,
               "usage: bench_nlp [--check] [--set small|scalable|all] [--only SUBSTRING] [--max-n N]\n"
               "                 [--time-limit SECONDS] [--solver zorvan|ipopt|both]\n");
  return 2;
}

bool parse(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--check") o.check = true;
    else if (a == "--set" && hasValue) o.set = argv[++i];
    else if (a == "--only" && hasValue) o.only = argv[++i];
    else if (a == "--solver" && hasValue) o.solver = argv[++i];
    else if (a == "--max-n" && hasValue) o.maxN = std::atol(argv[++i]);
    else if (a == "--time-limit" && hasValue) o.timeLimit = std::atof(argv[++i]);
    else return false;
  }
  return (o.set == "all" || o.set == "small" || o.set == "scalable") &&
         (o.solver == "both" || o.solver == "zorvan" || o.solver == "ipopt") && o.timeLimit > 0.0;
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

int runCheck(const std::vector<ProblemPtr> &problems) {
  int bad = 0;
  std::printf("| problem | n | m | gradient | Jacobian | Hessian | verdict |\n|---|---:|---:|---:|---:|---:|---|\n");
  for (const auto &p : problems) {
    const DerivativeError e = checkDerivatives(*p);
    const bool ok = e.defect.empty() && e.gradient <= kDerivativeTolerance && e.jacobian <= kDerivativeTolerance &&
                    e.hessian <= kDerivativeTolerance;
    bad += !ok;
    std::printf("| %s | %d | %d | %.1e | %.1e | %.1e | %s |\n", p->name.c_str(), p->n, p->m, e.gradient, e.jacobian,
                e.hessian, ok ? "ok" : e.defect.empty() ? "DERIVATIVE MISMATCH" : e.defect.c_str());
  }
  std::printf("\n%zu problems checked, %d with a defect (tolerance %g).\n", problems.size(), bad,
              kDerivativeTolerance);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  std::vector<ProblemPtr> problems = selected(o);
  if (o.check) return runCheck(problems);

  SolveSettings settings;
  settings.timeLimit = o.timeLimit;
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
    if (o.solver != "ipopt") {
      row.zorvan = runIsolated([&] { return solveWithZorvan(problem, settings); }, o.timeLimit);
      row.ranZorvan = true;
    }
    if (o.solver != "zorvan") {
      row.ipopt = runIsolated([&] { return solveWithIpopt(problem, settings); }, o.timeLimit);
      row.ranIpopt = true;
    }
    printRow(stdout, row);
    rows.push_back(row);
  }
  printSummary(stdout, rows, "small");
  printSummary(stdout, rows, "scalable");
  std::printf("\nTotal wall time %.1f s, time limit %.0f s per solve, tolerance %g.\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), o.timeLimit,
              settings.tolerance);
  return 0;
}
