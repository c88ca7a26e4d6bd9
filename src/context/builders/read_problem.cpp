// Reading a model file: the format comes from the read options or from the
// file name's extension, and the file goes to its reader.
#include <strings.h>

#include <cstring>

#include "context/call_checks.h"
#include "io/problem_readers.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

enum class FileFormat { Unknown, Mps, Cbf };

// The last 'm' or 'c' of the options decides.
FileFormat formatFromOptions(const char *readOptions) {
  FileFormat format = FileFormat::Unknown;
  if (readOptions == nullptr) return format;
  for (const char *p = readOptions; *p != '\0'; ++p) {
    if (*p == 'm') format = FileFormat::Mps;
    if (*p == 'c') format = FileFormat::Cbf;
  }
  return format;
}

FileFormat formatFromExtension(const char *filename) {
  const char *dot = std::strrchr(filename, '.');
  if (dot == nullptr) return FileFormat::Unknown;
  if (strcasecmp(dot + 1, "mps") == 0) return FileFormat::Mps;
  if (strcasecmp(dot + 1, "cbf") == 0) return FileFormat::Cbf;
  return FileFormat::Unknown;
}

}  // namespace

extern "C" {

// The context pointer is checked here, since the unknown-format error prints
// through it; the readers make the other checks and take the lock.
ZV_API int ZV_read_problem(ZV_context_ptr zc, const char *filename, const char *readOptions) {
  if (checkContextPointer(zc, 0, "ZV_read_problem") != 0) return -516;
  if (filename == nullptr) return -521;
  FileFormat format = formatFromOptions(readOptions);
  if (format == FileFormat::Unknown) format = formatFromExtension(filename);
  switch (format) {
    case FileFormat::Mps: return loadMpsFile(zc, filename);
    case FileFormat::Cbf: return loadCbfProblem(zc, filename);
    case FileFormat::Unknown: break;
  }
  logMessage(zc, "ERROR: Could not deduced file format from extension or read options: %s\n", filename);
  return -521;
}

}  // extern "C"
