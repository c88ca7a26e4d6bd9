// The tabu search of the zero-half separator, run when the odd-cycle search
// finds no cut: it walks through sets of rows, one row added or removed per
// iteration, and lists the violated cuts their combinations give.
#pragma once

#include "cuts/zerohalf_cut_list.h"
#include "cuts/zerohalf_system.h"

void ZEROHALFtabuSearch(ZV_context *ctx, const ZEROHALFparitySystem &system, const ZEROHALFilp &ilp,
                        ZEROHALFcutList *list);
