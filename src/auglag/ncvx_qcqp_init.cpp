// The start point for non-convex quadratic models: the auxiliary model of the
// resolved ncvx_qcqp_init mode is built on a clone from the parent's
// variables, bounds and linear and quadratic structure, solved with a small
// budget, and its point becomes the start point when the solve ended without
// an error and every value is finite. Returns 1 then, else 0.
#include "auglag/ncvx_qcqp_init.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "auglag/ncvx_classify.h"
#include "auglag/ncvx_convexify.h"
#include "auglag/ncvx_lifting.h"
#include "auglag/ncvx_terms.h"
#include "context/clone.h"
#include "context/linear_store.h"
#include "linalg/work_array.h"
#include "zorvan.h"

namespace {

constexpr double kOpttolCap = 1e-3, kOpttolFactor = 1000.0;
constexpr double kFeastolCap = 1e-4, kFeastolFactor = 100.0;
constexpr int kAuxMaxit = 30;
constexpr int kFirstErrorCode = -500;
// More variables or rows than 32-bit indices reach.
constexpr int kModelTooLarge = -600;

bool analysed(const NcvxModel &v) { return v.mode != NCVX_LINEAR; }

// The per-constraint convexity flags (the context's cache, or own ones;
// NULL in mode 1 and without quadratic constraints) and, in mode 4, the
// convexified flags.
struct ConstraintFlags {
  ConstraintFlags(ZV_context *zc, int32_t m) : own(zc, m) { std::fill(own.data(), own.data() + m, -1); }
  WorkArray<int32_t> own;
  int32_t *flags = nullptr;
  int32_t *convexified = nullptr;
  bool keptWhole(int32_t i) const {
    return (flags != nullptr && flags[i] == 1) || (convexified != nullptr && convexified[i] == 1);
  }
};

void copyVariablesAndRows(const NcvxModel &v, NcvxBuilder &clone) {
  clone(ZV_add_vars, v.n, nullptr);
  clone(ZV_add_cons, v.m, nullptr);
  if (v.n > 0) {
    clone(ZV_set_var_lobnds_all, v.zc->app_xLoBnds);
    clone(ZV_set_var_upbnds_all, v.zc->app_xUpBnds);
  }
  if (v.m > 0) {
    clone(ZV_set_con_lobnds_all, v.zc->app_cLoBnds);
    clone(ZV_set_con_upbnds_all, v.zc->app_cUpBnds);
  }
}

// Mode 4: every non-convex quadratic inequality of 1 to the limit of terms.
void convexifyConstraints(const NcvxModel &v, NcvxBuilder &clone, const ConstraintFlags &con, int32_t *nVars,
                          int32_t *nCons, double boundSize, double objScale) {
  for (int32_t i = 0; i < v.m; ++i) {
    const int64_t count = v.conEnd(i) - v.conBegin(i);
    if (con.flags[i] != 0 || !v.quadraticInequality(i) || count < 1 || count > kNcvxConvexifyTermLimit) continue;
    con.convexified[i] = ncvxConvexifyConstraint(v, clone, i, nVars, nCons, boundSize, objScale);
  }
}

// Marks the terms of the parts that stay non-convex (but for kept squares
// and, in modes 1 and 4, objective terms without an envelope side), then
// the penalty pairs of the mode, and counts them and the envelope rows.
void markLiftedTerms(const NcvxModel &v, bool objLifted, const ConstraintFlags &con, const int32_t *kept,
                     const int32_t *unbounded, int32_t *marks, NcvxBuildCounts *out) {
  const bool dropUnbounded = v.mode == NCVX_LINEAR || v.mode == NCVX_CVXQUAD;
  for (int64_t k = 0; objLifted && k < v.objEnd(); ++k) {
    if (v.valid(k) && kept[k] == 0 && !(dropUnbounded && unbounded[k] != 0)) {
      marks[k] = kNcvxEnvelope;
      ++out->kObj;
    }
  }
  for (int32_t i = 0; i < v.m; ++i) {
    if (con.keptWhole(i)) continue;
    for (int64_t k = v.conBegin(i); k < v.conEnd(i); ++k) {
      if (v.valid(k) && kept[k] == 0) {
        marks[k] = kNcvxEnvelope;
        ++out->kCon;
      }
    }
  }
  if (v.mode == NCVX_PENALTY) {
    out->penaltyPairs = ncvxPenalizeObjTerms(v, marks) + ncvxPenalizeConTerms(v, marks);
  } else if (v.mode == NCVX_HYBRID) {
    out->penaltyPairs = ncvxPenalizeUnboundedObjTerms(v, marks) + ncvxPenalizeUnboundedConTerms(v, marks);
  }
  if (v.mode != NCVX_PENALTY) out->envelopeRows = ncvxCountEnvelopeRows(v, marks);
}

// The parent's linear objective terms that do not push a variable towards
// an infinite bound.
void copyLinearObjective(const NcvxModel &v, NcvxBuilder &clone) {
  if (v.lin == nullptr) return;
  for (int64_t k = 0; k < v.lin->nObjTerms; ++k) {
    const int32_t j = v.lin->objVars[k];
    const double c = v.lin->objCoefs[k];
    const bool towardLower = v.maximising() ? c < 0.0 : c > 0.0;
    const bool towardUpper = v.maximising() ? c > 0.0 : c < 0.0;
    if ((towardLower && v.finiteLo(j)) || (towardUpper && v.finiteUp(j))) clone(ZV_add_obj_linear_term, j, c);
  }
}

void copyLinearConstraints(const NcvxModel &v, NcvxBuilder &clone) {
  if (v.lin == nullptr || v.m == 0 || v.lin->nConTerms == 0) return;
  clone(ZV_add_con_linear_struct, v.lin->nConTerms, v.lin->conRows, v.lin->conCols, v.lin->conCoefs);
}

// Terms begin .. end - 1 whole, into the objective (con < 0) or constraint con.
void copyQuadraticPart(const NcvxModel &v, NcvxBuilder &clone, int64_t begin, int64_t end, int32_t con) {
  const NcvxPartTerms part(v, begin, end, true);
  if (part.count == 0) return;
  ncvxAddQuadraticStruct(clone, con, part.count, part.vars1.data(), part.vars2.data(), part.coefs.data());
}

void setAuxiliaryOptions(ZV_context *zc, NcvxBuilder &clone) {
  const SolverOptions &o = zc->options;
  clone(ZV_set_double_param, ZV_PARAM_OPTTOL, std::min(kOpttolCap, kOpttolFactor * o.opttol));
  clone(ZV_set_double_param, ZV_PARAM_OPTTOLABS, std::min(kOpttolCap, kOpttolFactor * o.opttol_abs));
  clone(ZV_set_double_param, ZV_PARAM_FEASTOL, std::min(kFeastolCap, kFeastolFactor * o.feastol));
  clone(ZV_set_double_param, ZV_PARAM_FEASTOLABS, std::min(kFeastolCap, kFeastolFactor * o.feastol_abs));
  clone(ZV_set_int_param, ZV_PARAM_MAXIT, kAuxMaxit);
  clone.zc->iterationHook = zc->iterationHook;
  clone.zc->iterationHookUserParams = zc->iterationHookUserParams;
}

// Releases the clone, its log record and its file on every way out.
struct AuxiliaryScope {
  NcvxLogRecord record{};
  ZV_context *clone = nullptr;
  ~AuxiliaryScope() {
    if (record.file != nullptr) std::fclose(record.file);
    if (clone != nullptr) ZV_free(&clone);
  }
};

}  // namespace

int ncvxLogCallback(const char *text, void *record) {
  const auto *r = static_cast<const NcvxLogRecord *>(record);
  if (r == nullptr || r->outmode == 0 || r->file == nullptr || r->parent->options.outlev == 0) return 0;
  std::fputs(text, r->file);
  std::fflush(r->file);
  return 0;
}

NcvxBuildCounts ncvxBuildAuxiliaryModel(ZV_context *zc, ZV_context *cloneContext) {
  const NcvxModel v = ncvxModelOf(zc);
  NcvxBuilder clone{cloneContext};
  const int32_t n = v.n, m = v.m;
  const int64_t terms = v.terms();
  NcvxBuildCounts out{};
  copyVariablesAndRows(v, clone);
  int32_t nVars = n, nCons = m;
  const double objScale = ncvxObjScale(v);

  // Convexity of the parts (mode 1 takes every part as non-convex).
  WorkArray<int32_t> mark(zc, n), unused(zc, n);
  ConstraintFlags con(zc, m);
  if (analysed(v)) {
    out.objConvex = ncvxObjectiveConvexity(v, mark.data(), unused.data());
    if (v.hasQuadraticCons()) {
      con.flags = zc->conConvexity != nullptr ? zc->conConvexity : con.own.data();
      ncvxConstraintConvexity(v, con.flags, mark.data(), unused.data());
    }
  }
  const double boundSize = ncvxBoundSize(v);
  WorkArray<int32_t> convexified(zc, m);
  if (v.mode == NCVX_CVXQUAD) {
    out.objConvexified =
        ncvxConvexifyObjective(v, clone, out.objConvex, kNcvxConvexifyTermLimit, &nVars, &nCons, boundSize, objScale);
    if (con.flags != nullptr) {
      con.convexified = convexified.data();
      convexifyConstraints(v, clone, con, &nVars, &nCons, boundSize, objScale);
    }
  }

  WorkArray<int32_t> unbounded(zc, terms), kept(zc, terms), marks(zc, terms);
  const bool objLifted = out.objConvex == 0 && out.objConvexified == 0;
  if (objLifted) ncvxMarkUnboundedObjTerms(v, unbounded.data());
  if (analysed(v)) {
    ncvxMarkConvexDiagonals(v, kept.data(), out.objConvex, con.flags, out.objConvexified, con.convexified);
  }
  markLiftedTerms(v, objLifted, con, kept.data(), unbounded.data(), marks.data(), &out);

  // The lifted variables and their rows.
  const int64_t newVarCount = out.kCon + out.kObj, newRowCount = out.penaltyPairs + out.envelopeRows;
  if (nVars + newVarCount > INT32_MAX || nCons + newRowCount > INT32_MAX) {
    out.rc = kModelTooLarge;
    return out;
  }
  const int64_t entries = out.kCon + out.penaltyPairs + 3 * out.envelopeRows;
  WorkArray<int32_t> objVars(zc, out.kObj), newVars(zc, entries), newCons(zc, entries);
  WorkArray<double> objCoefs(zc, out.kObj), newCoefs(zc, entries);
  const NcvxLiftArrays lift{objVars.data(), objCoefs.data(), newVars.data(), newCons.data(), newCoefs.data()};
  clone(ZV_add_vars, static_cast<int>(newVarCount), nullptr);
  clone(ZV_add_cons, static_cast<int>(newRowCount), nullptr);
  copyLinearObjective(v, clone);
  copyLinearConstraints(v, clone);
  out.newEntries = ncvxAddLiftedTerms(v, clone, marks.data(), lift, objScale, out.kCon, nVars, nCons);
  nVars += static_cast<int32_t>(newVarCount);
  nCons += static_cast<int32_t>(newRowCount);
  if (out.kObj > 0) clone(ZV_add_obj_linear_struct, static_cast<int>(out.kObj), objVars.data(), objCoefs.data());
  if (out.newEntries > 0) clone(ZV_add_con_linear_struct, out.newEntries, newCons.data(), newVars.data(), newCoefs.data());
  if (analysed(v)) ncvxAddConvexDiagonals(v, clone, kept.data());

  // Convex parts whole.
  for (int32_t i = 0; con.flags != nullptr && i < m; ++i) {
    if (con.flags[i] == 1) copyQuadraticPart(v, clone, v.conBegin(i), v.conEnd(i), i);
  }
  if (out.objConvex == 1) copyQuadraticPart(v, clone, 0, v.objEnd(), -1);
  clone(ZV_set_obj_goal, v.goal);
  setAuxiliaryOptions(zc, clone);
  out.vars = nVars;
  out.cons = nCons;
  out.rc = clone.rc;
  return out;
}

int ncvxQcqpInit(ZV_context *zc, double *x) {
  const NcvxModel v = ncvxModelOf(zc);
  if (!v.ready || v.mode <= NCVX_NONE) return 0;
  AuxiliaryScope scope;
  scope.record = {zc, nullptr, zc->options.outmode};
  scope.clone = cloneSolverInstance(zc, ncvxLogCallback, &scope.record, nullptr, CLONE_NCVX_QCQP_INIT);
  if (scope.clone == nullptr) return 0;
  if (ncvxBuildAuxiliaryModel(zc, scope.clone).rc != 0) return 0;
  const int rc = ZV_solve(scope.clone);
  if (rc <= kFirstErrorCode || scope.clone->app_n < v.n) return 0;
  WorkArray<double> values(zc, scope.clone->app_n);
  if (ZV_get_var_primal_values_all(scope.clone, values.data()) != 0) return 0;
  for (int32_t j = 0; j < v.n; ++j) {
    if (!std::isfinite(values[j])) return 0;
  }
  std::copy(values.data(), values.data() + v.n, x);
  return 1;
}
