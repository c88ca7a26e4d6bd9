// Running the host's routines of one evaluation, serialised across the
// process in the named critical section "evals" when asked. An exception
// (out of memory) thrown inside the section is carried past its end, so the
// section is always left.
#pragma once

#include <exception>

#include "context/context.h"

// Host routines are serialised when concurrent_evals is off and parallel
// work is possible: the caller runs inside a parallel region of more than one
// thread, or the root context has several threads or integer variables.
bool serializeHostRoutines(const ZV_context *zc);

template <typename Step>
int runHostStep(bool serialize, Step step) {
  if (!serialize) return step();
  int code = 0;
  std::exception_ptr failure;
#pragma omp critical(evals)
  {
    try {
      code = step();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
  return code;
}
