/*
 * Checks the rules that the context's allocators share: zeroed blocks, growth that keeps the
 * contents, and pointers reset on release or failure. One template takes an allocator and its
 * release function and runs them through a single sequence, each step working on the block the
 * step before left. The remaining tests force a failure or an impossible size, and look at the
 * thrown error directly or at the code that a guarded call turns it into.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "context/api_call.h"
#include "support/test_support.h"

namespace {

// Zero-filled new blocks, resize keeping contents, 0 keeping the block, and
// release resetting the pointer, for one allocator pair.
template <typename T>
void exercisePair(ZV_context *zc, void (*alloc)(ZV_context *, T **, uint64_t), void (*release)(T **)) {
  T *p = nullptr;
  alloc(zc, &p, 5);
  ASSERT_NE(p, nullptr);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(p[k], T(0));
  for (int k = 0; k < 3; ++k) p[k] = T(k + 1);
  alloc(zc, &p, 300);  // large enough to move the block
  for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], T(k + 1));
  T *kept = p;
  alloc(zc, &p, 0);
  EXPECT_EQ(p, kept);
  release(&p);
  EXPECT_EQ(p, nullptr);
  release(&p);  // a second release sees NULL
  EXPECT_EQ(p, nullptr);
}

TEST(Allocators, EveryPairFollowsTheSameRules) {
  zvtest::ContextFixture zc;
  exercisePair<int32_t>(zc.get(), allocInts, freeInts);
  // Three pairs share this element type but are separate functions, so each is run by itself.
  exercisePair<int64_t>(zc.get(), allocInt64s, freeInt64s);
  exercisePair<int64_t>(zc.get(), allocLongs, freeLongs);
  exercisePair<int64_t>(zc.get(), allocSizes, freeSizes);
  exercisePair<int64_t>(zc.get(), allocLpIndices, freeLpIndices);
  exercisePair<double>(zc.get(), allocDoubles, freeDoubles);
  exercisePair<char>(zc.get(), allocChars, freeChars);
  exercisePair<uint64_t>(zc.get(), allocBufferWords, freeBufferWords);
  // The byte pair takes a void pointer and does not fit the template; its size counts bytes, so
  // index 23 is the last one.
  void *bytes = nullptr;
  allocBytes(zc.get(), &bytes, 24);
  EXPECT_EQ(static_cast<unsigned char *>(bytes)[23], 0);
  freeBytes(&bytes);
  EXPECT_EQ(bytes, nullptr);
}

TEST(Allocators, FailedByteResizeLeavesNoDanglingPointer) {
  zvtest::ContextFixture zc;
  void *bytes = nullptr;
  allocBytes(zc.get(), &bytes, 24);
  {
    // No allocation is allowed from here to the end of the block, so the resize fails while a
    // block of 24 bytes is held.
    zvtest::ForcedAllocationFailure fail(0);
    EXPECT_THROW(allocBytes(zc.get(), &bytes, 48), ZvFatalError);
  }
  EXPECT_EQ(bytes, nullptr);
}

TEST(Allocators, ZeroElementsIntoNullNeverFails) {
  zvtest::ContextFixture zc;
  int32_t *p = nullptr;
  // The guard turns a fatal error into a return code, so 0 here means that nothing was thrown.
  const ApiCall call{zc.get(), "ZV_f"};
  EXPECT_EQ(call.guarded([&] {
    allocInts(zc.get(), &p, 0);
    return 0;
  }),
            0);
  freeInts(&p);
}

TEST(Allocators, SizeOverflowIsOutOfMemory) {
  zvtest::ContextFixture zc;
  zvtest::OutputCapture out(zc.get());
  double *p = nullptr;
  const ApiCall call{zc.get(), "ZV_f"};
  EXPECT_EQ(call.guarded([&] {
    // The byte count 2^62 * 8 wraps to 0 in 64 bits, so the overflow has to be noticed before the
    // multiplied size is used.
    allocDoubles(zc.get(), &p, UINT64_C(1) << 62);  // 2^65 bytes
    return 0;
  }),
            -503);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(out.text(), "ERROR: Not enough memory.\n");
}

}  // namespace
