// Option values by id and by name: the checks that keep them legal, the
// listing of changed options, and the cores shared by the exported setters,
// the options file and the tuner file.
#pragma once

#include "context/context.h"
#include "options/param_table.h"

// Integer, enum and bitset rows keep an int32 slot.
inline bool isIntegerLike(const ParamDef *row) {
  return row->type == PARAM_INTEGER || row->type == PARAM_ENUM || row->type == PARAM_BITSET;
}

// Checks the slot of one row and resets an illegal value to the row's default
// with the two warning lines.
void validateParamValue(ZV_context *zc, const ParamDef *row);
// validateParamValue for every row in table order.
void validateAllParams(ZV_context *zc);
// True when the row's value in `block` is set and differs from its default:
// floats beyond a relative 2^-52, strings by their text (an unset string
// never differs).
bool optionSetOtherThanDefault(const SolverOptions *block, const ParamDef *row);
// One line per row whose value in `block` differs from its default.
void printChangedParams(ZV_context *zc, const SolverOptions *block);

// Stores a copy of `text` (NULL unsets) in a string slot, freeing the old copy.
void storeStringOption(ZV_context *zc, char **slot, const char *text);

// The log-file and BLAS side effects of a successful setting, shared by the
// setters and the options file. outlevBefore is outlev before the setting.
void applyOptionAction(ZV_context *zc, const ParamDef *row, int outlevBefore);
