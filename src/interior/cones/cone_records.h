// Cone records and the cone data built from them: the record list of one
// identification, the cone map, the choice of the KKT form of the cone
// blocks and its nonzero count, and the reset when no cones are kept.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/cones/cone_data.h"

// The records of one identification (at most pre_m); those still held are
// freed with the list.
class ConeRecordList {
 public:
  ConeRecordList(ZV_context *zc, int32_t capacity);
  ~ConeRecordList();
  ConeRecordList(const ConeRecordList &) = delete;
  ConeRecordList &operator=(const ConeRecordList &) = delete;
  // The next record, zero-filled.
  ConeRecord &append();
  ConeRecord *data() { return records_; }
  int32_t count() const { return count_; }
  // Frees the arrays of every record and empties the list.
  void clear();

 private:
  ConeRecord *records_ = nullptr;
  int32_t count_ = 0;
};

// Frees the arrays the record owns (kind 3 shares its rows with the norm term).
void freeConeRecord(ConeRecord *record);
// The cone data of `count` records (types, bound kinds and freed lower
// bounds of the presolved problem included); frees the records.
void buildConeData(ZV_context *zc, int32_t count, ConeRecord *records);
// coneKktNnz of the cone blocks in their KKT form.
void countConeKktNnz(ZV_context *zc);
// Cone counts 0, then the arrays of `count` records freed (records may be nullptr).
void resetConeData(ZV_context *zc, ConeRecord *records, int32_t count);
