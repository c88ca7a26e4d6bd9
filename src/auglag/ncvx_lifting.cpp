// Lifting of marked quadratic terms into new variables of the start-point
// model, with their envelope rows, square bounds and penalty pairs. The
// clone's builders are called with indices made here; their codes are not
// examined.
#include "auglag/ncvx_lifting.h"

#include <cmath>

#include "zorvan.h"

namespace {

void put(const NcvxLiftArrays &out, int64_t *pos, int32_t var, int32_t con, double coef) {
  out.vars[*pos] = var;
  out.cons[*pos] = con;
  out.coefs[*pos] = coef;
  ++*pos;
}

// w of x_j^2: w >= l_j^2 for l_j > 0 (else 0), and w <= the larger square of
// the two bounds when both are finite.
void boundSquare(const NcvxModel &v, NcvxBuilder &clone, int32_t j, int32_t w) {
  const double l = v.lo(j), u = v.up(j);
  const bool finiteL = v.finiteLo(j), finiteU = v.finiteUp(j);
  clone(ZV_set_var_lobnd, w, finiteL && l > 0.0 ? l * l : 0.0);
  if (finiteL && finiteU) clone(ZV_set_var_upbnd, w, u < 0.0 || std::fabs(l) > std::fabs(u) ? l * l : u * u);
}

// Sign h and weight W of the penalty pair of term k.
void penaltySignAndWeight(const NcvxModel &v, int64_t k, double objScale, double *h, double *weight) {
  const double c = v.stored(k);
  const int32_t i = v.con(k);
  if (i < 0) {
    *h = (v.maximising() ? c > 0.0 : c < 0.0) ? -1.0 : 1.0;
  } else {
    *h = (v.conFiniteUp(i) && c < 0.0) || (v.conFiniteLo(i) && c > 0.0) ? -1.0 : 1.0;
  }
  *weight = v.maximising() ? -objScale : objScale;
}

void addPenaltyPair(const NcvxModel &v, NcvxBuilder &clone, const NcvxLiftArrays &out, int64_t k, int32_t w,
                    double objScale, int32_t *nextCon, int64_t *pos) {
  const int32_t a = v.var1(k), b = v.var2(k), row = (*nextCon)++;
  double h = 1.0, weight = 1.0;
  penaltySignAndWeight(v, k, objScale, &h, &weight);
  if (v.mode == NCVX_PENALTY) {
    // x_a x_b - w <= 0, objective + W (w - x_a x_b).
    clone(ZV_set_con_upbnd, row, 0.0);
    clone(ZV_add_con_quadratic_term, row, a, b, 1.0);
    put(out, pos, w, row, -1.0);
    clone(ZV_add_obj_quadratic_term, a, b, -weight);
    clone(ZV_add_obj_linear_term, w, weight);
  } else {
    // h (x_a x_b - w) >= 0, objective + h W (x_a x_b - w).
    clone(ZV_set_con_lobnd, row, 0.0);
    clone(ZV_add_con_quadratic_term, row, a, b, h);
    put(out, pos, w, row, -h);
    clone(ZV_add_obj_quadratic_term, a, b, h * weight);
    clone(ZV_add_obj_linear_term, w, -h * weight);
  }
}

}  // namespace

std::array<NcvxEnvelopePair, 4> ncvxEnvelopePairs(const NcvxModel &v, int32_t a, int32_t b) {
  return {{{v.lo(a), v.lo(b), true}, {v.up(a), v.up(b), true}, {v.lo(a), v.up(b), false}, {v.up(a), v.lo(b), false}}};
}

bool ncvxPairGivesRow(const NcvxModel &v, const NcvxEnvelopePair &p) {
  return v.finite(p.pa) && v.finite(p.pb) && !(p.pa == 0.0 && p.pb == 0.0);
}

void ncvxAddEnvelopeRows(const NcvxModel &v, NcvxBuilder &clone, const NcvxLiftArrays &out, int32_t a, int32_t b,
                         int32_t w, int32_t *nextCon, int64_t *nextPos) {
  for (const NcvxEnvelopePair &p : ncvxEnvelopePairs(v, a, b)) {
    if (!v.finite(p.pa) || !v.finite(p.pb)) continue;
    if (p.pa == 0.0 && p.pb == 0.0) {
      // The row would read w >= 0 or w <= 0.
      if (p.lowerSide) {
        clone(ZV_set_var_lobnd, w, 0.0);
      } else {
        clone(ZV_set_var_upbnd, w, 0.0);
      }
      continue;
    }
    const int32_t row = (*nextCon)++;
    put(out, nextPos, w, row, 1.0);
    put(out, nextPos, a, row, -p.pb);
    put(out, nextPos, b, row, -p.pa);
    if (p.lowerSide) {
      clone(ZV_set_con_lobnd, row, -p.pa * p.pb);
    } else {
      clone(ZV_set_con_upbnd, row, -p.pa * p.pb);
    }
  }
}

int64_t ncvxAddLiftedTerms(const NcvxModel &v, NcvxBuilder &clone, const int32_t *marks, const NcvxLiftArrays &out,
                           double objScale, int64_t kCon, int32_t firstVar, int32_t firstCon) {
  int32_t w = firstVar, nextCon = firstCon;
  int64_t objPos = 0, conPos = 0, pos = kCon;
  for (int64_t k = 0; k < v.terms(); ++k) {
    if (marks[k] <= kNcvxNotLifted) continue;
    const int32_t i = v.con(k);
    if (i < 0) {
      out.objVars[objPos] = w;
      out.objCoefs[objPos++] = v.coef(k);
    } else {
      put(out, &conPos, w, i, v.coef(k));
    }
    if (v.diagonal(k)) boundSquare(v, clone, v.var1(k), w);
    if (marks[k] == kNcvxPenaltyPair) {
      addPenaltyPair(v, clone, out, k, w, objScale, &nextCon, &pos);
    } else if (!v.diagonal(k)) {
      ncvxAddEnvelopeRows(v, clone, out, v.var1(k), v.var2(k), w, &nextCon, &pos);
    }
    ++w;
  }
  return pos;
}
