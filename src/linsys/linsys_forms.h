// Choices made for the two barrier systems at barrier initialisation: the
// back ends, the form (both systems alike) and the shared-storage mode.
#pragma once

#include <cstdint>

#include "context/context.h"

// The two records of zc->linsysData, made zero-filled on first use.
void ensureLinsysData(ZV_context *zc);

// Both -1 with a host linear-solver callback; hybrid gives MA57 to the KKT
// system and MA27 to the AUG system while pre_n + pre_m < 10000 (else
// MA57); otherwise both take the resolved linsolver.
void chooseLinsysBackEnds(ZV_context *zc);

// The form of both systems from bar_linsys (see the .cpp), written also to
// resolvedBarLinsys. restartKind is the kind of the barrier run (5 takes the
// forms saved by the switch to the feasibility problem).
void chooseLinsysForms(ZV_context *zc, int32_t restartKind);

// linsysShared (and resolvedBarLinsysStorage) from bar_linsys_storage;
// kktHoldsAug is cleared. Runs after the form is chosen.
void chooseLinsysStorage(ZV_context *zc);

// The linsysID the host callback sees for the KKT system: 1, or 0 when the
// storage is shared.
int32_t kktLinsysId(const ZV_context *zc);
