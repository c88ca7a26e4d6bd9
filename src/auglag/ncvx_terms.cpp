/*
 * Gives the rest of the start-point code a read-only view of the parent's stores. ncvxModelOf
 * takes the snapshot, and the accessors then index the quadratic store through q without copying.
 * Range queries answer 0 when q is null, so loops over terms simply do not run; the per-term
 * accessors dereference q unchecked and need a position from such a range.
 */
#include "auglag/ncvx_terms.h"

#include "context/linear_store.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "presolve/problem/classify.h"
#include "zorvan.h"

int64_t NcvxModel::terms() const { return q != nullptr ? q->nTerms : 0; }

int64_t NcvxModel::objEnd() const { return q != nullptr ? q->objRange[1] : 0; }

int64_t NcvxModel::conBegin(int32_t i) const { return q != nullptr ? q->conStarts[i] : 0; }

// Reads conStarts[i + 1], so the end of one constraint is the start of the next and i must stay
// below m.
int64_t NcvxModel::conEnd(int32_t i) const { return q != nullptr ? q->conStarts[i + 1] : 0; }

int32_t NcvxModel::var1(int64_t k) const { return q->vars1[k]; }

int32_t NcvxModel::var2(int64_t k) const { return q->vars2[k]; }

int32_t NcvxModel::con(int64_t k) const { return q->cons[k]; }

double NcvxModel::stored(int64_t k) const { return q->coefs[k]; }

// A stored 6 on x_j x_j gives 3, while a stored 6 on a product of two different variables stays 6.
double NcvxModel::coef(int64_t k) const { return diagonal(k) ? 0.5 * q->coefs[k] : q->coefs[k]; }

bool NcvxModel::valid(int64_t k) const { return q->vars1[k] >= 0 && q->vars2[k] >= 0; }

bool NcvxModel::diagonal(int64_t k) const { return q->vars1[k] == q->vars2[k]; }

bool NcvxModel::conEquality(int32_t i) const {
  return boundKindOf(zc->app_cLoBnds[i], zc->app_cUpBnds[i], range) == BOUND_EQUAL;
}

bool NcvxModel::quadraticInequality(int32_t i) const {
  return zc->app_cType != nullptr && zc->app_cType[i] == kNcvxQuadraticKind && !conEquality(i);
}

bool NcvxModel::hasQuadraticCons() const {
  for (int32_t i = 0; zc->app_cType != nullptr && i < m; ++i) {
    if (zc->app_cType[i] == kNcvxQuadraticKind) return true;
  }
  return false;
}

// The lists have room for the whole range, but skipped terms leave no gap: only the first count
// entries are filled.
NcvxPartTerms::NcvxPartTerms(const NcvxModel &v, int64_t begin, int64_t end, bool builderCoefs)
    : vars1(v.zc, end - begin), vars2(v.zc, end - begin), coefs(v.zc, end - begin) {
  for (int64_t k = begin; k < end; ++k) {
    if (!v.valid(k)) continue;
    vars1[count] = v.var1(k);
    vars2[count] = v.var2(k);
    coefs[count++] = builderCoefs ? v.coef(k) : v.stored(k);
  }
}

void ncvxAddQuadraticStruct(NcvxBuilder &clone, int32_t target, int64_t count, const int32_t *vars1,
                            const int32_t *vars2, const double *coefs) {
  if (target < 0) {
    clone(ZV_add_obj_quadratic_struct, count, vars1, vars2, coefs);
  } else {
    clone(ZV_add_con_quadratic_struct_one, count, target, vars1, vars2, coefs);
  }
}

NcvxModel ncvxModelOf(ZV_context *zc) {
  NcvxModel v{};
  v.zc = zc;
  v.n = zc->app_n;
  v.m = zc->app_m;
  v.mode = zc->resolvedNcvxQcqpInit;
  v.goal = zc->objGoal;
  v.range = zc->options.bndrange;
  const ModelInstance *model = zc->model;
  if (model == nullptr) return v;
  // The finalisation leaves an empty list open: no terms there.
  const bool hessian = model->hessState == LIST_FINALIZED;
  const bool jacobian = model->jacState == LIST_FINALIZED;
  // An unfinalised list is accepted only if it has nothing to hold: no quadratic entries, or no
  // constraints. Otherwise q and lin stay null from the value initialisation.
  v.ready = (hessian || model->nHessNnz == 0) && (jacobian || v.m == 0);
  if (!v.ready) return v;
  v.q = hessian && model->quadratic != nullptr && model->quadratic->nTerms > 0 ? model->quadratic : nullptr;
  v.lin = model->linear;
  return v;
}
