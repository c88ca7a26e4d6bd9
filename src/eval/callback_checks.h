// Checks shared by the callback registration calls.
#pragma once

#include <cstdint>

#include "context/api_call.h"
#include "linalg/work_array.h"

struct EvalCallback;

// -517 for a NULL callback handle; `firstCall` (or NULL) names the creator
// that the second message line points the host to.
int checkCallbackHandle(const ApiCall &call, const EvalCallback *cb, const char *firstCall);

// "<noun> index %d is specified more than once in the array <array> passed
// to <fn>()" as an error record with `code`.
int duplicateIndexError(const ApiCall &call, int code, const char *noun, int index, const char *array,
                        const char *fn);

// Marks over the indices 0 .. n-1 of one family.
class IndexMarks {
 public:
  IndexMarks(ZV_context *zc, int64_t n) : marks_(zc, n) {}
  bool test(int32_t i) const { return marks_[i] != 0; }
  // Marks i; false when it was marked already.
  bool set(int32_t i) {
    if (marks_[i] != 0) return false;
    marks_[i] = 1;
    return true;
  }

 private:
  WorkArray<int32_t> marks_;
};
