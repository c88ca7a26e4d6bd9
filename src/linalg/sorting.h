// Quicksorts with an int payload, stable counting sorts of small-integer keys
// that also return the permutation, and the linear-time ordering of a
// coordinate matrix by row and column.
#pragma once

#include <cstdint>

#include "context/context.h"

// Ascending sorts of keys[lo..hi] (inclusive), moving the payload with the
// keys. Not stable. The recursion always descends into the smaller part, so
// its depth stays logarithmic.
void quickSortDoubleInt(double keys[], int32_t payload[], int32_t lo, int32_t hi);
void quickSortIntInt(int32_t keys[], int32_t payload[], int32_t lo, int32_t hi);
void quickSortDouble(double keys[], int32_t lo, int32_t hi);
void quickSortInt(int32_t keys[], int32_t lo, int32_t hi);

// Stable counting sorts: sorted receives the n keys in ascending order and
// perm[p] the input index of the element now at p. counts is work space of
// nkeys entries. Keys run 0 .. nkeys - 1, or 1 .. nkeys for the forms that
// say so; keys outside that range are the caller's fault. sorted must not be keys.
void countingSortLong(ZV_context *zc, const int64_t keys[], int64_t sorted[], int64_t perm[],
                      int64_t counts[], int32_t nkeys, int64_t n);  // 1-based keys
void countingSortInt(const int32_t keys[], int32_t sorted[], int64_t perm[] /* or null */,
                     int64_t counts[], int32_t nkeys, int64_t n);
void countingSortIntPerm(const int32_t keys[], int32_t sorted[], int32_t perm[], int32_t counts[],
                         int32_t nkeys, int32_t n);
void countingSortInt1(ZV_context *zc, const int32_t keys[], int32_t sorted[], int32_t perm[],
                      int32_t counts[], int32_t nkeys, int32_t n);  // 1-based keys

// Orders the *nnz entries by row, then column (sortCooByColRow: by column,
// then row), in place and stably; perm[e] receives the new position of input
// entry e (not written when *nnz < 2). With merge set, entries with equal row
// and column are summed into one and *nnz drops to the number kept; perm
// still refers to the positions before merging.
void sortCooByRowCol(ZV_context *zc, int32_t merge, int32_t nrows, int32_t ncols, int64_t *nnz,
                     int32_t rows[], int32_t cols[], double vals[] /* or null */, int64_t perm[]);
void sortCooByColRow(ZV_context *zc, int32_t merge, int32_t nrows, int32_t ncols, int64_t *nnz,
                     int32_t rows[], int32_t cols[], double vals[] /* or null */, int64_t perm[]);

// 1 when n < 2 or x is non-decreasing (strictly increasing with strict = 1).
int isAscendingInt(const int32_t x[], int32_t n, int32_t strict);
