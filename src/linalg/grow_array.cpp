/*
 * Implements the three public array kinds through one set of templates, with the public functions
 * at the end only choosing the element type. Creation and copying share newSized, which obtains
 * record and buffer and sets both counts; the caller then writes the elements. Pushing goes
 * through the same reserve step that callers can use directly. The record does not store its
 * element kind, so an array must be used with the functions of the kind that created it.
 */
#include "linalg/grow_array.h"

#include <algorithm>
#include <limits>

#include "context/alloc.h"
#include "context/fatal_error.h"
#include "linalg/vector_kernels.h"
#include "linalg/work_array.h"

namespace {

// Selects the union member for T. It returns a reference to the pointer itself, so the allocation
// helpers can replace it in the record.
template <typename T>
T *&buffer(GrowArray *a);
template <>
int32_t *&buffer<int32_t>(GrowArray *a) { return a->ints; }
template <>
int64_t *&buffer<int64_t>(GrowArray *a) { return a->int64s; }
template <>
double *&buffer<double>(GrowArray *a) { return a->doubles; }


void fill(ZV_context *zc, int64_t n, int32_t value, int32_t *x) {
  // The int fill takes a 32-bit count.
  constexpr int64_t kChunk = std::numeric_limits<int32_t>::max();
  // For n = 5000000000 the chunks are 2147483647, 2147483647 and 705032706 elements. An n of zero
  // makes no call.
  for (int64_t done = 0; done < n; done += kChunk) {
    vecIfill(zc, static_cast<int32_t>(std::min(kChunk, n - done)), value, x + done, 1);
  }
}
void fill(ZV_context *zc, int64_t n, int64_t value, int64_t *x) { vecLfill(zc, n, value, x, 1); }
void fill(ZV_context *zc, int64_t n, double value, double *x) { vecDfill_64(zc, n, value, x, 1); }

void copy(ZV_context *zc, int64_t n, const int32_t *x, int32_t *y) { vecIcopy_64(zc, n, x, 1, y, 1); }
void copy(ZV_context *zc, int64_t n, const int64_t *x, int64_t *y) { vecLcopy(zc, n, x, 1, y, 1); }
void copy(ZV_context *zc, int64_t n, const double *x, double *y) { blasDcopy_64(zc, n, x, 1, y, 1); }

GrowArray *newRecord(ZV_context *zc) {
  void *record = nullptr;
  allocBytes(zc, &record, sizeof(GrowArray));
  return static_cast<GrowArray *>(record);
}

void freeRecord(GrowArray *a) {
  void *record = a;
  freeBytes(&record);
}

// A record with a buffer of n elements (none for n <= 0); the record is
// released again when the buffer cannot be had.
template <typename T>
GrowArray *newSized(ZV_context *zc, int64_t n) {
  GrowArray *a = newRecord(zc);
  // Clamped before use, so a negative size is never converted to a huge unsigned count or stored
  // as the length.
  if (n < 0) n = 0;
  try {
    if (n > 0) allocArray(zc, &buffer<T>(a), static_cast<uint64_t>(n));
  } catch (const ZvFatalError &) {
    freeRecord(a);
    throw;
  }
  // The elements are not set yet; arrayNew and arrayCopy fill them next.
  a->length = n;
  a->capacity = n;
  return a;
}

template <typename T>
GrowArray *arrayNew(ZV_context *zc, int64_t n, T value) {
  GrowArray *a = newSized<T>(zc, n);
  fill(zc, a->length, value, buffer<T>(a));
  return a;
}

template <typename T>
void arrayFree(GrowArray *a) {
  if (a == nullptr) return;
  // The buffer goes first, because its pointer lives in the record.
  freeArray(&buffer<T>(a));
  freeRecord(a);
}

template <typename T>
void arrayReserve(ZV_context *zc, GrowArray *a, int64_t capacity) {
  if (capacity < 0) capacity = 0;
  allocArray(zc, &buffer<T>(a), static_cast<uint64_t>(capacity));
  // Set only after the allocation returns, so a throw leaves the old capacity recorded.
  a->capacity = capacity;
}

template <typename T>
void arrayPush(ZV_context *zc, GrowArray *a, T value) {
  // Capacities run 1, 2, 4, 8 from an empty array, which keeps reallocations rare: the fifth push
  // grows 4 to 8. Starting at 1 matters because doubling 0 would stay at 0.
  if (a->length >= a->capacity) arrayReserve<T>(zc, a, a->capacity <= 0 ? 1 : 2 * a->capacity);
  buffer<T>(a)[a->length++] = value;
}

template <typename T>
GrowArray *arrayCopy(ZV_context *zc, const GrowArray *src) {
  GrowArray *a = newSized<T>(zc, src->length);
  // The cast is needed only because buffer takes a non-const record; the source is just read.
  copy(zc, a->length, buffer<T>(const_cast<GrowArray *>(src)), buffer<T>(a));
  return a;
}

}  // namespace

GrowArray *intArrayNew(ZV_context *zc, int64_t n, int32_t value) { return arrayNew<int32_t>(zc, n, value); }
GrowArray *int64ArrayNew(ZV_context *zc, int64_t n, int64_t value) { return arrayNew<int64_t>(zc, n, value); }
GrowArray *doubleArrayNew(ZV_context *zc, int64_t n, double value) { return arrayNew<double>(zc, n, value); }

void intArrayFree(GrowArray *a) { arrayFree<int32_t>(a); }
void int64ArrayFree(GrowArray *a) { arrayFree<int64_t>(a); }
void doubleArrayFree(GrowArray *a) { arrayFree<double>(a); }

void intArrayReserve(ZV_context *zc, GrowArray *a, int64_t capacity) { arrayReserve<int32_t>(zc, a, capacity); }
void int64ArrayReserve(ZV_context *zc, GrowArray *a, int64_t capacity) { arrayReserve<int64_t>(zc, a, capacity); }
void doubleArrayReserve(ZV_context *zc, GrowArray *a, int64_t capacity) { arrayReserve<double>(zc, a, capacity); }

void intArrayPush(ZV_context *zc, GrowArray *a, int32_t value) { arrayPush<int32_t>(zc, a, value); }
void int64ArrayPush(ZV_context *zc, GrowArray *a, int64_t value) { arrayPush<int64_t>(zc, a, value); }
void doubleArrayPush(ZV_context *zc, GrowArray *a, double value) { arrayPush<double>(zc, a, value); }

GrowArray *intArrayCopy(ZV_context *zc, const GrowArray *src) { return arrayCopy<int32_t>(zc, src); }
GrowArray *int64ArrayCopy(ZV_context *zc, const GrowArray *src) { return arrayCopy<int64_t>(zc, src); }
GrowArray *doubleArrayCopy(ZV_context *zc, const GrowArray *src) { return arrayCopy<double>(zc, src); }
