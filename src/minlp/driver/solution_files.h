// Points of the main model read from files, as solutions with the tag
// "DBG": the debugging reference solutions and the root task's initial
// points.
//
// MIPLIB format, line by line: empty lines and the "=obj=" line are
// skipped; any other line holds a variable name and its value (further text
// ignored); a name given twice keeps its last value, a variable not named is
// 0. Point format, white-space separated: three words skipped, then for each
// variable in index order one word skipped and its value.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "minlp/driver/solution.h"

namespace zorvan {

class MachineGlobalData;

// A file that cannot be opened or does not hold a point of the model.
class SolutionFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A file that cannot be opened.
class UnopenedSolutionFile : public SolutionFileError {
 public:
  using SolutionFileError::SolutionFileError;
};

// The solution at the point of the file (SolutionFileError: "Unable to open
// file \"<path>\".", "Invalid variable name: <name>", or a missing value).
std::shared_ptr<Solution> read_miplib_solution(MachineGlobalData &machine, const std::string &path);
std::shared_ptr<Solution> read_point_solution(MachineGlobalData &machine, const std::string &path);

}  // namespace zorvan
