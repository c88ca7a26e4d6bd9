// Identification of the second-order cones before a barrier run. Norm
// terms become kind-3 cones ||A x + b|| <= (upper bound - constant) - a x;
// quadratic rows sum c_k/2 x_k^2 + c_t/2 t^2 <= 0 or with a cross term
// c y z become standard or rotated cones.
#include "interior/cones/cone_identify.h"

#include <cmath>

#include "context/alloc.h"
#include "context/l2norm_structure.h"
#include "context/model_instance.h"
#include "context/quadratic_store.h"
#include "interior/state/barrier_state.h"
#include "interior/cones/cone_problem.h"
#include "interior/cones/cone_records.h"
#include "interior/cones/cone_reformulate.h"
#include "linalg/tolerance.h"
#include "output/message.h"

namespace {

constexpr double kUnitCoefTol = 0x1p-51;

void zeroConeCounts(ConeData *cd) {
  // Only the counts go to 0; the arrays stay allocated, and the cone kernels pass over them
  // because they test numCones first.
  cd->numCones = cd->coneDim = 0;
  cd->coneNnz = cd->coneKktNnz = 0;
  cd->numReformulated = cd->reformRows = 0;
  cd->reformNnz = 0;
}

// Lower bound of application variable v as presolve tightened it.
double tightLowerBound(const ZV_context *zc, int32_t v, const int32_t *varMap) {
  // varMap[v] must be at least 0, so callers rule out removed variables first.
  return zc->pre_xLoBnds[varMap[v]];
}

// A removed variable counts only when its fixed value is exactly 0.
bool removedAtZero(const ZV_context *zc, int32_t v) {
  // At exactly 0 a term with v vanishes from the row; another fixed value could leave a linear or
  // constant part that the cone shape does not allow. Without presolve bounds the answer is false.
  return zc->app_xLoPresolve != nullptr && zc->app_xUpPresolve != nullptr && zc->app_xLoPresolve[v] == 0.0 &&
         zc->app_xUpPresolve[v] == 0.0;
}

void appendNormCone(ZV_context *zc, const ConeProblem &cp, const L2NormStructure *term, double bound,
                    ConeRecordList *list) {
  ConeRecord &r = list->append();
  r.kind = CONE_L2NORM;
  r.con = cp.rowOf(term);
  r.size = term->dim + 1;
  r.numRowEntries = static_cast<int32_t>(term->nnz);
  allocInts(zc, &r.rowVar, static_cast<uint64_t>(term->nnz) + 1);
  // The term's indices name application variables and need translating, so rowVar is a new array;
  // the arrays assigned below remain the term's own storage.
  for (int64_t k = 0; k < term->nnz; ++k) r.rowVar[k] = zc->app_xPresolveMap[term->varIndex[k]];
  r.rowIndex = term->rowIndex;
  r.rowCoef = term->coefs;
  r.rowConst = term->constants;
  r.tConst = bound;
}

// The linear terms of each norm row, negated, become the t part.
void appendTParts(ZV_context *zc, const ConeProblem &cp, ConeRecordList *list) {
  for (int32_t i = 0; i < list->count(); ++i) {
    ConeRecord &r = list->data()[i];
    const int32_t n = cp.linearCount(r.con);
    allocInts(zc, &r.tVar, static_cast<uint64_t>(n) + 1);
    allocDoubles(zc, &r.tCoef, static_cast<uint64_t>(n) + 1);
    cp.forEachLinearTerm(r.con, [&](int32_t v, double a) {
      r.tVar[r.numTEntries] = v;
      // Moving the linear part of ||u|| + 3 x <= 7 to the right gives t = 7 - 3 x, hence the sign;
      // the 7 is already in tConst.
      r.tCoef[r.numTEntries++] = -a;
    });
  }
}

int identifyNormCones(ZV_context *zc, const ConeProblem &cp, ConeRecordList *list) {
  const ModelInstance *model = zc->model;
  Scratch<int32_t> termsOnRow(zc, zc->pre_m);
  cp.countNormTerms(termsOnRow.get());
  for (int32_t k = 0; k < model->nL2Norms; ++k) {
    double bound = 0.0;
    const int rc = cp.checkNormTerm(model->l2Norms[k], termsOnRow.get(), &bound);
    if (rc != 0) return rc;
    appendNormCone(zc, cp, model->l2Norms[k], bound, list);
  }
  // Has to run before quadratic cones join the list: it walks all records and would replace their
  // tVar and tCoef.
  appendTParts(zc, cp, list);
  return 0;
}

// The cone has its apex at the origin, so the row must read quadratic <= 0 with no linear term,
// constant or finite lower bound; x^2 - t^2 <= 1 is rejected. The zeros are compared exactly.
bool quadraticCandidate(const ZV_context *zc, const ConeProblem &cp, int32_t p) {
  const int32_t a = cp.appCon(p);
  if (a < 0 || zc->pre_cType[p] != kFnTypeQuadratic || cp.linearCount(p) != 0) return false;
  const double constant = zc->app_cConstants != nullptr ? zc->app_cConstants[a] : 0.0;
  return zc->pre_cLoBnds[p] <= -zc->options.bndrange && zc->pre_cUpBnds[p] == 0.0 && constant == 0.0;
}

bool socpShape(const ZV_context *zc) {
  if (zc->pre_objType != kFnTypeLinear && zc->pre_objType != kFnTypeConstant) return false;
  for (int32_t p = 0; p < zc->pre_m; ++p) {
    if (zc->pre_cType[p] != kFnTypeLinear && zc->pre_cType[p] != kFnTypeConic) return false;
  }
  return true;
}

void reportIdentified(ZV_context *zc, int32_t count) {
  if (count == 1) logMessage(zc, "\nZorvan identified %d second order cone constraint (after the presolve).\n", count);
  if (count > 1) logMessage(zc, "\nZorvan identified %d second order cone constraints (after the presolve).\n", count);
}

struct QuadraticShape {
  int32_t squares = 0;
  int64_t negative = -1;  // the one negative term
};

// First pass over the terms of one row: the shape, or false for no cone.
bool scanQuadraticTerms(const ZV_context *zc, const QuadraticStore *qs, int64_t begin, int64_t end,
                        const int32_t *varMap, QuadraticShape *shape) {
  int32_t negatives = 0;
  for (int64_t k = begin; k < end; ++k) {
    const int32_t i = qs->vars1[k], j = qs->vars2[k];
    const double c = qs->coefs[k];
    if (varMap[i] < 0 || varMap[j] < 0) {
      if ((varMap[i] < 0 && !removedAtZero(zc, i)) || (varMap[j] < 0 && !removedAtZero(zc, j))) return false;
      continue;
    }
    if (c > 0.0) {
      // A positive cross term is not a square and cannot form a row of the norm.
      if (i != j) return false;
      ++shape->squares;
    } else if (c < 0.0) {
      // x^2 <= t^2 also holds for t <= -|x|; requiring t >= 0, or both factors of a cross term >=
      // 0, leaves the single convex cone.
      if (tightLowerBound(zc, i, varMap) < 0.0 || tightLowerBound(zc, j, varMap) < 0.0) return false;
      ++negatives;
      shape->negative = k;
    }
    if (negatives > 1) return false;
  }
  return negatives == 1 && shape->squares >= 1;
}

}  // namespace

int identifyQuadraticCone(ZV_context *zc, int32_t appCon, ConeRecord *r, const int32_t *varMap,
                          const int32_t *conMap) {
  const QuadraticStore *qs = zc->model != nullptr ? zc->model->quadratic : nullptr;
  if (qs == nullptr || qs->conStarts == nullptr || appCon < 0 || conMap[appCon] < 0) return 0;
  const int64_t begin = qs->conStarts[appCon], end = qs->conStarts[appCon + 1];
  QuadraticShape shape;
  if (!scanQuadraticTerms(zc, qs, begin, end, varMap, &shape)) return 0;
  const int32_t ti = qs->vars1[shape.negative], tj = qs->vars2[shape.negative];
  const double cn = qs->coefs[shape.negative];
  const bool rotated = ti != tj;
  *r = ConeRecord{};
  r->con = conMap[appCon];
  r->numTEntries = rotated ? 2 : 1;
  // A rotated cone has one row with two entries, the difference of its factors, and one row per
  // square: three squares give 5 entries and, with the t row, size 5. A standard cone with three
  // squares has 3 entries and size 4.
  r->numRowEntries = rotated ? shape.squares + 2 : shape.squares;
  r->size = rotated ? shape.squares + 2 : shape.squares + 1;
  allocInts(zc, &r->tVar, static_cast<uint64_t>(r->numTEntries));
  allocDoubles(zc, &r->tCoef, static_cast<uint64_t>(r->numTEntries));
  allocInts(zc, &r->rowVar, static_cast<uint64_t>(r->numRowEntries));
  allocInts(zc, &r->rowIndex, static_cast<uint64_t>(r->numRowEntries));
  allocDoubles(zc, &r->rowCoef, static_cast<uint64_t>(r->numRowEntries));
  int32_t entry = 0, row = 0;
  bool unit = true;
  if (rotated) {
    const int32_t y = std::min(varMap[ti], varMap[tj]), z = std::max(varMap[ti], varMap[tj]);
    // With e^2 = -c, t = e/2 (y + z) and u1 = e/2 (y - z) give t^2 - u1^2 = -c y z. For c = -4, e
    // is 2 and (y + z)^2 - (y - z)^2 = 4 y z.
    const double e = std::sqrt(-cn);
    r->kind = CONE_ROTATED;
    r->tVar[0] = y;
    r->tVar[1] = z;
    r->tCoef[0] = r->tCoef[1] = 0.5 * e;
    r->rowVar[0] = y;
    r->rowVar[1] = z;
    r->rowCoef[0] = 0.5 * e;
    r->rowCoef[1] = -0.5 * e;
    entry = 2;
    row = 1;
  } else {
    r->tVar[0] = varMap[ti];
    // Square terms count with half their coefficient, so -8 means -4 t^2 and gives the factor 2.
    r->tCoef[0] = std::sqrt(-cn / 2.0);
    unit = relativeEqual(r->tCoef[0], 1.0, kUnitCoefTol) != 0;
  }
  for (int64_t k = begin; k < end; ++k) {
    const int32_t i = qs->vars1[k];
    // Keeps the same terms that the scan counted as squares, so entry ends at numRowEntries and
    // row at size - 1.
    if (varMap[i] < 0 || varMap[qs->vars2[k]] < 0 || !(qs->coefs[k] > 0.0)) continue;
    r->rowVar[entry] = varMap[i];
    r->rowIndex[entry] = row++;
    r->rowCoef[entry] = std::sqrt(qs->coefs[k] / 2.0);
    if (unit) unit = relativeEqual(r->rowCoef[entry], 1.0, kUnitCoefTol) != 0;
    ++entry;
  }
  if (!rotated) r->kind = unit ? CONE_STANDARD_UNIT : CONE_STANDARD;
  return 1;
}

int identifyCones(ZV_context *zc) {
  ConeData *cd = &ensureBarrierState(zc)->cones;
  if (zc->model == nullptr) {
    zeroConeCounts(cd);
    return -1;
  }
  cd->isSocp = 0;
  ConeProblem cp(zc);
  ConeRecordList list(zc, zc->pre_m);
  if (zc->model->nL2Norms > 0) {
    const int rc = identifyNormCones(zc, cp, &list);
    if (rc != 0) {
      zeroConeCounts(cd);
      return rc;
    }
  }
  for (int32_t p = 0; p < zc->pre_m; ++p) {
    if (!quadraticCandidate(zc, cp, p)) continue;
    ConeRecord r{};
    if (identifyQuadraticCone(zc, cp.appCon(p), &r, zc->app_xPresolveMap, zc->app_cPresolveIndex) == 1) {
      // A plain copy hands the record's arrays to the list, so r must not free them.
      list.append() = r;
    }
  }
  const int32_t count = list.count();
  zc->numConesIdentified = count;
  reportIdentified(zc, count);
  if (count > 0 && socpShape(zc)) {
    cd->isSocp = 1;
    zc->convexFlag = zc->pre_convexity = 1;
    if (zc->quietSolve == 0) logMessage(zc, "The problem is identified as a SOCP.\n");
  }
  if (count > 0 && zc->options.bar_conic_enable != 0) {
    buildConeData(zc, count, list.data());
    // The norm constraints are cones now, so no reformulation rows may be counted beside them.
    cd->numReformulated = cd->reformRows = 0;
    cd->reformNnz = 0;
    return 0;
  }
  // Reached without cones or with bar_conic_enable at 0. Quadratic rows then stay quadratics,
  // while norm terms need the rewrite; since each accepted norm term gave a record, a model with
  // norm terms gets here only through the option.
  zeroConeCounts(cd);
  list.clear();
  return zc->model->nL2Norms > 0 ? reformulateCones(zc) : 0;
}
