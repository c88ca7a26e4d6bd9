// Basis statuses of a handle's model and the simplex tableau rows a solve
// with a kept factorisation leaves. Calls Clp would run outside its arrays
// (an index outside the model, a tableau without a kept factorisation) are
// refused before they reach Clp.
#include <coin/ClpSimplex.hpp>

#include "lp/clp_guard.h"
#include "lp/clp_solve.h"

namespace {

// The code sits in the low 3 bits of a status byte; the rest is Clp's.
constexpr unsigned kCodeMask = 7;
constexpr int kNoStatus = -1;

bool inRange(int index, int count) { return index >= 0 && index < count; }

// Sets the code of one status byte and moves the value to the bound the code
// names; codes above 5 (negative ones included) change nothing.
void setStatus(unsigned char &byte, int code, double &value, double lower, double upper) {
  if (static_cast<unsigned>(code) > static_cast<unsigned>(CLP_STATUS_FIXED)) return;
  byte = static_cast<unsigned char>((byte & ~kCodeMask) | static_cast<unsigned>(code));
  if (code == CLP_STATUS_AT_LOWER || code == CLP_STATUS_FIXED) {
    value = lower;
  } else if (code == CLP_STATUS_AT_UPPER) {
    value = upper;
  }
}

// The work areas and the factorisation of the last dual or primal solve are
// still there, for a model of the shape they were made for.
bool tableauReady(const ClpHandle *handle) {
  const ClpSimplex *model = handle->model;
  return handle->tableauKept && model->numberRows() == handle->tableauRows &&
         model->numberColumns() == handle->tableauColumns && model->factorization() != nullptr &&
         model->pivotVariable() != nullptr && model->rowArray(0) != nullptr && model->rowArray(1) != nullptr &&
         model->columnArray(0) != nullptr && model->columnArray(1) != nullptr;
}

}  // namespace

int clpcGetColumnStatus(const ClpHandle *handle, int column) {
  const ClpSimplex *model = handle->model;
  if (!inRange(column, model->numberColumns()) || !model->statusExists()) return kNoStatus;
  return static_cast<int>(model->getColumnStatus(column));
}

int clpcGetRowStatus(const ClpHandle *handle, int row) {
  const ClpSimplex *model = handle->model;
  if (!inRange(row, model->numberRows()) || !model->statusExists()) return kNoStatus;
  return static_cast<int>(model->getRowStatus(row));
}

void clpcSetColumnStatus(ClpHandle *handle, int column, int code) {
  ClpSimplex *model = handle->model;
  if (!inRange(column, model->numberColumns()) || !model->statusExists()) return;
  setStatus(model->statusArray()[column], code, model->primalColumnSolution()[column], model->columnLower()[column],
            model->columnUpper()[column]);
}

void clpcSetRowStatus(ClpHandle *handle, int row, int code) {
  ClpSimplex *model = handle->model;
  if (!inRange(row, model->numberRows()) || !model->statusExists()) return;
  setStatus(model->statusArray()[model->numberColumns() + row], code, model->primalRowSolution()[row],
            model->rowLower()[row], model->rowUpper()[row]);
}

int clpcStatusExists(const ClpHandle *handle) { return handle->model->statusExists() ? 1 : 0; }
unsigned char *clpcStatusArray(const ClpHandle *handle) { return handle->model->statusArray(); }
void clpcCopyinStatus(ClpHandle *handle, const unsigned char *statuses) {
  clpGuardedVoid([&] { handle->model->copyinStatus(statuses); });
}

int clpcGetBasics(ClpHandle *handle, int *basics) {
  if (!tableauReady(handle)) return 0;
  return clpGuarded(0, 0, [&] {
    handle->model->getBasics(basics);
    return 1;
  });
}

int clpcGetBInvARow(ClpHandle *handle, int row, double *rowOfBInvA, double *rowOfBInv) {
  if (!tableauReady(handle) || !inRange(row, handle->model->numberRows())) return 0;
  return clpGuarded(0, 0, [&] {
    handle->model->getBInvARow(row, rowOfBInvA, rowOfBInv);
    return 1;
  });
}
