// Reading a handle's LP back, and the printed dump of the model. The matrix
// readers answer 0 or null for a model that has no matrix yet.
#include <coin/ClpSimplex.hpp>

#include <cstdio>

#include "lp/clp_model.h"

namespace {

// Reads the sizes, bounds, objective and matrix of a handle's model and prints them. The getters
// hand out pointers into the model's own arrays, so a later load or change of shape can leave them
// dangling. The matrix readers go through packedMatrix, which asks for Clp's matrix object before
// its packed form, and the dump uses the same readers, so a missing matrix looks the same to both.
const CoinPackedMatrix *packedMatrix(const ClpHandle *handle) {
  return handle->model->clpMatrix() == nullptr ? nullptr : handle->model->matrix();
}

}  // namespace

double clpcOptimizationDirection(const ClpHandle *handle) { return handle->model->optimizationDirection(); }
// A second name for the same value; the other forwarding getters below likewise call their plain
// counterpart, so a change there reaches both names.
double clpcGetObjSense(const ClpHandle *handle) { return clpcOptimizationDirection(handle); }
int clpcNumberRows(const ClpHandle *handle) { return handle->model->numberRows(); }
int clpcNumberColumns(const ClpHandle *handle) { return handle->model->numberColumns(); }
int clpcRowCount(const ClpHandle *handle) { return clpcNumberRows(handle); }
int clpcColumnCount(const ClpHandle *handle) { return clpcNumberColumns(handle); }
const double *clpcRowLower(const ClpHandle *handle) { return handle->model->rowLower(); }
const double *clpcRowUpper(const ClpHandle *handle) { return handle->model->rowUpper(); }
const double *clpcColumnLower(const ClpHandle *handle) { return handle->model->columnLower(); }
const double *clpcColumnUpper(const ClpHandle *handle) { return handle->model->columnUpper(); }
const double *clpcGetRowLower(const ClpHandle *handle) { return clpcRowLower(handle); }
const double *clpcGetRowUpper(const ClpHandle *handle) { return clpcRowUpper(handle); }
const double *clpcGetColLower(const ClpHandle *handle) { return clpcColumnLower(handle); }
const double *clpcGetColUpper(const ClpHandle *handle) { return clpcColumnUpper(handle); }
const double *clpcObjective(const ClpHandle *handle) { return handle->model->objective(); }
const double *clpcGetObjCoefficients(const ClpHandle *handle) { return clpcObjective(handle); }

int clpcGetNumElements(const ClpHandle *handle) {
  const CoinPackedMatrix *matrix = packedMatrix(handle);
  // clpAddNodeRows takes this count as the position of the first entry Clp has not seen, so it
  // must stay the number of stored elements.
  return matrix == nullptr ? 0 : matrix->getNumElements();
}

const int *clpcGetVectorStarts(const ClpHandle *handle) {
  const CoinPackedMatrix *matrix = packedMatrix(handle);
  return matrix == nullptr ? nullptr : matrix->getVectorStarts();
}

const int *clpcGetIndices(const ClpHandle *handle) {
  const CoinPackedMatrix *matrix = packedMatrix(handle);
  return matrix == nullptr ? nullptr : matrix->getIndices();
}

const int *clpcGetVectorLengths(const ClpHandle *handle) {
  const CoinPackedMatrix *matrix = packedMatrix(handle);
  // Column j ends at its start plus its length, which can lie before the next start when the
  // matrix has gaps.
  return matrix == nullptr ? nullptr : matrix->getVectorLengths();
}

const double *clpcGetElements(const ClpHandle *handle) {
  const CoinPackedMatrix *matrix = packedMatrix(handle);
  return matrix == nullptr ? nullptr : matrix->getElements();
}

// Without a matrix the dump leaves out the matrix and its arrays.
void clpcPrintModel(const ClpHandle *handle, const char *prefix) {
  const ClpSimplex *model = handle->model;
  const CoinPackedMatrix *matrix = packedMatrix(handle);
  const int n = model->numberColumns();
  const int m = model->numberRows();
  const int *start = clpcGetVectorStarts(handle);
  const int *index = clpcGetIndices(handle);
  const double *value = clpcGetElements(handle);
  std::printf("%s numcols = %i, numrows = %i, numelem = %i\n", prefix, n, m, clpcGetNumElements(handle));
  // The address shown as the model is that of the handle, not of the ClpSimplex inside it.
  std::printf("%s model = %p, start = %p, index = %p, value = %p\n", prefix, static_cast<const void *>(handle),
              static_cast<const void *>(start), static_cast<const void *>(index), static_cast<const void *>(value));
  // start, index and value are null without a matrix, and the loops below read through them.
  if (matrix != nullptr) {
    // Empties the buffer first, so that the lines printed so far come before what dumpMatrix
    // writes.
    std::fflush(stdout);
    // A null file name sends Coin's dump to standard output.
    matrix->dumpMatrix(nullptr);
    // Runs to n inclusive, because the last start marks the end of the last column.
    for (int j = 0; j <= n; ++j) std::printf("%s start[%i] = %i\n", prefix, j, start[j]);
    // start[n] bounds the entries of all columns: starts of 0, 2, 5 print k from 0 to 4. index[k]
    // is the row of entry k.
    for (int k = 0; k < start[n]; ++k) std::printf("%s index[%i] = %i, value[%i] = %g\n", prefix, k, index[k], k, value[k]);
  }
  const double *collb = model->columnLower();
  const double *colub = model->columnUpper();
  const double *obj = model->objective();
  const double *rowlb = model->rowLower();
  const double *rowub = model->rowUpper();
  std::printf("%s collb = %p, colub = %p, obj = %p, rowlb = %p, rowub = %p\n", prefix,
              static_cast<const void *>(collb), static_cast<const void *>(colub), static_cast<const void *>(obj),
              static_cast<const void *>(rowlb), static_cast<const void *>(rowub));
  std::printf("%s optimization direction = %g\n", prefix, model->optimizationDirection());
  std::printf("  (1 - minimize, -1 - maximize, 0 - ignore)\n");
  for (int j = 0; j < n; ++j) {
    // The objective pointer may be null, in which case the costs print as 0; the bounds are read
    // without such a test.
    std::printf("%s collb[%i] = %g, colub[%i] = %g, obj[%i] = %g\n", prefix, j, collb[j], j, colub[j], j,
                obj == nullptr ? 0.0 : obj[j]);
  }
  for (int i = 0; i < m; ++i) std::printf("%s rowlb[%i] = %g, rowub[%i] = %g\n", prefix, i, rowlb[i], i, rowub[i]);
}
