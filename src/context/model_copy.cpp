/*
 * Copies a model instance into an empty one of another context, so that later changes to either
 * leave the other untouched. copyModelInstance sets the order: plain counts first, then the merged
 * Jacobian, residual and Hessian lists, then the linear and quadratic stores, and last the L2-norm
 * terms, callbacks and cone record. The stores hold a few arrays of their own; the rest are views
 * that must point into the destination's lists, so those lists have to exist first. How much of a
 * list is copied depends on whether the source has finalised it.
 */
#include "context/model_copy.h"

#include "context/array_copy.h"
#include "context/l2norm_structure.h"
#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "eval/eval_callback.h"
#include "io/exp_cone_data.h"

namespace {

bool isFinalised(char state) { return state == LIST_FINALIZING || state == LIST_FINALIZED; }
// A list copied in the middle of its finalisation is recorded as finalised, because the copy
// routines treat both states alike and take only the store-owned part. Open states pass through
// unchanged.
char copiedState(char state) { return isFinalised(state) ? static_cast<char>(LIST_FINALIZED) : state; }

// Jacobian list. Once finalised it holds only the store-owned prefix (linear
// terms, then quadratic-gradient entries, values for the linear ones); an
// open list is copied whole, with its tags. The arrays get nCJacNnz places.
void copyJacobianList(ZV_context *zc, const ModelInstance *s, ModelInstance *d) {
  d->nCJacNnz = s->nCJacNnz;
  d->nCJacNnzPrev = s->nCJacNnzPrev;
  // nCJacNnz still counts the callback entries after finalisation, while the store-owned prefix
  // leaves them out. With 5 linear, 3 quadratic-gradient and 4 callback entries, length is 12,
  // nEntries 8 and nLinear 5: 8 rows and columns but only 5 values are copied.
  const int64_t length = s->nCJacNnz;
  const bool finalised = isFinalised(s->jacState);
  const int64_t nLinear = finalised ? s->linear->nConTerms : length;
  const int64_t nEntries = finalised ? nLinear + s->quadratic->nJacEntries : length;
  copyArray(zc, &d->naCJacRows, s->naCJacRows, nEntries, length);
  copyArray(zc, &d->naCJacCols, s->naCJacCols, nEntries, length);
  copyArray(zc, &d->naCJacIndex, s->naCJacIndex, nEntries, length);
  copyArray(zc, &d->naCJacTypes, s->naCJacTypes, nEntries, length);
  copyArray(zc, &d->daCJacVals, s->daCJacVals, nLinear, length);
  // growJacobianRoom decides from these lengths whether an array must grow, so they record the
  // places allocated, not the entries copied, and are 0 where the destination has no array.
  d->nJacRowCols = d->naCJacRows != nullptr ? length : 0;
  d->nJacIndex = d->naCJacIndex != nullptr ? length : 0;
  d->nJacTypes = d->naCJacTypes != nullptr ? length : 0;
  d->nJacVals = d->daCJacVals != nullptr ? length : 0;
  d->jacState = copiedState(s->jacState);
}

// Residual list of a least-squares model: the linear residual terms once
// finalised (the list is finalised once), the whole list before that.
void copyResidualList(ZV_context *zc, const ModelInstance *s, ModelInstance *d) {
  d->nRJacNnz = s->nRJacNnz;
  d->nRJacNnzPrev = s->nRJacNnzPrev;
  const bool finalised = isFinalised(s->rsdState);
  // nRJacNnz goes on counting callback entries after finalisation, so the length of a finalised
  // list has to come from the linear store.
  const int64_t nEntries = finalised ? s->linear->nRsdTerms : s->nRJacNnz;
  copyArray(zc, &d->naRJacRows, s->naRJacRows, nEntries);
  copyArray(zc, &d->naRJacCols, s->naRJacCols, nEntries);
  copyArray(zc, &d->daRJacVals, s->daRJacVals, nEntries);
  copyArray(zc, &d->naRJacIndex, s->naRJacIndex, nEntries);
  // finalizeResidualList frees the tags once it has used them; an open list still needs them to
  // separate linear from callback entries later.
  if (!finalised) copyArray(zc, &d->naRJacTypes, s->naRJacTypes, nEntries);
  d->rsdState = copiedState(s->rsdState);
}

// Hessian list: the quadratic terms once finalised, the whole list with its
// tags while open.
void copyHessianList(ZV_context *zc, const ModelInstance *s, ModelInstance *d) {
  d->nHessNnz = s->nHessNnz;
  d->nHessNnzPrev = s->nHessNnzPrev;
  const bool finalised = isFinalised(s->hessState);
  // Once finalised, nHessNnz is the number of merged terms plus the callback entries, and the
  // arrays keep only the terms: with 6 terms and 4 callback entries it is 10, but 6 are copied.
  const int64_t nEntries = finalised ? s->quadratic->nTerms : s->nHessNnz;
  copyArray(zc, &d->naHessRows, s->naHessRows, nEntries);
  copyArray(zc, &d->naHessCols, s->naHessCols, nEntries);
  copyArray(zc, &d->daHessVals, s->daHessVals, nEntries);
  copyArray(zc, &d->naHessIndex, s->naHessIndex, nEntries);
  copyArray(zc, &d->naHessObjConIndex, s->naHessObjConIndex, nEntries);
  if (!finalised) copyArray(zc, &d->naHessTypes, s->naHessTypes, nEntries);
  // An empty list is recorded with one place, the same minimum finalizeHessianList keeps.
  const int64_t length = std::max<int64_t>(nEntries, 1);
  d->nHessRowCols = d->naHessRows != nullptr ? length : 0;
  d->nHessVals = d->daHessVals != nullptr ? length : 0;
  d->nHessIndex = d->naHessIndex != nullptr ? length : 0;
  d->nHessTypes = d->naHessTypes != nullptr ? length : 0;
  d->hessState = copiedState(s->hessState);
}

void copyL2Norms(ZV_context *zc, const ModelInstance *s, ModelInstance *d) {
  if (s->nL2Norms == 0) return;
  void *list = nullptr;
  allocBytes(zc, &list, sizeof(L2NormStructure *) * static_cast<uint64_t>(s->nL2Norms));
  d->l2Norms = static_cast<L2NormStructure **>(list);
  for (int32_t i = 0; i < s->nL2Norms; ++i) {
    L2NormStructure *term = newL2NormStructure(zc, d, 0, 0);
    if (term == nullptr) reportOutOfMemory(zc);
    // The count rises with each stored pointer, so it covers only filled slots if a later copy is
    // cut short.
    d->l2Norms[d->nL2Norms++] = term;
    copyL2NormStructure(zc, s->l2Norms[i], term);
  }
}

void copyCallbacks(ZV_context *zc, const ModelInstance *s, ModelInstance *d) {
  for (int32_t i = 0; i < s->nCallbacks; ++i) {
    // Records are created in source order, and each is given the destination model as its owner.
    // The loop itself neither stores the pointer nor raises d->nCallbacks.
    EvalCallback *cb = newEvalCallback(zc, d);
    copyEvalCallback(zc, s->callbacks[i], cb);
  }
  d->nCallbacksAtSolve = s->nCallbacksAtSolve;
  d->nCallbacksInLists = s->nCallbacksInLists;
}

}  // namespace

void copyLinearStore(ZV_context *zc, ModelInstance *dstModel, const LinearStore *src, LinearStore *dst) {
  const int32_t m = src->context->app_m;
  dst->nObjTerms = src->nObjTerms;
  copyArray(zc, &dst->objVars, src->objVars, src->nObjTerms);
  copyArray(zc, &dst->objCoefs, src->objCoefs, src->nObjTerms);
  *dst->objHasLinear = *src->objHasLinear;
  dst->nObjTermsAtSolve = src->nObjTermsAtSolve;
  dst->nConTerms = src->nConTerms;
  dst->nConTermsAtSolve = src->nConTermsAtSolve;
  // Row starts have one closing element beyond the m constraints; widening m first keeps the
  // addition from overflowing 32 bits.
  copyArray(zc, &dst->conRowStarts, src->conRowStarts, int64_t{m} + 1);
  copyArray(zc, &dst->conHasLinear, src->conHasLinear, m);
  dst->nRsdTerms = src->nRsdTerms;
  // From here on the pointers are views into the destination's lists. Copying the source's
  // pointers instead would tie the clone to memory it does not own.
  dst->conCoefs = dstModel->daCJacVals;
  dst->conRows = dstModel->naCJacRows;
  dst->conCols = dstModel->naCJacCols;
  dst->conPositions = dstModel->naCJacIndex;
  dst->rsdCoefs = dstModel->daRJacVals;
  dst->rsdRows = dstModel->naRJacRows;
  dst->rsdCols = dstModel->naRJacCols;
  dst->rsdPositions = dstModel->naRJacIndex;
}

void copyQuadraticStore(ZV_context *zc, ModelInstance *dstModel, const QuadraticStore *src, QuadraticStore *dst) {
  const int32_t m = src->context->app_m;
  dst->nTerms = src->nTerms;
  dst->nObjTerms = src->nObjTerms;
  dst->nConTerms = src->nConTerms;
  dst->nTermsAtSolve = src->nTermsAtSolve;
  // A half-open range of places in the Hessian list: the objective's terms run from objRange[0] up
  // to, but not including, objRange[1].
  dst->objRange[0] = src->objRange[0];
  dst->objRange[1] = src->objRange[1];
  copyArray(zc, &dst->conStarts, src->conStarts, int64_t{m} + 1);
  dst->nJacEntries = src->nJacEntries;
  dst->nJacEntriesAtSolve = src->nJacEntriesAtSolve;
  copyArray(zc, &dst->jacRowStarts, src->jacRowStarts, int64_t{m} + 1);
  dst->coefs = dstModel->daHessVals;
  dst->cons = dstModel->naHessObjConIndex;
  dst->vars1 = dstModel->naHessRows;
  dst->vars2 = dstModel->naHessCols;
  dst->positions = dstModel->naHessIndex;
  // The quadratic-gradient entries follow the linear terms in the Jacobian list.
  const int64_t nLinear = dstModel->linear->nConTerms;
  // A missing list gives a null view rather than an offset from null.
  auto after = [nLinear](auto *list) { return list != nullptr ? list + nLinear : nullptr; };
  dst->jacRows = after(dstModel->naCJacRows);
  dst->jacCols = after(dstModel->naCJacCols);
  dst->jacPositions = after(dstModel->naCJacIndex);
}

void copyL2NormStructure(ZV_context *zc, const L2NormStructure *src, L2NormStructure *dst) {
  dst->dim = src->dim;
  dst->nnz = src->nnz;
  dst->con = src->con;
  // The three entry arrays run in parallel over nnz, while constants has one value for each of the
  // dim rows.
  copyArray(zc, &dst->rowIndex, src->rowIndex, src->nnz);
  copyArray(zc, &dst->varIndex, src->varIndex, src->nnz);
  copyArray(zc, &dst->coefs, src->coefs, src->nnz);
  copyArray(zc, &dst->constants, src->constants, src->dim);
}

int copyModelInstance(ZV_context *zc, const ModelInstance *s, ModelInstance *d) {
  d->varsAdded = s->varsAdded;
  d->consAdded = s->consAdded;
  d->objAdded = s->objAdded;
  d->rsdsAdded = s->rsdsAdded;
  d->nVars = s->nVars;
  d->nCons = s->nCons;
  d->nRsds = s->nRsds;
  d->fdGradientKinds = s->fdGradientKinds;
  d->anyExactGradient = s->anyExactGradient;
  d->conLinearAdded = s->conLinearAdded;
  d->objLinearAdded = s->objLinearAdded;
  d->conQuadraticAdded = s->conQuadraticAdded;
  d->objQuadraticAdded = s->objQuadraticAdded;
  *d->cste = *s->cste;
  *d->csteToAdd = *s->csteToAdd;
  *d->csteToClear = *s->csteToClear;
  d->objGradNnz = s->objGradNnz;
  // The size comes from the source's context, whose arrays are being read.
  copyArray(zc, &d->naObjTypes, s->naObjTypes, s->context->app_n);
  copyJacobianList(zc, s, d);
  if (s->context->leastSquares != 0) copyResidualList(zc, s, d);
  copyHessianList(zc, s, d);
  // The linear store goes before the quadratic one, which reads its term count, and both go after
  // the lists they view.
  copyLinearStore(zc, d, s->linear, d->linear);
  copyQuadraticStore(zc, d, s->quadratic, d->quadratic);
  copyL2Norms(zc, s, d);
  copyCallbacks(zc, s, d);
  d->cbfExpCones = copyExpConeRecord(zc, s->cbfExpCones);
  return 0;
}
