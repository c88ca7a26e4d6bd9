// Controls and sparsity pattern of a barrier system. The pattern takes two
// passes over the entries in assembly order: counts per row, prefix sums
// into rowStart, then the placement of every column; rowStart ends 1-based.
#include "linsys/linsys_setup.h"

#include <algorithm>
#include <cmath>

#include "context/fatal_error.h"
#include "interior/state/barrier_state.h"
#include "ldlt/ma27_controls.h"
#include "ldlt/ma57_controls.h"
#include "linsys/kkt_form3.h"
#include "eval/linsolver_invoker.h"
#include "linsys/linsys_data.h"
#include "linsys/linsys_entry_order.h"
#include "linsys/linsys_failure.h"
#include "linsys/linsys_forms.h"
#include "linsys/ma86_calls.h"
#include "linsys/ma97_calls.h"
#include "linsys/pardiso_calls.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Lower bound on the pivot tolerance handed to MA27, about 2.2e-16, so that an option value of 0
// still gives a positive threshold.
constexpr double kMa27MinPivotTol = 0x1p-52;
constexpr int32_t kFatalLinsolver = -522;
// MA57 ICNTL positions (0-based) and values.
constexpr int kMa57Ordering = 5, kMa57Pivoting = 6, kMa57Resume = 7, kMa57Refinement = 8;
constexpr int kMa57NodeAmalg = 11, kMa57Scaling = 14, kMa57Dropping = 15;
constexpr int64_t kMa57OrderingChoice = 2, kMa57NoPivoting = 3, kMa57ThresholdPivoting = 1;
constexpr int64_t kMa57KktRefinement = 3;

// The code and the finished state are stored before the throw, because nothing after the call runs
// any more.
[[noreturn]] void endSolve(ZV_context *zc, int32_t code) {
  zc->returnCode = code;
  zc->solveState = SOLVE_STATE_DONE;
  throw ZvFatalError{code};
}

void refuseMissingBackEnd(ZV_context *zc, int32_t backEnd) {
  switch (backEnd) {
    case ZV_LINSOLVER_APPLE:
      logMessage(zc, "APPLE SparseSolve not yet available as a linear solver in Zorvan.\n");
      endSolve(zc, kFatalLinsolver);
    default:
      return;
  }
}

void setControls(ZV_context *zc, LinsysData *sys, LinsysId id) {
  const SolverOptions &o = zc->options;
  if (sys->backEnd == ZV_LINSOLVER_MA27) {
    ma27Defaults(sys->icntl, sys->cntl);
    // Both entries are output units of MA27; zero silences its own messages. MA57 below takes
    // negative units for the same purpose.
    sys->icntl[0] = sys->icntl[1] = 0;
    sys->cntl[0] = std::max(o.linsolver_pivottol, kMa27MinPivotTol);
  } else if (sys->backEnd == ZV_LINSOLVER_MA57) {
    ma57Defaults(sys->cntl, sys->icntl);
    sys->icntl[0] = sys->icntl[1] = -1;
    sys->icntl[kMa57Ordering] = kMa57OrderingChoice;
    // Linear and quadratic problems start without numerical pivoting; the factorisation can later
    // switch to threshold pivoting. Other problems use it from the start.
    const bool noPivoting = zc->pre_isLinear != 0 || zc->pre_isQuadratic != 0;
    sys->icntl[kMa57Pivoting] = noPivoting ? kMa57NoPivoting : kMa57ThresholdPivoting;
    sys->icntl[kMa57Resume] = 1;
    if (id == LINSYS_KKT) sys->icntl[kMa57Refinement] = kMa57KktRefinement;
    // A value of zero or less keeps the setting made by ma57Defaults.
    if (o.linsolver_nodeamalg > 0) sys->icntl[kMa57NodeAmalg] = o.linsolver_nodeamalg;
    sys->icntl[kMa57Scaling] = o.linsolver_scaling == ZV_LINSOLVER_SCALING_ALWAYS ? 1 : 0;
    sys->icntl[kMa57Dropping] = 0;
    sys->cntl[0] = o.linsolver_pivottol;
    sys->ma57Expansions = 0;
  } else if (sys->backEnd == ZV_LINSOLVER_MKLPARDISO) {
    setPardisoControls(zc, sys, id);
  } else if (sys->backEnd == ZV_LINSOLVER_MA97) {
    setMa97Controls(zc, sys);
  } else if (sys->backEnd == ZV_LINSOLVER_MA86) {
    setMa86Controls(zc, sys);
  }
}

// Both passes must visit the same entries, or a row would spill into the next one. rowFill is
// first the count per row, then the number already placed. With counts 2, 1 and 3, rowStart
// becomes 0, 2, 3, 6; the second entry of row 0 goes to position 0 + 1 = 1, and the final shift
// leaves 1, 3, 4, 7.
void buildPattern(ZV_context *zc, LinsysData *sys, LinsysId id, bool hessianBlock) {
  BarrierState *bs = zc->barrierState;
  const int32_t n = sys->dim;
  std::fill(sys->rowFill, sys->rowFill + n, 0);
  const bool form3Block = hessianBlock && sys->form == 3;
  // Has to stand between the clearing of rowFill and the prefix sums, which see nothing but
  // rowFill.
  if (form3Block) countKktForm3Block(zc, sys);
  forEachSystemEntry(zc, sys->form, hessianBlock,
                     [&](int32_t row, int32_t, EntrySource, int64_t) { ++sys->rowFill[row]; });
  sys->rowStart[0] = 0;
  for (int32_t i = 0; i < n; ++i) {
    sys->rowStart[i + 1] = sys->rowStart[i] + sys->rowFill[i];
    // Reset here so that the second pass can use it as the cursor within the row.
    sys->rowFill[i] = 0;
  }
  const bool coordinates = sys->rowIndex != nullptr;
  const bool kkt = id == LINSYS_KKT;
  const bool pardiso = sys->colIndex64 != nullptr;
  if (form3Block) placeKktForm3Block(zc, sys);
  forEachSystemEntry(zc, sys->form, hessianBlock, [&](int32_t row, int32_t col, EntrySource source, int64_t) {
    // Position p is 0-based, although the column and row indices stored there are 1-based.
    const int64_t p = sys->rowStart[row] + sys->rowFill[row]++;
    if (pardiso) {
      sys->colIndex64[p] = col + 1;
    } else {
      sys->colIndex[p] = col + 1;
    }
    if (coordinates) sys->rowIndex[p] = row + 1;
    const bool diagonal = row == col && row < bs->numVars;
    // Jacobian entries are kept out so that one falling on the diagonal of the variable block
    // cannot replace the position of the true diagonal. The recorded position is 0-based, and
    // precedes any sorting of the rows.
    if (kkt && diagonal && source != EntrySource::kJacobian) bs->kktDiagPos[row] = p;
  });
  if (form3Block) finishKktForm3Counts(zc, sys);
  // The shift to 1-based starts waits until here because the placement computes p from 0-based
  // ones.
  for (int32_t i = 0; i <= n; ++i) ++sys->rowStart[i];
  if (pardiso) sortPardisoRows(sys);
}

// 1 when every stored entry of the KKT pattern lies on the diagonal.
int32_t patternIsDiagonal(const LinsysData *sys) {
  // Works on the finished pattern, hence the - 1 on the starts and the comparison with i + 1.
  // Empty rows pass, and a system of order 0 counts as diagonal.
  for (int32_t i = 0; i < sys->dim; ++i) {
    for (int64_t p = sys->rowStart[i] - 1; p < sys->rowStart[i + 1] - 1; ++p) {
      const int64_t col = sys->colIndex64 != nullptr ? sys->colIndex64[p] : sys->colIndex[p];
      if (col != i + 1) return 0;
    }
  }
  return 1;
}

void initialiseCallback(ZV_context *zc, LinsysId id) {
  // The host gets the number from kktLinsysId, but the open flag goes to the record of id, so with
  // shared storage the two differ for the KKT system.
  const int32_t linsysID = id == LINSYS_AUG ? LINSYS_AUG : kktLinsysId(zc);
  const int rc = invokeLinsolverCallback(zc, linsysID, LINSOLVER_TASK_INIT, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, nullptr);
  // Only negative results are fatal; zero and positive ones count as success.
  if (rc < 0) linsolverCallbackFatal(zc, linsysID, rc);
  zc->linsysData[id].hostSystemOpen = 1;
}

void setUpSystem(ZV_context *zc, LinsysId id) {
  LinsysData *sys = &zc->linsysData[id];
  // Dense QR gets neither sparse controls nor a pattern here.
  if (sys->backEnd == ZV_LINSOLVER_DENSEQR) return;
  refuseMissingBackEnd(zc, sys->backEnd);
  setControls(zc, sys, id);
  const bool hessianBlock = id == LINSYS_KKT;
  const bool pattern = sys->colIndex != nullptr || sys->colIndex64 != nullptr;
  // The index arrays and dim must be in place before this call; their presence decides whether a
  // pattern is built and which layout it takes.
  if (sys->dim > 0 && pattern) buildPattern(zc, sys, id, hessianBlock);
  if (sys->backEnd == kLinsysCallback) initialiseCallback(zc, id);
  // Without index arrays there is no pattern to inspect, so the matrix is not treated as diagonal.
  if (id == LINSYS_KKT) zc->barrierState->kktIsDiagonal = pattern ? patternIsDiagonal(sys) : 0;
}

}  // namespace

void augLinsolverSetup(ZV_context *zc) {
  // With shared storage the AUG matrix is held in the KKT storage, so its own record needs no
  // set-up.
  if (zc->barrierState->linsysShared != 0) return;
  setUpSystem(zc, LINSYS_AUG);
}

void barrierKKTlinsolverSetup(ZV_context *zc) {
  // Cleared ahead of the set-up so that a floor left by an earlier run does not carry over.
  zc->barrierState->pardisoDiagFloor = 0.0;
  setUpSystem(zc, LINSYS_KKT);
}
