/*
 * Enlarges the model's list arrays as one transaction, so that an addition failing half-way leaves
 * the model as it was. Each growth records an undo step in ModelGrowth; commit keeps the result,
 * and destruction without commit runs the steps backwards. Either way blocks may have moved, so
 * the stores' views of finalised lists are set again. ModelCounts does the same for plain
 * counters, which its constructor saves and restore writes back.
 */
#include "context/model_growth.h"

#include <cstdlib>
#include <cstring>

#include "context/alloc.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "testing/alloc_failure.h"

namespace {

// Grows one recorded-length list array to at least `count` elements.
template <typename T>
void growListArray(ModelGrowth &g, T **p, int64_t *length, int64_t count) {
  // count is the total wanted, not an increment. A recorded length means nothing while the array
  // is null, so such an array grows from 0.
  if (*p != nullptr && *length >= count) return;
  // Remembered before the growth, so that undoing in reverse first shrinks the array and then
  // restores its length.
  g.remember(length);
  g.grow(p, *p != nullptr ? *length : 0, count);
  *length = count;
}

}  // namespace

ModelGrowth::~ModelGrowth() {
  // Leaving the scope by an exception or an early return therefore undoes the growth.
  if (!committed_) rollBack();
}

void ModelGrowth::remember(int64_t *length) {
  // The old value is held by copy but the target by pointer, so the counter must outlive this
  // object.
  const int64_t old = *length;
  undo_.emplace_back([length, old] { *length = old; });
}

void ModelGrowth::commit() {
  committed_ = true;
  // Growing may have moved the lists, and the stores would otherwise keep pointing at the old
  // blocks.
  if (zc_->model != nullptr) repointListViews(zc_->model);
}

void *ModelGrowth::growBlock(void *block, uint64_t width, int64_t newLength) {
  // A negative length counts as zero.
  const auto n = static_cast<uint64_t>(newLength < 0 ? 0 : newLength);
  const uint64_t bytes = n * width;
  // Dividing back detects a wrapped product: 2^61 elements of width 8 give 0 bytes, and 0 / n is
  // not 8.
  if (n != 0 && bytes / n != width) reportOutOfMemory(zc_);
  undo_.reserve(undo_.size() + 1);  // the undo step of this growth cannot fail to be kept
  void *grown = nullptr;
  // A new block is zeroed, but the part added to an existing one is not set.
  if (!allocationShouldFail()) grown = block == nullptr ? std::calloc(bytes == 0 ? 1 : bytes, 1) : std::realloc(block, bytes);
  if (grown == nullptr) reportOutOfMemory(zc_);  // the block is as it was
  return grown;
}

void *ModelGrowth::shrinkBack(void *block, bool wasNull, uint64_t oldBytes) {
  if (wasNull) {
    std::free(block);
    return nullptr;
  }
  // Resizing to zero bytes could release the block, so it is kept as it is.
  if (oldBytes == 0) return block;
  // Shrinking keeps the first bytes; should it fail, the larger block stays.
  void *shrunk = std::realloc(block, oldBytes);
  return shrunk != nullptr ? shrunk : block;
}

void ModelGrowth::rollBack() {
  // Newest first: an array grown from 10 to 20 and then to 40 goes back through 20 to 10.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
  if (zc_->model != nullptr) repointListViews(zc_->model);
}

void repointListViews(ModelInstance *m) {
  LinearStore *lin = m->linear;
  QuadraticStore *q = m->quadratic;
  // Only finalised lists are laid out the way the stores read them, so views of an open list are
  // left alone.
  if (m->jacState == LIST_FINALIZED) {
    lin->conRows = m->naCJacRows;
    lin->conCols = m->naCJacCols;
    lin->conCoefs = m->daCJacVals;
    lin->conPositions = m->naCJacIndex;
    // The gradient entries start behind the linear terms, so nConTerms has to match the finalised
    // list when this runs.
    auto after = [lin](auto *list) { return list != nullptr ? list + lin->nConTerms : nullptr; };
    q->jacRows = after(m->naCJacRows);
    q->jacCols = after(m->naCJacCols);
    q->jacPositions = after(m->naCJacIndex);
  }
  if (m->hessState == LIST_FINALIZED) {
    q->coefs = m->daHessVals;
    q->cons = m->naHessObjConIndex;
    q->vars1 = m->naHessRows;
    q->vars2 = m->naHessCols;
    q->positions = m->naHessIndex;
  }
  if (m->rsdState == LIST_FINALIZED) {
    lin->rsdRows = m->naRJacRows;
    lin->rsdCols = m->naRJacCols;
    lin->rsdCoefs = m->daRJacVals;
    lin->rsdPositions = m->naRJacIndex;
  }
}

void growJacobianRoom(ModelGrowth &g, ModelInstance *m, int64_t count) {
  growListArray(g, &m->naCJacTypes, &m->nJacTypes, count);
  // Rows and columns share one recorded length.
  if (m->naCJacRows == nullptr || m->naCJacCols == nullptr || m->nJacRowCols < count) {
    g.remember(&m->nJacRowCols);
    // Read before the shared length changes, as both arrays need it; a missing array starts from
    // 0. The position array is not grown here, since finalisation sizes it itself.
    const int64_t old = m->naCJacRows != nullptr ? m->nJacRowCols : 0;
    g.grow(&m->naCJacRows, old, count);
    g.grow(&m->naCJacCols, m->naCJacCols != nullptr ? old : 0, count);
    m->nJacRowCols = count;
  }
  growListArray(g, &m->daCJacVals, &m->nJacVals, count);
}

void growHessianRoom(ModelGrowth &g, ModelInstance *m, int64_t count) {
  growListArray(g, &m->naHessTypes, &m->nHessTypes, count);
  if (m->naHessRows == nullptr || m->nHessRowCols < count) {
    // One length covers rows, columns and the objective or constraint index, so the three grow
    // together and it is updated only after the last has succeeded.
    g.remember(&m->nHessRowCols);
    const int64_t old = m->naHessRows != nullptr ? m->nHessRowCols : 0;
    g.grow(&m->naHessRows, old, count);
    g.grow(&m->naHessCols, m->naHessCols != nullptr ? old : 0, count);
    g.grow(&m->naHessObjConIndex, m->naHessObjConIndex != nullptr ? old : 0, count);
    m->nHessRowCols = count;
  }
  growListArray(g, &m->daHessVals, &m->nHessVals, count);
}

void growResidualRoom(ModelGrowth &g, ModelInstance *m, int64_t count) {
  // These arrays have no recorded length: nRJacNnz stands for it, so the call must come before
  // that count is raised.
  const int64_t old = m->nRJacNnz;
  g.grow(&m->naRJacRows, old, count);
  g.grow(&m->naRJacCols, old, count);
  g.grow(&m->daRJacVals, old, count);
  g.grow(&m->naRJacTypes, old, count);
}

ModelCounts::ModelCounts(const ZV_context *zc) {
  // Needs a model with both stores. Only counters are saved; array contents and sizes are left to
  // ModelGrowth.
  const ModelInstance *m = zc->model;
  appN_ = zc->app_n, appM_ = zc->app_m, rsdN_ = zc->rsd_n, objGoal_ = zc->objGoal, objType_ = zc->objType;
  varsAdded_ = m->varsAdded, consAdded_ = m->consAdded, objAdded_ = m->objAdded, rsdsAdded_ = m->rsdsAdded;
  nVars_ = m->nVars, nCons_ = m->nCons, nRsds_ = m->nRsds;
  conLinearAdded_ = m->conLinearAdded, objLinearAdded_ = m->objLinearAdded;
  conQuadraticAdded_ = m->conQuadraticAdded, objQuadraticAdded_ = m->objQuadraticAdded;
  nCJacNnz_ = m->nCJacNnz, nHessNnz_ = m->nHessNnz, nRJacNnz_ = m->nRJacNnz;
  linObjTerms_ = m->linear->nObjTerms, linConTerms_ = m->linear->nConTerms, linRsdTerms_ = m->linear->nRsdTerms;
  quadTerms_ = m->quadratic->nTerms, quadObjTerms_ = m->quadratic->nObjTerms;
  quadConTerms_ = m->quadratic->nConTerms;
}

void ModelCounts::restore(ZV_context *zc) const {
  // Mirrors the constructor field by field: a counter added to one must be added to the other, or
  // a failed addition leaves it raised.
  ModelInstance *m = zc->model;
  zc->app_n = appN_, zc->app_m = appM_, zc->rsd_n = rsdN_, zc->objGoal = objGoal_, zc->objType = objType_;
  m->varsAdded = varsAdded_, m->consAdded = consAdded_, m->objAdded = objAdded_, m->rsdsAdded = rsdsAdded_;
  m->nVars = nVars_, m->nCons = nCons_, m->nRsds = nRsds_;
  m->conLinearAdded = conLinearAdded_, m->objLinearAdded = objLinearAdded_;
  m->conQuadraticAdded = conQuadraticAdded_, m->objQuadraticAdded = objQuadraticAdded_;
  m->nCJacNnz = nCJacNnz_, m->nHessNnz = nHessNnz_, m->nRJacNnz = nRJacNnz_;
  m->linear->nObjTerms = linObjTerms_, m->linear->nConTerms = linConTerms_, m->linear->nRsdTerms = linRsdTerms_;
  m->quadratic->nTerms = quadTerms_, m->quadratic->nObjTerms = quadObjTerms_;
  m->quadratic->nConTerms = quadConTerms_;
}
