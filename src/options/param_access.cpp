// Exported option setters and getters by id and by name, and the reset to
// defaults, in both call families.
#include "options/param_access.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "context/api_call.h"
#include "context/both_families.h"
#include "options/options_file.h"
#include "options/param_defaults.h"
#include "options/tuner_file.h"
#include "output/message.h"

namespace {

// Id without a table row whose value goes to the older multistart's flag.
constexpr int kOldMultistartFlagId = 999;

// A solve is running and this context is none of the clones that may change
// their options meanwhile.
bool solvingOutsideClone(const ZV_context *zc) {
  return zc->inSolve != 0 && zc->isMultistartRun == 0 && zc->isMultiAlgRun == 0 &&
         zc->isTunerRun == 0 && zc->isOldMultistartRun == 0;
}

int refuseWhileSolving(ZV_context *zc, const char *fn) {
  logMessage(zc, "WARNING: Cannot call %s while solving.\n", fn);
  return -515;
}

int unknownParameter(ZV_context *zc, const char *fn, int id, int code) {
  logMessage(zc, "%s() Unknown parameter %d\n", fn, id);
  return code;
}

// Stores first and checks afterwards: validateParamValue puts the default back over an illegal
// value with a warning, and the call still returns 0. The body gives -521 only when the id is
// unknown or its row is not integer-like.
int setIntParam(ZV_context *zc, const char *fn, int id, int value) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  if (solvingOutsideClone(zc)) return refuseWhileSolving(zc, "ZV_set_int_param");
  return call.locked([&] {
    // This id is caught before the table lookup, which has no row for it, and its value is stored
    // unchecked.
    if (id == kOldMultistartFlagId) {
      zc->oldMultistartFlag = value;
      return 0;
    }
    const ParamDef *row = paramRowById(zc, id);
    if (row == nullptr || !isIntegerLike(row)) return unknownParameter(zc, "ZVL_set_int_param", id, -521);
    // Read before the store, since the row being set may be outlev itself; applyOptionAction needs
    // the old level.
    const int outlevBefore = zc->options.outlev;
    *optionSlotAs<int32_t>(&zc->options, row->slot) = value;
    // Must precede the action, so that it acts on the value that stays in the slot, not on one
    // about to be replaced.
    validateParamValue(zc, row);
    applyOptionAction(zc, row, outlevBefore);
    return 0;
  });
}

// Stores the value as given: no validateParamValue and no applyOptionAction follow, unlike in
// setIntParam. An id of another type gives -516 here.
int setDoubleParam(ZV_context *zc, const char *fn, int id, double value) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  if (solvingOutsideClone(zc)) return refuseWhileSolving(zc, "ZV_set_double_param");
  return call.locked([&] {
    const ParamDef *row = paramRowById(zc, id);
    if (row == nullptr || row->type != PARAM_FLOAT) {
      return unknownParameter(zc, "ZVL_set_double_param", id, -516);
    }
    *optionSlotAs<double>(&zc->options, row->slot) = value;
    return 0;
  });
}

int setCharParam(ZV_context *zc, const char *fn, int id, const char *value) {
  // Tested before the context, so an empty text returns -1 whatever the context is, and a string
  // option cannot be unset through this call.
  if (value == nullptr || *value == '\0') return -1;
  const ApiCall call{zc, fn};
  if (int rc = call.validContext()) return rc;
  bool tunerFile = false;
  const int rc = call.locked([&] {
    const ParamDef *row = paramRowById(zc, id);
    if (row == nullptr || row->type != PARAM_STRING) return -2;
    storeStringOption(zc, optionSlotAs<char *>(&zc->options, row->slot), value);
    // A string row cannot change outlev, so its present value also serves as the one before.
    applyOptionAction(zc, row, zc->options.outlev);
    // Carried out of the lambda so that the file is loaded after the lock is released. It stays
    // false when the setting was refused, and then rc is returned.
    tunerFile = row->slot == SLOT_tuner_optionsfile;
    return 0;
  });
  return tunerFile ? loadTunerFile(zc, value) : rc;
}

// The by-name setters of every type read the value from text as the options
// file does. A setting that is not applied returns -521, the code of the
// by-id setters for a bad parameter.
int setFromText(const ApiCall &call, const char *name, const char *text) {
  // This name skips applyOptionLine and goes to the loader outside the lock; the comparison
  // ignores case, as in the options file.
  if (name != nullptr && equalIgnoringCase(name, "tuner_optionsfile")) return loadTunerFile(call.zc, text);
  return call.locked([&] {
    // A NULL name becomes an empty token, and a NULL text is left out by passing a count of 1, so
    // the second entry is not counted.
    const char *tokens[] = {name != nullptr ? name : "", text};
    int kind = 0;
    // Line number -1 selects the setters' message forms. Both -1 (refused) and -3 (unknown name)
    // become -521.
    const int applied = applyOptionLine(call.zc, -1, text != nullptr ? 2 : 1, tokens, OPTIONS_NORMAL, &kind);
    return applied == 1 ? 0 : -521;
  });
}

int setCharParamByName(ZV_context *zc, const char *fn, const char *name, const char *text) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  if (zc->inSolve != 0) return refuseWhileSolving(zc, "ZVL_set_char_param_by_name");
  return setFromText(call, name, text);
}

int setIntParamByName(ZV_context *zc, const char *fn, const char *name, int value) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  if (zc->inSolve != 0) return refuseWhileSolving(zc, "ZVL_set_int_param_by_name");
  // The longest 32-bit value, "-2147483648", needs 12 bytes with its NUL.
  char text[21];
  std::snprintf(text, sizeof text, "%d", value);
  return setFromText(call, name, text);
}

// Writes the slot directly instead of going through text, so the double keeps its full precision.
// Only float rows qualify; an integer option named here gives -516.
int setDoubleParamByName(ZV_context *zc, const char *fn, const char *name, double value) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  if (zc->inSolve != 0) return refuseWhileSolving(zc, "ZVL_set_double_param_by_name");
  const ParamDef *row = findParamRowByName(zc, name);
  if (row == nullptr || row->type != PARAM_FLOAT) return -516;
  return call.locked([&] {
    *optionSlotAs<double>(&zc->options, row->slot) = value;
    return 0;
  });
}

// Dispatches on the row's type to the by-id setters, which test for a running solve themselves.
// Their test lets the clone contexts through, which the other by-name setters refuse.
int setParamByName(ZV_context *zc, const char *fn, const char *name, double value) {
  const ApiCall call{zc, fn};
  if (int rc = call.enter()) return rc;
  const ParamDef *row = findParamRowByName(zc, name);
  if (row == nullptr || row->type == PARAM_STRING) return -521;
  if (row->type == PARAM_FLOAT) return setDoubleParam(zc, fn, row->id, value);
  // NaN would fail both comparisons below and reach the cast, which is undefined for it.
  if (std::isnan(value)) return -521;
  const double whole = std::trunc(value);
  // The limits are applied before the cast, as converting an out-of-range double is undefined: 2.9
  // gives 2, -2.9 gives -2 and 1e12 gives INT_MAX.
  const int truncated = whole <= INT_MIN ? INT_MIN : whole >= INT_MAX ? INT_MAX : static_cast<int>(whole);
  return setIntParam(zc, fn, row->id, truncated);
}

// Getters take no lock; a missing output is a bad parameter.
template <typename T>
int getParam(const ZV_context *zc, const ParamDef *row, bool wanted, T *value, int failure) {
  // wanted carries the caller's type test; without it a slot could be read as the wrong type.
  if (row == nullptr || !wanted || value == nullptr) return failure;
  *value = *optionSlotAs<T>(&zc->options, row->slot);
  return 0;
}

int getIntParam(ZV_context *zc, const char *fn, int id, int *value) {
  if (int rc = ApiCall{zc, fn, CallKind::Query}.validContext()) return rc;
  const ParamDef *row = paramRowById(zc, id);
  if (row == nullptr || !isIntegerLike(row)) return unknownParameter(zc, "ZVL_get_int_param", id, -521);
  return getParam(zc, row, true, value, -521);
}

int getDoubleParam(ZV_context *zc, const char *fn, int id, double *value) {
  if (int rc = ApiCall{zc, fn, CallKind::Query}.validContext()) return rc;
  const ParamDef *row = paramRowById(zc, id);
  if (row == nullptr || row->type != PARAM_FLOAT) {
    return unknownParameter(zc, "ZVL_get_double_param", id, -521);
  }
  return getParam(zc, row, true, value, -521);
}

int getIntParamByName(ZV_context *zc, const char *fn, const char *name, int *value) {
  if (int rc = ApiCall{zc, fn, CallKind::Query}.validContext()) return rc;
  const ParamDef *row = findParamRowByName(zc, name);
  return getParam(zc, row, row != nullptr && isIntegerLike(row), value, -521);
}

int getDoubleParamByName(ZV_context *zc, const char *fn, const char *name, double *value) {
  if (int rc = ApiCall{zc, fn, CallKind::Query}.validContext()) return rc;
  const ParamDef *row = findParamRowByName(zc, name);
  // Failure is -516 here but -521 in getDoubleParam, so a caller cannot compare with one code for
  // both.
  return getParam(zc, row, row != nullptr && row->type == PARAM_FLOAT, value, -516);
}

int resetParams(ZV_context *zc, const char *fn) {
  const ApiCall call{zc, fn};
  if (int rc = call.validContext()) return rc;
  return call.locked([&] {
    // Writes the slots directly; no applyOptionAction runs for the restored values.
    resetOptionsToDefaults(zc);
    return 0;
  });
}

}  // namespace

extern "C" {

ZV_EXPORT_BOTH_FAMILIES(set_int_param, setIntParam, (ZV_context *zc, int id, int value), id, value)
ZV_EXPORT_BOTH_FAMILIES(set_double_param, setDoubleParam, (ZV_context *zc, int id, double value), id, value)
ZV_EXPORT_BOTH_FAMILIES(set_char_param, setCharParam, (ZV_context *zc, int id, const char *value), id, value)

ZV_EXPORT_BOTH_FAMILIES(set_int_param_by_name, setIntParamByName,
                        (ZV_context *zc, const char *name, int value), name, value)
ZV_EXPORT_BOTH_FAMILIES(set_double_param_by_name, setDoubleParamByName,
                        (ZV_context *zc, const char *name, double value), name, value)
ZV_EXPORT_BOTH_FAMILIES(set_char_param_by_name, setCharParamByName,
                        (ZV_context *zc, const char *name, const char *value), name, value)
ZV_EXPORT_BOTH_FAMILIES(set_param_by_name, setParamByName,
                        (ZV_context *zc, const char *name, double value), name, value)

ZV_EXPORT_BOTH_FAMILIES(get_int_param, getIntParam, (ZV_context *zc, int id, int *value), id, value)
ZV_EXPORT_BOTH_FAMILIES(get_double_param, getDoubleParam, (ZV_context *zc, int id, double *value), id, value)
ZV_EXPORT_BOTH_FAMILIES(get_int_param_by_name, getIntParamByName,
                        (ZV_context *zc, const char *name, int *value), name, value)
ZV_EXPORT_BOTH_FAMILIES(get_double_param_by_name, getDoubleParamByName,
                        (ZV_context *zc, const char *name, double *value), name, value)

ZV_EXPORT_BOTH_FAMILIES(reset_params_to_defaults, resetParams, (ZV_context *zc))

}  // extern "C"
