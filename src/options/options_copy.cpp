/*
 * Deep copies of options blocks, driven by the parameter table: one raw copy moves the numbers,
 * then each string row gets its own text. The snapshot fills a private block this way and swaps it
 * back on destruction.
 */
#include "options/options_copy.h"

#include <cstring>
#include <utility>

#include "context/alloc.h"
#include "options/param_access.h"
#include "options/param_table.h"

void freeOptionStrings(SolverOptions *block) {
  for (const ParamDef &row : paramTable) {
    if (row.type == PARAM_STRING) freeChars(optionSlotAs<char *>(block, row.slot));
  }
}

void copyOptionsBlock(ZV_context *zc, SolverOptions *dst, const SolverOptions *src) {
  if (dst == src) return;
  freeOptionStrings(dst);
  std::memcpy(static_cast<void *>(dst), src, sizeof(SolverOptions));
  // The raw copy left src's pointers in dst. All are cleared before the first allocation, so a
  // throw leaves none that two blocks would free.
  for (const ParamDef &row : paramTable) {
    if (row.type == PARAM_STRING) *optionSlotAs<char *>(dst, row.slot) = nullptr;
  }
  for (const ParamDef &row : paramTable) {
    if (row.type != PARAM_STRING) continue;
    storeStringOption(zc, optionSlotAs<char *>(dst, row.slot), *optionSlotAs<char *>(src, row.slot));
  }
}

void restoreOptionsBlock(ZV_context *zc, const SolverOptions *saved) { copyOptionsBlock(zc, &zc->options, saved); }

OptionsSnapshot::OptionsSnapshot(ZV_context *zc) : zc_(zc) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(SolverOptions));
  saved_ = static_cast<SolverOptions *>(block);
  try {
    copyOptionsBlock(zc, saved_, &zc->options);
  } catch (...) {
    // No destructor runs after a throwing constructor, so the block is released here.
    freeOptionStrings(saved_);
    freeBytes(&block);
    throw;
  }
}

// Swapping the blocks cannot fail; the values set meanwhile go with the copy.
OptionsSnapshot::~OptionsSnapshot() {
  std::swap(zc_->options, *saved_);
  freeOptionStrings(saved_);
  void *block = saved_;
  freeBytes(&block);
}
