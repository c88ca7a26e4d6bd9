// The debugging reference solution of the machine, read at construction
// from the files the debug-options document names under "MIP": a MIPLIB
// solution ("SolutionPathMiplib"), then a point file ("SolutionPathZorvan"),
// whose solution replaces the first. Each is evaluated on the model and its
// objective and feasibility error logged. A file that cannot be read is
// reported with a warning and gives no reference; the solve goes on.
#include <functional>
#include <memory>

#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution_files.h"
#include "options/debug_options.h"
#include "output/message.h"

namespace zorvan {

namespace {

using Reader = std::function<std::shared_ptr<Solution>(MachineGlobalData &, const std::string &)>;

void read_reference(MachineGlobalData &machine, const char *key, const char *announcement, const Reader &read) {
  ZV_context *zc = machine.context_;
  const char *path = getDebugOptionString(zc, {"MIP", key}, "");
  if (path == nullptr || path[0] == '\0') return;
  logMessage(zc, "%s", announcement);
  std::shared_ptr<Solution> solution;
  try {
    solution = read(machine, path);
  } catch (const SolutionFileError &error) {
    logMessage(zc, "WARNING: %s\n         No reference solution is taken from this file.\n", error.what());
    return;
  }
  machine.reference_solution_ = solution;
  logMessage(zc, "Objective value: %e.\n", solution->objective);
  logMessage(zc, "Feasibility error: %e.\n", solution->absolute_feasibility_error);
}

}  // namespace

void MachineGlobalData::read_reference_solutions() {
  read_reference(*this, "SolutionPathMiplib", "\nRead MIPLIB solution file...\n", read_miplib_solution);
  read_reference(*this, "SolutionPathZorvan", "\nRead Zorvan solution file...\n", read_point_solution);
}

}  // namespace zorvan
