/*
 * Reads a point of the main model from a text file, by variable name or by position, and turns it
 * into a solution. Both readers start from a vector of app_n zeros, fill it from the stream and
 * pass it to make_solution_at_point, which evaluates the model there. Malformed text ends in an
 * exception, while a point where the evaluation fails still comes back, as an infeasible solution.
 */
#include "minlp/driver/solution_files.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "context/context.h"
#include "minlp/driver/machine_global_data.h"

namespace zorvan {

namespace {

constexpr char kReferenceTag[] = "DBG";
constexpr char kObjectiveLineWord[] = "=obj=";
constexpr int kPointFileHeaderWords = 3;

std::ifstream open_solution_file(const std::string &path) {
  std::ifstream in(path);
  // The derived type lets a caller tell a file that does not open from one with bad content;
  // catching SolutionFileError covers both.
  if (!in) throw UnopenedSolutionFile("Unable to open file \"" + path + "\".");
  return in;
}

// Each named variable's index (the first of equal names).
std::unordered_map<std::string, std::int32_t> variable_indices(const ZV_context *zc) {
  std::unordered_map<std::string, std::int32_t> indices;
  // With no names the map stays empty, so the first variable line makes read_miplib_solution
  // throw.
  if (zc->app_xNames == nullptr) return indices;
  for (std::int32_t j = 0; j < zc->app_n; ++j) {
    if (zc->app_xNames[j] != nullptr) indices.emplace(zc->app_xNames[j], j);
  }
  return indices;
}

}  // namespace

std::shared_ptr<Solution> read_miplib_solution(MachineGlobalData &machine, const std::string &path) {
  ZV_context *zc = machine.context_;
  std::ifstream in = open_solution_file(path);
  const auto indices = variable_indices(zc);
  std::vector<double> x(static_cast<std::size_t>(zc->app_n), 0.0);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string name;
    // The extraction also fails on a line of blanks only, which is skipped like an empty one.
    if (!(fields >> name) || name == kObjectiveLineWord) continue;
    const auto index = indices.find(name);
    if (index == indices.end()) throw SolutionFileError("Invalid variable name: " + name);
    double value = 0.0;
    if (!(fields >> value)) throw SolutionFileError("Invalid value of variable " + name + " in file \"" + path + "\".");
    x[static_cast<std::size_t>(index->second)] = value;
  }
  return make_solution_at_point(zc, x.data(), kReferenceTag);
}

std::shared_ptr<Solution> read_point_solution(MachineGlobalData &machine, const std::string &path) {
  ZV_context *zc = machine.context_;
  std::ifstream in = open_solution_file(path);
  std::vector<double> x(static_cast<std::size_t>(zc->app_n), 0.0);
  std::string word;
  // A file that ends within these words leaves the stream failed, and the read of the first value
  // below then throws.
  for (int k = 0; k < kPointFileHeaderWords; ++k) in >> word;
  for (std::size_t i = 0; i < x.size(); ++i) {
    in >> word;
    if (!(in >> x[i]))
      throw SolutionFileError("No value of variable " + std::to_string(i) + " in file \"" + path + "\".");
  }
  return make_solution_at_point(zc, x.data(), kReferenceTag);
}

}  // namespace zorvan
