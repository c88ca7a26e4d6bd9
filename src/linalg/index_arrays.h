// In-place edits of index arrays and blocks of entries, used when rows are
// removed from a packed store.
#pragma once

#include <cstdint>

// Lowers by one every arr[i] > k for from <= i < to.
void decrementIndicesAbove(int from, int to, int k, int *arr);

// With k = b - a + 1 and L = c - a + 1, when k >= 1 and c > b: rotates the L
// entries from index `first` left by k, so that the entry at first + i then
// holds what was at first + ((i + k) mod L). Otherwise nothing happens.
template <typename T>
void rotateRange(T *arr, int a, int b, int c, int first) {
  const int k = b - a + 1;
  const int length = c - a + 1;
  if (k < 1 || c <= b) return;
  int g = k;
  int r = length;
  while (g != r) {
    if (g > r) {
      g -= r;
    } else {
      r -= g;
    }
  }
  const int end = first + length;
  for (int s = first; s < first + g; ++s) {
    const T saved = arr[s];
    int p = s;
    while (true) {
      int next = p + k;
      if (next >= end) next -= length;
      if (next == s) break;
      arr[p] = arr[next];
      p = next;
    }
    arr[p] = saved;
  }
}

inline void rotateIntRange(int *arr, int a, int b, int c, int first) { rotateRange(arr, a, b, c, first); }

template <typename T>
void rotatePtrRange(T *arr, int a, int b, int c, int first) {
  static_assert(sizeof(T) == 8, "entries of 8 bytes");
  rotateRange(arr, a, b, c, first);
}

// When first < last: the entry at `last` moves to `first`, the entries
// first .. last - 1 move up one place.
template <typename T>
void moveLastToFront(int first, int last, T *arr) {
  static_assert(sizeof(T) == 8, "entries of 8 bytes");
  if (first >= last) return;
  const T saved = arr[last];
  for (int i = last; i > first; --i) arr[i] = arr[i - 1];
  arr[first] = saved;
}

// When 1 <= first < last: the entry at first - 1 moves to last - 1, the
// entries first .. last - 1 move down one place.
template <typename T>
void moveFrontToBack(int first, int last, T *arr) {
  static_assert(sizeof(T) == 8, "entries of 8 bytes");
  if (first >= last || first < 1) return;
  const T saved = arr[first - 1];
  for (int i = first; i < last; ++i) arr[i - 1] = arr[i];
  arr[last - 1] = saved;
}
