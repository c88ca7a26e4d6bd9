/*
 * Computes an elimination order for a sparse symmetric pattern by passing it to fillPositions and
 * shifting the result to the caller's base. Input and output bases are set independently. The
 * outcome is reported in info->flag.
 */
#include "platform/hsl/mc68.h"

#include <vector>

#include "platform/hsl/hsl_common.h"
#include "platform/platform_alloc.h"

void mc68_default_control_i(mc68_control_i *control) {
  control->f_array_in = 0;
  control->f_array_out = 0;
}

void mc68_order_i(int ord, int n, const int *ptr, const int *row, int *perm,
                  const mc68_control_i *control, mc68_info_i *info) {
  *info = mc68_info_i{};
  if (perm == nullptr || n < 1) {
    info->flag = MC68_ERROR_N;
    return;
  }
  const int out = control->f_array_out == 1 ? 1 : 0;
  // Written ahead of the remaining checks, so that each later return leaves a usable order.
  for (int v = 0; v < n; ++v) perm[v] = v + out;
  if (ptr == nullptr || row == nullptr) {
    info->flag = MC68_ERROR_N;
    return;
  }
  if (ord != MC68_ORDER_AMD && ord != MC68_ORDER_METIS) {
    info->flag = MC68_ERROR_ORDERING;
    return;
  }
  // The ordering works in a separate array, so a failure part-way cannot spoil the identity in
  // perm.
  std::vector<int32_t> position;
  if (!sizeArray(position, static_cast<size_t>(n))) {
    info->flag = MC68_ERROR_ALLOCATION;
    return;
  }
  const HslOrderStatus st =
      fillPositions(n, ptr, row, control->f_array_in == 1 ? 1 : 0,
                    ord == MC68_ORDER_AMD ? FillOrdering::MinimumDegree
                                          : FillOrdering::NestedDissection,
                    position.data());
  if (st != HslOrderStatus::Ok) {
    info->flag = st == HslOrderStatus::OutOfMemory ? MC68_ERROR_ALLOCATION : MC68_ERROR_LIBRARY;
    return;
  }
  for (int v = 0; v < n; ++v) perm[v] = position[v] + out;
}
