// Whole-model loaders: a linear, quadratic or quadratically constrained
// program given as arrays is built into a new model by the ordinary builders,
// in a fixed order, under one hold of the context mutex. The result is the
// model that the same builder calls would have made; running out of memory
// part-way leaves the model empty, as it was.
#include "context/builders/builder_entries.h"
#include "context/model_growth.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

constexpr int kOutOfMemory = -503;

struct LinearProgram {
  int n;
  const double *lobjCoefs;
  const double *xLoBnds;
  const double *xUpBnds;
  int m;
  const double *cLoBnds;
  const double *cUpBnds;
  int64_t nnzJ;
  const int *ljacIndexCons;
  const int *ljacIndexVars;
  const double *ljacCoefs;
};

// Quadratic terms; cons is NULL for the objective.
struct QuadraticPart {
  int64_t nnz = 0;
  const int *cons = nullptr;
  const int *vars1 = nullptr;
  const int *vars2 = nullptr;
  const double *coefs = nullptr;
};

int loadInto(ZV_context *zc, const LinearProgram &lp, const QuadraticPart &qobj, const QuadraticPart &qcon) {
  constexpr Locking held = Locking::Held;
  if (int rc = addVariables(zc, lp.n, nullptr, held)) return rc;
  if (lp.m > 0 && lp.cLoBnds == nullptr && lp.cUpBnds == nullptr) {
    recordError(zc, -507);
    return -507;
  }
  if (int rc = addConstraints(zc, lp.m, nullptr, held)) return rc;
  if (int rc = setObjGoal(zc, 0, held)) return rc;  // the host may maximise afterwards
  struct Bounds {
    const double *values;
    bool ofVariables;
    bool upper;
  };
  for (const Bounds &b : {Bounds{lp.xLoBnds, true, false}, Bounds{lp.xUpBnds, true, true},
                          Bounds{lp.cLoBnds, false, false}, Bounds{lp.cUpBnds, false, true}}) {
    if (b.values == nullptr) continue;
    const int rc = b.ofVariables ? setAllVarBounds(zc, b.upper, b.values, held)
                                 : setAllConBounds(zc, b.upper, b.values, held);
    if (rc != 0) return rc;
  }
  // Every variable gets an objective term, zero coefficients included.
  {
    const AllItemsList vars(zc, Items::Vars);
    if (int rc = addObjLinearStruct(zc, vars.count, vars.indices, lp.lobjCoefs, held)) return rc;
  }
  // A negative count goes to the builder, which refuses it.
  if (lp.nnzJ != 0) {
    const int rc = addConLinearStruct(zc, lp.nnzJ, lp.ljacIndexCons, lp.ljacIndexVars, lp.ljacCoefs, held);
    if (rc != 0) return rc;
  }
  if (qobj.nnz != 0) {
    if (int rc = addObjQuadraticStruct(zc, qobj.nnz, qobj.vars1, qobj.vars2, qobj.coefs, held)) return rc;
  }
  if (qcon.nnz != 0) {
    const int rc = addConQuadraticStruct(zc, qcon.nnz, qcon.cons, qcon.vars1, qcon.vars2, qcon.coefs, held);
    if (rc != 0) return rc;
  }
  return 0;
}

int loadModel(const char *fn, ZV_context *zc, const LinearProgram &lp, const QuadraticPart &qobj = {},
              const QuadraticPart &qcon = {}) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  if (int rc = call.contextCreated()) return rc;
  if (int rc = call.notAfterSolve()) return rc;
  return call.lockedGrowth([&] {
    // Refused without an error record: the model stays usable.
    if (zc->app_n > 0 || zc->app_m > 0 || zc->rsd_n > 0) {
      logMessage(zc, "ERROR: The function %s() can only be called on a newly created model.\n", fn);
      logMessage(zc, "       This model already has variables or constraints.\n");
      return -515;
    }
    // Out of memory, the builders that ran take back what they added.
    const ModelCounts empty(zc);
    int rc = kOutOfMemory;
    try {
      rc = loadInto(zc, lp, qobj, qcon);
    } catch (...) {
      empty.restore(zc);
      throw;
    }
    if (rc == kOutOfMemory) empty.restore(zc);
    return rc;
  });
}

}  // namespace

extern "C" {

ZV_API int ZV_load_lp(ZV_context_ptr zc, const int n, const double *lobjCoefs, const double *xLoBnds,
                      const double *xUpBnds, const int m, const double *cLoBnds, const double *cUpBnds,
                      const int64_t nnzJ, const int *ljacIndexCons, const int *ljacIndexVars,
                      const double *ljacCoefs) {
  const LinearProgram lp{n, lobjCoefs, xLoBnds, xUpBnds, m, cLoBnds, cUpBnds, nnzJ, ljacIndexCons, ljacIndexVars,
                         ljacCoefs};
  return loadModel("ZV_load_lp", zc, lp);
}

ZV_API int ZV_load_qp(ZV_context_ptr zc, const int n, const double *lobjCoefs, const double *xLoBnds,
                      const double *xUpBnds, const int m, const double *cLoBnds, const double *cUpBnds,
                      const int64_t nnzJ, const int *ljacIndexCons, const int *ljacIndexVars,
                      const double *ljacCoefs, const int64_t nnzH, const int *qobjIndexVars1,
                      const int *qobjIndexVars2, const double *qobjCoefs) {
  const LinearProgram lp{n, lobjCoefs, xLoBnds, xUpBnds, m, cLoBnds, cUpBnds, nnzJ, ljacIndexCons, ljacIndexVars,
                         ljacCoefs};
  return loadModel("ZV_load_qp", zc, lp, {nnzH, nullptr, qobjIndexVars1, qobjIndexVars2, qobjCoefs});
}

ZV_API int ZV_load_qcqp(ZV_context_ptr zc, const int n, const double *lobjCoefs, const double *xLoBnds,
                        const double *xUpBnds, const int m, const double *cLoBnds, const double *cUpBnds,
                        const int64_t nnzJ, const int *ljacIndexCons, const int *ljacIndexVars,
                        const double *ljacCoefs, const int64_t nnzH, const int *qobjIndexVars1,
                        const int *qobjIndexVars2, const double *qobjCoefs, const int64_t nnzQ,
                        const int *qconIndexCons, const int *qconIndexVars1, const int *qconIndexVars2,
                        const double *qconCoefs) {
  const LinearProgram lp{n, lobjCoefs, xLoBnds, xUpBnds, m, cLoBnds, cUpBnds, nnzJ, ljacIndexCons, ljacIndexVars,
                         ljacCoefs};
  return loadModel("ZV_load_qcqp", zc, lp, {nnzH, nullptr, qobjIndexVars1, qobjIndexVars2, qobjCoefs},
                   {nnzQ, qconIndexCons, qconIndexVars1, qconIndexVars2, qconCoefs});
}

}  // extern "C"
