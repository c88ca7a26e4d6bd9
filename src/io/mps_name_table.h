// Hash table from row or column names to their indices, as the MPS reader and
// writer use it. Names are compared byte for byte; a lookup finds the entry
// entered last under a name.
#pragma once

#include <cstdint>
#include <string_view>

#include "io/mps_buffer.h"

class MpsNameTable {
 public:
  // An empty table sized for about `expected` names.
  MpsNameTable(ZV_context *zc, int64_t expected);

  // Drops every entry and sizes the table for `expected` names.
  void reset(int64_t expected);

  void insert(std::string_view name, int32_t index);
  // The index of the name, or -1.
  int32_t lookup(std::string_view name) const;

  // The entries in the order they were entered; names stay valid until the
  // next insert.
  int64_t entries() const { return index_.size(); }
  const char *name(int64_t entry) const { return pool_.data() + nameStart_[entry]; }
  int32_t index(int64_t entry) const { return index_[entry]; }

  int32_t bucketCount() const { return nBuckets_; }

 private:
  std::string_view entryName(int64_t entry) const;

  int32_t nBuckets_ = 0;
  MpsBuffer<int64_t> heads_;      // first entry of each bucket, -1 for none
  MpsBuffer<int64_t> next_;       // next entry of the same bucket
  MpsBuffer<int32_t> index_;
  MpsBuffer<int64_t> nameStart_;  // offset of the name in pool_
  MpsBuffer<int32_t> nameLength_;
  MpsBuffer<char> pool_;          // the names, each followed by a NUL
};

// The bucket count for `expected` names: the first count above
// max(expected, 1024) of the table sizes, or the largest one.
int32_t mpsTableSize(int64_t expected);

// The bucket hash of a name (bytes taken as signed values).
uint64_t mpsNameHash(std::string_view name);
