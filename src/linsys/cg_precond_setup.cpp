// Symbolic set-up of the CG preconditioner: the slack-row and exact-row
// entries of the barrier Jacobian, the patterns of A_I^T A_I and of
// G = H + A_I^T Sigma A_I with its diagonal split, and the factor storage.
// Outcomes: 0, a sparse kernel's status, or -1 for an entry outside the
// layout or a factor too large for 32-bit positions.
#include <climits>

#include "linalg/sparse_add.h"
#include "linalg/sparse_ata.h"
#include "linalg/sparse_convert.h"
#include "linalg/work_array.h"
#include "linsys/cg_precond.h"
#include "linsys/cg_precond_layout.h"

namespace {

constexpr int kBadInput = -1;
constexpr int64_t kQrWorkPerRow = 66;
constexpr int64_t kQrWorkExtra = 64;

// Requests at least one element, so a count of zero still makes a one-element request. The count
// is taken as int64_t, which lets callers form products such as n * fill or k * n without 32-bit
// overflow.
template <typename T>
void grab(ZV_context *zc, T **p, int64_t n) {
  allocArray(zc, p, static_cast<uint64_t>(n > 0 ? n : 1));
}

// Slack-row and exact-row entries over the variables, with their positions in
// the barrier Jacobian.
int splitJacobian(ZV_context *zc, CgPrecond *p, const CgPrecondInput &in,
                  const CgPrecondLayout &lay) {
  // Two passes over the same entries with the same tests: the first checks ranges and counts, the
  // second fills arrays of exactly that size. The tests must stay identical, or the second pass
  // would overrun or leave gaps.
  int64_t slackNnz = 0, exactNnz = 0;
  for (int64_t e = 0; e < in.jacNnz; ++e) {
    const int32_t r = in.jacRow[e], c = in.jacCol[e];
    if (r < 0 || r >= lay.numDual() || c < 0 || c >= lay.numPrimal()) return kBadInput;
    // Slack columns are dropped here; the apply step reaches the slacks through slackPos instead.
    if (c >= lay.numVars) continue;
    // With 2 equality rows, 3 inequality rows, 1 fixed row and 2 bound rows, row 3 becomes slack
    // row 1, row 5 exact row 2 and row 6 slack row 3. Cone rows match neither test and are left
    // out.
    if (lay.slackRowOf(r) >= 0) ++slackNnz;
    if (lay.exactRowOf(r) >= 0) ++exactNnz;
  }
  p->slackRowNnz = slackNnz;
  p->eqNnz = exactNnz;
  grab(zc, &p->slackRowRow, slackNnz);
  grab(zc, &p->slackRowCol, slackNnz);
  grab(zc, &p->slackEntryPos, slackNnz);
  grab(zc, &p->scaledJ, slackNnz);
  grab(zc, &p->eqRow, exactNnz);
  grab(zc, &p->eqCol, exactNnz);
  grab(zc, &p->eqEntryPos, exactNnz);
  grab(zc, &p->eqValues, exactNnz);
  int64_t s = 0, q = 0;
  for (int64_t e = 0; e < in.jacNnz; ++e) {
    const int32_t r = in.jacRow[e], c = in.jacCol[e];
    if (c >= lay.numVars) continue;
    if (lay.slackRowOf(r) >= 0) {
      p->slackRowRow[s] = lay.slackRowOf(r);
      p->slackRowCol[s] = c;
      // The input position is kept so that each numeric factorisation can read the current
      // Jacobian value directly, without repeating this classification.
      p->slackEntryPos[s++] = e;
    }
    if (lay.exactRowOf(r) >= 0) {
      p->eqRow[q] = lay.exactRowOf(r);
      p->eqCol[q] = c;
      p->eqEntryPos[q++] = e;
    }
  }
  return 0;
}

// The slack rows in compressed rows and the pattern of A_I^T A_I.
int slackRowProducts(ZV_context *zc, CgPrecond *p) {
  const int64_t nnz = p->slackRowNnz;
  WorkArray<int64_t> rows(zc, nnz), cols(zc, nnz);
  for (int64_t e = 0; e < nnz; ++e) {
    rows[e] = p->slackRowRow[e];
    cols[e] = p->slackRowCol[e];
    // Ones stand in for values while only patterns are built; the numeric factorisation overwrites
    // both scaledJ and csrValues.
    p->scaledJ[e] = 1.0;
  }
  grab(zc, &p->csrRowStart, int64_t{p->numSlackRows} + 1);
  grab(zc, &p->csrCols, nnz);
  grab(zc, &p->csrCols64, nnz);
  grab(zc, &p->csrPerm, nnz);
  grab(zc, &p->csrValues, nnz);
  int64_t nnzOut = 0;
  // csrPerm[t] names the slack entry that landed in compressed slot t. The factorisation combines
  // it with slackEntryPos to refill csrValues in this order.
  cooToCsr(zc, 0, 0, p->numSlackRows, p->n, nnz, rows.data(), cols.data(), &nnzOut,
           p->csrRowStart, p->csrCols, p->csrPerm);
  for (int64_t t = 0; t < nnz; ++t) {
    // The product routines take 64-bit column indices, so the 32-bit ones are widened once here.
    p->csrCols64[t] = p->csrCols[t];
    p->csrValues[t] = p->scaledJ[p->csrPerm[t]];
  }
  p->atANnz = 0;
  // The count must come first because it sizes the index arrays. The later sparseAtA call in mode
  // 0 fills only those indices; the factorisation calls mode 1 for the values.
  int status = sparseAtAPattern(zc, p->numSlackRows, p->n, nnz, p->csrRowStart, nullptr,
                                p->csrCols64, &p->atANnz);
  if (status != 0) return status;
  grab(zc, &p->atARow, p->atANnz);
  grab(zc, &p->atACol, p->atANnz);
  grab(zc, &p->atAValues, p->atANnz);
  return sparseAtA(zc, 0, p->numSlackRows, p->n, nnz, p->csrValues, p->csrRowStart, nullptr,
                   p->csrCols64, nullptr, nullptr, p->atARow, p->atACol, nullptr);
}

// The Hessian's upper triangle grouped by row, remembering each entry's input
// position.
int groupHessian(ZV_context *zc, CgPrecond *p, const CgPrecondInput &in) {
  const int32_t n = p->n;
  // Counting sort on the smaller index. For n = 3 and entries (2,0), (1,1), (0,1) the counts
  // accumulate to start = 0, 2, 3, 3, and the placement gives hessPerm = 0, 2, 1. Columns within a
  // row keep input order, and duplicates keep separate slots.
  WorkArray<int64_t> start(zc, int64_t{n} + 1);
  for (int64_t e = 0; e < in.hessNnz; ++e) {
    const int32_t r = in.hessRow[e], c = in.hessCol[e];
    if (r < 0 || r >= n || c < 0 || c >= n) return kBadInput;
    ++start[(r < c ? r : c) + 1];
  }
  for (int32_t i = 0; i < n; ++i) start[i + 1] += start[i];
  grab(zc, &p->hessPerm, in.hessNnz);
  grab(zc, &p->hessRow, in.hessNnz);
  grab(zc, &p->hessCol, in.hessNnz);
  grab(zc, &p->hessValues, in.hessNnz);
  for (int64_t e = 0; e < in.hessNnz; ++e) {
    const int32_t r = in.hessRow[e], c = in.hessCol[e];
    // start[row] serves as the next free slot and advances with each placement, so it no longer
    // marks row beginnings afterwards.
    const int64_t q = start[r < c ? r : c]++;
    p->hessRow[q] = r < c ? r : c;
    p->hessCol[q] = r < c ? c : r;
    p->hessPerm[q] = e;
  }
  return 0;
}

// Pattern of G and its split into the diagonal and the 1-based strictly lower
// triangle by columns (the rows of the upper triangle).
void mergeAndSplit(ZV_context *zc, CgPrecond *p, int64_t hessNnz) {
  const int32_t n = p->n;
  sparseAddCount(zc, n, hessNnz, p->hessRow, p->hessCol, p->atANnz, p->atARow, p->atACol,
                 &p->mergedNnz);
  grab(zc, &p->rowIdx, p->mergedNnz);
  grab(zc, &p->colIdx, p->mergedNnz);
  grab(zc, &p->values, p->mergedNnz);
  sparseAdd(zc, 0, n, hessNnz, p->hessRow, p->hessCol, nullptr, p->atANnz, p->atARow,
            p->atACol, nullptr, p->mergedNnz, p->rowIdx, p->colIdx, nullptr);
  grab(zc, &p->colPtr, int64_t{n} + 1);
  grab(zc, &p->diag, n);
  p->offNnz = 0;
  for (int64_t q = 0; q < p->mergedNnz; ++q)
    if (p->rowIdx[q] != p->colIdx[q]) ++p->offNnz;
  grab(zc, &p->offRow, p->offNnz);
  grab(zc, &p->offValues, p->offNnz);
  // Row counts are stored one place ahead and then summed from the leading 1. Off-diagonal upper
  // entries (0,2) and (1,2) with n = 3 give offRow = 3, 3 and colPtr = 1, 2, 3, 3.
  p->colPtr[0] = 1;
  int64_t t = 0;
  // The factorisation fills offValues by walking the merged entries in this same order, so offRow
  // and offValues match only while both loops skip the same entries.
  for (int64_t q = 0; q < p->mergedNnz; ++q) {
    if (p->rowIdx[q] == p->colIdx[q]) continue;
    p->offRow[t++] = p->colIdx[q] + 1;
    ++p->colPtr[p->rowIdx[q] + 1];
  }
  for (int32_t j = 0; j < n; ++j) p->colPtr[j + 1] += p->colPtr[j];
}

}  // namespace

// Needs an initialised p, since its old arrays are freed first; this allows repeated set-up. Call
// it before cgPreconditionerFactor, and again whenever a sparsity pattern or dimension changes. A
// nonzero return leaves p partly built, to be released by cgPrecondFree.
int cgPreconditionerSetup(ZV_context *zc, CgPrecond *p, const CgPrecondInput &in, int32_t fill) {
  cgPrecondFree(p);
  const CgPrecondLayout lay(in);
  p->n = in.numVars;
  p->numPrimal = lay.numPrimal();
  p->fill = fill;
  p->shift = 0.0;
  p->rankTol = kCgPrecondRankTol;
  p->numSlackRows = lay.numSlackRows();
  p->numEqRows = lay.numExactRows();
  grab(zc, &p->slackBarrierRow, p->numSlackRows);
  grab(zc, &p->slackPos, p->numSlackRows);
  grab(zc, &p->slackValue, p->numSlackRows);
  for (int32_t j = 0; j < p->numSlackRows; ++j) {
    p->slackBarrierRow[j] = lay.barrierRowOfSlack(j);
    p->slackPos[j] = lay.slackPosition(j);
  }

  // The order matters: the products read the slack entries found by the split, and the merge needs
  // both the A_I^T A_I pattern and the grouped Hessian.
  int status = splitJacobian(zc, p, in, lay);
  if (status == 0) status = slackRowProducts(zc, p);
  if (status == 0) status = groupHessian(zc, p, in);
  if (status != 0) return status;
  mergeAndSplit(zc, p, in.hessNnz);

  const int32_t n = p->n;
  // inchol_factor shifts the matrix up by n * fill positions and writes L from the front, so both
  // must fit. With n = 1000, fill = 5 and 3000 off-diagonal entries, room is 8000.
  const int64_t room = int64_t{n} * fill + p->offNnz;
  if (room > INT32_MAX) return kBadInput;  // the factor records positions in 32 bits
  grab(zc, &p->lColPtr, int64_t{n} + 1);
  grab(zc, &p->lRowIdx, room);
  grab(zc, &p->lValues, room);
  grab(zc, &p->lDiag, n);
  // Split by the shifted factorisation into three n-long pieces: the row list, the per-column
  // markers and positions, and the linked lists of columns.
  grab(zc, &p->iwork, 3 * int64_t{n});
  grab(zc, &p->work1, n);
  grab(zc, &p->work2, n);

  const int64_t k = p->numEqRows;
  // Without exact rows, or when they have no entries over the variables, denseM stays null. The
  // factor and apply steps test that pointer to skip the dense part.
  if (k > 0 && p->eqNnz > 0) {
    p->augOrder = n + p->numEqRows;
    // For k = 10 this gives 66 * 10 + 64 = 724 doubles.
    p->qrLwork = static_cast<int32_t>(kQrWorkPerRow * k + kQrWorkExtra);
    p->qrRank = 0;
    grab(zc, &p->denseC, k * n);
    grab(zc, &p->denseM, k * k);
    grab(zc, &p->denseQ, k * k);
    grab(zc, &p->qrTau, k);
    grab(zc, &p->qrWork, p->qrLwork);
    grab(zc, &p->qrJpvt, k);
    grab(zc, &p->qrInvPerm, k);
    // eqMult first receives A_E times the solved residual and is then overwritten by the
    // multipliers y; eqWork takes the dense solution before it is copied back.
    grab(zc, &p->eqMult, k);
    grab(zc, &p->eqWork, k);
    grab(zc, &p->halfSolve, n);
  }
  return 0;
}

// Each array obtained through grab needs a matching release here. The final reset also returns
// denseM to null, so a later set-up without exact rows does not inherit the dense branch.
void cgPrecondFree(CgPrecond *p) {
  freeInts(&p->slackBarrierRow);
  freeInts(&p->slackPos);
  freeDoubles(&p->slackValue);
  freeInts(&p->slackRowRow);
  freeInts(&p->slackRowCol);
  freeInt64s(&p->slackEntryPos);
  freeDoubles(&p->scaledJ);
  freeInt64s(&p->csrRowStart);
  freeInt64s(&p->csrCols64);
  freeInt64s(&p->csrPerm);
  freeInts(&p->csrCols);
  freeDoubles(&p->csrValues);
  freeInts(&p->atARow);
  freeInts(&p->atACol);
  freeDoubles(&p->atAValues);
  freeInt64s(&p->hessPerm);
  freeInts(&p->hessRow);
  freeInts(&p->hessCol);
  freeDoubles(&p->hessValues);
  freeInts(&p->rowIdx);
  freeInts(&p->colIdx);
  freeDoubles(&p->values);
  freeInts(&p->offRow);
  freeDoubles(&p->offValues);
  freeDoubles(&p->diag);
  freeInt64s(&p->colPtr);
  freeInt64s(&p->lColPtr);
  freeInts(&p->lRowIdx);
  freeDoubles(&p->lValues);
  freeDoubles(&p->lDiag);
  freeInts(&p->iwork);
  freeDoubles(&p->work1);
  freeDoubles(&p->work2);
  freeInts(&p->eqRow);
  freeInts(&p->eqCol);
  freeInt64s(&p->eqEntryPos);
  freeDoubles(&p->eqValues);
  freeDoubles(&p->denseC);
  freeDoubles(&p->denseM);
  freeDoubles(&p->denseQ);
  freeDoubles(&p->qrTau);
  freeDoubles(&p->qrWork);
  freeInts(&p->qrJpvt);
  freeInts(&p->qrInvPerm);
  freeDoubles(&p->eqMult);
  freeDoubles(&p->eqWork);
  freeDoubles(&p->halfSolve);
  *p = CgPrecond{};
}
