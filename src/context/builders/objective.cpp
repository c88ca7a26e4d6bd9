// What is said about the objective as a whole: goal, declared curvature,
// constant term, scale factor and name.
#include <cmath>
#include <cstring>

#include "context/builders/builder_entries.h"
#include "context/builders/item_shapes.h"
#include "context/model_instance.h"
#include "output/message.h"
#include "zorvan.h"

namespace {

// Before the first solve a constant goes straight into the objective;
// afterwards it waits for the next solve.
int addToObjConstant(const ApiCall &call, double constant) {
  if (!std::isfinite(constant)) return call.undefinedObjConstant();
  ModelInstance *model = call.zc->model;
  if (call.zc->modelChangeLevel == 0) {
    *model->cste += constant;
  } else {
    *model->csteToAdd += constant;
  }
  return 0;
}

}  // namespace

int addObjConstant(ZV_context *zc, double constant, Locking locking) {
  const ApiCall call{zc, "ZV_add_obj_constant", CallKind::Build, locking};
  if (int rc = enterBuilder(call, NEED_NONE, SolveGuard::None)) return rc;
  return call.locked([&] { return addToObjConstant(call, constant); });
}

int setObjGoal(ZV_context *zc, int objGoal, Locking locking) {
  const ApiCall call{zc, "ZV_set_obj_goal", CallKind::Build, locking};
  if (int rc = enterBuilder(call, NEED_NONE, SolveGuard::None)) return rc;
  return call.locked([&] {
    if (objGoal != 0 && objGoal != 1) return call.error(-529, "ERROR: Bad value for objective goal.\n");
    zc->objGoal = objGoal;
    return 0;
  });
}

extern "C" {

// Bit 0 declares the objective convex, else bit 1 concave; bits 2 to 6 are
// accepted and not stored.
ZV_API int ZV_set_obj_property(ZV_context_ptr zc, const int objProperty) {
  const ApiCall call{zc, "ZV_set_obj_property"};
  if (int rc = enterBuilder(call, NEED_NONE, SolveGuard::NotAfterSolve)) return rc;
  return call.locked([&] {
    if (static_cast<unsigned>(objProperty) > 127u) {
      const int rc = call.error(-529, "ERROR: Bad value for parameter objProperty passed to %s().\n", call.fn);
      logMessage(zc, "       The value of objProperty should be less than 127 and non-negative.\n");
      return rc;
    }
    if ((objProperty & 1) != 0) {
      zc->objFnType = 1;
    } else if ((objProperty & 2) != 0) {
      zc->objFnType = -1;
    }
    return 0;
  });
}

ZV_API int ZV_set_obj_goal(ZV_context_ptr zc, const int objGoal) { return setObjGoal(zc, objGoal, Locking::Take); }

// No sticky check and no lock; a model without variables has no goal to report.
ZV_API int ZV_get_obj_goal(ZV_context_ptr zc, int *objGoal) {
  const ApiCall call{zc, "ZV_get_obj_goal", CallKind::Query};
  if (checkContextPointer(zc, 0, call.fn) != 0) return -516;
  if (int rc = call.needModel(NEED_VARS)) return rc;
  if (int rc = call.notNull(objGoal, "objGoal")) return rc;
  *objGoal = zc->objGoal;
  return 0;
}

ZV_API int ZV_add_obj_constant(ZV_context_ptr zc, const double constant) {
  return addObjConstant(zc, constant, Locking::Take);
}

// The constant is cleared at the next solve, before the additions made since
// the last one are applied.
ZV_API int ZV_del_obj_constant(ZV_context_ptr zc) {
  const ApiCall call{zc, "ZV_del_obj_constant"};
  if (int rc = enterBuilder(call, NEED_NONE, SolveGuard::SolvedBefore)) return rc;
  return call.locked([&] {
    *zc->model->csteToClear = 1;
    return 0;
  });
}

ZV_API int ZV_chg_obj_constant(ZV_context_ptr zc, const double constant) {
  const ApiCall call{zc, "ZV_chg_obj_constant"};
  if (int rc = enterBuilder(call, NEED_NONE, SolveGuard::SolvedBefore)) return rc;
  if (!std::isfinite(constant)) return call.undefinedObjConstant();
  if (int rc = ZV_del_obj_constant(zc)) return rc;
  return ZV_add_obj_constant(zc, constant);
}

// A factor that is not positive is no error: the default 1.0 is used.
ZV_API int ZV_set_obj_scaling(ZV_context_ptr zc, const double objScaleFactor) {
  const ApiCall call{zc, "ZV_set_obj_scaling"};
  if (int rc = enterBuilder(call, NEED_NONE, SolveGuard::None)) return rc;
  return call.locked([&] {
    if (!std::isfinite(objScaleFactor)) return call.error(-529, "ERROR: objScaleFactor is undefined.\n");
    if (objScaleFactor <= 0.0) {
      logMessage(zc, "WARNING: objScaleFactor is non-positive.  The default scaling will be used.\n");
      zc->objScaleFactor = 1.0;
      return 0;
    }
    zc->objScalingSet = 1;
    zc->objScaleFactor = objScaleFactor;
    return 0;
  });
}

ZV_API int ZV_set_obj_name(ZV_context_ptr zc, const char *objName) {
  const ApiCall call{zc, "ZV_set_obj_name"};
  if (int rc = enterBuilder(call, NEED_NONE, SolveGuard::None)) return rc;
  return call.locked([&] {
    if (objName == nullptr) return 0;
    const size_t length = std::strlen(objName);
    allocChars(zc, &zc->objName, length + 1);
    std::memcpy(zc->objName, objName, length + 1);
    zc->namesSet = 1;
    return 0;
  });
}

}  // extern "C"
