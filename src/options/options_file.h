// Options files: the line reader that applies one tokenised setting, the
// stream reader and the writer.
//
// A line is split at blanks, tabs, CR and LF into at most ten tokens; a '#'
// where a token would begin ends the line. Token 1 names the option, the
// others are its value. A negative line number marks a setting made by the
// by-name setters, which selects their forms of the messages.
#pragma once

#include <cstdio>

#include "context/api_call.h"
#include "context/context.h"
#include "options/param_table.h"
#include "output/text_file.h"

enum OptionsFileMode : int {
  OPTIONS_NORMAL = 0,
  OPTIONS_TUNER = 1,  // lone names accepted, values checked, strings not applied
};

// What applyOptionLine matched (its *kind).
enum OptionLineKind : int {
  OPTION_KIND_NONE = 0,
  OPTION_KIND_INTEGER = 1,  // integer, enum or bitset
  OPTION_KIND_FLOAT = 2,
  OPTION_KIND_STRING = 3,
};

constexpr int kOptionLineBuffer = 1024;
constexpr int kMaxOptionTokens = 10;

// Splits `line` in place; returns the token count. The tenth token keeps the
// rest of the line unchanged.
int tokenizeOptionLine(char *line, const char *tokens[kMaxOptionTokens]);

// A decimal number with optional fraction and exponent at the start of
// `text` (text after it is ignored); infinities, NaN and hexadecimal forms are
// not numbers here.
bool readDecimalNumber(const char *text, double *out);

// Applies one line: 1 applied, -1 recognised but not set (after a message),
// -3 unknown option name.
int applyOptionLine(ZV_context *zc, int lineNumber, int tokenCount, const char *const *tokens, int mode,
                    int *kind);

// Reads an integer, enum or bitset setting of `row` named `optionName` from
// the line: 0 when token 1 is not that name, 1 with *value set, -1 after a message.
int parseOptionLine(ZV_context *zc, const char *optionName, int lineNumber, int tokenCount,
                    const char *const *tokens, int32_t *value, const ParamDef *row, int mode);

// Applies every line of the stream (caller holds the context mutex): 0, or -1
// when a line failed. In normal mode *tunerFileNamed (may be NULL) tells
// whether the stream set tuner_optionsfile while tuner is on.
int readOptionsStream(ZV_context *zc, FILE *stream, int mode, int *tunerFileNamed);

// Writes every public option with its documentation and current value.
void writeOptionsStream(ZV_context *zc, FILE *stream);

// The checks of a call that reads a file (context, sticky error, running solve
// with `solvingMessage`, path) and the opening, reported with `openMessage`
// ("%s" is the path). 0 with `file` open, else the refusal code.
int openOptionsInput(const ApiCall &call, const char *path, const char *solvingMessage,
                     const char *openMessage, TextFile *file);
