#include "minlp/nodes/node_helpers.h"

#include "context/context.h"
#include "minlp/driver/variable_type.h"

namespace zorvan {

bool is_integer_variable(ZV_context *zc, std::int32_t index) {
  return zc->app_xType != nullptr && is_integer_type(zc->app_xType[index]);
}

double fractionality(ZV_context *zc, std::int32_t index) { return distance_to_integer(zc->app_x[index]); }

}  // namespace zorvan
