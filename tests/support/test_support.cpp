/*
 * Ties temporary changes of test state to object lifetimes: constructors install an output
 * routine, arm allocation failure or create a context, and destructors undo it. An output capture
 * must therefore end before its context does.
 */
#include "support/test_support.h"

#include <gtest/gtest.h>

#include "testing/alloc_failure.h"

namespace zvtest {

OutputCapture::OutputCapture(ZV_context *zc)
    : zc_(zc), savedRoutine_(zc->putsCallback), savedUser_(zc->putsUserParams) {
  zc_->putsCallback = &OutputCapture::collect;
  // The context holds this address until the destructor runs, so the capture must stay where it
  // is.
  zc_->putsUserParams = this;
}

OutputCapture::~OutputCapture() {
  zc_->putsCallback = savedRoutine_;
  zc_->putsUserParams = savedUser_;
}

int OutputCapture::collect(const char *text, void *self) {
  auto *capture = static_cast<OutputCapture *>(self);
  capture->text_ += text;
  return static_cast<int>(capture->text_.size());
}

ForcedAllocationFailure::ForcedAllocationFailure(long allowed) { armAllocationFailure(allowed); }

ForcedAllocationFailure::~ForcedAllocationFailure() { disarmAllocationFailure(); }

bool contextMutexIsFree(ZV_context *zc) {
  // trylock returns at once, so a mutex left held gives false instead of a hanging test.
  if (pthread_mutex_trylock(&zc->apiMutex) != 0) return false;
  pthread_mutex_unlock(&zc->apiMutex);
  return true;
}

ContextFixture::ContextFixture() {
  EXPECT_EQ(ZV_new(&zc_), 0);
}

ContextFixture::~ContextFixture() {
  // The pointer is still null if ZV_new failed without making a context; there is no mutex to test
  // then.
  if (zc_ == nullptr) return;
  EXPECT_TRUE(contextMutexIsFree(zc_)) << "a call left the context mutex held";
  ZV_free(&zc_);
}

}  // namespace zvtest
