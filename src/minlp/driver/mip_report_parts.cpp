// The shared parts of the mixed-integer final reports.
#include "minlp/driver/mip_report_parts.h"

#include "context/context.h"

#include "output/exit_text.h"
#include "output/message.h"

namespace zorvan {

namespace {

// Prints the common pieces of a mixed-integer final report through logMessage: the EXIT line of a
// result code, a fallback for unknown codes, and the vectors. The code lookup reports whether it
// found a text, which leaves the caller to choose another one when it did not. The vectors depend
// on outlev and the model's sizes and names, not on the result code.
constexpr int kVectorLevel = 5;  // outlev that shows the solution vector

struct ExitText {
  int code;
  const char *text;
};

// The lookup takes the first match, so a code should appear once. 0, -100, -403 and -413 have no
// entry here and make it return false.
constexpr ExitText kSharedTexts[] = {
    {-300, "EXIT: Problem appears to be unbounded.\n"},
    {-400, "EXIT: Iteration limit reached. Integer feasible point found.\n"},
    {-401, "EXIT: Time limit reached. Integer feasible point found.\n"},
    {-402, "EXIT: Function evaluation limit reached. Integer feasible point found.\n"},
    {-404, "EXIT: Terminating at first integer feasible point.\n"},
    {-405, "EXIT: Subproblem solve limit reached. Integer feasible point found.\n"},
    {-406, "EXIT: Node limit reached. Integer feasible point found.\n"},
    {-410, "EXIT: Iteration limit reached. No integer feasible point found.\n"},
    {-411, "EXIT: Time limit reached. No integer feasible point found.\n"},
    {-412, "EXIT: Function evaluation limit reached. No integer feasible point found.\n"},
    {-415, "EXIT: Subproblem solve limit reached. No integer feasible point found.\n"},
    {-416, "EXIT: Node limit reached. No integer feasible point found.\n"},
    {-500, "EXIT: Callback function error.\n"},
    {-501, "EXIT: LP solver error.\n"},
    {-502, "EXIT: Evaluation error.\n"},
    {-503, "EXIT: Not enough memory available to solve problem.\n"},
    {-504, "EXIT: Termination by user.\n"},
};

}  // namespace

bool print_shared_mip_exit_text(ZV_context *zc, int code) {
  for (const ExitText &entry : kSharedTexts) {
    if (entry.code != code) continue;
    logMessage(zc, "%s", entry.text);
    return true;
  }
  return false;
}

void print_unknown_mip_exit_text(ZV_context *zc, int code) {
  logMessage(zc, "EXIT: Termination code %d.\n", code);
  logMessage(zc, "      Zorvan could not solve the problem.\n");
}

void print_mip_vectors(ZV_context *zc, const double *x, const double *c) {
  const int outlev = zc->options.outlev;
  // Constraints need exactly level 6; a null c skips this block but not the solution vector below.
  if (outlev == kVectorLevel + 1 && zc->app_m > 0 && c != nullptr) {
    logMessage(zc, "Constraint Vector\n-----------------\n");
    for (int i = 0; i < zc->app_m; ++i) {
      // Names can be missing as a whole array or for a single entry; either way the zero-based
      // index is printed instead.
      if (zc->app_cNames != nullptr && zc->app_cNames[i] != nullptr) {
        logMessage(zc, "%25s = %19.11e\n", zc->app_cNames[i], c[i]);
      } else {
        logMessage(zc, "c[%8d] = %19.11e\n", i, c[i]);
      }
    }
    logMessage(zc, "\n");
  }
  // The levels are compared for equality, so level 6 prints both vectors, 5 only the solution, and
  // 7 neither.
  if (outlev != kVectorLevel && outlev != kVectorLevel + 1) return;
  logMessage(zc, "Solution Vector\n---------------\n");
  for (int j = 0; j < zc->app_n; ++j) {
    // Without a type array each variable is taken as continuous and gets no suffix.
    const int type = zc->app_xType != nullptr ? zc->app_xType[j] : ZVL_VARTYPE_CONTINUOUS;
    const char *kind = type == ZVL_VARTYPE_INTEGER ? "  (integer variable)" : type == ZVL_VARTYPE_BINARY ? "  (binary variable)" : "";
    if (zc->app_xNames != nullptr && zc->app_xNames[j] != nullptr) {
      logMessage(zc, "%25s = %19.11e%s\n", zc->app_xNames[j], x[j], kind);
    } else {
      logMessage(zc, "x[%8d] = %19.11e%s\n", j, x[j], kind);
    }
  }
  logMessage(zc, "\n");
}

}  // namespace zorvan
