/*
 * Fills an LpEngineArgs with raw pointers into the struct's own vectors and result fields, so the
 * struct must outlive the solve and its vectors must not be resized before the results are read.
 */
#include "engine_lp.h"

LpEngineArgs EngineLp::args(int32_t mode) {
  LpEngineArgs a;
  a.ncols = ncols;
  a.nrows = nrows;
  a.mEq = mEq;
  a.loadMode = mode;
  a.rowLower = rowLower.data();
  a.rowUpper = rowUpper.data();
  a.cost = cost.data();
  a.colStarts = starts.data();
  a.rowIndex = rowIndex.data();
  // An empty vector's data() need not be null, so absence is passed as an explicit null.
  a.colIndex = colIndex.empty() ? nullptr : colIndex.data();
  a.values = values.data();
  a.colLower = colLower.data();
  a.colUpper = colUpper.data();
  a.nnz = static_cast<int64_t>(values.size());
  a.basis = basis.data();
  a.status = &status;
  a.objValue = &objValue;
  a.primal = primal.data();
  a.duals = duals.data();
  a.reducedCosts = reducedCosts.data();
  a.iterations = &iterations;
  return a;
}
