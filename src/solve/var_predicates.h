// Predicates over the variables of the application problem.
#pragma once

#include <cstdint>

#include "context/context.h"

// 1 when some variable enters the model only linearly (computed marks or
// declared ones); 0 for a model without variables.
int hasLinearVars(ZV_context *zc);
// 1 when variable j is marked linear by the solve or declared linear.
int isLinearVar(ZV_context *zc, int32_t j);
// 1 when the bounds of variable j must hold: its honour-bounds value is 1
// (always), or 2 (initial point) while initPointPhase is non-zero; or the
// model is an MPEC and j belongs to a complementarity pair of the
// application problem or, through the presolve map, of the presolved one.
int honorsVarBounds(ZV_context *zc, int32_t j, int32_t initPointPhase);
