// Reading and writing options files, and their exported calls.
#include "options/options_file.h"

#include <optional>
#include <string>

#include "context/api_call.h"
#include "context/both_families.h"
#include "options/param_access.h"
#include "options/param_docs.h"
#include "options/tuner_file.h"
#include "output/message.h"
#include "output/release.h"
#include "output/text_file.h"

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Puts "# " before each line of the text. A final newline opens no further line: "a\nb\n" gives "#
// a" and "# b", since begin then equals the size.
void writeCommentLines(FILE *stream, const std::string &text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t end = text.find('\n', begin);
    const size_t stop = end == std::string::npos ? text.size() : end;
    std::fprintf(stream, "# %s\n", text.substr(begin, stop - begin).c_str());
    begin = stop + 1;
  }
}

void writeSettingLine(FILE *stream, const SolverOptions &o, const ParamDef &row) {
  switch (row.type) {
    case PARAM_FLOAT:
      std::fprintf(stream, "%-24s  %g\n", row.name, *optionSlotAs<double>(&o, row.slot));
      break;
    case PARAM_STRING:
      if (const char *text = *optionSlotAs<char *>(&o, row.slot)) {
        std::fprintf(stream, "%-24s  %s\n", row.name, text);
      } else {
        // An unset string is written as a comment, so reading the file back leaves the option
        // alone instead of setting it to ".".
        std::fprintf(stream, "# %-24s  .\n", row.name);
      }
      break;
    default:
      std::fprintf(stream, "%-24s  %d\n", row.name, *optionSlotAs<int32_t>(&o, row.slot));
      break;
  }
}

int loadParamFile(ZV_context *zc, const char *fn, const char *path) {
  const ApiCall call{zc, fn, CallKind::Query};
  TextFile file;
  if (int rc = openOptionsInput(call, path, "ERROR: Cannot call ZVL_load_param_file while solving.\n",
                                "ERROR: Zorvan could not open file '%s' for input.\n", &file)) {
    return rc;
  }
  int tunerFileNamed = 0;
  // Only the reading holds the lock; the tuner file is loaded after it is released. The flag is
  // set only when the stream named tuner_optionsfile and tuner is on.
  const int rc = call.locked([&] { return readOptionsStream(zc, file.get(), OPTIONS_NORMAL, &tunerFileNamed); });
  // Codes below -1 are not line failures and go back unchanged. After -1 the tuner file is still
  // loaded if named, and either failure ends as -521.
  if (rc < -1) return rc;
  const bool tunerFailed = tunerFileNamed != 0 && loadTunerFile(zc, zc->options.tuner_optionsfile) != 0;
  return rc == -1 || tunerFailed ? -521 : 0;
}

int saveParamFile(ZV_context *zc, const char *fn, const char *path) {
  const ApiCall call{zc, fn, CallKind::Query};
  if (int rc = call.validContext()) return rc;
  if (int rc = call.notNull(path, "path")) return rc;
  // Mode "w" empties an existing file, so the checks come before it.
  const TextFile file(path, "w");
  if (!file) {
    logMessage(zc, "WARNING: Zorvan could not open file '%s' for output.\n", path);
    return -505;
  }
  return call.guarded([&] {
    writeOptionsStream(zc, file.get());
    return 0;
  });
}

}  // namespace

// The order decides which code a caller sees: a running solve gives -515 even with a NULL path.
// openMessage is itself the format string, so it must hold exactly one %s.
int openOptionsInput(const ApiCall &call, const char *path, const char *solvingMessage,
                     const char *openMessage, TextFile *file) {
  if (int rc = call.enter()) return rc;
  if (call.zc->inSolve != 0) {
    logMessage(call.zc, "%s", solvingMessage);
    return -515;
  }
  if (int rc = call.notNull(path, "path")) return rc;
  if (file->open(path, "r")) return 0;
  logMessage(call.zc, openMessage, path);
  return -505;
}

// Cuts the line by writing NUL over the separator after each token; the tokens point into line and
// last only as long as it. "maxit 20 # x" gives "maxit" and "20", while "a#b" stays one token
// because '#' is tested only at a token's start.
int tokenizeOptionLine(char *line, const char *tokens[kMaxOptionTokens]) {
  int count = 0;
  char *p = line;
  while (true) {
    while (isSeparator(*p)) ++p;
    if (*p == '\0' || *p == '#') break;
    tokens[count++] = p;
    // Stopping before the scan for the token's end leaves its text uncut, trailing newline
    // included, and keeps count within the array.
    if (count == kMaxOptionTokens) break;  // the last token keeps the rest of the line
    while (*p != '\0' && !isSeparator(*p)) ++p;
    if (*p == '\0') break;
    *p++ = '\0';
  }
  return count;
}

int readOptionsStream(ZV_context *zc, FILE *stream, int mode, int *tunerFileNamed) {
  if (tunerFileNamed != nullptr) *tunerFileNamed = 0;
  bool failed = false;
  bool namesTunerFile = false;
  std::optional<TunerLineRecorder> tuner;
  if (mode == OPTIONS_TUNER) tuner.emplace(zc);
  char buffer[kOptionLineBuffer];
  int lineNumber = 0;
  while (std::fgets(buffer, sizeof buffer, stream) != nullptr) {
    ++lineNumber;
    const char *tokens[kMaxOptionTokens];
    const int count = tokenizeOptionLine(buffer, tokens);
    if (count == 0) continue;
    int kind = OPTION_KIND_NONE;
    // A failed line is reported and skipped, and reading goes on, so the lines after it still take
    // effect; -1 comes only at the end.
    if (applyOptionLine(zc, lineNumber, count, tokens, mode, &kind) < 0) {
      logMessage(zc, "ERROR: Zorvan option '%s', was not set correctly.\n", tokens[0]);
      logMessage(zc, "       This option will be ignored if the optimization continues.\n");
      failed = true;
      continue;
    }
    // Reached only by lines that did not fail; the continue above keeps refused ones out of the
    // recorder and out of namesTunerFile.
    if (tuner) tuner->record(count, tokens, kind);
    if (mode == OPTIONS_NORMAL && equalIgnoringCase(tokens[0], "tuner_optionsfile")) namesTunerFile = true;
  }
  if (tuner) tuner->finish();
  // The tuner setting counts as it stands at the end, whatever the line order.
  if (tunerFileNamed != nullptr && namesTunerFile && zc->options.tuner != 0) *tunerFileNamed = 1;
  return failed ? -1 : 0;
}

void writeOptionsStream(ZV_context *zc, FILE *stream) {
  std::fprintf(stream, "\n# Quenmar %.14s Options file\n", ZV_RELEASE_TEXT);
  std::fprintf(stream, "# Each setting is an option name and its value; '#' starts a comment.\n\n");
  for (const ParamDef &row : paramTable) {
    if ((row.flags & PARAM_INTERNAL) != 0) continue;
    // The description and the listed values are joined into one text, one value to a line, so
    // writeCommentLines can mark each line, including those inside a multi-line description.
    std::string comment = std::string(row.description) + "\n";
    for (int k = 0; k < listedParamValueCount(&row); ++k) {
      comment += "    " + paramValueDocText(*listedParamValue(&row, k)) + "\n";
    }
    writeCommentLines(stream, comment);
    writeSettingLine(stream, zc->options, row);
    std::fputs("\n", stream);
  }
}

extern "C" {

ZV_EXPORT_BOTH_FAMILIES(load_param_file, loadParamFile, (ZV_context *zc, const char *path), path)
ZV_EXPORT_BOTH_FAMILIES(save_param_file, saveParamFile, (ZV_context *zc, const char *path), path)

ZV_API int ZVL_load_param_filep(ZV_context *zc, FILE *stream, int mode, int *tunerFileNamed) {
  const ApiCall call{zc, "ZVL_load_param_filep", CallKind::Query};
  if (int rc = call.validContext()) return rc;
  if (int rc = call.notNull(stream, "stream")) return rc;
  if (mode != OPTIONS_NORMAL && mode != OPTIONS_TUNER) return -521;
  // Unlike loadParamFile this does not load the tuner file; it only reports through tunerFileNamed
  // and leaves the loading to the caller.
  return call.locked([&] { return readOptionsStream(zc, stream, mode, tunerFileNamed); });
}

ZV_API int ZVL_save_param_filep(ZV_context *zc, FILE *stream) {
  const ApiCall call{zc, "ZVL_save_param_filep", CallKind::Query};
  if (int rc = call.validContext()) return rc;
  if (int rc = call.notNull(stream, "stream")) return rc;
  return call.guarded([&] {
    writeOptionsStream(zc, stream);
    return 0;
  });
}

}  // extern "C"
