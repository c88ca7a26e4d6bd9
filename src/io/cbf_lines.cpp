/*
 * Reads text line by line and parses fields strictly as whole tokens. A caller repeats next() and
 * builds a CbfFields on line(); the fields point into that buffer, so they are valid only until
 * the following next().
 */
#include "io/cbf_lines.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "io/text_chars.h"

CbfLineSource::Result CbfLineSource::next() {
  line_.clear();
  int c = getc_unlocked(file_);
  // Only an end before any character is END; a last line without a newline still counts as a line.
  if (c == EOF) return END;
  ++number_;
  bool tooLong = false;
  for (; c != EOF && c != '\n'; c = getc_unlocked(file_)) {
    if (line_.size() < CBF_MAX_LINE_LENGTH) {
      line_.push_back(static_cast<char>(c));
    } else {
      tooLong = true;  // read on to the end of the line, keep nothing more
    }
  }
  return tooLong ? TOO_LONG : LINE;
}

bool CbfFields::token(std::string_view *out) {
  while (isWhite(*p_)) ++p_;
  if (*p_ == '\0') return false;
  const char *start = p_;
  while (*p_ != '\0' && !isWhite(*p_)) ++p_;
  *out = std::string_view(start, static_cast<size_t>(p_ - start));
  return true;
}

bool CbfFields::int64(int64_t *out) {
  std::string_view tok;
  if (!token(&tok)) return false;
  char *end = nullptr;
  // strtoll reports overflow only through errno and never clears it.
  errno = 0;
  const long long v = std::strtoll(tok.data(), &end, 10);
  if (end != tok.data() + tok.size() || errno == ERANGE) return false;
  *out = v;
  return true;
}

bool CbfFields::int32(int32_t *out) {
  int64_t v = 0;
  if (!int64(&v) || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

bool CbfFields::real(double *out) {
  std::string_view tok;
  if (!token(&tok)) return false;
  char *end = nullptr;
  const double v = std::strtod(tok.data(), &end);
  // Refuses "1.5x" by the end pointer, and "nan" or an overflowing "1e999" by isfinite.
  if (end != tok.data() + tok.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}
