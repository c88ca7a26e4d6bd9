// The summary and profile files of the method, written with debug 1 and
// outlev above 0: one summary line per outer iteration, the build line and
// a closing timing block in the profile.
#pragma once

#include "auglag/auglag_state.h"
#include "linalg/timers.h"

constexpr int TIMER_SLOT_AL_SUBPROBLEM = 63;
constexpr int TIMER_SLOT_AL_FC_CALLBACKS = 64;
constexpr int TIMER_SLOT_AL_GA_CALLBACKS = 65;
constexpr int TIMER_SLOT_AL_JV_PRODUCTS = 66;

// Whether the files are in use for this context's options.
bool augLagrDebugOn(const ZV_context *zc);
// 1 when opened, or when nothing is to be opened; 0 (with -503 or -505 as
// the last return code) on failure.
int augLagrOpenDebugFiles(ZV_context *zc);
void augLagrCloseDebugFiles(ZV_context *zc);
void augLagrWriteSummaryHeader(ZV_context *zc, AugLagrDebugFiles *files);
void augLagrWriteSummaryLine(ZV_context *zc, AugLagrDebugFiles *files);

// Times a scope into a wall slot of the context while its debug option is 1.
class AugLagrSlotTiming {
 public:
  AugLagrSlotTiming(ZV_context *zc, int slot) : timers_(zc->options.debug == 1 ? zc->timers : nullptr), slot_(slot) {
    if (timers_ != nullptr) timerStart(timers_, slot_);
  }
  ~AugLagrSlotTiming() {
    if (timers_ != nullptr) timerAccumulate(timers_, slot_);
  }
  AugLagrSlotTiming(const AugLagrSlotTiming &) = delete;
  AugLagrSlotTiming &operator=(const AugLagrSlotTiming &) = delete;

 private:
  TimerBlock *timers_;
  int slot_;
};
