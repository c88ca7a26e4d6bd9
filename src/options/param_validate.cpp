// Legal values of options, the list of changed options and the side effects
// of setting the log-file and BLAS options.
#include <cmath>
#include <cstring>

#include "context/alloc.h"
#include "linalg/tolerance.h"
#include "options/param_access.h"
#include "output/message.h"

namespace {

// Checks option values held in a SolverOptions block against their table rows, resets illegal ones
// to the row's default with a warning, reports which values differ from their defaults, and runs
// follow-up work after certain options change. Rows drive everything: the type picks the check and
// the C type used to read the slot, so both must agree. Validation works in place on the context's
// options, while the comparison and the listing take whichever block the caller passes. The
// tolerance here is 2 to the power -52, the spacing of doubles just above 1.
constexpr double kEqualTolerance = 0x1p-52;

void warnIllegal(ZV_context *zc) {
  logMessage(zc, "WARNING:  Detected an illegal value for a user option.\n");
}

bool legalListValue(const ParamDef *row, int32_t value) {
  const ParamListPart &list = row->part.list;
  if (row->type == PARAM_ENUM) {
    for (int32_t k = 0; k < list.numValues; ++k) {
      if (list.values[k].value == value) return true;
    }
    return false;
  }
  // A bitset value is legal when it has no bit outside the union of its entries. With entries 1, 2
  // and 4 the union is 7: 5 passes, 8 is refused, and 0 passes as the empty set.
  uint32_t known = 0;
  for (int32_t k = 0; k < list.numValues; ++k) known |= static_cast<uint32_t>(list.values[k].value);
  return (static_cast<uint32_t>(value) & ~known) == 0;
}

void validateInteger(ZV_context *zc, const ParamDef *row, int32_t *value) {
  const int32_t fallback = paramDefaultInt(row);
  auto reset = [&] {
    warnIllegal(zc);
    logMessage(zc, "          Changing '%s' from %d to %d.\n", row->name, *value, fallback);
    *value = fallback;
  };
  if (row->type != PARAM_INTEGER) {
    if (!legalListValue(row, *value)) reset();
    return;
  }
  const ParamIntPart &p = row->part.i;
  // Both bounds are inclusive, and one without its flag is ignored. After a reset the upper test
  // sees the default, not the refused value.
  if ((p.boundFlags & PARAM_HAS_MIN) != 0 && *value < p.minValue) reset();
  if ((p.boundFlags & PARAM_HAS_MAX) != 0 && *value > p.maxValue) reset();
}

void validateFloat(ZV_context *zc, const ParamDef *row, double *value) {
  const double fallback = paramDefaultDouble(row);
  auto reset = [&] {
    warnIllegal(zc);
    logMessage(zc, "          Changing '%s' from %g to %g.\n", row->name, *value, fallback);
    *value = fallback;
  };
  // A value that is not a number passes no comparison: it is never legal.
  if (std::isnan(*value)) reset();
  const ParamFloatPart &p = row->part.f;
  if ((p.boundFlags & PARAM_HAS_MIN) != 0 && p.minValue > *value) reset();
  if ((p.boundFlags & PARAM_HAS_MAX) != 0 && *value > p.maxValue) reset();
}

}  // namespace

void validateParamValue(ZV_context *zc, const ParamDef *row) {
  if (row->type == PARAM_STRING) return;
  if (row->type == PARAM_FLOAT) {
    validateFloat(zc, row, optionSlotAs<double>(&zc->options, row->slot));
  } else {
    validateInteger(zc, row, optionSlotAs<int32_t>(&zc->options, row->slot));
  }
}

void validateAllParams(ZV_context *zc) {
  for (const ParamDef &row : paramTable) validateParamValue(zc, &row);
}

bool optionSetOtherThanDefault(const SolverOptions *block, const ParamDef *row) {
  switch (row->type) {
    case PARAM_FLOAT:
      // A result of 0 from the comparison means the values differ, so rounding noise is not
      // reported as a change.
      return relativeEqual(*optionSlotAs<double>(block, row->slot), paramDefaultDouble(row), kEqualTolerance) == 0;
    case PARAM_STRING: {
      const char *value = *optionSlotAs<char *>(block, row->slot);
      const char *fallback = row->part.s.defaultText;
      return value != nullptr && (fallback == nullptr || std::strcmp(value, fallback) != 0);
    }
    default:
      return *optionSlotAs<int32_t>(block, row->slot) != paramDefaultInt(row);
  }
}

void printChangedParams(ZV_context *zc, const SolverOptions *block) {
  for (const ParamDef &row : paramTable) {
    // Null strings are handled first because optionSetOtherThanDefault answers false for them,
    // which would hide a default text that had been cleared. Null with a null default prints
    // nothing.
    if (row.type == PARAM_STRING && *optionSlotAs<char *>(block, row.slot) == nullptr) {
      // An unset string whose default is a text.
      if (row.part.s.defaultText != nullptr) logMessage(zc, "%-24s None\n", row.name);
      continue;
    }
    if (!optionSetOtherThanDefault(block, &row)) continue;
    switch (row.type) {
      case PARAM_FLOAT:
        logMessage(zc, "%-24s %g\n", row.name, *optionSlotAs<double>(block, row.slot));
        break;
      case PARAM_STRING:
        logMessage(zc, "%-24s %s\n", row.name, *optionSlotAs<char *>(block, row.slot));
        break;
      default:
        logMessage(zc, "%-24s %d\n", row.name, *optionSlotAs<int32_t>(block, row.slot));
        break;
    }
  }
}

void storeStringOption(ZV_context *zc, char **slot, const char *text) {
  // The old string goes before the new text is read, so text must not point into the slot's
  // current string. Null leaves the option unset, whereas an empty text still gets a one-byte
  // copy.
  freeChars(slot);
  if (text == nullptr) return;
  const size_t length = std::strlen(text);
  allocChars(zc, slot, length + 1);
  std::memcpy(*slot, text, length + 1);
}

void applyOptionAction(ZV_context *zc, const ParamDef *row, int outlevBefore) {
  switch (row->slot) {
    case SLOT_outmode:
    case SLOT_outname:
      openLogFile(zc);
      break;
    case SLOT_outlev:
      // Needs the new level already stored and the previous one passed in: 0 to 3 opens the log, 2
      // to 3 does not.
      if (outlevBefore == 0 && zc->options.outlev > 0) openLogFile(zc);
      break;
    case SLOT_blasoption:
      if (zc->options.blasoption == 2) zc->blasSetUp = 0;
      break;
    case SLOT_blasoptionlib:
      zc->blasSetUp = 0;
      break;
    case SLOT_outdir:
      checkOutdir(zc);
      break;
    default:
      break;
  }
}
