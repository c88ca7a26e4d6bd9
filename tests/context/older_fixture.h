// A context made by ZVL_new for the tests of the older interface, released
// at the end of the test; the test fails if a call left its mutex held.
#pragma once

#include <gtest/gtest.h>

#include "support/test_support.h"
#include "zorvan.h"

namespace zvtest {

class OlderContextFixture {
 public:
  OlderContextFixture() : zc_(ZVL_new()) { EXPECT_NE(zc_, nullptr); }
  ~OlderContextFixture() {
    EXPECT_TRUE(contextMutexIsFree(zc_)) << "a call left the context mutex held";
    ZVL_free(&zc_);
  }
  OlderContextFixture(const OlderContextFixture &) = delete;
  OlderContextFixture &operator=(const OlderContextFixture &) = delete;
  ZV_context *get() const { return zc_; }
  ZV_context *operator->() const { return zc_; }

 private:
  ZV_context *zc_;
};

}  // namespace zvtest
