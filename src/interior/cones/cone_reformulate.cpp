// Reformulation of the norm constraints ||A x + b|| <= u - c - a x as
// sum of squared row variables <= squared t variable, with the linear map
// from x to the auxiliary variables.
#include "interior/cones/cone_reformulate.h"

#include <algorithm>

#include "context/alloc.h"
#include "context/l2norm_structure.h"
#include "context/model_instance.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_problem.h"
#include "interior/cones/cone_records.h"
#include "linalg/random.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr double kAuxTStart = 2.0;
constexpr double kAuxRowSpread = 2e-6;
constexpr double kAuxMapShrink = 0.1;

void zeroReformCounts(ConeData *cd) {
  cd->numReformulated = cd->reformRows = 0;
  cd->reformNnz = 0;
}

// The extra element keeps a length from being zero and gives reformStart room for its closing
// offset: 0 becomes 1, 5 becomes 6.
uint64_t lengthOf(int64_t n) { return static_cast<uint64_t>(std::max<int64_t>(n, 0)) + 1; }

// The three counts in cd must be final, since they set the array lengths.
void allocReformArrays(ZV_context *zc, ConeData *cd) {
  allocInts(zc, &cd->conReform, lengthOf(zc->pre_m));
  for (int32_t p = 0; p < zc->pre_m; ++p) cd->conReform[p] = -1;
  allocInts(zc, &cd->reformCon, lengthOf(cd->numReformulated));
  allocInts(zc, &cd->reformAppCon, lengthOf(cd->numReformulated));
  allocInts(zc, &cd->reformSize, lengthOf(cd->numReformulated));
  allocInts(zc, &cd->reformStart, lengthOf(cd->numReformulated));
  allocInts(zc, &cd->reformVar, lengthOf(cd->reformNnz));
  allocInts(zc, &cd->reformRow, lengthOf(cd->reformNnz));
  allocDoubles(zc, &cd->reformCoef, lengthOf(cd->reformNnz));
  allocDoubles(zc, &cd->reformConst, lengthOf(cd->reformRows));
  cd->reformStart[0] = 0;
}

// Entries of norm constraint j from `entry` on: its linear terms (negated,
// t row), then the term's entries; returns the entry after them.
int64_t fillReformulated(ZV_context *zc, ConeData *cd, const ConeProblem &cp, const L2NormStructure *term, int32_t j,
                         double bound, int64_t entry) {
  const int32_t p = cp.rowOf(term);
  const int32_t r0 = cd->reformStart[j];
  zc->pre_cType[p] = kFnTypeQuadratic;
  zc->conType[p] = kConTypeConeToQuad;
  cd->conReform[p] = j;
  cd->reformCon[j] = p;
  cd->reformAppCon[j] = term->con;
  cd->reformSize[j] = term->dim + 1;
  // Each call sets the start of the next constraint, so constraints must be filled in increasing
  // j.
  cd->reformStart[j + 1] = r0 + term->dim + 1;
  const int64_t first = entry;
  cp.forEachLinearTerm(p, [&](int32_t v, double a) {
    // The t row holds the right side of the constraint, so linear terms change sign: ||x|| <= 5 -
    // 2 v is stored as coefficient -2 for v and constant 5.
    cd->reformCoef[entry] = -a;
    cd->reformVar[entry] = v;
    cd->reformRow[entry++] = r0;
  });
  for (int64_t k = 0; k < term->nnz; ++k, ++entry) {
    cd->reformCoef[entry] = term->coefs[k];
    cd->reformVar[entry] = zc->app_xPresolveMap[term->varIndex[k]];
    // Row indices of the term count from 0, and the added 1 skips the t row.
    cd->reformRow[entry] = r0 + 1 + term->rowIndex[k];
  }
  cd->reformConst[r0] = bound;
  for (int32_t r = 0; r < term->dim; ++r) {
    cd->reformConst[r0 + 1 + r] = term->constants != nullptr ? term->constants[r] : 0.0;
  }
  // The bound comes in unscaled, so the factor is applied to coefficients and constants alike.
  // Both sides of the norm constraint grow by f and its solutions stay the same.
  const double f = coneRowScale(zc, p);
  if (f != 1.0) {
    for (int64_t e = first; e < entry; ++e) cd->reformCoef[e] *= f;
    for (int32_t r = 0; r <= term->dim; ++r) cd->reformConst[r0 + r] *= f;
  }
  return entry;
}

}  // namespace

// The first loop checks and counts every term before the second changes any row type, so a
// rejected term leaves the constraint types untouched and the counts at zero.
int reformulateCones(ZV_context *zc) {
  ConeData *cd = &ensureBarrierState(zc)->cones;
  if (zc->options.debug == ZV_DEBUG_PROBLEM && zc->options.outlev > 0) {
    logMessage(zc, "Reformulating conic constraints as quadratics.\n");
  }
  ConeProblem cp(zc);
  zeroReformCounts(cd);
  const ModelInstance *model = zc->model;
  if (model == nullptr || model->nL2Norms == 0) return 0;
  Scratch<int32_t> termsOnRow(zc, zc->pre_m);
  Scratch<double> bounds(zc, model->nL2Norms);
  cp.countNormTerms(termsOnRow.get());
  for (int32_t k = 0; k < model->nL2Norms; ++k) {
    const L2NormStructure *term = model->l2Norms[k];
    const int rc = cp.checkNormTerm(term, termsOnRow.get(), &bounds[k]);
    if (rc != 0) {
      zeroReformCounts(cd);
      return rc;
    }
    // linearCount comes from the same traversal that fillReformulated uses, so this total matches
    // the entries written later. The check above has already ruled out a row of -1.
    cd->reformNnz += term->nnz + cp.linearCount(cp.rowOf(term));
    ++cd->numReformulated;
    cd->reformRows += term->dim + 1;
  }
  allocReformArrays(zc, cd);
  int64_t entry = 0;
  for (int32_t k = 0; k < model->nL2Norms; ++k) {
    entry = fillReformulated(zc, cd, cp, model->l2Norms[k], k, bounds[k], entry);
  }
  return 0;
}

void initReformAux(ZV_context *zc, int random) {
  BarrierState *bs = zc->barrierState;
  ConeData *cd = &bs->cones;
  if (cd->numReformulated <= 0) return;
  // The auxiliary variables sit at the end of the numVars block, in the row order of the map.
  double *y = bs->x + bs->numVars - cd->reformRows;
  if (random == 1) {
    int32_t j = 0;
    for (int32_t r = 0; r < cd->reformRows; ++r) {
      const double u = randomUniform(&cd->reformRandomState);
      // j is the next constraint whose t row is awaited. After the last one it reads the closing
      // offset reformRows, which r never reaches.
      const bool tRow = r == cd->reformStart[j];
      if (tRow) ++j;
      // For u between 0 and 1, t lies between 1 and 2 and the other rows within 1e-6 of 0, so each
      // block starts well inside its cone.
      y[r] = tRow ? kAuxTStart - u : (u - 0.5) * kAuxRowSpread;
    }
    return;
  }
  // Rows are cleared because the entries accumulate into them. A row summing to 3 with constant 2
  // starts at 0.1 * (3 + 2) = 0.5.
  for (int32_t r = 0; r < cd->reformRows; ++r) y[r] = 0.0;
  for (int64_t e = 0; e < cd->reformNnz; ++e) y[cd->reformRow[e]] += cd->reformCoef[e] * bs->x[cd->reformVar[e]];
  for (int32_t r = 0; r < cd->reformRows; ++r) y[r] = kAuxMapShrink * (y[r] + cd->reformConst[r]);
}
