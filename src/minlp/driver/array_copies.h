// Copies of double arrays owned by the caller; null in, null out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "zorvan.h"

namespace zorvan {

std::unique_ptr<double[]> copy_double_array(ZV_context *zc, const double *array, std::int64_t length);
// n values of zc.
std::unique_ptr<double[]> copy_variable_vector(ZV_context *zc, const double *array);
// An empty vector gives null.
std::unique_ptr<double[]> copy_vector_to_array(ZV_context *zc, const std::vector<double> &values);

}  // namespace zorvan
