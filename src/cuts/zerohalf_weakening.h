// The cheapest way to make a list of odd coefficients even with variable
// bounds, keeping the right-hand side even or odd.
#pragma once

#include <cstdint>

#include "cuts/zerohalf_system.h"

// The bound each listed column is weakened with (kZhUpperSide or
// kZhLowerSide), in the order the columns were given. Its arrays only grow,
// so a record used again allocates nothing.
struct ZEROHALFweakening {
  int32_t count = 0;
  ZhArray<int32_t> columns;
  ZhArray<int16_t> sides;
  ZhArray<uint8_t> choices;  // the programme's choices per column, while it runs
};

enum ZEROHALFweakeningCode : int {
  ZH_WEAKEN_NONE = -1,
  ZH_WEAKEN_EVEN = 0,  // only the even record
  ZH_WEAKEN_ODD = 1,   // only the odd record
  ZH_WEAKEN_BOTH = 2,
};

// Dynamic programme over columns[0..n) from startSlack in the parity
// rhsOdd: the least total slack that leaves the right-hand side even
// (*evenValue) and odd (*oddValue) once every column is made even. A state
// is reached when its value is at most kZhMaxSlack (with cutOff) or below
// 1e9 (without); the records of the reached states are built (the even one
// unless oddOnly), and the code says which. A column of class -1 gives -1 at
// once; with cutOff so does a step after which both states exceed
// kZhMaxSlack. Null records are not built (the code is the same).
int ZEROHALFbestWeakening(ZV_context *ctx, int32_t n, const int32_t columns[], int rhsOdd, double startSlack,
                          int oddOnly, int cutOff, const ZEROHALFparitySystem &system, double *evenValue,
                          double *oddValue, ZEROHALFweakening *evenRecord, ZEROHALFweakening *oddRecord);

// The same over columns[0..n) without positions skipA and skipB, building no
// record: the edges of the separation graph for a pair of a row's columns.
int ZEROHALFweakeningValues(int32_t n, const int32_t columns[], int32_t skipA, int32_t skipB, int rhsOdd,
                            double startSlack, int oddOnly, int cutOff, const ZEROHALFparitySystem &system,
                            double *evenValue, double *oddValue);
