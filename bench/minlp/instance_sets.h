// The two instance sets: the MIPLIB 3 MILPs (gzip MPS files with the optima
// of their README) and the MINLPLib text models (optimum and convexity from
// each file's header).
#pragma once

#include <string>
#include <vector>

namespace minlpbench {

struct Instance {
  std::string name;
  bool nonlinear = false;
  bool convex = true;  // MILPs are; a MINLP as its header says
  bool hasOptimum = false;
  double optimum = 0.0;
  std::string file;  // the MPS file (decompressed) or the text model
};

// Every instance of the set whose name contains one of the comma-separated
// words of only (all when only is empty). MILP files are decompressed into
// scratchDir once; both solvers read those bytes.
std::vector<Instance> milpInstances(const std::string &dataDir, const std::string &scratchDir,
                                    const std::string &only);
std::vector<Instance> minlpInstances(const std::string &dataDir, const std::string &only);

// |f - f*| within tol * max(1, |f*|): 1e-6 for MILPs, 1e-4 for MINLPs.
bool optimumReached(const Instance &instance, double objective);

}  // namespace minlpbench
