// Scalars of the watchdog store: the values of the point saved before a
// watchdog step that the barrier loop puts back when that step fails (fBar
// and conResidNorm are kept in the measures as fBarWatch and
// conResidNormWatch).
#pragma once

#include <cstdint>

struct WatchdogScalars {
  double stepFracP;
  double meritPenalty;
  double trustRadius;
  double stepDirNorm;
  double hessShiftLast;
  int32_t stepKind;
};
