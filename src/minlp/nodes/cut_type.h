// The family of a cut, by what produced it.
#pragma once

#include <string>

namespace zorvan {

enum CutType : int {
  CUT_KNAPSACK = 0,               // "Knapsack": CglKnapsackCover
  CUT_CLIQUE = 1,                 // "Clique": CglClique
  CUT_MIXED_INTEGER_ROUNDING = 2, // "Mixed-integer rounding": CglMixedIntegerRounding2, CglTwomir
  CUT_ZERO_HALF = 3,              // "Zero-half": CglZeroHalf
  CUT_GOMORY = 4,                 // "Gomory": the Gomory cuts of the node cut driver
  CUT_LIFT_AND_PROJECT = 5,       // "Lift-and-project": those of the node cut driver
  CUT_FLOW_COVER = 6,             // "Flow-cover": CglFlowCover
  CUT_PROBING = 7,                // "Probing": CglProbing
  CUT_LAZY_CONSTRAINT = 8,        // "Lazy constraint": rows of the host's lazy-constraint routine
  CUT_USER = 9,                   // "User": rows of the host's user-cut routine
};

constexpr int kCutTypeCount = 10;

// The name shown in logs and statistics; "" for any other value.
std::string cut_type_to_string(CutType type);

}  // namespace zorvan
