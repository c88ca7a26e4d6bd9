// Lines and fields of a CBF file: whole lines of any length up to a limit,
// and whitespace-separated fields parsed as whole tokens.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// Longest line accepted; a longer one is refused, never split.
constexpr size_t CBF_MAX_LINE_LENGTH = size_t{1} << 20;

class CbfLineSource {
 public:
  enum Result { LINE, END, TOO_LONG };

  explicit CbfLineSource(FILE *file) : file_(file) {}
  // The next line without its end-of-line character; every line read,
  // a refused one included, advances the line number.
  Result next();
  const std::string &line() const { return line_; }
  int64_t number() const { return number_; }

 private:
  FILE *file_;
  std::string line_;
  int64_t number_ = 0;
};

// Fields of one line from its start. Each parser takes the next token and
// fails unless all of it is a number of that kind (integers in decimal
// within their width, values finite).
class CbfFields {
 public:
  explicit CbfFields(const std::string &line) : p_(line.c_str()) {}
  bool token(std::string_view *out);
  bool int64(int64_t *out);
  bool int32(int32_t *out);
  bool real(double *out);

 private:
  const char *p_;
};
