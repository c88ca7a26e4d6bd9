// Shared fixtures of the unit tests.
#pragma once

#include <string>

#include "context/context.h"

namespace zvtest {

// Collects everything a context prints through its host output routine.
class OutputCapture {
 public:
  explicit OutputCapture(ZV_context *zc);
  ~OutputCapture();
  const std::string &text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  static int collect(const char *text, void *self);
  ZV_context *zc_;
  ZvPutsRoutine savedRoutine_;
  void *savedUser_;
  std::string text_;
};

// Makes the typed allocators fail after `allowed` successful allocations for
// the lifetime of the object.
class ForcedAllocationFailure {
 public:
  explicit ForcedAllocationFailure(long allowed);
  ~ForcedAllocationFailure();
};

// True when the context's mutex can be taken, that is, no call left it held.
bool contextMutexIsFree(ZV_context *zc);

// A context made by ZV_new, released at the end of the test; the test fails
// if a call left the context mutex held.
class ContextFixture {
 public:
  ContextFixture();
  ~ContextFixture();
  ZV_context *get() const { return zc_; }
  ZV_context *operator->() const { return zc_; }

 private:
  ZV_context *zc_ = nullptr;
};

}  // namespace zvtest
