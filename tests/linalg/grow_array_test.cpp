/*
 * Checks arrays of 32-bit integers, 64-bit integers and doubles that grow on demand, looking at
 * both the stored values and the exact capacities. Each array is created with a length and a fill
 * value, then extended by pushes or an explicit reserve, copied, and freed by the function of its
 * own element type. The last test makes the second allocation of a creation fail and expects the
 * fatal error as an exception.
 */
#include <gtest/gtest.h>

#include <vector>

#include "context/fatal_error.h"
#include "linalg/grow_array.h"
#include "support/test_support.h"

namespace {

std::vector<int32_t> ints(const GrowArray *a) { return std::vector<int32_t>(a->ints, a->ints + a->length); }

TEST(GrowArray, PushesDoubleTheCapacity) {
  zvtest::ContextFixture zc;
  GrowArray *a = intArrayNew(zc.get(), 0, 42);
  EXPECT_EQ(a->length, 0);
  EXPECT_EQ(a->capacity, 0);
  std::vector<int64_t> capacities;
  // The capacity starts at 0, where doubling alone would get nowhere, so the first push makes it
  // 1; the next two give 2 and 4.
  for (int32_t v : {7, 8, 9}) {
    intArrayPush(zc.get(), a, v);
    capacities.push_back(a->capacity);
  }
  EXPECT_EQ(capacities, (std::vector<int64_t>{1, 2, 4}));
  EXPECT_EQ(ints(a), (std::vector<int32_t>{7, 8, 9}));
  for (int32_t v = 0; v < 100; ++v) intArrayPush(zc.get(), a, v);
  EXPECT_EQ(a->length, 103);
  // Three plus 100 entries make 103, and doubling from 4 first covers that at 128.
  EXPECT_EQ(a->capacity, 128);
  EXPECT_EQ(a->ints[102], 99);
  intArrayFree(a);

  GrowArray *b = intArrayNew(zc.get(), 1, 0);
  intArrayPush(zc.get(), b, 5);
  EXPECT_EQ(b->length, 2);
  EXPECT_EQ(b->capacity, 2);
  EXPECT_EQ(ints(b), (std::vector<int32_t>{0, 5}));
  intArrayReserve(zc.get(), b, 10);
  // An explicit reserve yields exactly the requested 10, not the next power of two.
  EXPECT_EQ(b->capacity, 10);
  EXPECT_EQ(ints(b), (std::vector<int32_t>{0, 5}));
  intArrayFree(b);
}

TEST(GrowArray, CopiesHaveNoSpareCapacity) {
  zvtest::ContextFixture zc;
  GrowArray *a = int64ArrayNew(zc.get(), 0, 0);
  int64ArrayReserve(zc.get(), a, 8);
  // 2^53 + 1 has no exact double, so a copy that passed through floating point would change it.
  const int64_t big = (int64_t{1} << 53) + 1;
  for (int64_t v : {big, -big, int64_t{3}}) int64ArrayPush(zc.get(), a, v);
  EXPECT_EQ(a->capacity, 8);
  GrowArray *c = int64ArrayCopy(zc.get(), a);
  EXPECT_EQ(c->length, 3);
  EXPECT_EQ(c->capacity, 3);
  EXPECT_EQ(std::vector<int64_t>(c->int64s, c->int64s + 3), (std::vector<int64_t>{big, -big, 3}));
  int64ArrayFree(a);
  int64ArrayFree(c);

  GrowArray *d = doubleArrayNew(zc.get(), 4, -1.5);
  EXPECT_EQ(std::vector<double>(d->doubles, d->doubles + d->length), (std::vector<double>(4, -1.5)));
  doubleArrayPush(zc.get(), d, 2.25);
  GrowArray *e = doubleArrayCopy(zc.get(), d);
  EXPECT_EQ(e->capacity, 5);
  EXPECT_EQ(e->doubles[4], 2.25);
  doubleArrayFree(d);
  doubleArrayFree(e);

  GrowArray *f = intArrayNew(zc.get(), 3, 9);
  GrowArray *g = intArrayCopy(zc.get(), f);
  EXPECT_EQ(ints(g), (std::vector<int32_t>{9, 9, 9}));
  intArrayFree(f);
  intArrayFree(g);
}

TEST(GrowArray, FailedBufferAllocationReleasesTheRecord) {
  zvtest::ContextFixture zc;
  zc->options.outlev = 0;
  {
    zvtest::ForcedAllocationFailure failure(1);  // the record succeeds, the buffer fails
    EXPECT_THROW(doubleArrayNew(zc.get(), 16, 1.0), ZvFatalError);
  }
  // A leak of the record would be reported by the leak checker.
}

}  // namespace
