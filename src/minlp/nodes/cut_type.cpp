/*
 * Turns a cut type into its display name by indexing a table whose entries must stay in the enum's
 * order.
 */
#include "minlp/nodes/cut_type.h"

namespace zorvan {

std::string cut_type_to_string(CutType type) {
  static const char *const kNames[kCutTypeCount] = {
      "Knapsack",   "Clique",  "Mixed-integer rounding", "Zero-half", "Gomory", "Lift-and-project",
      "Flow-cover", "Probing", "Lazy constraint",        "User"};
  const int value = static_cast<int>(type);
  return value >= 0 && value < kCutTypeCount ? kNames[value] : "";
}

}  // namespace zorvan
