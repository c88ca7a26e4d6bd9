/*
 * Gives each item a distinct name that fits one MPS field. Reserved names enter the table first,
 * then usable given names, then generated ones. This order keeps a generated name from taking one
 * given to a later item.
 */
#include "io/mps_write_names.h"

#include <cstdio>

#include "io/mps_text.h"
#include "io/text_chars.h"

namespace {

constexpr int32_t kReserved = -2;  // index of a reserved name in the table

}  // namespace

bool mpsNameFits(std::string_view name) {
  if (name.empty() || name.size() > static_cast<size_t>(kMpsMaxField)) return false;
  for (char c : name) {
    if (isWhite(c)) return false;
  }
  return true;
}

MpsWriteNames::MpsWriteNames(ZV_context *zc, int32_t count, const char *const *given, char prefix,
                             std::initializer_list<std::string_view> reserved)
    : taken_(zc, count), entryOf_(zc) {
  entryOf_.resize(count, -1);
  for (std::string_view r : reserved) taken_.insert(r, kReserved);
  auto take = [&](int32_t i, std::string_view name) {
    // Read before the insert, while the entry count is still the new name's position.
    entryOf_[i] = taken_.entries();
    taken_.insert(name, i);
  };
  for (int32_t i = 0; i < count; ++i) {
    const char *name = given != nullptr ? given[i] : nullptr;
    if (name != nullptr && mpsNameFits(name) && taken_.lookup(name) == -1) take(i, name);
  }
  for (int32_t i = 0; i < count; ++i) {
    if (entryOf_[i] >= 0) continue;
    char name[64];
    std::snprintf(name, sizeof name, "%c%d", prefix, i);
    // With prefix X, item 3 tries X3, then X3_1, X3_2; reserved names count as taken, since their
    // index is not -1.
    for (int suffix = 1; taken_.lookup(name) != -1; ++suffix) {
      std::snprintf(name, sizeof name, "%c%d_%d", prefix, i, suffix);
    }
    take(i, name);
  }
}
