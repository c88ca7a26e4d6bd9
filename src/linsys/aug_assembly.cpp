// AUG assembly: [I, J^T; J, -D] with D = a² + δ on the inequality and bound
// rows (a the slack's coefficient; δ omitted for honoured bounds), δ on the
// fixed rows and regDeltaAug on the equality rows. Form 2 adds 1/a² of each
// bound row to its variable's diagonal; form 3 adds A_E^T S_E^-2 A_E over
// the eliminated rows.
#include "linsys/aug_assembly.h"

#include <cmath>

#include "context/alloc.h"
#include "interior/state/barrier_state.h"
#include "linalg/sparse_ata.h"
#include "linalg/timers.h"
#include "linalg/work_array.h"
#include "linsys/assembly_helpers.h"
#include "linsys/kkt_regularisation.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_entry_order.h"
#include "linsys/pardiso_calls.h"

namespace {

constexpr int kTimerSlotAugForm = 49;

double squared(double a) { return a * a; }

// Slack value in the iterate of eliminated row c (an inequality or bound row).
double slackOfRow(const BarrierState *bs, int32_t c) {
  const int32_t boundRows = bs->numConRows + bs->numFixed;
  const int32_t offset = c >= boundRows ? bs->numIneqRows + bs->cones.coneDim + (c - boundRows) : c - bs->numEqRows;
  return bs->x[bs->numVars + offset];
}

// Form 3: elimScale = 1/u² of each eliminated row and the values of
// A_E^T S_E^-2 A_E (A_E scaled by 1/u for the product, then restored).
void formEliminatedProduct(ZV_context *zc, LinsysData *aug) {
  BarrierState *bs = zc->barrierState;
  const int32_t boundRows = bs->numConRows + bs->numFixed;
  for (int32_t c = bs->numEqRows; c < bs->numDual; ++c) {
    if (bs->rowEliminated[c] == 0) continue;
    const int32_t slot =
        c < boundRows ? c - bs->numEqRows : bs->numDual - bs->numEqRows - bs->numBoundRows + (c - boundRows);
    aug->elimScale[slot] = eliminatedWeight(squared(slackOfRow(bs, c)));
  }
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    const int64_t p = bs->elimEntryPos[k];
    if (p >= 0) bs->elimValues[p] = bs->jacValues[k] / slackOfRow(bs, bs->jacRow[k]);
  }
  WorkArray<int64_t> cols64(zc, bs->elimJacNnz);
  for (int64_t p = 0; p < bs->elimJacNnz; ++p) cols64[p] = bs->elimCols[p];
  const int rc = sparseAtA(zc, 1, bs->numElimRows, bs->numVars, bs->elimJacNnz, bs->elimValues, bs->elimRowStart,
                           nullptr, cols64.data(), nullptr, nullptr, nullptr, nullptr, bs->ataValues);
  if (rc == 1) reportOutOfMemory(zc);
  for (int64_t k = 0; k < bs->jacNnz; ++k) {
    const int64_t p = bs->elimEntryPos[k];
    if (p >= 0) bs->elimValues[p] = bs->jacValues[k];
  }
}

double augValue(const ZV_context *zc, EntrySource source, int64_t index) {
  const BarrierState *bs = zc->barrierState;
  const int64_t slacks = slackEntriesBegin(bs);
  switch (source) {
    case EntrySource::kUnitDiag:
      return 1.0;
    case EntrySource::kProduct:
      return bs->ataValues[index];
    case EntrySource::kJacobian:
      return bs->jacValues[index];
    case EntrySource::kSlackRow:
      return -(squared(bs->jacValues[slacks + index]) + bs->regDelta);
    case EntrySource::kBoundRow: {
      const int32_t k = static_cast<int32_t>(index);
      const double a = bs->jacValues[slacks + bs->numIneqRows + bs->cones.coneDim + k];
      return -(squared(a) + (boundHonoured(zc, k) ? 0.0 : bs->regDelta));
    }
    case EntrySource::kEqualityRow:
      return -bs->regDeltaAug;
    case EntrySource::kFixedRow:
      return -bs->regDelta;
    case EntrySource::kHessian:
    case EntrySource::kMissingDiag:
    case EntrySource::kCoupling:
    case EntrySource::kConeBlock:  // the AUG system keeps the cone rows' slack diagonals
      return 0.0;
  }
  return 0.0;
}

// The diagonal of variable j is the first entry of its row.
double &diagonalOf(LinsysData *aug, int32_t j) { return aug->values[aug->rowStart[j] - 1]; }

}  // namespace

void formaug(ZV_context *zc) {
  BarrierState *bs = zc->barrierState;
  KernelTiming timing(zc, kTimerSlotAugForm, &bs->augFormCount);
  LinsysData *aug = &zc->linsysData[LINSYS_AUG];
  if (aug->values == nullptr || aug->dim == 0) return;  // shared storage or qr: no AUG storage
  chooseAugRegularisation(zc);
  if (aug->form == 3) formEliminatedProduct(zc, aug);
  RowWriter writer{aug};
  writer.start();
  forEachSystemEntry(zc, aug->form, false, [&](int32_t row, int32_t, EntrySource source, int64_t index) {
    writer.place(row, augValue(zc, source, index));
  });
  if (aug->form == 3) {
    for (int64_t k = 0; k < bs->ataNnz; ++k) {
      if (bs->ataRows[k] == bs->ataCols[k]) diagonalOf(aug, bs->ataRows[k]) += bs->ataValues[k];
    }
  } else if (aug->form == 2) {
    const int64_t boundSlacks = slackEntriesBegin(bs) + bs->numIneqRows + bs->cones.coneDim;
    for (int32_t k = 0; k < bs->numBoundRows; ++k) {
      const double w = eliminatedWeight(squared(bs->jacValues[boundSlacks + k]));
      aug->elimScale[k] = w;
      diagonalOf(aug, bs->boundVar[k]) += w;
    }
  }
  if (aug->colIndex64 != nullptr) reorderPardisoValues(aug, 0, 0.0);
}
