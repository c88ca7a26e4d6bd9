// Applying one tokenised option setting to a context's options.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "options/options_file.h"
#include "options/param_access.h"
#include "output/message.h"

namespace {

// The options tried before all others, in this order.
constexpr int32_t kFirstSlots[] = {SLOT_hessopt, SLOT_gradopt, SLOT_outmode, SLOT_outlev};

// Messages of the line reader in their file-line and by-name forms.
struct LineReport {
  ZV_context *zc;
  // Negative when the setting was made by name and there is no file line to report.
  int lineNumber;
  const char *reader;  // prefix of the file-line messages
  bool byName() const { return lineNumber < 0; }
};

// Integer with automatic base (0x hexadecimal, leading 0 octal); text after
// the digits is ignored. Saturates to the int32 range.
bool readInteger(const char *text, int32_t *out) {
  char *end = nullptr;
  const long long v = std::strtoll(text, &end, 0);
  // No digits were read, so the caller goes on to treat the text as a word. For texts with digits,
  // "0x10" gives 16 and "010" gives 8.
  if (end == text) return false;
  *out = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int32_t>(v);
  return true;
}

bool startsWithIgnoringCase(const char *name, const std::string &part) {
  for (size_t k = 0; k < part.size(); ++k) {
    // The end of name is tested first, so a part longer than the name fails without reading past
    // its terminator. The casts are needed because tolower is undefined for negative char values.
    if (name[k] == '\0' || std::tolower(static_cast<unsigned char>(name[k])) !=
                               std::tolower(static_cast<unsigned char>(part[k]))) {
      return false;
    }
  }
  return true;
}

// Value names joined by '+', each a case-insensitive prefix of an entry name.
bool readBitsetNames(const ParamListPart &list, const char *text, int32_t *mask) {
  // The bits are gathered locally, so the caller's mask stays unchanged when a later name is
  // unknown.
  int32_t bits = 0;
  const std::string all(text);
  size_t begin = 0;
  while (true) {
    const size_t end = all.find('+', begin);
    const std::string part = all.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const ParamValueDef *match = nullptr;
    // An empty part would be a prefix of every name, so it is excluded: "a++b" and a trailing '+'
    // fail. When a part fits several entries, the first in table order wins.
    for (int32_t k = 0; k < list.numValues && match == nullptr && !part.empty(); ++k) {
      const ParamValueDef &v = list.values[k];
      if (v.name != nullptr && startsWithIgnoringCase(v.name, part)) match = &v;
    }
    if (match == nullptr) return false;
    // Names with the values 1 and 4 joined by '+' give the mask 5.
    bits |= match->value;
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  *mask = bits;
  return true;
}

bool enumHasValue(const ParamListPart &list, int32_t value) {
  for (int32_t k = 0; k < list.numValues; ++k) {
    if (list.values[k].value == value) return true;
  }
  return false;
}

// Unlike the bitset names, an enum name must be given in full; a prefix does not match.
const ParamValueDef *enumEntryNamed(const ParamListPart &list, const char *text) {
  for (int32_t k = 0; k < list.numValues; ++k) {
    const ParamValueDef &v = list.values[k];
    if (v.name != nullptr && equalIgnoringCase(v.name, text)) return &v;
  }
  return nullptr;
}

// Returns the error code itself, so that callers can report and leave in one statement.
int syntaxError(const LineReport &r, const char *optionName) {
  if (r.byName()) {
    logMessage(r.zc, "ZVL_set_param detects syntax error for '%s'\n", optionName);
  } else {
    logMessage(r.zc, "%s detects syntax error for '%s', line %d\n", r.reader, optionName, r.lineNumber);
  }
  return -1;
}

int outOfRange(const LineReport &r, const char *optionName, int32_t number, const char *which, int32_t limit) {
  if (r.byName()) {
    logMessage(r.zc, "ZVL_set_param finds value %d for '%s' out of range (%s is %d)\n", number, optionName,
               which, limit);
  } else {
    logMessage(r.zc, "%s finds value %d for '%s' out of range (%s is %d), line %d\n", r.reader, number,
               optionName, which, limit, r.lineNumber);
  }
  return -1;
}

// A number given for an integer-like row: 1 when it is a legal setting.
int checkNumber(const LineReport &r, const ParamDef *row, const char *optionName, int32_t number) {
  // Enum values need not be contiguous, so the number is looked up in the list instead of being
  // compared with limits. A number for a bitset row passes through this method unchecked.
  if (row->type == PARAM_ENUM && !enumHasValue(row->part.list, number)) {
    if (r.byName()) {
      logMessage(r.zc, "ZVL_set_param detects syntax error for '%s': %d is not a valid value\n", optionName,
                 number);
    } else {
      logMessage(r.zc, "%s detects syntax error for '%s', line %d: %d is not a valid value\n", r.reader,
                 optionName, r.lineNumber, number);
    }
    return -1;
  }
  if (row->type == PARAM_INTEGER) {
    const ParamIntPart &p = row->part.i;
    // A limit counts when its flag is set, and the limit itself is legal: with a minimum of 0, the
    // value 0 passes and -1 is refused.
    if ((p.boundFlags & PARAM_HAS_MIN) != 0 && number < p.minValue) {
      return outOfRange(r, optionName, number, "minimum", p.minValue);
    }
    if ((p.boundFlags & PARAM_HAS_MAX) != 0 && number > p.maxValue) {
      return outOfRange(r, optionName, number, "maximum", p.maxValue);
    }
  }
  return 1;
}

// A word given for an integer-like row.
int readWord(const LineReport &r, const ParamDef *row, const char *optionName, const char *text, int32_t *value) {
  if (row->type == PARAM_INTEGER) {
    if (r.byName()) {
      logMessage(r.zc, "ZVL_set_param detects bad option value '%s' for option '%s'.\n", text, optionName);
    } else {
      logMessage(r.zc, "%s detects bad option value '%s' for option '%s'.\n", r.reader, text, optionName);
    }
    logMessage(r.zc, "The value for this option setting should be a simple number.\n");
    return -1;
  }
  if (row->type == PARAM_ENUM) {
    const ParamValueDef *entry = enumEntryNamed(row->part.list, text);
    if (entry == nullptr) return syntaxError(r, optionName);
    *value = entry->value;
    return 1;
  }
  // With integer and enum rows handled above, what remains is a bitset row, whose text may combine
  // several names.
  int32_t mask = 0;
  if (!readBitsetNames(row->part.list, text, &mask)) return syntaxError(r, optionName);
  *value = mask;
  return 1;
}

// Float setting of `row` (named as written), with the messages of both forms.
int applyFloat(ZV_context *zc, const ParamDef *row, const char *name, int lineNumber, int tokenCount,
               const char *const *tokens, int mode, int *kind) {
  *kind = OPTION_KIND_FLOAT;
  const bool tuner = mode == OPTIONS_TUNER;
  if (tokenCount == 1) {
    // In a tuner file a bare option name is accepted, and the option keeps its value.
    if (tuner) return 1;
    logMessage(zc, "Argument for %s missing, line %d\n", name, lineNumber);
    return -1;
  }
  if (tokenCount > 2 && !tuner) {
    logMessage(zc, "Extra tokens for %s, line %d\n", name, lineNumber);
    return -1;
  }
  double value = 0.0;
  // The number goes into a local first, so a text that cannot be read leaves the option as it was.
  if (!readDecimalNumber(tokens[1], &value)) {
    logMessage(zc, "Required numerical parameter not understood for %s, line %d\n", name, lineNumber);
    return -1;
  }
  *optionSlotAs<double>(&zc->options, row->slot) = value;
  return 1;
}

// Integer-like setting of `row` stored in its slot, with the side effects of
// the option outside tuner mode.
int applyIntegerLike(ZV_context *zc, const ParamDef *row, const char *optionName, int lineNumber,
                     int tokenCount, const char *const *tokens, int mode, int *kind) {
  // Taken before the slot is written, because the row may be outlev itself and applyOptionAction
  // needs the level from before the change.
  const int outlevBefore = zc->options.outlev;
  int32_t *slot = optionSlotAs<int32_t>(&zc->options, row->slot);
  // Starts from the present setting: for a bare name in tuner mode parseOptionLine returns 1
  // without touching value, and the store below then writes the same number back.
  int32_t value = *slot;
  const int rc = parseOptionLine(zc, optionName, lineNumber, tokenCount, tokens, &value, row, mode);
  // The line names another option. kind stays untouched, so the caller can try the next row.
  if (rc == 0) return 0;
  *kind = OPTION_KIND_INTEGER;
  if (rc < 0) return -1;
  *slot = value;
  if (mode == OPTIONS_NORMAL) applyOptionAction(zc, row, outlevBefore);
  return 1;
}

int applyDeprecated(ZV_context *zc, const DeprecatedParamName &retired, int lineNumber, int tokenCount,
                    const char *const *tokens, int mode, int *kind) {
  const ParamDef *row = paramRowById(nullptr, retired.newId);
  logMessage(zc, "WARNING:  Option '%s' is deprecated, please use '%s'.\n", tokens[0], row->name);
  // Without useNew the old name is recognised but its value is not taken over; kind still tells
  // which type of option was meant.
  if (retired.useNew == 0) {
    *kind = row->type == PARAM_FLOAT ? OPTION_KIND_FLOAT : OPTION_KIND_INTEGER;
    return -1;
  }
  if (row->type == PARAM_FLOAT) return applyFloat(zc, row, tokens[0], lineNumber, tokenCount, tokens, mode, kind);
  // The old name is passed as the option name because parseOptionLine compares it with tokens[0];
  // the new row's name would not match there.
  return applyIntegerLike(zc, row, tokens[0], lineNumber, tokenCount, tokens, mode, kind);
}

int applyString(ZV_context *zc, const ParamDef *row, int lineNumber, int tokenCount, const char *const *tokens,
                int mode) {
  // This test precedes the tuner test, so a string option without a value is an error in tuner
  // mode too, unlike the numeric options.
  if (tokenCount == 1) {
    logMessage(zc, "Argument for %s missing, line %d\n", tokens[0], lineNumber);
    return -1;
  }
  if (mode == OPTIONS_TUNER) return 1;
  std::string text = tokens[1];
  // A value that was split at blanks is put together again with single spaces: "my" and "run.log"
  // become "my run.log".
  for (int k = 2; k < tokenCount; ++k) text.append(" ").append(tokens[k]);
  storeStringOption(zc, optionSlotAs<char *>(&zc->options, row->slot), text.c_str());
  // A string setting leaves outlev alone, so its current value also serves as the value before the
  // change.
  applyOptionAction(zc, row, zc->options.outlev);
  return 1;
}

}  // namespace

// Finds the longest decimal prefix by hand and gives just that to strtod, which would otherwise
// also accept "inf", "nan" and hexadecimal numbers. Here "inf" is refused, "0x10" reads as 0 and
// "1e-6abc" as 1e-6.
bool readDecimalNumber(const char *text, double *out) {
  const char *p = text;
  if (*p == '+' || *p == '-') ++p;
  const char *digits = p;
  while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
  bool any = p != digits;
  if (*p == '.') {
    ++p;
    const char *fraction = p;
    while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
    // Digits on either side of the point are enough: "5." and ".5" are numbers, "." is not.
    any = any || p != fraction;
  }
  if (!any) return false;
  if (*p == 'e' || *p == 'E') {
    const char *q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    const char *exponent = q;
    while (std::isdigit(static_cast<unsigned char>(*q))) ++q;
    // The exponent is taken over when it has digits; "2e" and "2e+" both read as 2.
    if (q != exponent) p = q;
  }
  const double value = std::strtod(std::string(text, p).c_str(), nullptr);
  // A number too large for a double, such as 1e999, becomes infinite in strtod and is refused with
  // out unchanged.
  if (!std::isfinite(value)) return false;
  *out = value;
  return true;
}

// Returns 0 when the line names another option, 1 when it is accepted and -1 after reporting an
// error. value changes just when a number or word was accepted.
int parseOptionLine(ZV_context *zc, const char *optionName, int lineNumber, int tokenCount,
                    const char *const *tokens, int32_t *value, const ParamDef *row, int mode) {
  if (!equalIgnoringCase(tokens[0], optionName)) return 0;
  const bool tuner = mode == OPTIONS_TUNER;
  const LineReport r{zc, lineNumber, tuner ? "ZVL_load_tuner_file" : "ZVL_load_param_file"};
  if (tokenCount == 1) {
    if (tuner) return 1;
    if (r.byName()) {
      logMessage(zc, "ZVL_set_param missing argument for '%s'\n", optionName);
    } else {
      logMessage(zc, "%s missing argument for '%s', line %d\n", r.reader, optionName, lineNumber);
    }
    return -1;
  }
  // By name, extra tokens refuse the setting. In a parameter file they are reported and the first
  // value is still read.
  if (tokenCount > 2 && !tuner) {
    if (r.byName()) {
      logMessage(zc, "ZVL_set_param found extra tokens for '%s'\n", optionName);
      return -1;
    }
    logMessage(zc, "%s found extra tokens for '%s', line %d\n", r.reader, optionName, lineNumber);
  }
  int32_t number = 0;
  // A number is tried before a word, so a text that begins with digits is read as a number even
  // for rows with named values: "3x" gives 3.
  if (!readInteger(tokens[1], &number)) return readWord(r, row, optionName, tokens[1], value);
  const int rc = checkNumber(r, row, optionName, number);
  if (rc == 1) *value = number;
  return rc;
}

int applyOptionLine(ZV_context *zc, int lineNumber, int tokenCount, const char *const *tokens, int mode,
                    int *kind) {
  *kind = OPTION_KIND_NONE;
  const char *name = tokens[0];
  for (int32_t slot : kFirstSlots) {
    // The slot map holds row numbers counted from one, hence the subtraction.
    const ParamDef *row = &paramTable[paramSlotMap()[slot] - 1];
    // A non-zero result, success or error, means that the name matched, and ends the search.
    if (int rc = applyIntegerLike(zc, row, row->name, lineNumber, tokenCount, tokens, mode, kind)) return rc;
  }
  // The rows tried first come up again here, but the name has already failed to match them, so
  // they return 0 once more.
  for (const ParamDef &row : paramTable) {
    if (!isIntegerLike(&row)) continue;
    if (int rc = applyIntegerLike(zc, &row, row.name, lineNumber, tokenCount, tokens, mode, kind)) return rc;
  }
  if (const DeprecatedParamName *retired = findDeprecatedParamName(name)) {
    return applyDeprecated(zc, *retired, lineNumber, tokenCount, tokens, mode, kind);
  }
  for (const ParamDef &row : paramTable) {
    if (row.type != PARAM_STRING || !equalIgnoringCase(row.name, name)) continue;
    *kind = OPTION_KIND_STRING;
    return applyString(zc, &row, lineNumber, tokenCount, tokens, mode);
  }
  // Float rows come last and are looked up by findParamRowByName. A row of another type found here
  // counts as an unknown name.
  const ParamDef *row = findParamRowByName(zc, name);
  if (row != nullptr && row->type == PARAM_FLOAT) {
    return applyFloat(zc, row, name, lineNumber, tokenCount, tokens, mode, kind);
  }
  if (lineNumber >= 0) {
    logMessage(zc, "ZV_load_param_file found unknown token '%s', line %d\n", name, lineNumber);
  } else {
    logMessage(zc, "ZV_set_param found unknown token '%s'\n", name);
  }
  return -3;
}
