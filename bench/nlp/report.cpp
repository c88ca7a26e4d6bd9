/*
 * Turns solver results into a markdown table and a summary list per set. The header goes out
 * first, then one row per problem, and the summary works on the collected rows afterwards. Its
 * counts, ratios and growth rates rest on the same few tests, which check the violation at the
 * returned point and do not take the solver's exit status alone as proof.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace nlpbench {
namespace {

// It also keeps the logarithms in geomean and printGrowth defined when a measured time is zero.
constexpr double kTimeFloor = 1e-4;  // seconds; keeps ratios of near-zero times finite

// Fills one solver's six columns, each opened by a bar; printRow adds the bar that closes the
// line.
std::string cell(const ProblemRow &row, const SolveResult &r, bool ran) {
  if (!ran) return "| - | - | - | - | - | - ";
  char buf[256];
  char obj[32] = "-";
  if (r.hasPoint) std::snprintf(obj, sizeof obj, "%.9g", r.objective);
  // A dash means there is nothing to compare. The exit status plays no part, so a run that stopped
  // early at a good point can still show "yes".
  const char *match = !row.hasKnownOptimum || !r.hasPoint ? "-" : matchesOptimum(row, r) ? "yes" : "no";
  std::snprintf(buf, sizeof buf, "| %s (%d)%s | %s | %s | %ld | %ld | %.3f ", r.statusText, r.status,
                falseSuccess(r) ? " INFEASIBLE" : "", obj, match, r.iterations, r.evaluations, r.seconds);
  return buf;
}

// Summing logarithms avoids overflow in a long product but needs positive entries, which the
// floors in ratios guarantee.
double geomean(const std::vector<double> &v) {
  double s = 0.0;
  for (double x : v) s += std::log(x);
  return v.empty() ? 0.0 : std::exp(s / v.size());
}

// The labels must stay equal to the tier strings in printSummary, which selects rows by comparing
// them. A 316 x 316 grid has n = 99856 and lands in the top tier.
const char *sizeTier(int n) { return n < 5000 ? "~10^3" : n < 50000 ? "~10^4" : "~10^5"; }

struct Ratios {
  int both = 0;
  double iters = 0.0, time = 0.0;
};

// Rows that only one solver solved are left out, since the cost of a failed run says nothing about
// relative speed.
Ratios ratios(const std::vector<const ProblemRow *> &rows) {
  std::vector<double> it, tm;
  for (const ProblemRow *row : rows)
    if (solved(row->zorvan) && solved(row->ipopt)) {
      // Counting at least one iteration avoids a zero divisor and a zero ratio: 0 iterations
      // against 8 gives 1/8 = 0.125.
      it.push_back(std::max(1L, row->zorvan.iterations) / static_cast<double>(std::max(1L, row->ipopt.iterations)));
      tm.push_back(std::max(kTimeFloor, row->zorvan.seconds) / std::max(kTimeFloor, row->ipopt.seconds));
    }
  return {static_cast<int>(it.size()), geomean(it), geomean(tm)};
}

void printRatios(FILE *out, const char *label, const Ratios &r) {
  if (r.both == 0)
    std::fprintf(out, "- %s: no problem solved by both, no ratios\n", label);
  else
    std::fprintf(out, "- %s: %d solved by both; geometric mean Zorvan/Ipopt iterations %.3f, time %.3f\n", label,
                 r.both, r.iters, r.time);
}

// The strict comparison on n keeps the earlier row when two solved problems have the same size.
std::string largestSolved(const std::vector<const ProblemRow *> &rows, bool zorvan) {
  const ProblemRow *best = nullptr;
  for (const ProblemRow *row : rows) {
    const SolveResult &r = zorvan ? row->zorvan : row->ipopt;
    if (solved(r) && r.seconds <= kTenMinutes && (best == nullptr || row->n > best->n)) best = row;
  }
  if (best == nullptr) return "none";
  return best->name + " (n = " + std::to_string(best->n) + ")";
}

// Slope of log time over log n between the two largest sizes of each family,
// from the wall times or from the processor times of the solves.
void printGrowth(FILE *out, const std::vector<const ProblemRow *> &rows, bool cpu) {
  // The map keeps families in name order, so the output does not depend on the order of the rows.
  std::map<std::string, std::vector<const ProblemRow *>> families;
  for (const ProblemRow *row : rows) families[row->family].push_back(row);
  std::fprintf(out, "- %s growth exponent d log(time) / d log(n) from ~10^4 to ~10^5 (Zorvan / Ipopt):",
               cpu ? "processor-time" : "time");
  for (auto &f : families) {
    auto v = f.second;
    std::sort(v.begin(), v.end(), [](const ProblemRow *a, const ProblemRow *b) { return a->n < b->n; });
    if (v.size() < 2) continue;
    const ProblemRow &a = *v[v.size() - 2], &b = *v.back();
    // Estimates p in time ~ n^p: going from n = 10000 in 2 s to n = 100000 in 40 s gives log 20 /
    // log 10 = 1.30. Both sizes must be solved, otherwise a dash is printed.
    auto slope = [&](const SolveResult &ra, const SolveResult &rb) -> std::string {
      if (!solved(ra) || !solved(rb)) return "-";
      const double ta = cpu ? ra.cpuSeconds : ra.seconds, tb = cpu ? rb.cpuSeconds : rb.seconds;
      char buf[32];
      std::snprintf(buf, sizeof buf, "%.2f",
                    std::log(std::max(kTimeFloor, tb) / std::max(kTimeFloor, ta)) /
                        std::log(static_cast<double>(b.n) / a.n));
      return buf;
    };
    std::fprintf(out, " %s %s / %s;", f.first.c_str(), slope(a.zorvan, b.zorvan).c_str(),
                 slope(a.ipopt, b.ipopt).c_str());
  }
  std::fprintf(out, "\n");
}

}  // namespace

// A violation of exactly kFeasibility still counts as solved, so no result is both solved and a
// false success; an optimal exit without a point is neither.
bool solved(const SolveResult &r) { return r.optimal && r.hasPoint && r.violation <= kFeasibility; }
bool falseSuccess(const SolveResult &r) { return r.optimal && r.hasPoint && r.violation > kFeasibility; }

// The tolerance is absolute for small optima and relative for large ones: an optimum of 0 allows
// 1e-6, one of 250 allows 2.5e-4. Feasibility is required because an infeasible point can reach
// the same value or a lower one.
bool matchesOptimum(const ProblemRow &row, const SolveResult &r) {
  return row.hasKnownOptimum && r.hasPoint && r.violation <= kFeasibility &&
         std::fabs(r.objective - row.knownOptimum) <= kOptimumMatch * std::max(1.0, std::fabs(row.knownOptimum));
}

void printHeader(FILE *out) {
  std::fprintf(out,
               "| problem | n | m | known optimum | Zorvan status | objective | at optimum | iters | f evals | "
               "seconds | Ipopt status | objective | at optimum | iters | f evals | seconds |\n"
               "|---|---:|---:|---:|---|---:|---|---:|---:|---:|---|---:|---|---:|---:|---:|\n");
}

void printRow(FILE *out, const ProblemRow &row) {
  char known[32] = "-";
  if (row.hasKnownOptimum) std::snprintf(known, sizeof known, "%.9g", row.knownOptimum);
  std::fprintf(out, "| %s | %d | %d | %s %s%s|\n", row.name.c_str(), row.n, row.m, known,
               cell(row, row.zorvan, row.ranZorvan).c_str(), cell(row, row.ipopt, row.ranIpopt).c_str());
  // Flushing after each row keeps finished results visible if a long run is interrupted.
  std::fflush(out);
}

void printSummary(FILE *out, const std::vector<ProblemRow> &rows, const std::string &set) {
  std::vector<const ProblemRow *> mine;
  for (const ProblemRow &row : rows)
    if (row.set == set) mine.push_back(&row);
  if (mine.empty()) return;
  int zvSolved = 0, ipSolved = 0, zvKnown = 0, ipKnown = 0, zvFalse = 0, ipFalse = 0, withKnown = 0;
  for (const ProblemRow *row : mine) {
    // The tests add 0 or 1. A solver that did not run adds nothing as long as its result keeps the
    // defaults, where optimal and hasPoint are false.
    zvSolved += solved(row->zorvan);
    ipSolved += solved(row->ipopt);
    zvFalse += falseSuccess(row->zorvan);
    ipFalse += falseSuccess(row->ipopt);
    zvKnown += matchesOptimum(*row, row->zorvan);
    ipKnown += matchesOptimum(*row, row->ipopt);
    withKnown += row->hasKnownOptimum;
  }
  std::fprintf(out, "\n### %s set: %zu problems\n\n", set.c_str(), mine.size());
  std::fprintf(out, "- solved (optimal exit, feasible point): Zorvan %d, Ipopt %d\n", zvSolved, ipSolved);
  std::fprintf(out, "- false successes (optimal exit, violation > %g): Zorvan %d, Ipopt %d\n", kFeasibility, zvFalse,
               ipFalse);
  std::fprintf(out, "- known optimum reached to %g relative (of %d): Zorvan %d, Ipopt %d\n", kOptimumMatch, withKnown,
               zvKnown, ipKnown);
  printRatios(out, "all sizes", ratios(mine));
  if (set == "scalable") {
    for (const char *tier : {"~10^3", "~10^4", "~10^5"}) {
      std::vector<const ProblemRow *> sub;
      // The conversion to std::string makes this compare text, not pointers.
      for (const ProblemRow *row : mine)
        if (std::string(sizeTier(row->n)) == tier) sub.push_back(row);
      printRatios(out, (std::string("n ") + tier).c_str(), ratios(sub));
    }
    printGrowth(out, mine, false);
    printGrowth(out, mine, true);
  }
  std::fprintf(out, "- largest problem solved within 10 minutes: Zorvan %s, Ipopt %s\n",
               largestSolved(mine, true).c_str(), largestSolved(mine, false).c_str());
}

}  // namespace nlpbench
