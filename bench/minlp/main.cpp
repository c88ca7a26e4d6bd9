// Mixed-integer benchmark: solves the MIPLIB 3 MILPs with Zorvan and Cbc and
// the MINLPLib models with Zorvan and Bonmin (B-BB, B-OA), one forked process
// per solve, and prints a table and a summary per set.
//
//   bench_minlp [--check] [--set milp|minlp|all] [--only NAME[,NAME]...]
//               [--solver zorvan|cbc|bonmin-bb|bonmin-oa]... [--threads 1|4|both]
//               [--time-limit SECONDS] [--zorvan-option NAME=VALUE]... [--show-log]
//
// Every comparison runs both solvers at the same thread count: one thread for
// all peers, four threads against Cbc (Zorvan then runs twice, and the table
// says whether the two runs agree). The limit (default 120 s) holds per solve;
// a solve still running 10 s after it is killed.
//
// --check verifies the MINLP models (parsed, derivatives against central
// differences) and that Zorvan reads every MILP file, instead of solving,
// and exits 1 on a defect.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "common/isolated_child.h"
#include "instance_sets.h"
#include "report.h"
#include "support/minlp_derivative_check.h"
#include "support/scratch_dir.h"
#include "zorvan.h"

using namespace minlpbench;

namespace {

constexpr int kPeerThreads = 4;

struct Options {
  bool check = false;
  std::string set = "all", only, threads = "both";
  std::vector<Solver> solvers;
  MipSettings settings;
};

int usage() {
  std::fprintf(stderr,
               "usage: bench_minlp [--check] [--set milp|minlp|all] [--only NAME[,NAME]...]\n"
               "                   [--solver zorvan|cbc|bonmin-bb|bonmin-oa]... [--threads 1|4|both]\n"
               "                   [--time-limit SECONDS] [--zorvan-option NAME=VALUE]... [--show-log]\n");
  return 2;
}

bool parseSolver(const std::string &name, Solver &s) {
  if (name == "zorvan") return s = Solver::Zorvan, true;
  if (name == "cbc") return s = Solver::Cbc, true;
  if (name == "bonmin-bb") return s = Solver::BonminBB, true;
  if (name == "bonmin-oa") return s = Solver::BonminOA, true;
  return false;
}

bool parse(int argc, char **argv, Options &o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--check") {
      o.check = true;
    } else if (a == "--show-log") {
      o.settings.showLog = true;
    } else if (a == "--set" && hasValue) {
      o.set = argv[++i];
    } else if (a == "--only" && hasValue) {
      o.only = argv[++i];
    } else if (a == "--threads" && hasValue) {
      o.threads = argv[++i];
    } else if (a == "--time-limit" && hasValue) {
      o.settings.timeLimit = std::atof(argv[++i]);
    } else if (a == "--solver" && hasValue) {
      Solver s;
      if (!parseSolver(argv[++i], s)) return false;
      o.solvers.push_back(s);
    } else if (a == "--zorvan-option" && hasValue) {
      const std::string kv = argv[++i];
      const size_t eq = kv.find('=');
      if (eq == std::string::npos) return false;
      o.settings.zorvanOptions.emplace_back(kv.substr(0, eq), kv.substr(eq + 1));
    } else {
      return false;
    }
  }
  return (o.set == "milp" || o.set == "minlp" || o.set == "all") &&
         (o.threads == "1" || o.threads == "4" || o.threads == "both") && o.settings.timeLimit > 0.0;
}

bool wanted(const Options &o, Solver s) {
  return o.solvers.empty() || std::find(o.solvers.begin(), o.solvers.end(), s) != o.solvers.end();
}

// The solves of one instance: each peer at one thread with Zorvan at one
// thread; Cbc at four threads with Zorvan at four threads, twice.
InstanceRuns runInstance(const Options &o, const Instance &in, const std::vector<Solver> &peers,
                         const std::function<MipResult(Solver, const MipSettings &)> &solve) {
  InstanceRuns ir{in, {}};
  std::vector<int> counts;
  if (o.threads != "4") counts.push_back(1);
  if (o.threads != "1") counts.push_back(kPeerThreads);
  for (int threads : counts) {
    MipSettings s = o.settings;
    s.threads = threads;
    const auto isolated = [&](Solver solver) {
      return benchchild::runIsolated<MipResult>([&] { return solve(solver, s); }, s.timeLimit, s.showLog);
    };
    std::vector<Solver> here;
    for (Solver p : peers)
      if (wanted(o, p) && (threads == 1 || p == Solver::Cbc)) here.push_back(p);
    if (wanted(o, Solver::Zorvan)) {
      Run z{Solver::Zorvan, threads, isolated(Solver::Zorvan), false, {}};
      if (threads > 1) {
        z.repeated = true;
        z.repeat = isolated(Solver::Zorvan);
      }
      ir.runs.push_back(z);
    }
    for (Solver p : here) ir.runs.push_back({p, threads, isolated(p), false, {}});
    std::fprintf(stderr, "%s (%d thread%s) done\n", in.name.c_str(), threads, threads > 1 ? "s" : "");
  }
  return ir;
}

int checkModels(const std::vector<Instance> &milps, const std::vector<Instance> &minlps) {
  int defects = 0;
  std::printf("| instance | check | worst scaled derivative error | functions checked |\n|---|---|---|---|\n");
  for (const Instance &in : minlps) {
    zvtest::MinlpModel model;
    std::string error;
    if (!zvtest::readMinlpFile(in.file, model, error)) {
      std::printf("| %s | parse failed: %s | - | - |\n", in.name.c_str(), error.c_str());
      ++defects;
      continue;
    }
    const zvtest::MinlpDerivativeCheck c = zvtest::checkMinlpDerivatives(model);
    const bool good = c.worstError <= zvtest::kMinlpDerivativeTolerance && c.unchecked == 0;
    defects += !good;
    std::printf("| %s | %s | %.2e | %d of %d |\n", in.name.c_str(), good ? "ok" : "DEFECT", c.worstError, c.checked,
                c.checked + c.unchecked);
  }
  for (const Instance &in : milps) {
    ZV_context *zc = nullptr;
    ZV_new(&zc);
    ZV_set_int_param_by_name(zc, "outlev", 0);
    const int rc = in.file.empty() ? -1 : ZV_read_problem(zc, in.file.c_str(), nullptr);
    ZV_free(&zc);
    defects += rc != 0;
    std::printf("| %s | %s | - | - |\n", in.name.c_str(), rc == 0 ? "read" : "READ FAILED");
  }
  std::printf("\n%zu models checked, %d defects\n", milps.size() + minlps.size(), defects);
  return defects == 0 ? 0 : 1;
}

}  // namespace

namespace minlpbench {
void setStatusText(MipResult &r, const char *text) { benchchild::setFailure(r, text); }
}  // namespace minlpbench

int main(int argc, char **argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  const zvtest::ScratchDir scratch;
  const bool milp = o.set != "minlp", minlp = o.set != "milp";
  const std::vector<Instance> milps = milp ? milpInstances(ZV_MILP_DATA_DIR, scratch.path(), o.only) : std::vector<Instance>();
  const std::vector<Instance> minlps = minlp ? minlpInstances(ZV_MINLP_DATA_DIR, o.only) : std::vector<Instance>();
  if (o.check) return checkModels(milps, minlps);

  std::printf("Time limit %g s per solve; gaps absolute %g, relative %g.\n", o.settings.timeLimit, o.settings.absGap,
              o.settings.relGap);
  if (milp) {
    std::vector<InstanceRuns> set;
    for (const Instance &in : milps)
      set.push_back(runInstance(o, in, {Solver::Cbc}, [&in](Solver s, const MipSettings &st) {
        return s == Solver::Zorvan ? solveMilpWithZorvan(in.file, st) : solveMilpWithCbc(in.file, st);
      }));
    printTable("MILP: MIPLIB 3", set);
    printSummary("MILP", set);
  }
  if (minlp) {
    std::vector<InstanceRuns> set;
    for (const Instance &in : minlps) {
      zvtest::MinlpModel model;
      std::string error;
      if (!zvtest::readMinlpFile(in.file, model, error)) {
        std::fprintf(stderr, "%s: %s\n", in.name.c_str(), error.c_str());
        continue;
      }
      set.push_back(runInstance(o, in, {Solver::BonminBB, Solver::BonminOA}, [&model](Solver s, const MipSettings &st) {
        return s == Solver::Zorvan ? solveMinlpWithZorvan(model, st) : solveMinlpWithBonmin(model, st, s);
      }));
    }
    printTable("MINLP: MINLPLib", set);
    printSummary("MINLP", set);
  }
  return 0;
}
