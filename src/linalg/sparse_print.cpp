/*
 * Lists coordinate entries or a dense array as context messages, framed by rule lines.
 */
#include "linalg/sparse_print.h"

#include "output/message.h"

namespace {

void printRule(ZV_context *zc) {
  logMessage(zc, "========================================\n");
}

}  // namespace

void printCooMatrix(ZV_context *zc, int64_t nnz, const double *values, const int32_t *rows,
                    const int32_t *cols) {
  printRule(zc);
  for (int64_t e = 0; e < nnz; ++e)
    logMessage(zc, "row=%d, col=%d, val=%1.6f\n", rows[e], cols[e], values[e]);
  printRule(zc);
}

void printDenseMatrix(ZV_context *zc, int64_t total, int32_t ncols, const double *values) {
  printRule(zc);
  // Guards the remainder below against a zero divisor; just the two rules are printed then.
  if (ncols > 0) {
    for (int64_t k = 0; k < total; ++k) {
      logMessage(zc, "%1.6f ", values[k]);
      // Five values with ncols 2 break after the second, fourth and fifth.
      if ((k + 1) % ncols == 0 || k + 1 == total) logMessage(zc, "\n");
    }
  }
  printRule(zc);
}
