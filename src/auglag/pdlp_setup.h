// Set-up of a primal-dual LP run: scaling, right-hand sides, the first step
// size and primal weight, and the primal-weight update between periods.
#pragma once

#include "auglag/pdlp_state.h"

constexpr int32_t kPdlpStepRuleAdaptive = 31;

// Right-hand side of each row's equation: the upper side for an upper-only
// row, 0 for a free row (it takes no part), the lower side otherwise.
void pdlpSetRhs(PdlpState *st, const PdlpLp &lp);
// 1 / the largest scaled entry, or 1 when that entry is below 0.001.
double pdlpInitStepSize(PdlpState *st, const PdlpLp &lp);
// ||d_col c|| / ||d_row b|| when both exceed 1e-5, else 1.
double pdlpInitPrimalWeight(const PdlpState *st, const PdlpLp &lp);

// The whole set-up on an allocated record: ten Ruiz passes and one l1 pass,
// counters, primal weight, right-hand sides and step size.
void pdlpSetUp(ZV_context *zc, PdlpState *st, const PdlpLp &lp);

// After a period whose displacement was (step, multStep): the weight moves to
// the geometric mean of itself and ||dy|| / ||dx|| (scaled space) when both
// norms lie in (1e-5, 1e5) and primalWeightUpdate is 1.
void pdlpUpdatePrimalWeight(PdlpState *st, const double *step, const double *multStep);
