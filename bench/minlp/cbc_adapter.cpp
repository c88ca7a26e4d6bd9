// Cbc baseline: the MPS file read by Clp's interface and solved by Cbc's
// standard driver with its defaults, the same threads, wall-time limit and
// gap tolerances as Zorvan, and no output unless asked for.
#include <CbcModel.hpp>
#include <OsiClpSolverInterface.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "mip_result.h"

namespace minlpbench {

MipResult solveMilpWithCbc(const std::string &path, const MipSettings &s) {
  MipResult r;
  OsiClpSolverInterface solver;
  solver.messageHandler()->setLogLevel(0);
  if (solver.readMps(path.c_str(), "") != 0) {
    r.status = -1;
    setStatusText(r, "read failed");
    return r;
  }
  CbcModel model(solver);
  CbcMain0(model);
  const std::string threads = std::to_string(s.threads), seconds = std::to_string(s.timeLimit);
  const std::string absGap = std::to_string(s.absGap), relGap = std::to_string(s.relGap);
  std::vector<const char *> argv = {"bench_minlp", "-log", s.showLog ? "1" : "0", "-threads", threads.c_str(),
                                    "-timeMode", "elapsed", "-sec", seconds.c_str(), "-allowableGap",
                                    absGap.c_str(), "-ratioGap", relGap.c_str(), "-solve", "-quit"};
  const auto start = std::chrono::steady_clock::now();
  CbcMain1(static_cast<int>(argv.size()), argv.data(), model);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = model.status();
  r.success = model.isProvenOptimal();
  r.nodes = model.getNodeCount();
  r.lpIterations = model.getIterationCount();
  if (model.bestSolution() != nullptr) {
    r.hasSolution = true;
    r.objective = model.getObjValue();
  }
  if (r.success) {
    setStatusText(r, "optimal");
  } else if (model.isProvenInfeasible()) {
    setStatusText(r, "infeasible");
  } else if (model.isSecondsLimitReached()) {
    setStatusText(r, "limit reached");
  } else {
    setStatusText(r, "stopped");
  }
  return r;
}

}  // namespace minlpbench
