/*
 * Builds, copies, grows and frees the presolve state held by a context. A new state gathers the
 * model's linear terms and the constant callback coefficients into a row matrix, from which the
 * column copy is transposed. Reductions call reserveRecord, fill the returned slot and then call
 * commitRecord, which pushes the slot's index on the operation stack and only then counts the
 * record. Requests for extra matrix room pile up until applyRoomRequests rebuilds the matrices.
 * The working part can be released early while stack, records and snapshots stay for the
 * postsolve.
 */
#include "presolve/presolve_data.h"

#include <algorithm>
#include <cstring>

#include "context/alloc.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "context/scratch_array.h"
#include "output/message.h"
#include "presolve/problem/compressed_matrix.h"
#include "presolve/postsolve/fixed_side_records.h"
#include "presolve/techniques/implied_comp.h"
#include "presolve/techniques/parallel_rows.h"
#include "presolve/problem/presolve_linear_terms.h"
#include "presolve/postsolve/presolve_records.h"
#include "presolve/postsolve/redundant_records.h"
#include "presolve/techniques/row_activity.h"
#include "presolve/postsolve/row_snapshots.h"
#include "presolve/postsolve/singleton_var_records.h"
#include "presolve/postsolve/subst_records.h"
#include "presolve/postsolve/var_bound_records.h"

namespace {

// Serves both as the cap on the first stack allocation and as the number of entries added at each
// later growth.
constexpr int32_t kStackStep = 1000;
constexpr double kSubstitutionGrowth = 2.0;
constexpr int32_t kSubstitutionSpare = 4;

// Bytes of one record of each vector; the techniques set their record
// layouts here as they bring them.
constexpr int64_t kRecordBytes[PRESOLVE_RECORD_KINDS] = {
    sizeof(FixedVarRecord), sizeof(SingletonConRecord), sizeof(ForcingRecord), sizeof(DoubletonRecord),
    sizeof(SingletonVarRecord), sizeof(VarBoundRecord), sizeof(RedundantConRecord), sizeof(ImpliedCompRecord),
    sizeof(SimpleSubstRecord), sizeof(SubstRecord), sizeof(ImpliedEquality), sizeof(FixedSideRecord)};

// A zero count is raised to one, so an empty problem still gets a block. The storage is only cast
// to T, no constructor runs, and the caller frees it with freeBlock.
template <typename T>
T *newBlock(ZV_context *zc, uint64_t count = 1) {
  void *block = nullptr;
  allocBytes(zc, &block, sizeof(T) * std::max<uint64_t>(count, 1));
  return static_cast<T *>(block);
}

// The pointer comes in by value, so a caller that keeps its own copy must null it, as freeStack
// does.
void freeBlock(void *p) { freeBytes(&p); }

// The sum is formed in 64 bits so that it cannot overflow before the cap applies. With n = 300 and
// m = 100 the result is 800; with n = 2000 and m = 1000 the 6000 is cut to 1000. An empty problem
// gives 0, and the first push then grows the stack.
int32_t initialStackRoom(const ZV_context *zc) {
  return static_cast<int32_t>(std::min<int64_t>(2 * (static_cast<int64_t>(zc->app_n) + zc->app_m), kStackStep));
}

PresolveOpStack *newStack(ZV_context *zc, int32_t capacity) {
  auto *entries = newBlock<PresolveOp>(zc, static_cast<uint64_t>(capacity));
  PresolveOpStack *stack = nullptr;
  try {
    stack = newBlock<PresolveOpStack>(zc);
  } catch (...) {
    // Nothing owns the entries yet, so they would leak if the exception passed through without
    // this.
    freeBlock(entries);
    throw;
  }
  stack->owner = zc;
  stack->capacity = capacity;
  stack->top = -1;
  stack->entries = entries;
  return stack;
}

void freeStack(PresolveOpStack **stack) {
  if (*stack == nullptr) return;
  // The entries go first because their address is read from the header block.
  freeBlock((*stack)->entries);
  freeBlock(*stack);
  *stack = nullptr;
}

// A vector with storage for `capacity` records of the kind's size.
void makeRecordVector(ZV_context *zc, PresolveRecordVector *v, PresolveRecordKind kind, int32_t capacity) {
  v->itemBytes = kRecordBytes[kind];
  v->count = 0;
  v->capacity = capacity;
  v->items = nullptr;
  allocBytes(zc, &v->items, std::max<uint64_t>(static_cast<uint64_t>(v->itemBytes) * capacity, 1));
}

// Decides which vectors get storage when the presolve data is built. For the others, reserveRecord
// allocates at the first record, when it finds items null.
bool recordVectorCreated(const ZV_context *zc, PresolveRecordKind kind) {
  switch (kind) {
    case RECORDS_VAR_BOUND:
      return zc->resolvedPresolveopTighten == 1 || zc->resolvedPresolveopTighten == 4;
    case RECORDS_REDUNDANT: return zc->options.presolveop_redundant > 0;
    case RECORDS_IMPLIED_EQUALITY: return false;  // made by its first growth
    default: return true;
  }
}

// Nulling the caller's pointer matters because releasePresolveWork can run twice, the second time
// from freePresolveData, and must not meet a freed matrix.
void freeMatrix(CompressedMatrix **m) {
  freeCompressedMatrix(*m);
  *m = nullptr;
}

// *coefs := the objective's linear coefficients from the model and the
// callbacks' constant gradient entries (app_n values).
void modelObjective(ZV_context *zc, double **coefs) {
  allocDoubles(zc, coefs, static_cast<uint64_t>(std::max(zc->app_n, 1)));
  // The fill is needed because the terms below are added to the array, not assigned.
  std::fill(*coefs, *coefs + zc->app_n, 0.0);
  const LinearStore *lin = zc->model != nullptr ? zc->model->linear : nullptr;
  if (lin != nullptr) {
    // A variable listed twice gets the sum: terms of 3 and -1 on the same variable give 2.
    for (int64_t k = 0; k < lin->nObjTerms; ++k) (*coefs)[lin->objVars[k]] += lin->objCoefs[k];
  }
  const LinearTermList *cb = zc->evalLinearRecord;
  if (cb != nullptr && cb->dense != nullptr) {
    for (int32_t j = 0; j < zc->app_n; ++j) (*coefs)[j] += cb->dense[j];
  }
}

// The objective's linear part and constant, and a copy of the linear part
// that the eliminations leave as it is.
void collectObjective(ZV_context *zc, PresolveData *pd) {
  const ModelInstance *model = zc->model;
  pd->objConstant = model != nullptr && model->cste != nullptr ? model->cste[0] : 0.0;
  modelObjective(zc, &pd->objCoefs);
  modelObjective(zc, &pd->modelObjCoefs);
}

// The linear Jacobian row-wise: the model's linear terms plus the constant
// coefficients found in callback derivatives.
void buildRowMatrix(ZV_context *zc, PresolveData *pd) {
  // The model's terms form a first matrix and the callback terms a second one; where both have
  // entries, the two are added into a new matrix.
  const bool substitutions = zc->resolvedPresolveopSubstitution > 0;
  const double growth = substitutions ? kSubstitutionGrowth : 1.0;
  const int32_t spare = substitutions ? kSubstitutionSpare : 0;
  const LinearStore *lin = zc->model != nullptr ? zc->model->linear : nullptr;
  const int64_t nLin = lin != nullptr ? lin->nConTerms : 0;
  pd->rowMatrix = newCompressedMatrix(zc, zc->app_m, zc->app_n, nLin, nLin > 0 ? lin->conCoefs : nullptr,
                                      nLin > 0 ? lin->conCols : nullptr, growth, nLin > 0 ? lin->conRows : nullptr,
                                      spare, nullptr);
  const LinearTermList *cb = zc->evalLinearRecord;
  if (cb == nullptr || cb->count <= 0) return;
  // The owner frees this matrix if the addition below throws; pd->rowMatrix is then still the
  // earlier matrix.
  CompressedMatrixOwner extra(newCompressedMatrix(zc, zc->app_m, zc->app_n, cb->count, cb->values, cb->varIndex,
                                                  1.0, cb->conIndex, 0, nullptr));
  if (pd->rowMatrix->nnz > 0) {
    // Spare room and growth are passed again because the sum is a new matrix and the one that had
    // the room is freed next.
    CompressedMatrix *sum = addCompressedMatrices(zc, pd->rowMatrix, extra.get(), nullptr, spare, growth);
    freeCompressedMatrix(pd->rowMatrix);
    pd->rowMatrix = sum;
  } else {
    freeCompressedMatrix(pd->rowMatrix);
    // There is nothing to add to, so the callback matrix itself becomes the row matrix; release
    // keeps the owner from freeing it.
    pd->rowMatrix = extra.release();
  }
}

// The pattern of the Jacobian entries that are not constant: those of the
// quadratic terms and those of the callbacks, leaving out the variables
// whose callback coefficients are constant.
void buildNonlinearPattern(ZV_context *zc, PresolveData *pd) {
  const QuadraticStore *q = zc->model != nullptr ? zc->model->quadratic : nullptr;
  const int64_t nQuad = q != nullptr ? q->nJacEntries : 0;
  const CompressedMatrixOwner a(newCompressedMatrix(zc, zc->app_m, zc->app_n, nQuad, nullptr,
                                                    nQuad > 0 ? q->jacCols : nullptr, 1.0,
                                                    nQuad > 0 ? q->jacRows : nullptr, 0, nullptr));
  // The mask works on variables, not single entries: one constant callback coefficient masks the
  // variable in every row of the callback pattern.
  Scratch<int32_t> mask(zc, zc->app_n);
  const LinearTermList *cb = zc->evalLinearRecord;
  const bool masked = cb != nullptr && cb->count > 0;
  if (masked) {
    for (int64_t k = 0; k < cb->count; ++k) mask[cb->varIndex[k]] = 1;
  }
  const char *sources = zc->app_jacSources;
  // Without a source array the count is zero, so neither loop below reads the null pointer.
  const int64_t nnzJ = sources != nullptr ? zc->app_nnzJ : 0;
  int64_t nCb = 0;
  // Counting first gives the index arrays exactly the size that the second pass fills.
  for (int64_t k = 0; k < nnzJ; ++k) nCb += sources[k] == TERM_CALLBACK ? 1 : 0;
  Scratch<int32_t> rows(zc, nCb), cols(zc, nCb);
  int64_t e = 0;
  for (int64_t k = 0; k < nnzJ; ++k) {
    if (sources[k] != TERM_CALLBACK) continue;
    rows[e] = zc->app_jacIndexCons[k];
    cols[e] = zc->app_jacIndexVars[k];
    ++e;
  }
  const CompressedMatrixOwner b(newCompressedMatrix(zc, zc->app_m, zc->app_n, nCb, nullptr, cols.get(), 1.0,
                                                    rows.get(), 0, masked ? mask.get() : nullptr));
  pd->nlRowPattern = addCompressedMatrices(zc, a.get(), b.get(), nullptr, 0, 1.0);
  pd->nlColPattern = transposeCompressedMatrix(zc, pd->nlRowPattern);
}

// Kept application items in order (-1 padding up to `length`).
void keptList(int32_t n, const int32_t *removed, int32_t length, int32_t *out) {
  // With removed = {0, 1, 0, 0, 1} and length 4, the output is 0, 2, 3, -1. A null removed array
  // means that all items are kept.
  int32_t k = 0;
  for (int32_t j = 0; j < n && k < length; ++j) {
    if (removed == nullptr || removed[j] == 0) out[k++] = j;
  }
  std::fill(out + k, out + length, -1);
}

// The application constraint of every presolved row of src, -1 for the twin
// rows of split constraints. The map is inverted rather than the kept
// constraints enumerated: after a warm start the twins of the base rows
// come before the rows added since the last solve.
void rowsOfPresolvedRows(const ZV_context *src, int32_t preM, int32_t *out) {
  if (src->app_cPresolveIndex == nullptr) {
    keptList(src->app_m, src->app_cPresolveRemoved, preM, out);
    return;
  }
  std::fill(out, out + preM, -1);
  for (int32_t j = 0; j < src->app_m; ++j) {
    const int32_t r = src->app_cPresolveIndex[j];
    // An index map of {1, -1, 0} with preM = 3 gives out = {2, 0, -1}: no constraint points at row
    // 2, so it keeps the -1.
    if (r >= 0 && r < preM) out[r] = j;
  }
}

// A source that has not presolved since its own copy still holds its linear
// rows in application indices: the destination takes them as they are.
void rowsFromRowMatrix(ZV_context *dst, const ZV_context *src, PresolveData *to, const PresolveData *from) {
  const CompressedMatrix *m = from->rowMatrix;
  const int32_t n = dst->app_n;
  Scratch<int32_t> rows(dst, m->nnz), cols(dst, m->nnz);
  Scratch<double> values(dst, m->nnz);
  int64_t count = 0;
  for (int32_t i = 0; i < std::min(m->nMajor, dst->app_m); ++i) {
    for (int64_t p = m->lines[i].start; p < m->lines[i].end && count < m->nnz; ++p) {
      // Columns from n on do not exist in the destination, so their entries are dropped; the outer
      // loop cuts surplus rows in the same way.
      if (m->minor[p] >= n) continue;
      rows[count] = i;
      cols[count] = m->minor[p];
      values[count] = m->values[p];
      ++count;
    }
  }
  to->rowMatrix =
      newCompressedMatrix(dst, dst->app_m, n, count, values.get(), cols.get(), 1.0, rows.get(), 0, nullptr);
  to->colMatrix = transposeCompressedMatrix(dst, to->rowMatrix);
  // The caller has zeroed objCoefs, so variables that only the destination has keep the
  // coefficient 0.
  if (from->objCoefs != nullptr) std::copy(from->objCoefs, from->objCoefs + std::min(n, src->app_n), to->objCoefs);
  to->objConstant = from->objConstant;
}

// The destination's linear rows and objective from the source's presolved
// linear terms, mapped back to application indices; the terms of twin rows
// repeat those of their first rows and are left out.
void rowsFromPresolvedTerms(ZV_context *dst, const ZV_context *src, PresolveData *to, const PresolveData *from) {
  const PresolveLinearTerms *terms = src->presolveLinearTerms;
  const int32_t n = dst->app_n;
  // Done before the cases split, because the paths below may write only some coefficients and rely
  // on the rest being 0.
  allocDoubles(dst, &to->objCoefs, static_cast<uint64_t>(std::max(n, 1)));
  std::fill(to->objCoefs, to->objCoefs + n, 0.0);
  if (from->rowMatrix != nullptr) {
    rowsFromRowMatrix(dst, src, to, from);
    return;
  }
  // With neither rows nor terms the objective is still copied, and an empty matrix is built both
  // ways so that both pointers are set.
  if (terms == nullptr) {
    to->objConstant = from->objConstant;
    if (from->objCoefs != nullptr) std::copy(from->objCoefs, from->objCoefs + std::min(n, src->app_n), to->objCoefs);
    to->rowMatrix = newCompressedMatrix(dst, dst->app_m, n, 0, nullptr, nullptr, 1.0, nullptr, 0, nullptr);
    to->colMatrix = transposeCompressedMatrix(dst, to->rowMatrix);
    return;
  }
  const int32_t preN = std::max(src->pre_n, 0), preM = std::max(src->pre_m, 0);
  Scratch<int32_t> vars(dst, preN), cons(dst, preM);
  keptList(src->app_n, src->app_xPresolveRemoved, preN, vars.get());
  rowsOfPresolvedRows(src, preM, cons.get());
  const LinearTermList &t = terms->terms;
  Scratch<int32_t> rows(dst, t.count), cols(dst, t.count);
  Scratch<double> values(dst, t.count);
  int64_t count = 0;
  for (int64_t e = 0; e < t.count; ++e) {
    const int32_t r = t.conIndex[e], k = t.varIndex[e];
    // Drops entries whose indices are out of range or have no application counterpart. With cons =
    // {0, 2, -1}, terms of presolved rows 0 and 1 go to constraints 0 and 2, and those of row 2
    // are skipped.
    if (r < 0 || r >= preM || cons[r] < 0 || cons[r] >= dst->app_m || k < 0 || k >= preN || vars[k] < 0) continue;
    rows[count] = cons[r];
    cols[count] = vars[k];
    values[count] = t.values[e];
    ++count;
  }
  to->rowMatrix =
      newCompressedMatrix(dst, dst->app_m, n, count, values.get(), cols.get(), 1.0, rows.get(), 0, nullptr);
  to->colMatrix = transposeCompressedMatrix(dst, to->rowMatrix);
  if (t.dense != nullptr) {
    for (int32_t k = 0; k < preN; ++k) {
      // The dense objective is in presolved order: position k belongs to application variable
      // vars[k]. Removed variables keep the 0 set above.
      if (vars[k] >= 0 && vars[k] < n) to->objCoefs[vars[k]] = t.dense[k];
    }
  }
  to->objConstant = terms->objConstant;
}

void markUsed(ZV_context *zc, int32_t j, const int32_t *bndUsed) {
  if (bndUsed[j] == 1) zc->app_xLoUsed[j] = 1;
  if (bndUsed[j] == 2) zc->app_xUpUsed[j] = 1;
}

void requestRoom(ZV_context *zc, int32_t **requests, const CompressedMatrix *m, int32_t line, int32_t extra) {
  // The array is made at the first request, and applyRoomRequests reads a null pointer as no
  // request. Requests for one line add up: 3 and then 2 reserve 5.
  if (*requests == nullptr) {
    allocInts(zc, requests, static_cast<uint64_t>(std::max(m->nMajor, 1)));
    std::fill(*requests, *requests + m->nMajor, 0);
  }
  (*requests)[line] += extra;
}

void rebuildWithRoom(ZV_context *zc, CompressedMatrix *m, int32_t **requests, const char *format) {
  // Read before growLines, since the message compares the capacities before and after it.
  const auto before = static_cast<int>(m->capacity);
  growLines(zc, m, *requests);
  if (zc->options.presolve_dbg >= 1) logMessage(zc, format, before, static_cast<int>(m->capacity));
  freeInts(requests);
}

}  // namespace

void clearPresolveError(PresolveData *pd) {
  pd->errComponent = PRESOLVE_ERR_NONE;
  pd->errIndex = -1;
  pd->errCode = 0;
  pd->errViolation = 0.0;
}

PresolveData *newPresolveData(ZV_context *zc) {
  auto *pd = newBlock<PresolveData>(zc);
  // Stored before the parts are built: if an allocation below throws, the partly filled block can
  // still be reached through the context.
  zc->presolveData = pd;
  pd->recordOps = mixedIntegerSubcontext(zc) || zc->integerModel != 0 ? 0 : 1;
  pd->opStack = newStack(zc, initialStackRoom(zc));
  pd->snapshots = newRowSnapshotStore(zc);
  for (int32_t k = 0; k < PRESOLVE_RECORD_KINDS; ++k) {
    const auto kind = static_cast<PresolveRecordKind>(k);
    pd->records[k].itemBytes = kRecordBytes[k];
    if (!recordVectorCreated(zc, kind)) continue;
    if (kind == RECORDS_REDUNDANT) {
      resizeRedundantRecords(zc, pd, 0);
    } else {
      makeRecordVector(zc, &pd->records[k], kind, 0);
    }
  }
  clearPresolveError(pd);
  collectObjective(zc, pd);
  buildRowMatrix(zc, pd);
  // The transpose reads rowMatrix, so the callback terms must already be merged into it.
  pd->colMatrix = transposeCompressedMatrix(zc, pd->rowMatrix);
  buildNonlinearPattern(zc, pd);
  allocInts(zc, &pd->rowModified, static_cast<uint64_t>(std::max(zc->app_m, 1)));
  std::fill(pd->rowModified, pd->rowModified + zc->app_m, 0);
  freePresolveLinearTerms(&zc->presolveLinearTerms);
  newPresolveLinearTerms(zc);
  return pd;
}

void releasePresolveWork(PresolveData *pd) {
  if (pd == nullptr) return;
  for (CompressedMatrix **m : {&pd->rowMatrix, &pd->colMatrix, &pd->nlRowPattern, &pd->nlColPattern}) freeMatrix(m);
  freeInts(&pd->colRoomRequests);
  freeInts(&pd->rowRoomRequests);
  freeInts(&pd->rowModified);
  freeDoubles(&pd->modelObjCoefs);
  // freeBytes takes the address of a void pointer, so a copy is passed and the typed member is
  // nulled by hand.
  void *activities = pd->activities;
  freeBytes(&activities);
  pd->activities = nullptr;
  freeChars(&pd->queueFlags);
  freeInts(&pd->queueRows);
  pd->queueTop = 0;
}

// The context's presolveData is left alone and still holds the old address afterwards; the caller
// must reset it, as copyPresolveData does.
void freePresolveData(ZV_context * /*zc*/, PresolveData *pd) {
  if (pd == nullptr) return;
  freeStack(&pd->opStack);
  // These two kinds have free routines of their own, which must run before the loop frees the
  // record arrays.
  freeSingletonVarRecords(&pd->records[RECORDS_SINGLETON_VAR]);
  freeRedundantRecords(&pd->records[RECORDS_REDUNDANT]);
  for (PresolveRecordVector &v : pd->records) freeBytes(&v.items);
  freeRowSnapshotStore(pd->snapshots);
  freeDoubles(&pd->objCoefs);
  releasePresolveWork(pd);
  freeBlock(pd);
}

// The two contexts must differ, because the destination's data is freed before the source's is
// read. A source without presolve data leaves the destination as it was. The nonlinear patterns,
// row marks, activities and queue are not copied.
void copyPresolveData(ZV_context *destination, ZV_context *source) {
  const PresolveData *from = source->presolveData;
  if (from == nullptr) return;
  freePresolveData(destination, destination->presolveData);
  destination->presolveData = nullptr;
  auto *to = newBlock<PresolveData>(destination);
  destination->presolveData = to;
  to->passIndex = from->passIndex;
  to->singletonConsRemoved = from->singletonConsRemoved;
  to->coefStrengthenings = from->coefStrengthenings;
  to->parallelIneqPairs = from->parallelIneqPairs;
  to->ineqEqPairs = from->ineqEqPairs;
  to->dualFixedVars = from->dualFixedVars;
  to->dualFixedIneqs = from->dualFixedIneqs;
  to->opsTotal = from->opsTotal;
  if (from->opStack != nullptr) {
    const PresolveOpStack &s = *from->opStack;
    // Room is counted from the entries in use, not from the source's capacity: top = 4 and an
    // initial room of 800 give a capacity of 805.
    to->opStack = newStack(destination, s.top + initialStackRoom(destination) + 1);
    to->opStack->top = s.top;
    std::copy(s.entries, s.entries + s.top + 1, to->opStack->entries);
  }
  to->snapshots = from->snapshots != nullptr ? copyRowSnapshotStore(destination, from->snapshots)
                                             : newRowSnapshotStore(destination);
  for (int32_t k = 0; k < PRESOLVE_RECORD_KINDS; ++k) {
    const PresolveRecordVector &v = from->records[k];
    PresolveRecordVector &w = to->records[k];
    if (k == RECORDS_REDUNDANT) {
      resizeRedundantRecords(destination, to, v.capacity);
    } else if (k == RECORDS_IMPLIED_EQUALITY) {
      resizeImpliedEqualities(destination, to, v.capacity);
    } else {
      makeRecordVector(destination, &w, static_cast<PresolveRecordKind>(k), v.capacity);
    }
    w.itemBytes = v.itemBytes;
    w.count = v.count;
    // A bytewise copy: a pointer inside a record would still lead to the source's memory.
    if (v.items != nullptr && v.count > 0) std::memcpy(w.items, v.items, static_cast<size_t>(v.itemBytes) * v.count);
  }
  // Receives only the destination's vector, so the records must have been copied into it first.
  copySingletonVarRows(destination, &to->records[RECORDS_SINGLETON_VAR]);
  clearPresolveError(to);
  to->recordOps = from->recordOps;
  rowsFromPresolvedTerms(destination, source, to, from);
  modelObjective(destination, &to->modelObjCoefs);
}

int pushPresolveOp(PresolveOpStack *stack, int32_t type, int32_t typeIndex) {
  if (stack == nullptr) return -2;
  // A stack of capacity 800 with top = 799 is full and grows to 1800 before the entry is written.
  if (stack->top + 1 >= stack->capacity) {
    const int32_t old = stack->capacity;
    stack->capacity = old + kStackStep;
    ZV_context *zc = stack->owner;
    if (zc->options.presolve_dbg >= 2) {
      logMessage(zc, "Increasing presolve stack size from %d to %d\n", old, stack->capacity);
    }
    void *entries = stack->entries;
    allocBytes(zc, &entries, sizeof(PresolveOp) * static_cast<uint64_t>(stack->capacity));
    stack->entries = static_cast<PresolveOp *>(entries);
  }
  if (stack->top >= stack->capacity - 1) return -1;
  ++stack->top;
  stack->entries[stack->top] = PresolveOp{stack->top, type, typeIndex};
  return 0;
}

// The count does not move here, so two calls without a commitRecord between them return the same
// slot. The pointer must not be kept past the next growth of the vector.
void *reserveRecord(ZV_context *zc, PresolveData *pd, PresolveRecordKind kind, int32_t limit,
                    const char *resizeFormat) {
  PresolveRecordVector &v = pd->records[kind];
  v.itemBytes = kRecordBytes[kind];
  if (v.items == nullptr || v.count >= v.capacity) {
    const int32_t old = v.items == nullptr ? 0 : v.capacity;
    // The limit curbs the doubling but never refuses a record. With limit 3 the capacity goes 1,
    // 2, 3; at count 3 the limit still gives 3, so count + 1 = 4 is taken.
    const int32_t grown = std::max(1, static_cast<int32_t>(std::min<int64_t>(2 * static_cast<int64_t>(old), limit)));
    const int32_t capacity = std::max(grown, v.count + 1);
    if (zc->options.presolve_dbg >= 2 && old > 0) logMessage(zc, resizeFormat, old, capacity);
    allocBytes(zc, &v.items, static_cast<uint64_t>(v.itemBytes) * static_cast<uint64_t>(capacity));
    v.capacity = capacity;
  }
  return static_cast<char *>(v.items) + v.itemBytes * v.count;
}

int commitRecord(PresolveData *pd, PresolveRecordKind kind, int32_t type) {
  PresolveRecordVector &v = pd->records[kind];
  // The index pushed is the count before the increase, which is the slot that reserveRecord
  // returned. After a failed push the slot stays free and the next reserve reuses it.
  if (const int rc = pushPresolveOp(pd->opStack, type, v.count)) return rc;
  ++v.count;
  return 0;
}

void markRowBoundsUsed(ZV_context *zc, const CompressedMatrix *matrix, int32_t line, int32_t skipVar,
                       const int32_t *bndUsed, int32_t *slot) {
  // Two calls are enough to cover the whole line. From slot -1, a call with skipVar 7 marks the
  // others and stores 7; the next, with skipVar 3, marks just 7 and stores -2, since the first
  // call already handled 3. Later calls return at once.
  if (slot != nullptr) {
    if (*slot >= 0) {
      markUsed(zc, *slot, bndUsed);
      *slot = -2;
      return;
    }
    if (*slot == -2) return;
    *slot = skipVar;
  }
  for (int64_t p = matrix->lines[line].start; p < matrix->lines[line].end; ++p) {
    const int32_t j = matrix->minor[p];
    if (j != skipVar) markUsed(zc, j, bndUsed);
  }
}

void requestColumnRoom(ZV_context *zc, PresolveData *pd, int32_t column, int32_t extra) {
  requestRoom(zc, &pd->colRoomRequests, pd->colMatrix, column, extra);
}

void requestRowRoom(ZV_context *zc, PresolveData *pd, int32_t row, int32_t extra) {
  requestRoom(zc, &pd->rowRoomRequests, pd->rowMatrix, row, extra);
}

int applyRoomRequests(ZV_context *zc, PresolveData *pd) {
  // Evaluated first, because the rebuilds free the request arrays that this test looks at.
  const bool any = pd->colRoomRequests != nullptr || pd->rowRoomRequests != nullptr;
  if (pd->colRoomRequests != nullptr) {
    rebuildWithRoom(zc, pd->colMatrix, &pd->colRoomRequests, "Resetting CW-jacobian buffers: %d -> %d\n");
  }
  if (pd->rowRoomRequests != nullptr) {
    rebuildWithRoom(zc, pd->rowMatrix, &pd->rowRoomRequests, "Resetting RW-jacobian buffers: %d -> %d\n");
  }
  return any ? 0 : 1;
}

void initPropagationQueue(ZV_context *zc, PresolveData *pd) {
  // An existing queue is kept with its contents; releasePresolveWork has to drop it before a new
  // one can be built.
  if (pd->queueRows != nullptr) return;
  const auto rows = static_cast<uint64_t>(std::max(zc->app_m, 1));
  allocChars(zc, &pd->queueFlags, rows);
  allocInts(zc, &pd->queueRows, rows);
  std::fill(pd->queueFlags, pd->queueFlags + zc->app_m, 0);
  pd->queueTop = 0;
  for (int32_t i = 0; i < zc->app_m; ++i) {
    if (zc->app_cPresolveRemoved[i] != 0) continue;
    // Each live row enters once, so app_m slots are enough, and its nonzero flag keeps queueRow
    // from pushing it again.
    pd->queueRows[pd->queueTop++] = i;
    pd->queueFlags[i] = QUEUED_BOUND | QUEUED_SIDE;
  }
  initRowActivities(zc, pd, 1);
}

void updatePresolveRowMatrix(ZV_context *zc) {
  PresolveData *pd = zc->presolveData;
  if (pd == nullptr || pd->rowMatrix == nullptr || zc->app_m <= zc->lastSolveM) return;
  CompressedMatrix *m = pd->rowMatrix;
  const int32_t first = m->nMajor;
  if (zc->app_m <= first) return;
  // The linear entries of the added rows close the linear run, which is
  // ordered by row.
  const LinearStore *lin = zc->model != nullptr ? zc->model->linear : nullptr;
  // Walks back from the end over the entries of the new rows. With conRows = {0, 0, 1, 3, 3, 4}
  // and first = 3, from stops at 3 and count is 3.
  int64_t from = lin != nullptr ? lin->nConTerms : 0;
  while (from > 0 && lin->conRows[from - 1] >= first) --from;
  const int64_t count = lin != nullptr ? lin->nConTerms - from : 0;
  appendLines(zc, m, zc->app_m - first, count, count > 0 ? lin->conCoefs + from : nullptr,
              count > 0 ? lin->conCols + from : nullptr, count > 0 ? lin->conRows + from : nullptr);
  // The new rows may add entries to many columns, so the column copy is rebuilt from the rows
  // instead of being patched.
  freeMatrix(&pd->colMatrix);
  pd->colMatrix = transposeCompressedMatrix(zc, m);
}
