/*
 * Maps names to indices by chained hashing over parallel arrays. An insert appends the name to one
 * character pool, hashes it to a bucket and puts the new entry at the head of that bucket's chain;
 * a lookup walks the chain from there and compares whole names. The bucket count is fixed until
 * the next reset, so more names than expected only lengthen the chains.
 */
#include "io/mps_name_table.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Ascending, mostly primes; the ones below 1024 are never chosen.
constexpr int32_t kTableSizes[] = {
    29,      53,      97,      193,     389,     769,     1021,    1671,    2791,    4801,    8629,    10651,
    13151,   16231,   20047,   24733,   30539,   37691,   46523,   57457,   70891,   87509,   108023,  133349,
    164617,  203207,  250829,  309623,  382229,  471803,  582409,  718931,  887479,  1095503, 1352311, 1669331,
    2060657, 2543699, 3139991, 3876073, 4784693, 5906323, 7290883, 9000011, 9999991};
static_assert(std::size(kTableSizes) == 45, "45 table sizes");

}  // namespace

int32_t mpsTableSize(int64_t expected) {
  const int64_t floor = std::max<int64_t>(expected, 1024);
  for (int32_t size : kTableSizes) {
    // Strictly above: 1671 expected names give 2791 buckets, and 1024 or fewer give 1671.
    if (size > floor) return size;
  }
  return kTableSizes[std::size(kTableSizes) - 1];
}

uint64_t mpsNameHash(std::string_view name) {
  uint64_t h = 5381;
  for (char c : name) h = 33 * h + static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(c)));
  return h;
}

MpsNameTable::MpsNameTable(ZV_context *zc, int64_t expected)
    : heads_(zc), next_(zc), index_(zc), nameStart_(zc), nameLength_(zc), pool_(zc) {
  reset(expected);
}

void MpsNameTable::reset(int64_t expected) {
  nBuckets_ = mpsTableSize(expected);
  // resize fills only new elements, so shrinking to 0 first is what sets every bucket to -1.
  heads_.resize(0, -1);
  heads_.resize(nBuckets_, -1);
  next_.resize(0, 0);
  index_.resize(0, 0);
  nameStart_.resize(0, 0);
  nameLength_.resize(0, 0);
  pool_.resize(0, 0);
}

std::string_view MpsNameTable::entryName(int64_t entry) const {
  return {pool_.data() + nameStart_[entry], static_cast<size_t>(nameLength_[entry])};
}

void MpsNameTable::insert(std::string_view name, int32_t index) {
  const int64_t entry = index_.size();
  const int64_t start = pool_.size();
  // Growing may move the pool, so entries keep offsets instead of pointers, and name must not view
  // this pool.
  pool_.resize(start + static_cast<int64_t>(name.size()) + 1, '\0');
  std::memcpy(pool_.data() + start, name.data(), name.size());
  const auto bucket = static_cast<int64_t>(mpsNameHash(name) % static_cast<uint64_t>(nBuckets_));
  // The old head becomes the successor, so a repeated name hides its earlier entry.
  next_.push(heads_[bucket]);
  heads_[bucket] = entry;
  index_.push(index);
  nameStart_.push(start);
  nameLength_.push(static_cast<int32_t>(name.size()));
}

int32_t MpsNameTable::lookup(std::string_view name) const {
  const auto bucket = static_cast<int64_t>(mpsNameHash(name) % static_cast<uint64_t>(nBuckets_));
  for (int64_t e = heads_[bucket]; e >= 0; e = next_[e]) {
    if (entryName(e) == name) return index_[e];
  }
  return -1;
}
