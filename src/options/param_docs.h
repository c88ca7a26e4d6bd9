// Documentation of options and their named values.
#pragma once

#include <string>

#include "options/param_table.h"

// The entry at `index` among the listed (not hidden) values of a public enum
// or bitset row, or NULL.
const ParamValueDef *listedParamValue(const ParamDef *row, int index);
// Number of listed values of a public enum or bitset row; 0 for other rows.
int listedParamValueCount(const ParamDef *row);

// "%d (%s): %s" with the value, its name and its description.
std::string paramValueDocText(const ParamValueDef &value);
