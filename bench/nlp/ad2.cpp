/*
 * Holds each thread's active variable count, zero until an evaluation sets it.
 */
#include "ad2.h"
namespace nlpbench {
int &adActiveVars() {
  thread_local int n = 0;
  return n;
}
}  // namespace nlpbench
