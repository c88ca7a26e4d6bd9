/*
 * Sends a message to the installed output routine, or else to the log file, standard output or
 * both, flushing after each write. vlogMessage holds the mutex from outputMutex for the whole
 * message, so two logged messages cannot interleave.
 */
#include "output/message.h"

#include <unistd.h>

#include <algorithm>

std::recursive_mutex &outputMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

int vlogMessage(ZV_context *zc, const char *format, va_list args) {
  if (zc == nullptr || zc->options.outlev <= 0) return 0;
  const std::lock_guard<std::recursive_mutex> lock(outputMutex());
  if (zc->putsCallback != nullptr) {
    char text[ZV_MESSAGE_MAX + 1];
    std::vsnprintf(text, sizeof text, format, args);
    return zc->putsCallback(text, zc->putsUserParams);
  }
  const int outmode = zc->options.outmode;
  const bool toFile = outmode != 0 && zc->logFile != nullptr;
  const bool toScreen = outmode != 1;
  int fileCount = 0;
  int screenCount = 0;
  if (toFile) {
    // vfprintf uses up its argument list, so each destination reads its own copy.
    va_list copy;
    va_copy(copy, args);
    fileCount = std::vfprintf(zc->logFile, format, copy);
    va_end(copy);
    std::fflush(zc->logFile);
  }
  if (toScreen) {
    va_list copy;
    va_copy(copy, args);
    screenCount = std::vfprintf(stdout, format, copy);
    va_end(copy);
    std::fflush(stdout);
  }
  // A skipped destination leaves its count at 0, so 20 characters sent to the screen alone still
  // return 0.
  return std::min(fileCount, screenCount);
}

int logMessage(ZV_context *zc, const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int count = vlogMessage(zc, format, args);
  va_end(args);
  return count;
}

int printToTerminal(ZV_context *zc, const char *text) {
  if (zc->options.outlev <= 0 || zc->options.outmode == 1 || isatty(STDOUT_FILENO) == 0) return 0;
  return std::printf("%s", text);
}
