#include "output/message.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void logMessage(ZV_context *zc, const char *format, ...) {
  if (zc == nullptr || zc->options.outlev <= 0) return;
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length < 0) {
    va_end(args);
    return;
  }
  std::vector<char> text(static_cast<size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  if (zc->putsCallback != nullptr) {
    zc->putsCallback(text.data(), zc->putsUserParams);
  } else {
    std::fputs(text.data(), stdout);
  }
}
