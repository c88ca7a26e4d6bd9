// Append-only arrays of int32, int64 or double elements whose buffer doubles
// when full. Allocation goes through the context's typed allocators.
#pragma once

#include <cstdint>

#include "context/context.h"

struct GrowArray {
  union {  // the buffer of the array's one element kind
    int32_t *ints;
    int64_t *int64s;
    double *doubles;
  };
  int64_t length;    // elements in use
  int64_t capacity;  // elements the buffer holds
};

// n elements, all equal to value; length = capacity = n.
GrowArray *intArrayNew(ZV_context *zc, int64_t n, int32_t value);
GrowArray *int64ArrayNew(ZV_context *zc, int64_t n, int64_t value);
GrowArray *doubleArrayNew(ZV_context *zc, int64_t n, double value);

// Releases the buffer and the record; the caller's pointer is not cleared.
void intArrayFree(GrowArray *a);
void int64ArrayFree(GrowArray *a);
void doubleArrayFree(GrowArray *a);

// Resizes the buffer to exactly `capacity` elements (0 keeps an existing
// buffer) and stores the capacity; the length does not change.
void intArrayReserve(ZV_context *zc, GrowArray *a, int64_t capacity);
void int64ArrayReserve(ZV_context *zc, GrowArray *a, int64_t capacity);
void doubleArrayReserve(ZV_context *zc, GrowArray *a, int64_t capacity);

// Appends one element; a full buffer grows to twice its capacity (1 from 0).
void intArrayPush(ZV_context *zc, GrowArray *a, int32_t value);
void int64ArrayPush(ZV_context *zc, GrowArray *a, int64_t value);
void doubleArrayPush(ZV_context *zc, GrowArray *a, double value);

// A new array holding the source's elements, with no spare capacity.
GrowArray *intArrayCopy(ZV_context *zc, const GrowArray *src);
GrowArray *int64ArrayCopy(ZV_context *zc, const GrowArray *src);
GrowArray *doubleArrayCopy(ZV_context *zc, const GrowArray *src);
