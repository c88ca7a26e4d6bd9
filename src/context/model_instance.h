// The model built through the exported builders.
#pragma once

#include <cstdint>

struct ModelInstance {
  // Set to 1 by the first call that adds variables, constraints, objective
  // structure or residuals; the call-order guards read them.
  int32_t varsAdded;
  int32_t consAdded;
  int32_t objAdded;
  int32_t rsdsAdded;
};
