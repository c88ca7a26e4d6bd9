// Second-order cones of the presolved problem: constraints with an L2-norm
// term, and quadratic constraints shaped like a standard or rotated cone.
// Outcomes: the cone data (cones on), or the norm constraints reformulated
// as quadratics; 0, -1 without a model, -507 or -204 on bad norm terms.
#pragma once

#include <cstdint>

#include "context/context.h"
#include "interior/cones/cone_data.h"

int identifyCones(ZV_context *zc);
// 1 and a filled record when application constraint `appCon` has the
// shape of a cone, else 0 (the record then owns nothing).
int identifyQuadraticCone(ZV_context *zc, int32_t appCon, ConeRecord *record, const int32_t *varMap,
                          const int32_t *conMap);
