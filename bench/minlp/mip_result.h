// What one mixed-integer solve reports, and the settings every solver gets;
// plain data so that the result crosses the pipe from the solving process.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/minlp_text_model.h"

namespace minlpbench {

// The solvers of the benchmark; Zorvan is measured, the others are baselines.
enum class Solver { Zorvan, Cbc, BonminBB, BonminOA };

const char *solverName(Solver s);

struct MipSettings {
  double timeLimit = 120.0;  // wall seconds per solve
  int threads = 1;
  double absGap = 1e-6;  // the same gap tolerances in every solver
  double relGap = 1e-4;
  bool showLog = false;  // keep the solvers' output (it goes to stderr)
  // Zorvan options set after the benchmark's own (name, value as written).
  std::vector<std::pair<std::string, std::string>> zorvanOptions;
};

struct MipResult {
  int status = 0;            // the solver's own return code
  char statusText[40] = {};  // short name of the exit
  bool success = false;      // the solver claims a proven optimum
  bool hasSolution = false;  // objective describes a returned point
  bool timedOut = false;     // killed at the wall-time limit
  bool crashed = false;      // the solving process died
  double objective = 0.0;
  double violation = 0.0;    // MINLP: largest bound, row or integrality violation of the point
  long nodes = 0;
  long solves = 0;           // Zorvan's subproblem solves (0 for the peers)
  long lpIterations = 0;     // simplex iterations of the whole solve (Zorvan, Cbc)
  long lpSolves = 0;         // Zorvan's simplex LP solves (nodes, cut passes, heuristics)
  double seconds = 0.0;      // wall time of the solve call
};

void setStatusText(MipResult &r, const char *text);

// MILP: the uncompressed MPS file at path. MINLP: the parsed model.
MipResult solveMilpWithZorvan(const std::string &path, const MipSettings &settings);
MipResult solveMilpWithCbc(const std::string &path, const MipSettings &settings);
MipResult solveMinlpWithZorvan(const zvtest::MinlpModel &model, const MipSettings &settings);
MipResult solveMinlpWithBonmin(const zvtest::MinlpModel &model, const MipSettings &settings, Solver algorithm);

}  // namespace minlpbench
