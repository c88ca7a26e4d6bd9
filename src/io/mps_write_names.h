// The names the MPS writer gives the variables or the constraints of a model:
// the model's own name where the reader takes it back unchanged (at most 127
// characters, no white space, not reserved, not taken by an earlier item of
// the family), else a generated name ("X%d", "C%d", with a suffix when that
// is taken too).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "io/mps_buffer.h"
#include "io/mps_name_table.h"

class MpsWriteNames {
 public:
  // given: the model's names (NULL, or NULL entries, for none); reserved:
  // names no item of the family may carry.
  MpsWriteNames(ZV_context *zc, int32_t count, const char *const *given, char prefix,
                std::initializer_list<std::string_view> reserved);

  const char *operator[](int32_t i) const { return taken_.name(entryOf_[i]); }

 private:
  MpsNameTable taken_;
  MpsBuffer<int64_t> entryOf_;  // the entry of taken_ that holds item i's name
};

// True when the reader reads the name back as one field of its limits.
bool mpsNameFits(std::string_view name);
