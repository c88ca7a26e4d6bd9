// Row, column and problem names of a handle's model.
#include <coin/ClpSimplex.hpp>

#include <cstring>
#include <string>

#include "lp/clp_guard.h"
#include "lp/clp_model.h"

namespace {

// Moves names between Clp's strings and the caller's character buffers. Row and column names are
// copied whole with their terminator and no size check, so the buffer must have room for them,
// including made-up names that clpcLengthNames does not count. The problem name takes a size and
// is cut to fit.
void copyName(const std::string &from, char *to) { std::memcpy(to, from.c_str(), from.size() + 1); }

}  // namespace

void clpcDropNames(ClpHandle *handle) { handle->model->dropNames(); }

void clpcCopyNames(ClpHandle *handle, const char *const *rowNames, const char *const *columnNames) {
  ClpSimplex *model = handle->model;
  clpGuardedVoid([&] {
    model->copyRowNames(rowNames, 0, model->numberRows());
    model->copyColumnNames(columnNames, 0, model->numberColumns());
  });
}

int clpcLengthNames(const ClpHandle *handle) { return handle->model->lengthNames(); }

// Clp makes up the name of an item without one.
void clpcRowName(const ClpHandle *handle, int row, char *name) {
  clpGuardedVoid([&] { copyName(handle->model->getRowName(row), name); });
}

void clpcColumnName(const ClpHandle *handle, int column, char *name) {
  clpGuardedVoid([&] { copyName(handle->model->getColumnName(column), name); });
}

void clpcProblemName(const ClpHandle *handle, int size, char *name) {
  if (size <= 0) return;
  const std::string &problem = handle->model->problemName();
  // One byte is kept for the terminator: size 8 and a 12-letter name copy 7 letters. The test
  // above keeps size - 1 from turning negative and becoming huge as size_t.
  const size_t length = std::min(problem.size(), static_cast<size_t>(size - 1));
  std::memcpy(name, problem.data(), length);
  name[length] = '\0';
}

int clpcSetProblemName(ClpHandle *handle, const char *name) {
  // 0 covers both a refusal by Clp and an exception.
  return clpGuarded(0, 0, [&] { return handle->model->setStrParam(ClpProbName, name) ? 1 : 0; });
}
