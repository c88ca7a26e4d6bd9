// Lists the benchmark's instances with their known optima.
#include "instance_sets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "support/minlp_text_model.h"
#include "support/netlib_files.h"

namespace minlpbench {
namespace {

// Relative tolerances for optimumReached, looser for nonlinear models.
constexpr double kLinearTolerance = 1e-6;
constexpr double kNonlinearTolerance = 1e-4;
constexpr size_t kOptimumColumn = 5;  // | instance | rows | columns | integer | optimum | ...

// only is a comma-separated list of substrings, and one match is enough: "air,p0" selects air05.
// An empty list selects everything, and empty words between commas are ignored.
bool selected(const std::string &name, const std::string &only) {
  if (only.empty()) return true;
  std::istringstream words(only);
  for (std::string w; std::getline(words, w, ',');)
    if (!w.empty() && name.find(w) != std::string::npos) return true;
  return false;
}

// The optimum column of the README table of the MIPLIB files.
std::map<std::string, double> milpOptima(const std::string &dir) {
  std::ifstream in(dir + "/README.md");
  std::map<std::string, double> optima;
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, '|');) cells.push_back(cell);
    // A table line starts with '|', so cells[0] is empty and the name is in cells[1]. The heading
    // and the dashed line drop out below because their optimum cell does not parse as a number.
    if (cells.size() <= kOptimumColumn) continue;
    std::istringstream nameCell(cells[1]), valueCell(cells[kOptimumColumn]);
    std::string name;
    double value = 0.0;
    if (nameCell >> name && valueCell >> value) optima[name] = value;
  }
  return optima;
}

}  // namespace

std::vector<Instance> milpInstances(const std::string &dataDir, const std::string &scratchDir,
                                    const std::string &only) {
  const auto optima = milpOptima(dataDir);
  std::vector<Instance> list;
  for (const std::string &name : zvtest::netlibProblems(dataDir)) {
    if (!selected(name, only)) continue;
    Instance in;
    in.name = name;
    in.file = scratchDir + "/" + name + ".mps";
    // An instance that cannot be unpacked stays in the list with an empty file name.
    if (!zvtest::gunzipFile(dataDir + "/" + name + ".mps.gz", in.file)) in.file.clear();
    const auto known = optima.find(name);
    in.hasOptimum = known != optima.end();
    if (in.hasOptimum) in.optimum = known->second;
    list.push_back(in);
  }
  return list;
}

std::vector<Instance> minlpInstances(const std::string &dataDir, const std::string &only) {
  std::vector<Instance> list;
  for (const std::string &name : zvtest::minlpModelNames(dataDir)) {
    if (!selected(name, only)) continue;
    Instance in;
    in.name = name;
    in.nonlinear = true;
    in.file = dataDir + "/" + name + ".txt";
    zvtest::MinlpModel model;
    std::string error;
    // A model that cannot be read is still listed, but convex, hasOptimum and optimum keep their
    // defaults. Any convex text other than "yes" counts as not convex.
    if (zvtest::readMinlpFile(in.file, model, error)) {
      in.convex = model.convex == "yes";
      in.hasOptimum = model.hasOptimum;
      in.optimum = model.optimum;
    }
    list.push_back(in);
  }
  return list;
}

bool optimumReached(const Instance &instance, double objective) {
  const double tol = instance.nonlinear ? kNonlinearTolerance : kLinearTolerance;
  // The tolerance is relative but never scaled below 1: a linear optimum of 2000 allows a
  // difference of 0.002, one of 0.1 allows 1e-6. Without a known optimum the answer is false.
  return instance.hasOptimum && std::fabs(objective - instance.optimum) <= tol * std::max(1.0, std::fabs(instance.optimum));
}

}  // namespace minlpbench
