// The stored basis status of constraints and variables (lpBasisStatus
// codes), read and written by the warm starts of the classic branch and
// bound: the unlocked cores behind the exported ZVL_getConStatus,
// ZVL_getVarStatus, ZVL_setConStatus and ZVL_setVarStatus. The getters need
// the array and an index in range (the caller's guarantee); the setters do
// nothing without the array.
#pragma once

#include "context/context.h"

int conBasisStatus(ZV_context *zc, int index);
int varBasisStatus(ZV_context *zc, int index);
void storeConBasisStatus(ZV_context *zc, int index, int status);
void storeVarBasisStatus(ZV_context *zc, int index, int status);
