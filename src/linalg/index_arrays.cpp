/*
 * Renumbers indices above k; entries equal to k stay unchanged.
 */
#include "linalg/index_arrays.h"

void decrementIndicesAbove(int from, int to, int k, int *arr) {
  for (int i = from; i < to; ++i) {
    if (arr[i] > k) --arr[i];
  }
}
