// Tables and summaries of one set: one row per instance and solver run, then
// per peer the solved counts and the geometric mean of the time ratios.
#pragma once

#include <string>
#include <vector>

#include "instance_sets.h"
#include "mip_result.h"

namespace minlpbench {

struct Run {
  Solver solver = Solver::Zorvan;
  int threads = 1;
  MipResult result;
  bool repeated = false;  // Zorvan with several threads runs twice
  MipResult repeat;
};

struct InstanceRuns {
  Instance instance;
  std::vector<Run> runs;
};

// A success status at the known optimum (a non-convex MINLP at another point is not solved).
bool solved(const Instance &instance, const MipResult &r);

// What differs between two runs of the same solve ("" when status, objective, nodes and solves agree).
std::string runDifference(const MipResult &a, const MipResult &b);

void printTable(const std::string &title, const std::vector<InstanceRuns> &set);
void printSummary(const std::string &title, const std::vector<InstanceRuns> &set);

}  // namespace minlpbench
