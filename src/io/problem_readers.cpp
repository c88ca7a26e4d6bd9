// The file readers are not part of this build yet: each refuses the file
// with its own failure code.
#include "io/problem_readers.h"

#include "context/call_checks.h"
#include "output/message.h"

namespace {

int refuseFile(ZV_context *zc, const char *format, const char *filename, int code) {
  if (checkContextPointer(zc, 0, "ZV_read_problem") != 0) return -516;
  logMessage(zc, "ERROR: Reading %s files is not available in this build (file %s).\n", format, filename);
  return code;
}

}  // namespace

int loadMpsFile(ZV_context *zc, const char *filename) { return refuseFile(zc, "MPS", filename, 32); }

int loadCbfProblem(ZV_context *zc, const char *filename) { return refuseFile(zc, "CBF", filename, -1); }
