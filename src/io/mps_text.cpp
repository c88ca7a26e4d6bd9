/*
 * Reads an MPS file one line at a time into a fixed buffer, sorts lines by their first characters,
 * and splits them into fields and numbers. The fields are views into the line, so they hold only
 * until the reader's next line overwrites the buffer. A reader must be opened before it seeks or
 * reads; seek sets both the file position and the line count that next carries on from. Splitting
 * takes all white space as a separator, while the layout count knows only the blank, and
 * mpsLayoutFields reconciles the two.
 */
#include "io/mps_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "io/text_chars.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t skipDigits(std::string_view s, size_t i) {
  while (i < s.size() && isDigit(s[i])) ++i;
  return i;
}

// Calls fn(start, length) for each white-space-delimited field, in order,
// while it returns true.
template <typename Fn>
void forEachField(const char *line, Fn fn) {
  const char *p = line;
  for (;;) {
    while (*p != '\0' && isWhite(*p)) ++p;
    if (*p == '\0') return;
    const char *start = p;
    while (*p != '\0' && !isWhite(*p)) ++p;
    if (!fn(start, p - start)) return;
  }
}

// For a field of the number grammar with a non-zero digit: whether its
// magnitude is below 1, from the place of its first non-zero digit and its
// exponent (saturated, so no exponent text can overflow).
bool belowOne(std::string_view s) {
  // Small enough that ten times the cap plus a digit still fits in 64 bits.
  constexpr int64_t kExponentCap = int64_t{1} << 40;
  size_t i = s[0] == '+' || s[0] == '-' ? 1 : 0;
  int64_t leading = 0;  // decimal exponent of the first non-zero digit of the digits
  int64_t fractionPlace = 0;
  bool found = false, inFraction = false;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      inFraction = true;
      continue;
    }
    if (inFraction) ++fractionPlace;
    if (!found && s[i] != '0') {
      found = true;
      // For "0.004" the first non-zero digit is at the third decimal place, giving -3; for "123.4"
      // the digits 2 and 3 raise the value from 0 to 2.
      leading = inFraction ? -fractionPlace : 0;
    } else if (found && !inFraction) {
      ++leading;
    }
  }
  int64_t exponent = 0;
  if (i < s.size()) {
    ++i;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    for (; i < s.size(); ++i) exponent = std::min(kExponentCap, exponent * 10 + (s[i] - '0'));
    if (negative) exponent = -exponent;
  }
  // "0.001e-400" gives -3 - 400, below 1; "1e400" gives 400, not below. The coarse limit is enough
  // because the caller asks only about numbers outside the range of a double.
  return leading + exponent < 0;
}

}  // namespace

MpsLineKind mpsLineKind(const char *line) {
  const char *p = line;
  while (*p != '\0' && isWhite(*p)) ++p;
  // Tested first, so that a line of blanks only is Blank and not Data.
  if (*p == '\0') return MpsLineKind::Blank;
  if (line[0] == '*' || line[0] == '#') return MpsLineKind::Comment;
  // Only a blank marks data: a line that starts with a tab and holds text is a Header.
  if (line[0] == ' ') return MpsLineKind::Data;
  return MpsLineKind::Header;
}

int mpsCountFields(const char *line) {
  int count = 0;
  bool afterBlank = true;
  for (const char *p = line; *p != '\0' && *p != '\n' && *p != '\r'; ++p) {
    if (*p == ' ') {
      afterBlank = true;
    } else {
      if (afterBlank) ++count;
      afterBlank = false;
    }
  }
  return count;
}

int mpsLayoutFields(const char *line) {
  const int count = mpsCountFields(line);
  // In "a", blank, tab, blank, "b" the count is 3 but only 2 fields have text, so the result is 0.
  // The minimum is needed because MpsFields stops at kMax fields even when the line has more.
  return MpsFields(line).count >= std::min(count, MpsFields::kMax) ? count : 0;
}

MpsFields::MpsFields(const char *line) {
  forEachField(line, [this](const char *start, ptrdiff_t length) {
    field[count++] = std::string_view(start, static_cast<size_t>(length));
    // Ends the split once the array is full, before field[count++] could pass its end.
    return count < kMax;
  });
}

int64_t mpsLongestField(const char *line) {
  int64_t longest = 0;
  forEachField(line, [&](const char *, ptrdiff_t length) {
    longest = std::max<int64_t>(longest, length);
    return true;
  });
  return longest;
}

bool mpsParseNumber(std::string_view field, double *value) {
  size_t i = 0;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
  const size_t intEnd = skipDigits(field, i);
  size_t end = intEnd;
  size_t nDigits = intEnd - i;
  if (end < field.size() && field[end] == '.') {
    const size_t fracEnd = skipDigits(field, end + 1);
    nDigits += fracEnd - (end + 1);
    end = fracEnd;
  }
  // Digits on either side of the point suffice: "5." and ".5" pass, "." does not. Words such as
  // "inf" also end here.
  if (nDigits == 0) return false;
  if (end < field.size() && (field[end] == 'e' || field[end] == 'E')) {
    size_t e = end + 1;
    if (e < field.size() && (field[e] == '+' || field[e] == '-')) ++e;
    const size_t expEnd = skipDigits(field, e);
    if (expEnd == e) return false;
    end = expEnd;
  }
  if (end != field.size()) return false;
  // from_chars takes no '+' and ignores the locale.
  const char *first = field.data() + (field[0] == '+' ? 1 : 0);
  const char *last = field.data() + field.size();
  double parsed = 0.0;
  const std::from_chars_result r = std::from_chars(first, last, parsed);
  if (r.ptr != last) return false;
  // from_chars leaves parsed unchanged in this case, so the signed zero has to be made here.
  if (r.ec == std::errc::result_out_of_range) {
    // Out of range either way: only a number too small for a double (it
    // rounds to a signed zero) is read; one too large is refused.
    if (!belowOne(field)) return false;
    parsed = field[0] == '-' ? -0.0 : 0.0;
  } else if (r.ec != std::errc() || !std::isfinite(parsed)) {
    return false;
  }
  *value = parsed;
  return true;
}

MpsFieldText::MpsFieldText(std::string_view field) {
  const size_t n = std::min<size_t>(field.size(), kMpsMaxField);
  if (n > 0) std::memcpy(text, field.data(), n);
  text[n] = '\0';
}

MpsLineReader::~MpsLineReader() {
  if (file_ != nullptr) std::fclose(file_);
}

bool MpsLineReader::open(const char *path) {
  file_ = std::fopen(path, "r");
  offset_ = 0;
  lineNumber_ = 0;
  return file_ != nullptr;
}

bool MpsLineReader::seek(int64_t offset, int64_t lineNumber) {
  offset_ = offset;
  // next() adds one at the first character it reads, which brings the count to lineNumber.
  lineNumber_ = lineNumber - 1;
  return fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

MpsLineReader::Status MpsLineReader::next() {
  constexpr int kRoom = kMpsMaxLine + 2;  // the text and "\r\n"
  lineOffset_ = offset_;
  int length = 0;
  buffer_[0] = '\0';
  for (;;) {
    const int c = getc_unlocked(file_);
    if (c == EOF) {
      if (std::ferror(file_)) return Status::ReadError;
      // A last line without a line end still counts as a line; End comes only when no character
      // was read.
      if (length == 0) return Status::End;
      break;
    }
    ++offset_;
    if (length == 0) ++lineNumber_;
    if (c == '\0') return Status::NulByte;
    // The buffer has one more place than kRoom, kept for the terminating NUL.
    if (length == kRoom) return Status::TooLong;
    buffer_[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  buffer_[length] = '\0';
  int textLength = length;
  if (textLength > 0 && buffer_[textLength - 1] == '\n') --textLength;
  if (textLength > 0 && buffer_[textLength - 1] == '\r') --textLength;
  // A text of 512 characters with a bare "\n" still fits the buffer, so the limit is checked again
  // without the line end.
  return textLength > kMpsMaxLine ? Status::TooLong : Status::Line;
}
