// The CBF reader is not part of this build yet: it refuses the file with its
// failure code. The MPS reader is in mps_reader.cpp.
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

int loadCbfProblem(ZV_context *zc, const char *filename) { return refuseFile(zc, "CBF", filename, -1); }
