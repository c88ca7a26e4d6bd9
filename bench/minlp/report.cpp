// Prints the per-instance table and the per-peer summary of one set.
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

namespace minlpbench {
namespace {

constexpr double kTimeFloor = 0.01;  // times below 10 ms count as 10 ms in the ratios
constexpr int kLimitCodes = -400;    // Zorvan's limit exits are -400 to -499

// The first run with this solver and thread count, or null when there is none, as when the solver
// was left out of the run. The pointer goes into ir.runs, so it holds only while that vector is
// unchanged.
const Run *findRun(const InstanceRuns &ir, Solver s, int threads) {
  for (const Run &r : ir.runs)
    if (r.solver == s && r.threads == threads) return &r;
  return nullptr;
}

std::string objectiveText(const MipResult &r) {
  if (!r.hasSolution) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", r.objective);
  return buf;
}

// A success status away from the optimum where the optimum is certain:
// further from it than the gap tolerances every solver is given allow.
bool wrongOptimum(const Instance &in, const MipResult &r) {
  // A non-convex instance or one without a known optimum is never called wrong, since another
  // objective value there proves nothing.
  if (!r.success || !in.convex || !in.hasOptimum) return false;
  // Claiming a proven optimum without returning a point counts as wrong too.
  if (!r.hasSolution) return true;
  const MipSettings gaps;
  // For an optimum of 1000 the default gaps allow max(1e-6, 1e-4 * 1000) = 0.1. A MILP objective
  // of 1000.05 is then not reached (tolerance 1e-3) but not wrong either, because the solver was
  // allowed to stop there.
  const double allowed = std::max(gaps.absGap, gaps.relGap * std::max(1.0, std::fabs(in.optimum)));
  return !optimumReached(in, r.objective) && std::fabs(r.objective - in.optimum) > allowed;
}

// Zorvan's success away from a certain optimum is a defect; a peer's is its own affair.
std::string reachedText(const Instance &in, const Run &run) {
  const MipResult &r = run.result;
  if (!r.hasSolution) return "-";
  if (optimumReached(in, r.objective)) return "yes";
  return run.solver == Solver::Zorvan && wrongOptimum(in, r) ? "NO (wrong)" : "no";
}

// Simplex iterations per LP: Zorvan's per simplex LP solve, Cbc's per node
// (its count holds the root's cut passes too); "-" where nothing was counted.
std::string iterationsPerLp(const Run &run) {
  const MipResult &r = run.result;
  // Cbc may finish without counting a node; the floor of 1 keeps the division defined and charges
  // all iterations to the root.
  const long per = run.solver == Solver::Zorvan ? r.lpSolves : std::max(r.nodes, 1L);
  if (r.lpIterations <= 0 || per <= 0 || (run.solver != Solver::Zorvan && run.solver != Solver::Cbc)) return "-";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(r.lpIterations) / static_cast<double>(per));
  return buf;
}

// Either the process was killed from outside or Zorvan stopped by itself at one of its limits;
// both leave counts that are not comparable between runs.
bool stoppedByLimit(const MipResult &r) { return r.timedOut || (r.status <= kLimitCodes && r.status > kLimitCodes - 100); }

}  // namespace

const char *solverName(Solver s) {
  switch (s) {
    case Solver::Zorvan:
      return "Zorvan";
    case Solver::Cbc:
      return "Cbc";
    case Solver::BonminBB:
      return "B-BB";
    // Only BonminOA reaches the default; a new enumerator needs its own case or it is printed as
    // B-OA.
    default:
      return "B-OA";
  }
}

bool solved(const Instance &instance, const MipResult &r) {
  return r.success && r.hasSolution && optimumReached(instance, r.objective);
}

// Builds a comma-separated list in a fixed order, so runs that differ in objective and nodes give
// "objective, nodes". Times and simplex counts are not compared.
std::string runDifference(const MipResult &a, const MipResult &b) {
  std::string d;
  auto add = [&d](bool differs, const char *what) {
    if (differs) d += (d.empty() ? "" : ", ") + std::string(what);
  };
  add(a.status != b.status || a.timedOut != b.timedOut || a.crashed != b.crashed, "status");
  // The objectives are compared exactly, without a tolerance, because the two runs are meant to
  // follow the same search. They count only when both runs have a point.
  add(a.hasSolution != b.hasSolution || (a.hasSolution && a.objective != b.objective), "objective");
  add(a.nodes != b.nodes, "nodes");
  add(a.solves != b.solves, "solves");
  return d;
}

void printTable(const std::string &title, const std::vector<InstanceRuns> &set) {
  std::printf("\n### %s\n\n", title.c_str());
  std::printf("| instance | convex | optimum | solver | threads | status | objective | optimum reached | nodes | solves | "
              "LP iterations | iterations per LP | time s | second run |\n"
              "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
  for (const InstanceRuns &ir : set) {
    const Instance &in = ir.instance;
    for (const Run &run : ir.runs) {
      const MipResult &r = run.result;
      std::string second = "";
      // Without a second run the cell stays empty, which keeps it apart from "same".
      if (run.repeated) {
        const std::string d = runDifference(r, run.repeat);
        second = d.empty() ? "same" : "differs: " + d;
      }
      const bool counted = run.solver == Solver::Zorvan || run.solver == Solver::Cbc;
      // The strings made inside the argument list live until the whole printf call ends, so their
      // c_str() pointers stay valid while it prints.
      std::printf("| %s | %s | %.10g | %s | %d | %s | %s | %s | %ld | %s | %s | %s | %.3f | %s |\n", in.name.c_str(),
                  in.convex ? "yes" : "no", in.optimum, solverName(run.solver), run.threads, r.statusText,
                  objectiveText(r).c_str(), reachedText(in, run).c_str(), r.nodes,
                  run.solver == Solver::Zorvan ? std::to_string(r.solves).c_str() : "-",
                  counted ? std::to_string(r.lpIterations).c_str() : "-", iterationsPerLp(run).c_str(), r.seconds,
                  second.c_str());
    }
  }
}

void printSummary(const std::string &title, const std::vector<InstanceRuns> &set) {
  std::printf("\n#### Summary: %s (%zu instances)\n\n", title.c_str(), set.size());
  // Peers are taken from the runs themselves, so a solver that was not selected gets no line, and
  // each pair of solver and thread count is reported once in a fixed order.
  std::set<std::pair<Solver, int>> peers;
  for (const InstanceRuns &ir : set)
    for (const Run &r : ir.runs)
      if (r.solver != Solver::Zorvan) peers.insert({r.solver, r.threads});
  for (const auto &peer : peers) {
    int zorvanSolved = 0, peerSolved = 0, both = 0;
    double logSum = 0.0;
    std::string missed, wrong;
    for (const InstanceRuns &ir : set) {
      const Run *z = findRun(ir, Solver::Zorvan, peer.second), *p = findRun(ir, peer.first, peer.second);
      // An instance counts only when both sides ran it at this thread count; otherwise the solved
      // totals would cover different instances.
      if (z == nullptr || p == nullptr) continue;
      const bool zs = solved(ir.instance, z->result), ps = solved(ir.instance, p->result);
      zorvanSolved += zs;
      peerSolved += ps;
      // Only the peer's lead is listed by name; instances that Zorvan alone solved show up just in
      // the totals.
      if (ps && !zs) missed += (missed.empty() ? "" : ", ") + ir.instance.name;
      if (wrongOptimum(ir.instance, z->result)) wrong += (wrong.empty() ? "" : ", ") + ir.instance.name;
      if (zs && ps) {
        ++both;
        // Summing logarithms makes the mean symmetric: ratios of 2 and 0.5 cancel to 1.000. With
        // the floor, 0.002 s against 0.005 s also counts as a ratio of 1 instead of 0.4, so timer
        // noise on tiny solves has no weight.
        logSum += std::log(std::max(z->result.seconds, kTimeFloor) / std::max(p->result.seconds, kTimeFloor));
      }
    }
    std::printf("- %d thread(s), Zorvan against %s: solved Zorvan %d, %s %d; ", peer.second, solverName(peer.first),
                zorvanSolved, solverName(peer.first), peerSolved);
    // Guards the division by both, which is zero when no instance was solved by the two.
    if (both > 0) {
      std::printf("geometric mean time Zorvan / %s %.3f over %d solved by both", solverName(peer.first),
                  std::exp(logSum / both), both);
    } else {
      std::printf("no instance solved by both");
    }
    std::printf("\n  - solved by %s, not by Zorvan: %s\n", solverName(peer.first), missed.empty() ? "none" : missed.c_str());
    if (!wrong.empty()) std::printf("  - Zorvan success away from the known optimum (defect): %s\n", wrong.c_str());
  }
  // Where a run stops at the time limit its counts depend on the clock, so those are reported apart.
  int finished = 0, same = 0, limited = 0;
  for (const InstanceRuns &ir : set)
    for (const Run &r : ir.runs) {
      if (!r.repeated) continue;
      // One limited run is enough to set the pair aside, as a cut-off search cannot be expected to
      // match a complete one.
      if (stoppedByLimit(r.result) || stoppedByLimit(r.repeat)) {
        ++limited;
        continue;
      }
      ++finished;
      same += runDifference(r.result, r.repeat).empty();
    }
  // Without repeated runs, as with one thread only, the line is left out.
  if (finished + limited > 0)
    std::printf("- Zorvan, two runs with several threads: status, objective, nodes and solves agree on %d of the %d "
                "instances where neither run reached the time limit (%d did)\n",
                same, finished, limited);
}

}  // namespace minlpbench
