// The working-set Jacobian in triplets: the one-sided entries of the rows
// in the working set, renumbered by working position, and a unit entry per
// active bound.
#include "activeset/lp/working_set_jacobian.h"

void buildWorkingSetJacobian(int32_t n, int32_t nRows, int32_t nActiveEq, int32_t nActiveIneq, int64_t *nnzOut,
                             int64_t rowJacNnz, const int32_t *wsVar, const int32_t *wsRow, const double *jacValues,
                             const int32_t *jacRow, const int32_t *jacCol, double *outValues, int32_t *outRow,
                             int32_t *outCol) {
  int64_t k = 0;
  for (int64_t e = 0; e < rowJacNnz; ++e) {
    const int32_t r = jacRow[e] - 1;
    if (r < 0 || r >= nRows || wsRow[r] == 0) continue;
    outValues[k] = jacValues[e];
    outRow[k] = wsRow[r];
    outCol[k++] = jacCol[e];
  }
  int32_t bound = nActiveEq + nActiveIneq;
  for (int32_t j = 0; j < n; ++j) {
    if (wsVar[j] == 0) continue;
    outValues[k] = wsVar[j] < 0 ? 1.0 : -1.0;
    outRow[k] = ++bound;
    outCol[k++] = j + 1;
  }
  *nnzOut = k;
}
