// Fill-reducing orderings with the calling contract of the published MC68
// interface (integer version), in our own implementation: ord 1 approximate
// minimum degree (SuiteSparse AMD), 3 nested dissection (METIS_NodeND), both
// on the symmetrised graph of the lower triangle given in compressed columns.
// perm[i] is the elimination position of variable i. Whatever the outcome,
// perm holds a permutation afterwards (the identity on failure), so an
// analysis that goes on after a failed ordering still gets a valid order.
#pragma once

struct mc68_control_i {
  int f_array_in;   // 1: ptr and row counted from 1
  int f_array_out;  // 1: perm counted from 1
};

struct mc68_info_i {
  int flag;  // 0 success, < 0 error (MC68_* below)
  int stat;
};

constexpr int MC68_ORDER_AMD = 1;
constexpr int MC68_ORDER_METIS = 3;

constexpr int MC68_SUCCESS = 0;
constexpr int MC68_ERROR_ALLOCATION = -1;
constexpr int MC68_ERROR_N = -2;         // n < 1 or a missing array
constexpr int MC68_ERROR_ORDERING = -3;  // unknown ord
constexpr int MC68_ERROR_LIBRARY = -5;   // the ordering library failed

void mc68_default_control_i(mc68_control_i *control);
void mc68_order_i(int ord, int n, const int *ptr, const int *row, int *perm,
                  const mc68_control_i *control, mc68_info_i *info);
