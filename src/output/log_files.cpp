/*
 * Builds output paths as outdir followed directly by a file name, and manages the log stream kept
 * in the context. checkOutdir belongs before the opening calls, because it adds the slash that
 * openOutdirFile does not insert itself. openLogFile gets its stream from openOutdirFile and, when
 * that fails, sets outmode to 0 so that later messages go to the screen.
 */
#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "context/alloc.h"
#include "output/message.h"

namespace {

constexpr const char kDefaultLogName[] = "zorvan.log";
constexpr const char kDebugFilePrefix[] = "zdbg_";

}  // namespace

FILE *openOutdirFile(ZV_context *zc, const char *name, int useOutappend, int append) {
  const char *dir = zc->options.outdir != nullptr ? zc->options.outdir : "";
  const size_t dirLength = std::strlen(dir);
  const size_t nameLength = std::strlen(name);
  char *path = nullptr;
  // The extra character is for the terminator, which the second memcpy copies together with the
  // name.
  allocChars(zc, &path, dirLength + nameLength + 1);
  std::memcpy(path, dir, dirLength);
  std::memcpy(path + dirLength, name, nameLength + 1);
  // With useOutappend equal to 1 the outappend option decides and append is ignored, as in the log
  // file's call with (1, 0).
  const bool appending = useOutappend == 1 ? zc->options.outappend == 1 : append == 1;
  FILE *file = std::fopen(path, appending ? "a" : "w");
  if (file == nullptr) std::fprintf(stderr, "Error opening %s.\n", path);
  freeChars(&path);
  if (file != nullptr && appending && std::strncmp(name, kDebugFilePrefix, sizeof kDebugFilePrefix - 1) == 0) {
    std::fprintf(file, "\n%s\n", std::string(70, '=').c_str());
  }
  return file;
}

void closeLogFile(ZV_context *zc) {
  const std::lock_guard<std::recursive_mutex> lock(outputMutex());
  if (zc->logFile == nullptr) return;
  std::fclose(zc->logFile);
  zc->logFile = nullptr;
}

void openLogFile(ZV_context *zc) {
  const std::lock_guard<std::recursive_mutex> lock(outputMutex());
  const SolverOptions &o = zc->options;
  if ((o.outmode != 1 && o.outmode != 2) || o.outlev <= 0 || zc->putsCallback != nullptr) return;
  if (zc->logFile != nullptr) {
    // Without an outname the open file stays in use. With one it is closed first, since logFile is
    // about to be overwritten; closeLogFile locks the mutex again, which works because it is
    // recursive.
    if (o.outname == nullptr) return;
    closeLogFile(zc);
  }
  const char *name = o.outname != nullptr ? o.outname : kDefaultLogName;
  zc->logFile = openOutdirFile(zc, name, 1, 0);
  if (zc->logFile != nullptr) return;
  std::fprintf(stderr, "WARNING: Could not open file %s.\n", name);
  std::fprintf(stderr, "         Output will be sent to the screen (outmode=%d).\n", 0);
  zc->options.outmode = 0;
}

void checkOutdir(ZV_context *zc) {
  char *&outdir = zc->options.outdir;
  if (outdir == nullptr) return;
  if (std::strcmp(outdir, ".") == 0 || std::strcmp(outdir, "./") == 0) {
    std::free(outdir);
    outdir = nullptr;
    return;
  }
  if (DIR *dir = opendir(outdir)) {
    closedir(dir);
    const size_t length = std::strlen(outdir);
    if (length > 0 && outdir[length - 1] != '/') {
      // Two more characters hold the slash and the new terminator: "out" needs 5 and becomes
      // "out/".
      allocChars(zc, &outdir, length + 2);
      outdir[length] = '/';
      outdir[length + 1] = '\0';
    }
    return;
  }
  // Saved before logMessage runs, since printing can change errno.
  const int error = errno;
  logMessage(zc, "WARNING: Could not find outdir '%s'.\n", outdir);
  switch (error) {
    case ENOENT: logMessage(zc, "         Unix error = ENOENT (no such entry).\n"); break;
    case ENOTDIR: logMessage(zc, "         Unix error = ENOTDIR (not a directory).\n"); break;
    case EACCES: logMessage(zc, "         Unix error = EACCES (access denied).\n"); break;
    default: logMessage(zc, "         Unix error = %d\n", error); break;
  }
  logMessage(zc, "         Output files will be in the current directory.\n");
  std::free(outdir);
  outdir = nullptr;
}
