// A debugging check of a candidate cut: when the machine holds a reference
// solution, a cut that it violates by more than kReferenceTolerance is a
// fault that ends the search with a logic error showing the cut.
#include <sstream>
#include <stdexcept>

#include "minlp/driver/machine_global_data.h"
#include "minlp/driver/solution.h"
#include "minlp/nodes/sub_solve_checks.h"

namespace zorvan {

namespace {

constexpr double kReferenceTolerance = 1e-6;

}  // namespace

void check_cut_against_reference(NodeTask &task, const Cut &cut) {
  const auto *reference = static_cast<const Solution *>(task.get_machine().reference_solution_.get());
  if (reference == nullptr) return;
  const double violation = cut.violation(reference->x.data());
  if (!(violation > kReferenceTolerance)) return;
  std::ostringstream text;
  text << cut << std::endl << "Violation: " << violation << std::endl;
  throw std::logic_error(text.str());
}

}  // namespace zorvan
