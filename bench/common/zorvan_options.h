// Helpers of the problem-set runners that drive Zorvan: options given as
// text and short names of the return codes.
#pragma once

#include <cstdlib>
#include <string>

#include "zorvan.h"

namespace benchzorvan {

// Sets one option given as text: an integer, else a real, else a string value.
inline bool setOption(ZV_context *zc, const std::string &name, const std::string &value) {
  char *end = nullptr;
  const long asInt = std::strtol(value.c_str(), &end, 10);
  if (!value.empty() && *end == '\0' && ZV_set_int_param_by_name(zc, name.c_str(), static_cast<int>(asInt)) == 0)
    return true;
  const double asReal = std::strtod(value.c_str(), &end);
  if (!value.empty() && *end == '\0' && ZV_set_double_param_by_name(zc, name.c_str(), asReal) == 0) return true;
  return ZV_set_char_param_by_name(zc, name.c_str(), value.c_str()) == 0;
}

// Short name of a return code by its range; internalText names -600.
inline const char *statusName(int rc, const char *internalText) {
  if (rc == 0) return "optimal";
  if (rc <= -100 && rc > -200) return "feasible, not optimal";
  if (rc <= -200 && rc > -300) return "infeasible";
  if (rc <= -300 && rc > -400) return "unbounded";
  if (rc <= -400 && rc > -500) return "limit reached";
  if (rc == -600) return internalText;
  return "error";
}

}  // namespace benchzorvan
