// Lines and fields of MPS files: the line reader, the kinds of lines, the
// whitespace-delimited fields and the numbers they hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

// Longest line text before its line end ("\n" or "\r\n") and longest field.
constexpr int kMpsMaxLine = 511;
constexpr int kMpsMaxField = 127;

enum class MpsLineKind {
  Blank,    // nothing but white space
  Comment,  // first character '*' or '#'
  Data,     // first character a blank
  Header,   // anything else: a section keyword line
};

MpsLineKind mpsLineKind(const char *line);

// The number of fields as the section layouts count them: a field starts at
// each non-blank character after a blank or the start of the line; the count
// stops at a line feed or carriage return.
int mpsCountFields(const char *line);

// mpsCountFields for the sections whose layout the count fixes (COLUMNS, RHS,
// RANGES), or 0 when a field it counts holds white space only (a tab after a
// blank), so that every counted field has text.
int mpsLayoutFields(const char *line);

// The first fields of a line, split at white space (blank, tab, carriage
// return, line feed, vertical tab, form feed).
struct MpsFields {
  static constexpr int kMax = 6;
  std::string_view field[kMax];
  int count = 0;  // at most kMax
  explicit MpsFields(const char *line);
  std::string_view operator[](int k) const { return field[k]; }
};

// The length of the longest white-space-delimited field of the line.
int64_t mpsLongestField(const char *line);

// A decimal number: optional sign, digits with an optional decimal point,
// optional exponent, the whole field, rounded to the nearest double (a number
// too small for a double reads as a signed zero). False for anything else,
// a number too large for a double included.
bool mpsParseNumber(std::string_view field, double *value);

// A field as a NUL-terminated string, cut at kMpsMaxField characters.
struct MpsFieldText {
  char text[kMpsMaxField + 1];
  explicit MpsFieldText(std::string_view field);
  const char *c_str() const { return text; }
};

// Reads a text file line by line, keeping each line as read (line end
// included) and where it begins, and repositions by file offset.
class MpsLineReader {
 public:
  enum class Status { Line, End, TooLong, NulByte, ReadError };

  MpsLineReader() = default;
  ~MpsLineReader();
  MpsLineReader(const MpsLineReader &) = delete;
  MpsLineReader &operator=(const MpsLineReader &) = delete;

  bool open(const char *path);

  // The next line read is the one at `offset`, numbered `lineNumber`.
  bool seek(int64_t offset, int64_t lineNumber);

  Status next();
  const char *text() const { return buffer_; }
  int64_t lineNumber() const { return lineNumber_; }
  int64_t lineOffset() const { return lineOffset_; }  // where the last line read begins
  int64_t offset() const { return offset_; }          // where the next line begins

 private:
  FILE *file_ = nullptr;
  // The text, "\r\n" and the terminating NUL.
  char buffer_[kMpsMaxLine + 3] = {};
  int64_t lineNumber_ = 0;
  int64_t lineOffset_ = 0;
  int64_t offset_ = 0;
};
