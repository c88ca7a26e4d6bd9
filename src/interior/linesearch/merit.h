// Merit function phi = fBar + nu ||conResid||_2 of the barrier line search:
// predicted reduction and penalty choice, merit at a trial point, actual
// reductions with their safeguards, the reduction ratio and the flexible
// penalty update.
#pragma once

#include "context/context.h"

constexpr double kMeritEps = 2.220446049250313e-16;
constexpr double kMeritTiny = 10 * kMeritEps;
constexpr double kAcceptRatio = 1e-8;

// The direct step's variables-only case of the quality rules.
bool meritVariablesOnly(const ZV_context *zc);
// predObj, normalPredRed (direct steps), predRed, the penalties,
// meritDirDeriv and descentOk for the step stepScale * stepDir.
void meritPredictedReduction(ZV_context *zc);
// Merit at the trial point formfc evaluated: one slack-reset pass, and a
// second from the restored trial point for a nonlinear model whose first
// pass failed. conResidTrialSaved is the residual before the first pass.
void evaluateTrialMerit(ZV_context *zc, const double *conResidTrialSaved);
// meritCur, meritTrial, actual reductions and the safeguards that look at
// the trial point.
void meritTrialValues(ZV_context *zc);
// redRatio = ared / pred (and the flexible ratios).
void meritReductionRatio(ZV_context *zc);
// Lower penalty of the flexible rule after an accepted step.
void flexPenaltyUpdate(ZV_context *zc);
