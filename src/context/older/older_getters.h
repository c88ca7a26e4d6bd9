// The stored basis status of constraints and variables (lpBasisStatus
// codes), read and written by the warm starts of the classic branch and
// bound. The getters need the array and an index in range; the setters do
// nothing without the array. -516 on a bad context.
#pragma once

#include "context/context.h"

int ZVL_getConStatus(ZV_context *zc, int index);
int ZVL_getVarStatus(ZV_context *zc, int index);
int ZVL_setConStatus(ZV_context *zc, int index, int status);
int ZVL_setVarStatus(ZV_context *zc, int index, int status);
