// Putting an LP into a handle's model and changing its shape: loads, the
// matrix replacement, added and deleted rows and columns, files.
#include <coin/ClpSimplex.hpp>

#include <memory>
#include <vector>

#include "lp/clp_guard.h"
#include "lp/clp_model.h"

// Loads an LP or edits its shape by one pattern: drop the record of a kept factorisation, then run
// the Clp call inside the guard. Tableau queries need a factorisation that fits the current rows
// and columns, so the record goes first and stays gone even if Clp throws halfway. Saving and the
// integer markers leave the LP's rows, columns and values alone and skip that step. Loads, the
// matrix replacement and the file calls return a code; the row and column edits return nothing.
int clpcLoadProblem(ClpHandle *handle, int n, int m, const int *starts, const int *rowIndices, const double *values,
                    const double *colLower, const double *colUpper, const double *objective, const double *rowLower,
                    const double *rowUpper) {
  clpForgetTableau(handle);
  return clpGuardedCode([&] {
    // The matrix is column-ordered: column j occupies positions starts[j] up to, but not
    // including, starts[j + 1], so starts needs n + 1 entries.
    handle->model->loadProblem(n, m, starts, rowIndices, values, colLower, colUpper, objective, rowLower, rowUpper);
    return 0;
  });
}

// A matrix of another shape than the model's would leave the model's arrays
// and its matrix disagreeing, so such a replacement is refused.
int clpcReplaceMatrix(ClpHandle *handle, int n, int m, const int *starts, const int *rowIndices,
                      const double *values) {
  ClpSimplex *model = handle->model;
  // Tested before the tableau is forgotten, so a refused call leaves a kept factorisation usable.
  // The caller gets the exception code although nothing was thrown.
  if (n != model->numberColumns() || m != model->numberRows()) return kClpException;
  clpForgetTableau(handle);
  return clpGuardedCode([&] {
    std::vector<int> lengths(n);
    // Starts of 0, 2, 5 give lengths 2 and 3.
    for (int j = 0; j < n; ++j) lengths[j] = starts[j + 1] - starts[j];
    // True means column-ordered, hence m as the minor and n as the major dimension. The
    // constructor copies the arrays, so the caller may free its own afterwards.
    auto packed = std::make_unique<CoinPackedMatrix>(true, m, n, starts[n], values, rowIndices, starts, lengths.data());
    auto matrix = std::make_unique<ClpPackedMatrix>(packed.get());  // takes over the packed matrix
    // Given up only once the wrapper exists: earlier, a throw in its construction would leak the
    // matrix; without this line it would be deleted twice.
    packed.release();
    // The model becomes the owner of the new matrix, and true makes it delete the one it replaces.
    model->replaceMatrix(matrix.release(), true);
    return 0;
  });
}

void clpcAddRows(ClpHandle *handle, int count, const double *rowLower, const double *rowUpper, const int *rowStarts,
                 const int *columns, const double *values) {
  clpForgetTableau(handle);
  // The new rows follow the existing ones, so old row numbers stay valid. rowStarts needs count +
  // 1 entries.
  clpGuardedVoid([&] { handle->model->addRows(count, rowLower, rowUpper, rowStarts, columns, values); });
}

void clpcDeleteRows(ClpHandle *handle, int count, const int *rows) {
  clpForgetTableau(handle);
  // The indices use the numbering before the call. Later rows move up: after deleting row 1 of 3,
  // the old row 2 is row 1.
  clpGuardedVoid([&] { handle->model->deleteRows(count, rows); });
}

void clpcAddColumns(ClpHandle *handle, int count, const double *colLower, const double *colUpper,
                    const double *objective, const int *colStarts, const int *rows, const double *values) {
  clpForgetTableau(handle);
  clpGuardedVoid(
      [&] { handle->model->addColumns(count, colLower, colUpper, objective, colStarts, rows, values); });
}

void clpcDeleteColumns(ClpHandle *handle, int count, const int *columns) {
  clpForgetTableau(handle);
  clpGuardedVoid([&] { handle->model->deleteColumns(count, columns); });
}

void clpcResize(ClpHandle *handle, int newRows, int newColumns) {
  clpForgetTableau(handle);
  clpGuardedVoid([&] { handle->model->resize(newRows, newColumns); });
}

void clpcLoadQuadraticObjective(ClpHandle *handle, int n, const int *starts, const int *columns,
                                const double *values) {
  clpForgetTableau(handle);
  clpGuardedVoid([&] { handle->model->loadQuadraticObjective(n, starts, columns, values); });
}

int clpcReadMps(ClpHandle *handle, const char *fileName, int keepNames, int ignoreErrors) {
  clpForgetTableau(handle);
  return clpGuardedCode([&] { return handle->model->readMps(fileName, keepNames != 0, ignoreErrors != 0); });
}

int clpcSaveModel(ClpHandle *handle, const char *fileName) {
  // Writing the file does not alter the model, so a kept factorisation survives.
  return clpGuardedCode([&] { return handle->model->saveModel(fileName); });
}

int clpcRestoreModel(ClpHandle *handle, const char *fileName) {
  clpForgetTableau(handle);
  return clpGuardedCode([&] { return handle->model->restoreModel(fileName); });
}

void clpcCopyInIntegerInformation(ClpHandle *handle, const char *markers) {
  clpGuardedVoid([&] { handle->model->copyInIntegerInformation(markers); });
}

void clpcDeleteIntegerInformation(ClpHandle *handle) { handle->model->deleteIntegerInformation(); }

// Clp's own array, not a copy, and null when no column has been marked.
// clpcDeleteIntegerInformation makes the pointer invalid.
char *clpcIntegerInformation(const ClpHandle *handle) { return handle->model->integerInformation(); }
