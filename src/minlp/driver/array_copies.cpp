/*
 * Duplicates double arrays into memory that the returned pointer owns; the other two functions
 * only work out a length and hand over to copy_double_array.
 */
#include "minlp/driver/array_copies.h"

#include <algorithm>
#include <climits>
#include <cstddef>

#include "context/context.h"
#include "linalg/blas.h"

namespace zorvan {

std::unique_ptr<double[]> copy_double_array(ZV_context *zc, const double *array, std::int64_t length) {
  if (array == nullptr) return nullptr;
  // A negative length is treated as zero, so a non-null input still gives a non-null, empty array.
  auto copy = std::make_unique<double[]>(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)));
  // The BLAS copy takes 32-bit lengths: longer arrays go in pieces.
  for (std::int64_t done = 0; done < length;) {
    // For 3000000000 values the pieces are 2147483647 and then 852516353.
    const int piece = static_cast<int>(std::min<std::int64_t>(length - done, INT_MAX));
    blasDcopy(zc, piece, array + done, 1, copy.get() + done, 1);
    done += piece;
  }
  return copy;
}

std::unique_ptr<double[]> copy_variable_vector(ZV_context *zc, const double *array) {
  return copy_double_array(zc, array, zc->app_n);
}

std::unique_ptr<double[]> copy_vector_to_array(ZV_context *zc, const std::vector<double> &values) {
  if (values.empty()) return nullptr;
  return copy_double_array(zc, values.data(), static_cast<std::int64_t>(values.size()));
}

}  // namespace zorvan
