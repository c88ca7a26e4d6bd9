// Convexified quadratic parts of the start-point model: H (the part's
// symmetric matrix, scaled by its sign sigma) = V diag(lambda) V' by the
// platform's dense symmetric eigensolver; P = sum over lambda > 0 of
// lambda v v' goes back as k*k terms, each lambda < 0 becomes a cone. 0 (and
// nothing added) on the wrong back end, too many or no terms, or a failed
// decomposition.
#include "auglag/ncvx_convexify.h"

#include <algorithm>

#include "linalg/work_array.h"
#include "platform/mkl/mkl_lapack.h"
#include "zorvan.h"

namespace {

constexpr int32_t kPlatformBlas = ZV_BLASOPTION_INTEL;

// The variables of the part into list (room for two per term), ascending
// and each once; returns their number. Work in the size of the part, not of
// the model, as every constraint may come here.
int32_t partVariables(const NcvxModel &v, int64_t begin, int64_t end, int32_t *list) {
  int32_t *last = list;
  for (int64_t t = begin; t < end; ++t) {
    if (!v.valid(t)) continue;
    *last++ = v.var1(t);
    *last++ = v.var2(t);
  }
  std::sort(list, last);
  return static_cast<int32_t>(std::unique(list, last) - list);
}

// The place of variable j in the ascending list of k variables that holds it.
int64_t placeOf(const int32_t *list, int32_t k, int32_t j) { return std::lower_bound(list, list + k, j) - list; }

// The part begin .. end - 1 of target (negative: the objective) in clone.
int convexifyPart(const NcvxModel &v, NcvxBuilder &clone, int64_t begin, int64_t end, double sigma, int32_t target,
                  int32_t *nVars, int32_t *nCons, double boundSize, double objScale) {
  WorkArray<int32_t> list(v.zc, 2 * (end - begin));
  const int32_t k = partVariables(v, begin, end, list.data());
  if (k == 0) return 0;
  const int64_t kk = static_cast<int64_t>(k) * k;
  WorkArray<double> h(v.zc, kk), lambda(v.zc, k), work(v.zc, 3 * static_cast<int64_t>(k));
  // Terms of one pair add up.
  for (int64_t t = begin; t < end; ++t) {
    if (!v.valid(t)) continue;
    const int64_t r = placeOf(list.data(), k, v.var1(t)), c = placeOf(list.data(), k, v.var2(t));
    h[r + c * k] += sigma * 0.5 * v.stored(t);
  }
  const mkl::MKL_INT order = k, lwork = 3 * static_cast<mkl::MKL_INT>(k);
  mkl::MKL_INT info = 0;
  mkl::dsyev("V", "U", &order, h.data(), &order, lambda.data(), work.data(), &lwork, &info);
  if (info != 0) return 0;
  int32_t negative = 0;
  bool positive = false;
  for (int32_t j = 0; j < k; ++j) {
    negative += lambda[j] < 0.0 ? 1 : 0;
    positive = positive || lambda[j] > 0.0;
  }
  if (positive) {
    WorkArray<double> p(v.zc, kk);
    WorkArray<int32_t> rows(v.zc, kk), cols(v.zc, kk);
    for (int32_t j = 0; j < k; ++j) {
      if (!(lambda[j] > 0.0)) continue;
      const double *vec = h.data() + static_cast<int64_t>(j) * k;
      for (int32_t c = 0; c < k; ++c) {
        for (int32_t r = 0; r < k; ++r) p[r + static_cast<int64_t>(c) * k] += sigma * lambda[j] * vec[r] * vec[c];
      }
    }
    for (int32_t c = 0; c < k; ++c) {
      for (int32_t r = 0; r < k; ++r) {
        rows[r + static_cast<int64_t>(c) * k] = list[r];
        cols[r + static_cast<int64_t>(c) * k] = list[c];
      }
    }
    ncvxAddQuadraticStruct(clone, target, kk, rows.data(), cols.data(), p.data());
  }
  if (negative > 0) {
    ncvxAddCurvatureCones(v, clone, negative, k, list.data(), *nVars, *nCons, boundSize, objScale, lambda.data(),
                          h.data(), sigma, target);
    *nVars += negative;
    *nCons += negative;
  }
  return 1;
}

}  // namespace

int ncvxConvexifyObjective(const NcvxModel &v, NcvxBuilder &clone, int objConvex, int64_t termLimit, int32_t *nVars,
                           int32_t *nCons, double boundSize, double objScale) {
  if (v.zc->blasSelection != kPlatformBlas || objConvex != 0 || v.zc->objType != kNcvxQuadraticKind) return 0;
  if (v.objEnd() == 0 || v.objEnd() > termLimit) return 0;
  const double sigma = v.maximising() ? -1.0 : 1.0;
  return convexifyPart(v, clone, 0, v.objEnd(), sigma, -1, nVars, nCons, boundSize, objScale);
}

int ncvxConvexifyConstraint(const NcvxModel &v, NcvxBuilder &clone, int32_t i, int32_t *nVars, int32_t *nCons,
                            double boundSize, double objScale) {
  if (v.zc->blasSelection != kPlatformBlas) return 0;
  const double sigma = v.conFiniteLo(i) ? -1.0 : 1.0;
  return convexifyPart(v, clone, v.conBegin(i), v.conEnd(i), sigma, i, nVars, nCons, boundSize, objScale);
}

void ncvxAddCurvatureCones(const NcvxModel &v, NcvxBuilder &clone, int32_t q, int32_t k, const int32_t *S,
                           int32_t firstVar, int32_t firstCon, double boundSize, double objScale,
                           const double *eigenvalues, const double *eigenvectors, double sigma, int32_t target) {
  clone(ZV_add_vars, q, nullptr);
  clone(ZV_add_cons, q, nullptr);
  const bool bounded = boundSize < v.range;
  const double penalty = v.maximising() ? -objScale : objScale;
  const int64_t entries = 2 * static_cast<int64_t>(k) + 2;
  WorkArray<int32_t> coords(v.zc, entries), vars(v.zc, entries);
  WorkArray<double> coefs(v.zc, entries);
  const double constants[2] = {1.0, 0.0};
  // ||(1 - t, 2 v'x_S)|| - t <= 1, that is (v'x_S)^2 <= t. The pattern is the
  // same for every cone: coordinate 0 is 1 - t, coordinate 1 is 2 v'x_S (the
  // weights that change with v); the work arrays start at zero.
  for (int32_t r = 0; r < k; ++r) {
    coords[r] = 0;
    vars[r] = S[r];
    coords[k + 1 + r] = 1;
    vars[k + 1 + r] = S[r];
  }
  coords[k] = 0;
  coefs[k] = -1.0;
  coords[2 * k + 1] = 1;
  int32_t next = 0;
  for (int32_t j = 0; j < k && next < q; ++j) {
    if (!(eigenvalues[j] < 0.0)) continue;
    const int32_t t = firstVar + next, row = firstCon + next;
    ++next;
    const double weight = sigma * eigenvalues[j];
    if (target < 0) {
      clone(ZV_add_obj_linear_struct, 1, &t, &weight);
    } else {
      clone(ZV_add_con_linear_struct_one, 1, target, &t, &weight);
    }
    if (!bounded) clone(ZV_add_obj_linear_term, t, penalty);
    clone(ZV_set_var_lobnd, t, 0.0);
    if (bounded) clone(ZV_set_var_upbnd, t, boundSize);
    const double *vec = eigenvectors + static_cast<int64_t>(j) * k;
    for (int32_t r = 0; r < k; ++r) coefs[k + 1 + r] = 2.0 * vec[r];
    vars[k] = vars[2 * k + 1] = t;
    clone(ZV_add_con_L2norm, row, 2, entries, coords.data(), vars.data(), coefs.data(), constants);
    clone(ZV_add_con_linear_term, row, t, -1.0);
    clone(ZV_set_con_upbnd, row, 1.0);
  }
}
