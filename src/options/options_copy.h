// Copies of options blocks. String options are owned by their block, so a
// copy gets its own copies of the texts and never shares them.
#pragma once

#include "context/context.h"

// dst := src; dst's old strings are freed first. If an allocation fails part-way
// dst holds the strings copied so far and NULL for the rest, never a shared one.
void copyOptionsBlock(ZV_context *zc, SolverOptions *dst, const SolverOptions *src);

// The context's options := saved (a block filled by copyOptionsBlock), which
// stays the caller's.
void restoreOptionsBlock(ZV_context *zc, const SolverOptions *saved);

// Frees the string options of a block and sets them to NULL.
void freeOptionStrings(SolverOptions *block);

// The context's options as they were at construction; the destructor puts
// them back (whatever happened in between) and releases the saved copy.
class OptionsSnapshot {
 public:
  explicit OptionsSnapshot(ZV_context *zc);
  ~OptionsSnapshot();
  OptionsSnapshot(const OptionsSnapshot &) = delete;
  OptionsSnapshot &operator=(const OptionsSnapshot &) = delete;

 private:
  ZV_context *zc_;
  SolverOptions *saved_ = nullptr;
};
