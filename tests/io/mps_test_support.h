// The model of a context as canonical text, for the MPS tests.
#pragma once

#include <string>

#include "context/context.h"

namespace zvtest {

// The model of a context after finalising its store, one item per line:
//   "min" or "max", then " constant <c>" when the objective has one
//   "var <name> <C|I|B> <lower> <upper>"    in index order
//   "con <name> <lower> <upper>"            in index order
//   "lin <obj|con> <var> <coefficient>"     objective terms, then by constraint
//   "quad <obj|con> <var> <var> <a>"        terms a x_i x_j, objective first
// Numbers print with 17 digits; +-DBL_MAX as "max" and "-max"; an item
// without a name as "#<index>".
std::string describeModel(ZV_context *zc);

}  // namespace zvtest
