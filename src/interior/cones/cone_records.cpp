// Building the cone data from the identified records. The cone map lists,
// per cone, the t entries (row coneStart[i]) and then the row entries.
#include "interior/cones/cone_records.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_problem.h"
#include "presolve/problem/classify.h"

namespace {

// Cone sizes from which a dense block may cost more than the expanded form.
constexpr int32_t kSmallConeSize = 4;

// Returns 1 for expanded blocks and 0 for dense ones; no cones gives 0. Ten cones of size 3 stay
// dense: 3 is below kSmallConeSize and 90 squares are within 3 * 30 + 4 * 10 = 130. Sizes 3 and 10
// expand, since 6 * 2 / 10 + 3 = 4 in integer division is less than 10.
int32_t chooseExpanded(const ConeData &cd) {
  if (cd.numCones <= 0) return 0;
  const int32_t n = cd.numCones;
  const int32_t smallest = *std::min_element(cd.coneSize, cd.coneSize + n);
  const int32_t largest = *std::max_element(cd.coneSize, cd.coneSize + n);
  int64_t squares = 0;
  for (int32_t i = 0; i < n; ++i) squares += int64_t{cd.coneSize[i]} * cd.coneSize[i];
  const bool fewLarge = largest < kSmallConeSize || 6 * int64_t{n} / largest + 3 >= largest;
  // A dense lower triangle of all blocks has (squares + coneDim) / 2 entries, so passing the last
  // test keeps it within 2 coneDim + 2 n, below the expanded count used in countConeKktNnz.
  const bool dense = smallest < kSmallConeSize && fewLarge && squares <= 3 * int64_t{cd.coneDim} + 4 * int64_t{n};
  return dense ? 0 : 1;
}

void freeLowerBounds(ZV_context *zc, ConeData *cd, int32_t count, const ConeRecord *records) {
  allocInts(zc, &cd->lbFreed, static_cast<uint64_t>(std::max(zc->pre_n, 1)));
  for (int32_t j = 0; j < zc->pre_n; ++j) cd->lbFreed[j] = 0;
  for (int32_t i = 0; i < count; ++i) {
    const ConeRecord &r = records[i];
    zc->pre_cType[r.con] = kFnTypeConic;
    zc->conType[r.con] = kConTypeCone;
    if (r.kind != CONE_STANDARD_UNIT && r.kind != CONE_STANDARD) continue;
    const int32_t t = r.tVar[0];
    // Membership of a standard cone already implies t >= 0, so a zero bound is redundant and
    // lbFreed remembers its removal. Other bounds stay, and a t shared by two cones is freed once.
    if (zc->pre_xLoBnds[t] == 0.0) {
      zc->pre_xLoBnds[t] = -DBL_MAX;
      cd->lbFreed[t] = 1;
    }
  }
  // Runs after the loop so that the classification sees the freed bounds.
  classifyVarBounds(zc);
}

void fillCone(ZV_context *zc, ConeData *cd, const ConeRecord &r, int64_t entry) {
  const int32_t r0 = cd->coneStart[cd->conCone[r.con]];
  for (int32_t k = 0; k < r.numTEntries; ++k, ++entry) {
    cd->mapCoef[entry] = r.tCoef[k];
    cd->mapVar[entry] = r.tVar[k];
    cd->mapRow[entry] = r0;
  }
  for (int32_t k = 0; k < r.numRowEntries; ++k, ++entry) {
    cd->mapCoef[entry] = r.rowCoef[k];
    cd->mapVar[entry] = r.rowVar[k];
    cd->mapRow[entry] = r0 + 1 + r.rowIndex[k];
  }
  cd->rowConst[r0] = r.tConst;
  for (int32_t k = 1; k < r.size; ++k) cd->rowConst[r0 + k] = r.rowConst != nullptr ? r.rowConst[k - 1] : 0.0;
  const double f = coneRowScale(zc, r.con);
  if (f == 1.0) return;
  // A norm row is linear in its entries and takes the full factor. The other kinds stand for a
  // squared form, so scaling the row by f scales the entries by sqrt(f): with f = 4 they take 2, a
  // norm cone 4.
  const double g = r.kind == CONE_L2NORM ? f : std::sqrt(f);
  // Both loops advanced entry past this cone, so its first entry is found by stepping back over
  // the two counts.
  const int64_t first = entry - r.numTEntries - r.numRowEntries;
  for (int64_t e = first; e < entry; ++e) cd->mapCoef[e] *= g;
  for (int32_t k = 0; k < r.size; ++k) cd->rowConst[r0 + k] *= g;
}

}  // namespace

ConeRecordList::ConeRecordList(ZV_context *zc, int32_t capacity) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(ConeRecord) * (static_cast<uint64_t>(std::max(capacity, 0)) + 1));
  records_ = static_cast<ConeRecord *>(block);
}

ConeRecordList::~ConeRecordList() {
  clear();
  void *block = records_;
  freeBytes(&block);
}

// The list never grows: the capacity given to the constructor limits the number of calls between
// clears. References stay valid because the block does not move.
ConeRecord &ConeRecordList::append() {
  records_[count_] = ConeRecord{};
  return records_[count_++];
}

void ConeRecordList::clear() {
  for (int32_t i = 0; i < count_; ++i) freeConeRecord(&records_[i]);
  count_ = 0;
}

// The kind must still be set here, as it decides whether the row arrays are freed or merely
// dropped.
void freeConeRecord(ConeRecord *r) {
  freeInts(&r->tVar);
  freeInts(&r->rowVar);
  freeDoubles(&r->tCoef);
  if (r->kind == CONE_L2NORM) {
    r->rowIndex = nullptr;
    r->rowCoef = nullptr;
    r->rowConst = nullptr;
  } else {
    freeInts(&r->rowIndex);
    freeDoubles(&r->rowCoef);
    freeDoubles(&r->rowConst);
  }
}

// Works in two passes: the first fixes sizes, starts and the nonzero total that the map arrays are
// allocated from, the second fills the map. The records' arrays must not be used afterwards.
void buildConeData(ZV_context *zc, int32_t count, ConeRecord *records) {
  ConeData *cd = &ensureBarrierState(zc)->cones;
  freeLowerBounds(zc, cd, count, records);
  cd->numCones = count;
  const uint64_t n = static_cast<uint64_t>(std::max(count, 0));
  allocInts(zc, &cd->conCone, static_cast<uint64_t>(std::max(zc->pre_m, 1)));
  for (int32_t p = 0; p < zc->pre_m; ++p) cd->conCone[p] = -1;
  allocInts(zc, &cd->coneCon, n + 1);
  allocInts(zc, &cd->coneSize, n + 1);
  allocInts(zc, &cd->coneKind, n + 1);
  allocInts(zc, &cd->coneStart, n + 1);
  cd->coneStart[0] = 0;
  int64_t nnz = 0;
  for (int32_t i = 0; i < count; ++i) {
    const ConeRecord &r = records[i];
    cd->conCone[r.con] = i;
    cd->coneCon[i] = r.con;
    cd->coneSize[i] = r.size;
    cd->coneKind[i] = r.kind;
    // Running sum of sizes: cones of size 3 and 4 give starts 0, 3, 7, and the last one becomes
    // coneDim.
    cd->coneStart[i + 1] = cd->coneStart[i] + r.size;
    nnz += r.numRowEntries + r.numTEntries;
  }
  cd->coneNnz = nnz;
  cd->coneDim = cd->coneStart[count];
  allocInts(zc, &cd->mapVar, static_cast<uint64_t>(nnz) + 1);
  allocInts(zc, &cd->mapRow, static_cast<uint64_t>(nnz) + 1);
  allocDoubles(zc, &cd->mapCoef, static_cast<uint64_t>(nnz) + 1);
  allocDoubles(zc, &cd->rowConst, static_cast<uint64_t>(cd->coneDim) + 1);
  int64_t entry = 0;
  for (int32_t i = 0; i < count; ++i) {
    fillCone(zc, cd, records[i], entry);
    entry += records[i].numRowEntries + records[i].numTEntries;
  }
  for (int32_t i = 0; i < count; ++i) freeConeRecord(&records[i]);
  cd->expandedBlocks = chooseExpanded(*cd);
}

// Needs the form chosen by buildConeData. Cones of size 3 and 4 count 6 + 10 = 16 as dense
// triangles, or 3 * 2 + 2 * 7 = 20 when expanded.
void countConeKktNnz(ZV_context *zc) {
  ConeData *cd = &ensureBarrierState(zc)->cones;
  if (cd->expandedBlocks == 1) {
    cd->coneKktNnz = 3 * int64_t{cd->numCones} + 2 * int64_t{cd->coneDim};
    return;
  }
  int64_t nnz = 0;
  for (int32_t i = 0; i < cd->numCones; ++i) nnz += int64_t{cd->coneSize[i]} * (cd->coneSize[i] + 1) / 2;
  cd->coneKktNnz = nnz;
}

void resetConeData(ZV_context *zc, ConeRecord *records, int32_t count) {
  ConeData *cd = &ensureBarrierState(zc)->cones;
  cd->numCones = cd->coneDim = 0;
  cd->coneNnz = cd->coneKktNnz = 0;
  for (int32_t i = 0; records != nullptr && i < count; ++i) freeConeRecord(&records[i]);
}
