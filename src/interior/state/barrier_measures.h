// Measures and fields that the barrier-parameter rules and the merit
// function share with the termination test, the direct step and the line
// search: error measures with their scales, the corrector target, the
// merit function's own values and counters.
#pragma once

#include <cstdint>

struct BarrierMeasures {
  // Error measures of the current iterate and their scales.
  double statErr;
  double statErrBarrier;
  double statScaleBarrier;
  double compErr;
  double feasScale;
  double optScale;
  int32_t tinyObjChangeCount;
  // Objective value of the current iterate.
  double objValue;
  // Squared norm of the normal step of a CG step.
  double normalStepNormSq;
  // Merit function: predicted and actual reductions, ratios and the
  // values at the watchdog point.
  double predObj;
  double normalPredRed;
  double predRed;
  double meritDirDeriv;
  double meritCur;
  double meritTrial;
  double conResidNormTrial;
  double infeasL1Trial;
  double aredObj;
  double aredInf;
  double aredMerit;
  double aredNu;
  double aredLow;
  double aredHigh;
  double redRatio;
  double redRatioNu;
  double redRatioLow;
  double redRatioHigh;
  double flexInfGrowth;
  double fBarWatch;
  double conResidNormWatch;
  int32_t tinyRatioCount;
  int32_t smallStepAccepted;
};
