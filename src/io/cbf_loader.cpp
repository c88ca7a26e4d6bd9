// loadCbfProblem: a CBF file into the empty model of a context, through the
// exported builders (each takes the context lock itself). The model is
// worked out in full first, so a file the loader refuses builds nothing; a
// builder that refuses its input ends the load with -1.
#include "context/api_guard.h"
#include "context/call_checks.h"
#include "context/model_instance.h"
#include "io/cbf_loader.h"
#include "io/exp_cone_callbacks.h"
#include "io/exp_cone_data.h"
#include "io/problem_readers.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

int buildVariables(ZV_context *zc, const CbfModelPlan &p) {
  if (p.nVars == 0) return 0;
  if (int rc = ZV_add_vars(zc, p.nVars, nullptr)) return rc;
  // Types first: making a variable binary resets its bounds to [0, 1], and
  // a binary member of an L= block keeps its bounds [0, 0].
  if (!p.varTypes.empty()) {
    if (int rc = ZV_set_var_types_all(zc, p.varTypes.data())) return rc;
  }
  if (int rc = ZV_set_var_lobnds_all(zc, p.varLo.data())) return rc;
  return ZV_set_var_upbnds_all(zc, p.varUp.data());
}

int buildObjective(ZV_context *zc, const CbfModelPlan &p) {
  if (int rc = ZV_set_obj_goal(zc, p.objGoal)) return rc;
  if (int rc = ZV_add_obj_constant(zc, p.objConstant)) return rc;
  if (!p.objVars.empty()) {
    const auto count = static_cast<int>(p.objVars.size());
    const int rc = ZV_add_obj_linear_struct(zc, count, p.objVars.data(), p.objCoefs.data());
    if (rc != 0) return rc;
  }
  const CbfQuadraticTerms &q = p.objQuadratic;
  if (q.coefs.empty()) return 0;
  return ZV_add_obj_quadratic_struct(zc, static_cast<int64_t>(q.coefs.size()), q.vars1.data(), q.vars2.data(),
                                     q.coefs.data());
}

int buildConstraints(ZV_context *zc, const CbfModelPlan &p) {
  if (p.nCons == 0) return 0;
  if (int rc = ZV_add_cons(zc, p.nCons, nullptr)) return rc;
  if (int rc = ZV_set_con_lobnds_all(zc, p.conLo.data())) return rc;
  if (int rc = ZV_set_con_upbnds_all(zc, p.conUp.data())) return rc;
  const CbfLinearTerms &l = p.conLinear;
  if (!l.coefs.empty()) {
    const int rc = ZV_add_con_linear_struct(zc, static_cast<int64_t>(l.coefs.size()), l.cons.data(), l.vars.data(),
                                            l.coefs.data());
    if (rc != 0) return rc;
  }
  const CbfQuadraticTerms &q = p.conQuadratic;
  if (q.coefs.empty()) return 0;
  return ZV_add_con_quadratic_struct(zc, static_cast<int64_t>(q.coefs.size()), q.cons.data(), q.vars1.data(),
                                     q.vars2.data(), q.coefs.data());
}

// The cone record goes into the model instance also without exponential
// cones: it marks the instance as loaded from a CBF file.
int buildExpCones(ZV_context *zc, const CbfModelPlan &p) {
  const auto g = static_cast<int32_t>(p.expCones.size());
  ExpConeData *cones = newExpConeRecord(zc, g);
  for (int32_t i = 0; i < g; ++i) {
    cones->cons[i] = p.expCones[i].con;
    cones->firstVars[i] = p.expCones[i].firstVar;
    cones->dualFlags[i] = p.expCones[i].dual;
  }
  zc->model->cbfExpCones = cones;
  return g > 0 ? registerExpConeCallback(zc, *cones) : 0;
}

int buildModel(ZV_context *zc, const char *path, const CbfData &data) {
  CbfModelPlan plan;
  if (planCbfModel(zc, path, data, &plan) != 0) return -1;
  for (auto step : {buildVariables, buildObjective, buildConstraints, buildExpCones}) {
    if (step(zc, plan) != 0) return -1;
  }
  return 0;
}

}  // namespace

int loadCbfProblem(ZV_context *zc, const char *filename) {
  if (checkContextPointer(zc, 1, "ZV_read_problem") != 0) return -1;
  // A context of the older interface holds no model to build into.
  if (checkContextCreated(zc, "ZV_read_problem") != 0) return -1;
  if (zc->app_n > 0 || zc->app_m > 0) {
    logMessage(zc, "ERROR: Problem zc should be empty\n");
    return -1;
  }
  logMessage(zc, "Reading CBF file %s\n", filename);
  if (zc->model->cbfExpCones != nullptr) {
    logMessage(zc,
               "ERROR: a CBF file was already loaded into the zc, please call ZV_new before loading a new CBF "
               "file.\n");
    return -1;
  }
  CbfData data;
  if (cbfReaderEntry.read(filename, &data) != 0) {
    logMessage(zc, "Failed to read file: %s\n", filename);
    return -1;
  }
  int rc = -1;
  try {
    rc = buildModel(zc, filename, data);
  } catch (...) {
    recordFailure(zc, "ZV_read_problem");
  }
  cbfReaderEntry.release(&data);
  return rc;
}
